/*
 * Plays a user's choices and typing into the format assistant and checks the date pattern that
 * comes out, the sample text in the field and the formatter behind the samples. A list of steps
 * goes through run() into the controller's pop-ups and text field, and formatStringValue() gives
 * the pattern back. The last test compares the formatted sample date with Babel's output in two
 * locales, so it needs /usr/bin/python3 with Babel installed.
 */
#include "PLFormatAssistantController.h"
#include "PLPlaceholderTextView.h"
#include "TSCustomDateFormatter.h"

#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>
#include <variant>

namespace {

using Component = PLFormatAssistantController::Component;
// A step of the user: a part chosen from its pop-up (component, item) or text typed.
using Step = std::variant<std::pair<Component, int>, QString>;

// Emits activated() itself instead of setting the current index, since QComboBox sends that signal
// only for a user's choice. An index the pop-up does not have, such as item 2 of Minute, thus
// reaches the controller unchanged.
void run(PLFormatAssistantController& assistant, const QList<Step>& steps)
{
    for (const Step& step : steps) {
        // get_if gives null for typed text, so the std::get in the other branch cannot throw.
        if (const auto* choice = std::get_if<std::pair<Component, int>>(&step))
            emit assistant.popUp(choice->first)->activated(choice->second);
        else
            QTest::keyClicks(assistant.formatStringField(), std::get<QString>(step));
    }
}

// The texts an independent formatter (Babel, from the system's Python) gives the sample date
// for each pattern in the region.
QStringList independentTexts(const QStringList& patterns, const QString& locale)
{
    // Milliseconds are not handed over and count as 0 in Python, which agrees with the sample time
    // of 7:08:09 exactly.
    const QDateTime d = PLFormatAssistantController::sampleDate();
    // Only numbers are put into the script. The locale goes in as an argument and the patterns as
    // JSON on standard input, so their quotes need no escaping.
    const QString script = QStringLiteral(
        "import json, sys\n"
        "from datetime import datetime\n"
        "from babel.dates import format_datetime\n"
        "d = datetime(%1, %2, %3, %4, %5, %6)\n"
        "print(json.dumps([format_datetime(d, p, locale=sys.argv[1]) for p in json.load(sys.stdin)]))\n")
                               .arg(d.date().year()).arg(d.date().month()).arg(d.date().day())
                               .arg(d.time().hour()).arg(d.time().minute()).arg(d.time().second());
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, locale});
    python.write(QJsonDocument(QJsonArray::fromStringList(patterns)).toJson());
    // json.load reads up to the end of its input. Without this close the script would wait for
    // more, and the wait below has no time limit.
    python.closeWriteChannel();
    // A failure comes back as a list of one entry, Python's error output, which the caller notices
    // by the wrong count and prints.
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return {QString::fromUtf8(python.readAllStandardError())};
    QStringList texts;
    for (const QJsonValue& value : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        texts << value.toString();
    return texts;
}

} // namespace

// Typed text without letters stays bare, while a run with a letter in it is quoted whole, spaces
// included: " at " between HH and mm gives HH' at 'mm, but ", " after EEEE stays as it is. An
// apostrophe is doubled inside quotes and outside them.
TEST(FormatAssistant, PartsAndTypedTextMakeThePattern)
{
    const struct {
        QList<Step> steps;
        QString pattern;
    } cases[] = {
        {{std::pair{Component::DayOfWeek, 1}, QStringLiteral(", "), std::pair{Component::DayOfMonth, 0}, QStringLiteral(" "),
          std::pair{Component::Month, 4}},
         QStringLiteral("EEEE, d MMMM")},
        {{std::pair{Component::Hour, 3}, QStringLiteral(" at "), std::pair{Component::Minute, 1}}, QStringLiteral("HH' at 'mm")},
        {{QStringLiteral("at")}, QStringLiteral("'at'")},
        {{QStringLiteral("o'clock")}, QStringLiteral("'o''clock'")},
        {{std::pair{Component::Hour, 0}, QStringLiteral(" o'clock")}, QStringLiteral("h' o''clock'")},
        {{QStringLiteral("Week")}, QStringLiteral("'Week'")},
        {{QStringLiteral(" ")}, QStringLiteral(" ")},
        {{QStringLiteral("-")}, QStringLiteral("-")},
        {{QStringLiteral("'")}, QStringLiteral("''")},
        {{std::pair{Component::Year, 1}, QStringLiteral("'"), std::pair{Component::Year, 0}}, QStringLiteral("yyyy''yy")},
        {{std::pair{Component::Era, 0}, std::pair{Component::PM, 0}, std::pair{Component::WeekOfMonth, 0},
          std::pair{Component::DayOfWeekInMonth, 0}, std::pair{Component::Milliseconds, 3}},
         QStringLiteral("GaWFSSSS")},
        // An item outside a part's variants puts nothing in.
        {{std::pair{Component::Minute, 2}, std::pair{Component::Era, 1}}, QString()},
        {{}, QString()},
    };
    PLFormatAssistantController assistant;
    for (const auto& [steps, pattern] : cases) {
        // The expected patterns hold nothing of this value, not even in the case without steps:
        // setting it has to clear what the previous case left in the shared controller.
        assistant.setFormatStringValue(QStringLiteral("dd.MM."));
        run(assistant, steps);
        EXPECT_EQ(assistant.formatStringValue(), pattern) << pattern.toStdString();
        // QString treats null and empty as equal, so the comparison above cannot tell them apart.
        EXPECT_FALSE(assistant.formatStringValue().isNull());
    }
}

