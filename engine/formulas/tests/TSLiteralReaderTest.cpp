#include "TSLiteralReader.h"

#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExprWrapper.h"
#include "TSLocale.h"

#include "QtTestPrinters.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

constexpr double Offset = TSDocument::DefaultDateOffset;

// Month-day-year with "/" (ambiguous), "." decimals and "," grouping.
const QVariantMap& internal()
{
    return TSLocale::internalLocale();
}

// Day-month-year with "." as date separator and "," decimals.
QVariantMap german()
{
    return {
        {TSLocaleType, "de_DE"},       {TSDateSeparator, "."},  {TSTimeSeparator, ":"},
        {TSMillisecondSeparator, ","}, {NSDecimalSeparator, ","}, {NSThousandsSeparator, "."},
        {NSDateTimeOrdering, "DMYH"},  {TSTwoDigitsYear, 29},  {TSArgumentSeparator, ";"},
    };
}

// The reading of a number text: its kind and value, or "nil".
QString number(const TSLiteralReader& reader, const QString& text)
{
    const Ref<TSExpression> node = reader.parseNumber(text);
    if (!node)
        return QStringLiteral("nil");
    QString kind;
    if (auto* percent = dynamic_cast<TSExprPercent*>(node.get()))
        kind = QStringLiteral("percent of ") + QString::number(percent->expression()->doubleValue(), 'g', 16);
    else if (auto* scientific = dynamic_cast<TSExprScientific*>(node.get()))
        kind = QStringLiteral("%1 E%2").arg(QString::number(scientific->value(), 'g', 16)).arg(scientific->exponent());
    else
        kind = QString::number(node->doubleValue(), 'g', 16);
    if (auto* literal = dynamic_cast<TSExprNumber*>(node.get()); literal && literal->isNegative())
        kind += QStringLiteral(" negative");
    return kind;
}

// The reading of a date text: "date <ISO>", "time <serial>" or "nil"; "ms" when the reading
// kept fractions of a second.
QString dated(const Ref<TSExprDate>& node)
{
    if (!node)
        return QStringLiteral("nil");
    QString text = dynamic_cast<TSExprTime*>(node.get())
        ? QStringLiteral("time ") + QString::number(doubleValueWithDateOffset(node->date(), Offset), 'g', 12)
        : QStringLiteral("date ") + node->date().toString(Qt::ISODateWithMs);
    if (node->hasMilliseconds())
        text += QStringLiteral(" ms");
    return text;
}

QString thisYear(const char* monthDay)
{
    return QStringLiteral("date %1-%2T00:00:00.000Z").arg(QDate::currentDate().year()).arg(monthDay);
}

// Month names are those of the user's language: pinned to English here.
class LiteralReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

struct Case {
    const char* text;
    QString reading;
};

} // namespace

