// Classification of cell input: forced text, formula, date or time, number, boolean, error
// value or text.

#include "TSParserTestSupport.h"

#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprWrapper.h"
#include "TSExprOperation.h"
#include "TSExprString.h"
#include "TSLocale.h"
#include "TSDocument.h"
#include "TSLiteralReader.h"
#include "TSParser.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace parsertest;

namespace {

class CellInput : public ::testing::Test {
protected:
    CellInput()
        : factory({"Sheet1"})
        , parser(makeRef<TSParser>(TSLocale::localeWithLocaleIdentifier("en_US")))
    {
        parser->setReferenceFactory(&factory);
    }

    Ref<TSExpression> input(const QString& text) { return parser->parseExpression(text, factory.sheet(0)); }

    // The node's class and its formula text.
    std::string kindAndText(const QString& text)
    {
        Ref<TSExpression> node = input(text);
        if (!node)
            return "nil";
        return (node->archiveClassName() + " " + node->descriptionWithLocale(parser->locale())).toStdString();
    }

    SheetsFactory factory;
    Ref<TSParser> parser;
};

} // namespace

TEST_F(CellInput, ForcedTextKeepsEverythingAfterTheApostrophe)
{
    Ref<TSExpression> forced = input("'=1+2");
    auto* text = dynamic_cast<TSExprString*>(forced.get());
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isQuoted());
    EXPECT_EQ(text->string().toStdString(), "=1+2");

    Ref<TSExpression> empty = input("'");
    ASSERT_TRUE(dynamic_cast<TSExprString*>(empty.get()));
    EXPECT_TRUE(static_cast<TSExprString*>(empty.get())->isQuoted());
    EXPECT_TRUE(static_cast<TSExprString*>(empty.get())->string().isEmpty());
    // Only the very first character forces text.
    EXPECT_EQ(kindAndText(" '5"), "TSExprString  '5");
}

TEST_F(CellInput, KindsOfInput)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  =A1", "TSExprReference A1"},
        {"=A1+1", "TSExprAdd A1+1"},
        {"=", "TSExprString ="},
        {"  =", "TSExprString   ="},
        {"=12", "TSExprNumber 12"},
        {"=1/2/2007", "TSExprDate 01/02/2007"},
        {"=1+", "TSExprString =1+"},
        {"=(1", "TSExprString =(1"},
        {"=abc", "TSExprString abc"},
        {"   ", "TSExprString    "},
        {"TRUE", "TSExprBoolean TRUE"},
        {"true", "TSExprBoolean TRUE"},
        {"False", "TSExprBoolean FALSE"},
        {" TRUE", "TSExprString  TRUE"},
        {"=TRUE", "TSExprString TRUE"},
        {"#DIV/0!", "TSExprDivisionNull #DIV/0!"},
        {"#N/A!", "TSExprNotAvailable #N/A!"},
        {"#NOTHING", "TSExprString #NOTHING"},
        {"12abc", "TSExprString 12abc"},
        {"1,234.5", "TSExprNumber 1234.5"},
        {"-5", "TSExprNumber -5"},
        {"50%", "TSExprPercent 50%"},
        {"1.5E3", "TSExprScientific 1.5E3"},
        {"1/15/2007", "TSExprDate 01/15/2007"},
        {"1/15", "TSExprString 1/15"},
        {"hello world", "TSExprString hello world"},
        {"=A1 B1", "TSExprString A1 B1"},
        {"=A1 1", "TSExprString A1 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kindAndText(c.text), c.expected) << c.text;
    EXPECT_TRUE(input("10:30")->isTime());
    EXPECT_FALSE(input(QString()));
    EXPECT_FALSE(input(""));
}

TEST_F(CellInput, TruthValuesAndErrorsAreTheSharedValues)
{
    EXPECT_EQ(input("TRUE").get(), TSExprBoolean::booleanTrue());
    EXPECT_EQ(input("false").get(), TSExprBoolean::booleanFalse());
    EXPECT_EQ(input("#DIV/0!").get(), TSExprDivisionNull::sharedInstance());
    EXPECT_EQ(input("#REF!").get(), TSExprBrokenReference::sharedInstance());
}

TEST_F(CellInput, DatesUseTheWorkbooksDateOffsetAndLocale)
{
    Ref<TSParser> german = makeRef<TSParser>(TSLocale::localeWithLocaleIdentifier("de_DE"));
    Ref<TSExpression> date = german->parseExpression("15.1.2007", nullptr);
    ASSERT_TRUE(dynamic_cast<TSExprDate*>(date.get()));
    EXPECT_EQ(date->dateValue(), QDateTime(QDate(2007, 1, 15), QTime(0, 0), Qt::UTC));
    Ref<TSExpression> number = german->parseExpression("1,5", nullptr);
    ASSERT_TRUE(number && number->isNumber());
    EXPECT_DOUBLE_EQ(number->doubleValue(), 1.5);
}