TEST(FormatAssistant, APartIsOneCharacterShowingItsSample)
{
    PLFormatAssistantController assistant;
    PLPlaceholderTextView* field = assistant.formatStringField();
    run(assistant, {QStringLiteral("on "), std::pair{Component::DayOfWeek, 1}, std::pair{Component::Hour, 9}});
    // The sample date lies in the current year, so its weekday changes from year to year and
    // cannot be written out here.
    const QString weekday = PLFormatAssistantController::stringWithFormat(QStringLiteral("EEEE"));
    // The elapsed hours of 1 + 7/24 days.
    EXPECT_EQ(PLFormatAssistantController::stringWithFormat(QStringLiteral("[HH]")), QStringLiteral("31"));
    // 24 + 7 hours already has two digits, so the padded and the unpadded form give the same text.
    EXPECT_EQ(PLFormatAssistantController::stringWithFormat(QStringLiteral("[H]")), QStringLiteral("31"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("on ") + weekday + QStringLiteral("31"));
    // Backspace takes the hours whole, letters and sample; a click inside the weekday selects it.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(assistant.formatStringValue(), QStringLiteral("'on 'EEEE"));
    QTextCursor inside = field->textCursor();
    // "on " fills positions 0 to 2 and the weekday starts at 3, so 4 is one character inside it.
    // The selection must grow back to the start of the part and cover its full length.
    inside.setPosition(4);
    field->setTextCursor(inside);
    EXPECT_EQ(field->selectedRange(), (PLPlaceholderTextView::Range{3, int(weekday.size())}));
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("on "));
    EXPECT_EQ(assistant.formatStringValue(), QStringLiteral("'on '"));

    // The pop-ups show the sample date's parts; the month initial is one character.
    EXPECT_EQ(assistant.popUp(Component::DayOfWeek)->itemText(1), weekday);
    EXPECT_EQ(assistant.popUp(Component::Month)->itemText(2).size(), 1);
    EXPECT_EQ(assistant.popUp(Component::Month)->count(), 5);
    EXPECT_EQ(assistant.popUp(Component::Hour)->count(), 10);
    const QDateTime sample = PLFormatAssistantController::sampleDate();
    EXPECT_EQ(sample.date(), QDate(QDate::currentDate().year(), 1, 5));
    EXPECT_EQ(sample.time(), QTime(7, 8, 9));
}

TEST(FormatAssistant, SamplesAgreeWithAnIndependentFormatter)
{
    // Bracketed elapsed-time forms are left out below, as they are not part of the Unicode pattern
    // syntax that Babel reads.
    QStringList patterns;
    for (int c = 0; c < PLFormatAssistantController::ComponentCount; ++c)
        for (const QString& letters : PLFormatAssistantController::patternLetters(Component(c)))
            if (!letters.startsWith(QLatin1Char('[')))
                patterns << letters;
    // Whole patterns as the assistant builds them, quoted literals included.
    patterns << QStringLiteral("EEEE, d MMMM") << QStringLiteral("h' o''clock'") << QStringLiteral("'Week 'ww', 'yyyy");
    for (const QString locale : {QStringLiteral("en_US"), QStringLiteral("de_DE")}) {
        const QStringList expected = independentTexts(patterns, locale);
        // Must stop the test here, because the loop indexes both lists together. value(0) is the
        // error text after a failed run, and an empty string if the list is empty.
        ASSERT_EQ(expected.size(), patterns.size()) << expected.value(0).toStdString();
        for (int i = 0; i < patterns.size(); ++i)
            EXPECT_EQ(PLFormatAssistantController::stringWithFormat(patterns[i], locale), expected[i])
                << locale.toStdString() << " " << patterns[i].toStdString();
    }
}