TEST_F(LiteralReader, Numbers)
{
    const TSLiteralReader reader(internal());
    const Case cases[] = {
        {"12", "12"},
        {" 12 ", "12"},
        {"1.5", "1.5"},
        {".5", "0.5"},
        {"-5", "-5 negative"},
        {"+5", "5"},
        {"1,234.5", "1234.5"},
        {"1,234,567", "1234567"},
        {"1,2345", "12345"},
        {"1,23", "nil"},
        {"12,34", "nil"},
        {"0,001", "nil"},
        {"1,234,56", "nil"},
        {"50%", "percent of 50"},
        {"50 %", "percent of 50"},
        {"-50%", "percent of -50"},
        {"5%x", "nil"},
        {"1.5e3", "1500 E3"},
        {"1.5E-3", "0.0015 E-3"},
        {"-2e2", "-200 E2 negative"},
        {"1e", "nil"},
        {"1e999", "nil"},
        {"12abc", "nil"},
        {"abc", "nil"},
        {"", "nil"},
        {"1 2", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(number(reader, c.text), c.reading);
    }

    const TSLiteralReader inGerman(german());
    EXPECT_EQ(number(inGerman, "1,5"), "1.5");
    EXPECT_EQ(number(inGerman, "1.234,5"), "1234.5");
    EXPECT_EQ(number(inGerman, "1.5"), "nil");
}

TEST_F(LiteralReader, LengthLimitOfNumbers)
{
    TSLiteralReader reader(internal());
    reader.setMaxSignificantDigitsForNumbers(15);
    EXPECT_EQ(number(reader, "1234567890123451"), "nil");
    EXPECT_EQ(number(reader, "1234567890123450"), "1234567890123450");
    EXPECT_EQ(number(reader, "123456789012345"), "123456789012345");
    // Significant digits are counted: neither the sign, the point, the zeros before the first
    // other digit nor the power of ten counts.
    EXPECT_EQ(number(reader, "-123456789012345"), "-123456789012345 negative");
    EXPECT_EQ(number(reader, "0.000123456789012345"), "0.000123456789012345");
    EXPECT_EQ(number(reader, "0.0001234567890123456"), "nil");
    EXPECT_NE(number(reader, "-1.01498312357553E-118"), "nil");
    EXPECT_EQ(number(reader, "1.014983123575531E-118"), "nil");
    reader.setMaxSignificantDigitsForNumbers(-1);
    EXPECT_EQ(number(reader, "1234567890123451"), "1234567890123451");
}

TEST_F(LiteralReader, StrictDatesAndTimes)
{
    const TSLiteralReader reader(internal());
    const Case cases[] = {
        {"1/15/2007", "date 2007-01-15T00:00:00.000Z"},
        {"Jan/15/2007", "date 2007-01-15T00:00:00.000Z"},
        {"january/15/2007", "date 2007-01-15T00:00:00.000Z"},
        {"1/15/2007 10:30", "date 2007-01-15T10:30:00.000Z"},
        {"1/15/2007 10:30:15.5", "date 2007-01-15T10:30:15.500Z ms"},
        {" 1/15/2007\t", "date 2007-01-15T00:00:00.000Z"},
        {"1/2/29", "date 2029-01-02T00:00:00.000Z"},
        {"1/2/30", "date 1930-01-02T00:00:00.000Z"},
        {"2/29/2008", "date 2008-02-29T00:00:00.000Z"},
        {"1/15", "nil"},
        {"30/15/2007", "nil"},
        {"2/30/2007", "nil"},
        {"1/15/2007 x", "nil"},
        {"10:30", "time 0.4375"},
        {"10:30 PM", "time 0.9375"},
        {"12:15 AM", "time 0.0104166666667"},
        {"10:60", "nil"},
        {"25:00", "time 1.04166666667"},
        {"-1:30", "time -0.0625"},
        {"1:30.5", "time 0.0010474537037 ms"},
        {"10:30:15.5", "time 0.437679398148 ms"},
        {"10:30:61", "nil"},
        {"13:00 AM", "nil"},
        {"12", "nil"},
        {"", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dated(reader.parseDate(c.text, Offset)), c.reading);
    }

    const TSLiteralReader inGerman(german());
    EXPECT_EQ(dated(inGerman.parseDate("15.1", Offset)), thisYear("01-15")) << "one separator is enough when it is not ambiguous";
    EXPECT_EQ(dated(inGerman.parseDate("15.1.2007 10:30", Offset)), "date 2007-01-15T10:30:00.000Z");
    EXPECT_EQ(dated(inGerman.parseDate("10:30:15,25", Offset)), "time 0.43767650463 ms");
}

// ISO 8601 dates and date-times, as cell input reads them in every locale.
TEST_F(LiteralReader, ISODatesAndDateTimes)
{
    const Case cases[] = {
        {"2026-12-19", "date 2026-12-19T00:00:00.000Z"},
        {"2026-1-5", "date 2026-01-05T00:00:00.000Z"},
        {" 2026-12-19 ", "date 2026-12-19T00:00:00.000Z"},
        {"2026-12-19 14:30", "date 2026-12-19T14:30:00.000Z"},
        {"2026-12-19T14:30:00", "date 2026-12-19T14:30:00.000Z"},
        {"2026-12-19T14:30:05.250", "date 2026-12-19T14:30:05.250Z ms"},
        {"2024-02-29", "date 2024-02-29T00:00:00.000Z"},
        {"2026-02-29", "nil"},
        {"2026-13-01", "nil"},
        {"2026-12-19 24:00", "nil"},
        {"2026-12-19 14:60", "nil"},
        {"2026-12-19T", "nil"},
        {"2026-12-19 14:30Z", "nil"},
        {"2026-12-19x", "nil"},
        {"2026-12", "nil"},
        {"26-12-19", "nil"},
        {"-2026-12-19", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dated(TSLiteralReader::parseISODate(c.text, Offset)), c.reading);
    }
}

TEST_F(LiteralReader, LenientDatesAndTimes)
{
    const TSLiteralReader reader(internal());
    const Case cases[] = {
        {"2007/5", "date 2007-05-01T00:00:00.000Z"},
        {"12/25", thisYear("12-25")},
        {"1/2/2007", "date 2007-01-02T00:00:00.000Z"},
        {"1-2-2007", "date 2007-01-02T00:00:00.000Z"},
        {"1 2 2007", "date 2007-01-02T00:00:00.000Z"},
        {"1/2/2007 10:30", "date 2007-01-02T10:30:00.000Z"},
        {"1/2/2007 10:30 and more text", "date 2007-01-02T10:30:00.000Z"},
        {"10:30", "time 0.4375"},
        {"-10:30", "time -0.4375"},
        {"1:30.5", "time 0.0010474537037 ms"},
        {"12", "nil"},
        {"1.5", "nil"},
        {"13/45", "nil"},
        {"abc", "nil"},
        {"=12", "nil"},
        {"", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dated(reader.parseDateFromString(c.text, Offset)), c.reading);
    }
    EXPECT_EQ(dated(TSLiteralReader(german()).parseDateFromString("1.5", Offset)), thisYear("05-01"));
}

TEST_F(LiteralReader, DateOffsetMovesSerialDays)
{
    const TSLiteralReader reader(internal());
    const Ref<TSExprDate> date = reader.parseDate("1/2/2001", 0.0);
    ASSERT_TRUE(date);
    EXPECT_EQ(doubleValueWithDateOffset(date->date(), 0.0), 1.0);
    const Ref<TSExprDate> time = reader.parseDate("6:00", 0.0);
    ASSERT_TRUE(time);
    EXPECT_EQ(doubleValueWithDateOffset(time->date(), 0.0), 0.25);
}

TEST_F(LiteralReader, MonthNames)
{
    const TSLiteralReader reader(internal());
    EXPECT_EQ(reader.monthFromString("Jan"), 1);
    EXPECT_EQ(reader.monthFromString("DECEMBER"), 12);
    EXPECT_EQ(reader.monthFromString("ma"), 3) << "the first month that begins so";
    EXPECT_EQ(reader.monthFromString("juni"), 0);
    EXPECT_EQ(reader.monthFromString(""), 0);
}

// Cell input as far as literals go: never a formula, never forced or plain text.
TEST_F(LiteralReader, LiteralsOfCellInput)
{
    const TSLiteralReader reader(internal());
    auto reading = [&](const QString& text) -> QString {
        const Ref<TSExpression> node = reader.parseLiteral(text, Offset);
        if (!node)
            return QStringLiteral("nil");
        if (node.get() == TSExprBoolean::booleanTrue())
            return QStringLiteral("TRUE");
        if (node.get() == TSExprBoolean::booleanFalse())
            return QStringLiteral("FALSE");
        if (auto* date = dynamic_cast<TSExprDate*>(node.get()))
            return dated(Ref<TSExprDate>(date));
        return number(reader, text.trimmed().startsWith('=') ? text.trimmed().mid(1) : text);
    };
    const Case cases[] = {
        {"12", "12"},
        {"=12", "12"},
        {"  =12", "12"},
        {"50%", "percent of 50"},
        {"1/2/2007", "date 2007-01-02T00:00:00.000Z"},
        {"=1/2/2007", "date 2007-01-02T00:00:00.000Z"},
        {"10:30", "time 0.4375"},
        {"TRUE", "TRUE"},
        {"true", "TRUE"},
        {"False", "FALSE"},
        {" TRUE", "nil"},
        {"=TRUE", "nil"},
        {"=A1", "nil"},
        {"=1+2", "nil"},
        {"'12", "nil"},
        {"=", "nil"},
        {"12abc", "nil"},
        {"#DIV/0!", "nil"},
        {"", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reading(c.text), c.reading);
    }
}

// The separators are taken out of the dictionary once: readers of different dictionaries used
// in turn, and a reader of the user's settings across a switch of them, each read with the
// dictionary in force.
TEST_F(LiteralReader, SeparatorsFollowTheDictionaryInForce)
{
    const TSLiteralReader inEnglish(internal());
    const TSLiteralReader inGerman(german());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(number(inEnglish, "1,234.5"), "1234.5");
        EXPECT_EQ(number(inGerman, "1.234,5"), "1234.5");
        EXPECT_EQ(dated(inEnglish.parseDate("1/2/2007", Offset)), "date 2007-01-02T00:00:00.000Z");
        EXPECT_EQ(dated(inGerman.parseDate("1.2.2007", Offset)), "date 2007-02-01T00:00:00.000Z");
    }

    const TSLiteralReader user;
    TSLocale::setSystemLocaleIdentifierForTesting(QStringLiteral("de_DE"));
    const QString germanReading = number(user, "1,5");
    TSLocale::setSystemLocaleIdentifierForTesting(QStringLiteral("en_US"));
    const QString englishReading = number(user, "1,5");
    TSLocale::setSystemLocaleIdentifierForTesting({});
    EXPECT_EQ(germanReading, "1.5");
    EXPECT_EQ(englishReading, "nil");
}