// Typed ISO dates are dates in every locale, beside the locale's own forms; quoted text in a
// formula keeps the locale's forms only.
TEST_F(CellInput, ISODatesAreDatesInEveryLocale)
{
    const QDateTime day(QDate(2026, 12, 19), QTime(0, 0), Qt::UTC);
    const QDateTime afternoon(QDate(2026, 12, 19), QTime(14, 30), Qt::UTC);
    const struct {
        const char* locale;
        const char* own;   // the locale's own form of 19 December 2026
    } locales[] = {{"en_US", "12/19/2026"}, {"de_DE", "19.12.2026"}, {"fr_FR", "19/12/2026"}, {"nl_NL", "19-12-2026"},
                   {"ja_JP", "2026/12/19"}, {"fi_FI", "19.12.2026"}};
    const struct {
        const char* text;
        const QDateTime& date;
    } typed[] = {{"2026-12-19", day}, {"2026-12-19 14:30", afternoon}, {"2026-12-19T14:30:00", afternoon}, {"=2026-12-19", day}};
    for (const auto& l : locales) {
        Ref<TSParser> parser = makeRef<TSParser>(TSLocale::localeWithLocaleIdentifier(QString::fromLatin1(l.locale)));
        for (const auto& t : typed) {
            SCOPED_TRACE(std::string(l.locale) + " [" + t.text + "]");
            Ref<TSExpression> date = parser->parseExpression(QString::fromUtf8(t.text), nullptr);
            ASSERT_TRUE(dynamic_cast<TSExprDate*>(date.get()));
            EXPECT_EQ(date->dateValue(), t.date);
        }
        Ref<TSExpression> own = parser->parseExpression(QString::fromLatin1(l.own), nullptr);
        ASSERT_TRUE(dynamic_cast<TSExprDate*>(own.get())) << l.locale;
        EXPECT_EQ(own->dateValue(), day) << l.locale;
        // Not a date: stays text.
        Ref<TSExpression> text = parser->parseExpression(QStringLiteral("2026-13-45"), nullptr);
        EXPECT_FALSE(dynamic_cast<TSExprDate*>(text.get())) << l.locale;
    }
}

namespace {

// The kind of a literal and all it keeps (value bits, sign of zero, negative flag, exponent,
// date and milliseconds), or the class of any other node.
std::string literalReading(const Ref<TSExpression>& node, const QVariantMap& locale)
{
    if (!node)
        return "nil";
    QString text = node->archiveClassName();
    if (auto* date = dynamic_cast<TSExprDate*>(node.get()))
        return (text + u' ' + date->dateValue().toString(Qt::ISODateWithMs) + (date->hasMilliseconds() ? " ms" : ""))
            .toStdString();
    const TSExpression* literal = node.get();
    if (auto* percent = dynamic_cast<TSExprPercent*>(node.get()))
        literal = percent->expression();
    auto* number = dynamic_cast<const TSExprNumber*>(literal);
    if (!number)
        return (text + u' ' + node->descriptionWithLocale(locale)).toStdString();
    const double value = number->doubleValue();
    text += u' ' + QString::number(value, 'g', 17) + (std::signbit(value) ? " -" : " +");
    if (auto* scientific = dynamic_cast<const TSExprScientific*>(number))
        text += QStringLiteral(" E%1").arg(scientific->exponent());
    if (number->isNegative())
        text += QStringLiteral(" negative");
    return text.toStdString();
}

} // namespace

// Cell input reads a plain number in one pass and offers only text that can be a date to the
// date reader; each tricky field must classify as the date reader and then the number
// reader, tried in turn on every text with a digit, classify it.
TEST(CellInputShortcuts, TrickyFieldsClassifyAsTheFullReadersDo)
{
    const char* const fields[] = {
        "1e5", "1E5", "-0", "0", "-0.0", "007", "42", "+42", "1,234.5", "1.234,5", "1,5", "12/31", "12/31/2007",
        "31.12.2007", "3:30", "3:30 PM", "10:30:15,5", "TRUE", "1.2.3", "  42 ", "=42", "=-0.5", "50%", "-5 %",
        "$5", "5 €", "€5", "1 234,5", "1 234,5", "1 234,5", "Jan 5", "5-Jan", "1-2", "-.5", "5.", "12abc",
        "١٢", "12345678901234567", "1234567890123450",
    };
    for (const char* identifier : {"en_US", "de_DE", "fr_FR"}) {
        const QVariantMap& locale = TSLocale::localeWithLocaleIdentifier(identifier);
        Ref<TSParser> parser = makeRef<TSParser>(locale);
        for (int limit : {-1, 15}) {
            parser->setMaxSignificantDigitsForNumbers(limit);
            for (const char* field : fields) {
                const QString text = QString::fromUtf8(field);
                SCOPED_TRACE(std::string(identifier) + " limit " + std::to_string(limit) + " [" + field + "]");
                const bool formula = text.startsWith(u'=');
                const QString examined = formula ? text.mid(1) : text;
                Ref<TSExpression> full;
                if (containsDecimalDigit(examined)) {
                    full = parser->parseDate(examined, TSDocument::DefaultDateOffset);
                    if (!full)
                        full = parser->parseNumber(examined);
                }
                const Ref<TSExpression> input = parser->parseExpression(text, nullptr);
                if (full)
                    EXPECT_EQ(literalReading(input, locale), literalReading(full, locale));
                else
                    EXPECT_FALSE(dynamic_cast<TSExprNumber*>(input.get()) || dynamic_cast<TSExprDate*>(input.get())
                                 || dynamic_cast<TSExprPercent*>(input.get()))
                        << literalReading(input, locale);
            }
        }
    }
}