namespace {

// A node's kind and everything it keeps: the bits of the value (the sign of -0 included),
// the negative flag, the date and its milliseconds flag.
QString everything(const Ref<TSExpression>& node)
{
    if (!node)
        return QStringLiteral("nil");
    if (auto* date = dynamic_cast<TSExprDate*>(node.get()))
        return node->archiveClassName() + u' ' + dated(Ref<TSExprDate>(date));
    if (node.get() == TSExprBoolean::booleanTrue() || node.get() == TSExprBoolean::booleanFalse())
        return node->archiveClassName() + (node->booleanValue() ? QStringLiteral(" TRUE") : QStringLiteral(" FALSE"));
    const TSExpression* literal = node.get();
    if (auto* percent = dynamic_cast<TSExprPercent*>(node.get()))
        literal = percent->expression();
    const double value = literal->doubleValue();
    QString text = node->archiveClassName() + u' ' + QString::number(value, 'g', 17) + (std::signbit(value) ? " -" : " +");
    if (auto* scientific = dynamic_cast<const TSExprScientific*>(literal))
        text += QStringLiteral(" E%1").arg(scientific->exponent());
    if (auto* number = dynamic_cast<const TSExprNumber*>(literal); number && number->isNegative())
        text += QStringLiteral(" negative");
    return text;
}

} // namespace

// The one-pass reading of plain numbers stands in for the date reader and the number
// reader; fields near the plain form, under dictionaries whose separators meet its
// characters, must read as those two readers read them in turn.
TEST_F(LiteralReader, PlainNumbersReadAsTheFullReadersDo)
{
    QVariantMap dashed = internal();
    dashed.insert(TSDateSeparator, "-");
    dashed.insert(NSDateTimeOrdering, "YMDH");
    QVariantMap dotted = internal();
    dotted.insert(TSDateSeparator, ".");
    QVariantMap spaced = german();
    spaced.insert(NSThousandsSeparator, QString(QChar(0x00A0)));
    QVariantMap plusGrouped = internal();
    plusGrouped.insert(NSThousandsSeparator, "+");
    const struct {
        const char* name;
        QVariantMap locale;
    } locales[] = {{"internal", internal()}, {"german", german()}, {"dashed", dashed},
                   {"dotted", dotted},       {"spaced", spaced},   {"plus grouped", plusGrouped}};
    const char* const fields[] = {
        "42", "-0", "0", "007", "+7", "-42.5", ".5", "-.5", "5.", "1e5", "1E-3", "1,234.5", "1.234,5", "1,5",
        "1.5", "12/31", "3:30", "10:30:15.5", "TRUE", "1.2.3", "1-2", "2007-1-2", "  42 ", "42 ", "4 2", "50%",
        "50 %", "$5", "5 €", "-", "+", ".", "--1", "1-", "+-1", "1\u00A0234", "12345678901234567890",
        "1234567890123456", "1234567890123450", "0.10000000000000001", "\u0661\u0662", "0x1F", "1+1", "5e",
        "9" "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
        "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
        "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
        "999999999999999999999",
    };
    for (const auto& l : locales) {
        TSLiteralReader reader(l.locale);
        for (int limit : {-1, 15}) {
            reader.setMaxSignificantDigitsForNumbers(limit);
            for (const char* field : fields) {
                const QString text = QString::fromUtf8(field);
                SCOPED_TRACE(std::string(l.name) + " limit " + std::to_string(limit) + " [" + field + "]");
                const Ref<TSExpression> plain = reader.parsePlainNumber(text);
                Ref<TSExpression> full = reader.parseDate(text, Offset);
                if (!full)
                    full = reader.parseNumber(text);
                if (plain)
                    EXPECT_EQ(everything(plain), everything(full));
                // Cell input takes the plain reading first.
                Ref<TSExpression> literal = containsDecimalDigit(text) ? full : nullptr;
                if (!literal)
                    literal = Ref<TSExpression>(TSExprBoolean::booleanWithString(text, l.locale));
                EXPECT_EQ(everything(reader.parseLiteral(text, Offset)), everything(literal));
            }
        }
    }
    // The common fields take the one pass.
    const TSLiteralReader reader(internal());
    for (const char* field : {"42", "-0", "+7", "-42.5", ".5", "5.", "1234567890123456"})
        EXPECT_TRUE(reader.parsePlainNumber(QString::fromUtf8(field))) << field;
    for (const char* field : {"1e5", "1,234.5", "  42 ", "50%", "1.2.3", "12/31", "3:30", "TRUE"})
        EXPECT_FALSE(reader.parsePlainNumber(QString::fromUtf8(field))) << field;
    EXPECT_FALSE(TSLiteralReader(dashed).parsePlainNumber(QStringLiteral("-5")));
    EXPECT_FALSE(TSLiteralReader(dotted).parsePlainNumber(QStringLiteral("1.5")));
    EXPECT_TRUE(TSLiteralReader(dotted).parsePlainNumber(QStringLiteral("-15")));
}

// Cell input asks the date reader only about texts it may read: where a date takes two
// separators, letters alone (a formula's references, a word) never make one.
TEST_F(LiteralReader, TheDateReaderIsSkippedOnlyForTextsItCannotRead)
{
    QVariantMap dotted = internal();
    dotted.insert(TSDateSeparator, ".");
    QVariantMap twoMonths = internal();
    twoMonths.insert(NSDateTimeOrdering, "MDMYH");
    const struct {
        const char* name;
        QVariantMap locale;
    } locales[] = {{"internal", internal()}, {"german", german()}, {"dotted", dotted}, {"two months", twoMonths}};
    const char* const texts[] = {"A1+1", "B2*C3", "row 5", "Jan 5", "5 Jan", "January 5 2020", "5 Jan 2020",
                                 "Mar5", "12 Dec", "3 pm", "Jan Feb 5", "Jan 5 Feb", "SUM(A1:B2)", "1 e5"};
    for (const auto& l : locales) {
        const TSLiteralReader reader(l.locale);
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(l.name) + " [" + text + "]");
            const QString input = QString::fromUtf8(text);
            if (!reader.canBeDateOrTime(input)) {
                EXPECT_EQ(dated(reader.parseDate(input, Offset)), QStringLiteral("nil"));
            }
        }
    }
    EXPECT_FALSE(TSLiteralReader(internal()).canBeDateOrTime(u"A1+1"));
    EXPECT_FALSE(TSLiteralReader(dotted).canBeDateOrTime(u"row 5"));
    EXPECT_TRUE(TSLiteralReader(internal()).canBeDateOrTime(u"A1:B2"));
    EXPECT_TRUE(TSLiteralReader(german()).canBeDateOrTime(u"5 Jan"));
    EXPECT_EQ(dated(TSLiteralReader(german()).parseDate(QStringLiteral("5 Jan"), Offset)), thisYear("01-05"));
    EXPECT_TRUE(TSLiteralReader(twoMonths).canBeDateOrTime(u"Jan 5 Feb"));
}
