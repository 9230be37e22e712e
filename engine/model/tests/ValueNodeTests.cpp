/*
 * These tests pin down the literal nodes: numbers, scientific numbers, strings, booleans and the
 * none expression. They check the printed text per locale, the editor text, the typed accessors
 * and the parsing of text into numbers and booleans. Expected texts are mostly written out
 * literally, so a change in formatting shows up as a differing string. The boolean words are
 * static state shared by the tests, which is why the test that translates them sets them back at
 * its end.
 */
#include "ModelTestSupport.h"

#include "Exception.h"
#include "TSBoolean.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprNone.h"
#include "TSExprString.h"
#include "TSSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <atomic>
#include <thread>

using namespace modeltest;

namespace {

// Takes the internal locale and replaces the minus sign by brackets, leaving the decimal separator
// alone: -1.5 prints as (1.5). The brackets also go around an exponent, as in (2.5E-300).
QVariantMap accountingLocale()
{
    QVariantMap locale = internalLocale();
    locale[TSLocaleType] = "en_US";
    locale[TSNegativePrefix] = "(";
    locale[TSNegativeSuffix] = ")";
    return locale;
}

struct NumberCase {
    double value;
    QVariantMap locale;
    const char* text;
};

} // namespace

TEST(ExprNumber, PrintsPerLocale)
{
    const QVariantMap internal = internalLocale();
    const QVariantMap german = germanLocale();
    // The digits are the shortest that read back as the same double, so 0.1 + 0.2 needs seventeen
    // of them. 9007199254740993 has no double of its own and is already ...992 before it is
    // printed. 82088090111204032 needs only sixteen digits, and a zero fills the last place,
    // giving ...030. 1.2345678901234567e-4 takes exactly twenty decimal places and still prints
    // without an exponent.
    const NumberCase cases[] = {
        {0.0, internal, "0"},
        {-0.0, german, "0"},
        {0.0, accountingLocale(), "0"},
        {0.5, internal, "0.5"},
        {0.5, german, "0,5"},
        {1234567, german, "1234567"},
        {1234567.25, german, "1234567,25"},
        {42, internal, "42"},
        {-1.5, internal, "-1.5"},
        {-1.5, german, "-1,5"},
        {-1.5, accountingLocale(), "(1.5)"},
        {1.0 / 3.0, internal, "0.3333333333333333"},
        {0.1 + 0.2, internal, "0.30000000000000004"},
        {1e20, internal, "100000000000000000000"},
        {1e-20, internal, "0.00000000000000000001"},
        // Past twenty places the digits keep their power of ten: cut there they would change.
        {1.5e-20, internal, "1.5E-20"},
        {-1.01498312357553E-118, internal, "-1.01498312357553E-118"},
        {9.99200722162641E-16, internal, "9.99200722162641E-16"},
        {9.99200722162641E-16, german, "9,99200722162641E-16"},
        {-2.5e-300, accountingLocale(), "(2.5E-300)"},
        {123456789.123, internal, "123456789.123"},
        // Around the bounds of the quick path: the same digits on both sides.
        {1e-4, internal, "0.0001"},
        {9.99999999999999e-5, internal, "0.0000999999999999999"},
        {1.2345678901234567e-4, internal, "0.00012345678901234567"},
        {999999999999999.9, internal, "999999999999999.9"},
        {1e15, internal, "1000000000000000"},
        {9007199254740993.0, internal, "9007199254740992"},
        {82088090111204032.0, internal, "82088090111204030"},
        {-123456.789, german, "-123456,789"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The static function and the node's own method have to give the same text for each case.
        EXPECT_EQ(TSExprNumber::descriptionWithLocale(c.locale, c.value), c.text);
        EXPECT_EQ(TSExprNumber::numberWithDouble(c.value)->descriptionWithLocale(c.locale), c.text);
    }
}

// Literals print through an immutable formatter: concurrent printing gives what one thread gives.
TEST(ExprNumber, PrintsWithThePlatformsLocaleDictionaries)
{
    EXPECT_EQ(TSExprNumber::descriptionWithLocale(TSLocale::localeWithLocaleIdentifier("de_DE"), -0.5), "-0,5");
    // Digits are not grouped even with a platform dictionary: 1234.5 has no thousands separator.
    EXPECT_EQ(TSExprNumber::descriptionWithLocale(TSLocale::localeWithLocaleIdentifier("en_US"), 1234.5), "1234.5");
    // No dictionary: the user's settings, whose separator is the default dictionary's.
    const QString separator = TSLocale::defaultLocale().value(NSDecimalSeparator).toString();
    EXPECT_EQ(TSExprNumber::descriptionWithLocale({}, 2.5), "2" + separator + "5");
}

TEST(ExprNumber, PrintsTheSameFromManyThreads)
{
    const QVariantMap german = germanLocale();
    std::vector<double> values;
    QStringList expected;
    for (int i = 0; i < 2000; ++i) {
        // Eighths are exact in binary, so the texts stay short: i = 1 gives -1000.125. The values
        // are negative and mostly fractional, which brings both the sign and the German comma into
        // play.
        values.push_back(-1000.0 - i / 8.0);
        expected << TSExprNumber::descriptionWithLocale(german, values.back());
    }
    // Anchors the reference list to a known text; the threads are only compared with that list, so
    // they could agree on a wrong format.
    EXPECT_EQ(expected[1], "-1000,125");
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads share the two lists by reference and just read them. The one thing they
        // write is the counter, which is atomic for that reason.
        threads.emplace_back([&] {
            for (size_t i = 0; i < values.size(); ++i)
                if (TSExprNumber::descriptionWithLocale(german, values[i]) != expected[qsizetype(i)])
                    ++mismatches;
        });
    }
    // Joining has to come before the check and before the locals go away: the lambdas refer to
    // them, and destroying a thread that is still joinable ends the program.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(ExprNumber, TypedValuesAndText)
{
    auto number = TSExprNumber::numberWithDouble(2);
    EXPECT_TRUE(number->isNumber());
    EXPECT_TRUE(number->isResult());
    EXPECT_TRUE(number->isReusable());
    EXPECT_FALSE(number->isString());
    // A number answers the string question with a null string, not merely an empty one.
    EXPECT_TRUE(number->stringValueWithLocaleIdentifier("de_DE").isNull());
    EXPECT_EQ(number->doubleValue(), 2.0);
    EXPECT_TRUE(number->booleanValue());
    EXPECT_EQ(number->content(), "2");

    // With a workbook, the editor text follows its locale.
    auto document = makeRef<TSDocument>();
    // The editor text finds its locale from the node through its sheet to the document, so all
    // three must be linked before content() is read.
    document->setLocale(germanLocale());
    auto sheet = makeRef<TSSheet>("Costs");
    sheet->setDocument(document.get());
    auto half = TSExprNumber::numberWithDouble(0.5);
    half->setSheet(sheet.get());
    EXPECT_EQ(half->content(), "0,5");
    // Breaks the link while both objects are still alive.
    sheet->setDocument(nullptr);
}

// Not equal to zero is true, for every node.
TEST(ExprNumber, BooleanValueIsNotEqualToZero)
{
    // Negative zero equals zero and is false. NaN is unequal to everything, so it is true, and
    // 1e-300 shows that no tolerance is applied.
    const std::pair<double, bool> cases[] = {
        {0.0, false}, {-0.0, false}, {-1.0, true}, {0.5, true}, {std::nan(""), true}, {1e-300, true}};
    for (const auto& [value, truth] : cases)
        EXPECT_EQ(TSExprNumber::numberWithDouble(value)->booleanValue(), truth) << value;
}

TEST(ExprNumber, FromStringReadsTheLeadingNumber)
{
    // Leading blanks are skipped and reading stops at the first character that cannot continue the
    // number, so "12.5abc" gives 12.5. The comma is no separator here: "12,5" gives 12. Text
    // without a leading number gives zero, and the flag negates what was read.
    const std::tuple<const char*, bool, double> cases[] = {
        {"  12.5abc", false, 12.5}, {"12.5", true, -12.5}, {"-3", false, -3},  {".5", false, 0.5},
        {"1e3", false, 1000},       {"abc", false, 0},     {"", true, -0.0},   {"12,5", false, 12},
    };
    for (const auto& [text, negative, value] : cases)
        EXPECT_EQ(TSExprNumber::numberWithString(text, negative)->doubleValue(), value) << text;
    // The minus in the text and the flag cancel out: the result is 3.
    EXPECT_FALSE(TSExprNumber::numberWithString("-3", true)->isNegative());
}

TEST(ExprScientific, PrintsWithItsExponent)
{
    // The second argument is the power of ten to print with, and the digits are the value divided
    // by it: 1500 with 3 gives 1.5E3. A value of zero drops the exponent altogether.
    EXPECT_EQ(TSExprScientific::numberWithDouble(1500, 3)->descriptionWithLocale(internalLocale()), "1.5E3");
    EXPECT_EQ(TSExprScientific::numberWithDouble(0.0015, -3)->descriptionWithLocale(internalLocale()), "1.5E-3");
    EXPECT_EQ(TSExprScientific::numberWithDouble(0.0015, -3)->descriptionWithLocale(germanLocale()), "1,5E-3");
    EXPECT_EQ(TSExprScientific::numberWithDouble(-2500, 3)->descriptionWithLocale(internalLocale()), "-2.5E3");
    EXPECT_EQ(TSExprScientific::numberWithDouble(0, 5)->descriptionWithLocale(internalLocale()), "0");
    // The value's own digits, not those of a quotient that rounds (0.0003 / 1e-4 is 2.9999999999999996).
    EXPECT_EQ(TSExprScientific::numberWithDouble(0.0003, -4)->descriptionWithLocale(internalLocale()), "3E-4");
    EXPECT_EQ(TSExprScientific::numberWithDouble(1.01498312357553E-118, -118)->descriptionWithLocale(internalLocale()),
              "1.01498312357553E-118");
    // The given exponent is kept even when it does not suit the value: 1e-7 with 2 leaves 1e-9 in
    // front of E2.
    EXPECT_EQ(TSExprScientific::numberWithDouble(1e-7, 2)->descriptionWithLocale(internalLocale()), "0.000000001E2");

    // Without a second argument the exponent is 0 and is still printed, which sets the node apart
    // from a plain number.
    auto plain = TSExprScientific::numberWithDouble(1500);
    EXPECT_EQ(plain->exponent(), 0);
    EXPECT_EQ(plain->descriptionWithLocale(internalLocale()), "1500E0");
    // The chain runs from the node's own class up to the root.
    EXPECT_EQ(plain->archiveClassChain(), QStringList({"TSExprScientific", "TSExprNumber", "TSExpression", "NSObject"}));
}

TEST(ExprString, QuotedTextPrintsWithItsApostrophe)
{
    auto text = TSExprString::stringWithString("12");
    text->setQuoted(true);
    // The apostrophe belongs to the printed and the editor text alone; both string accessors
    // return the bare 12.
    EXPECT_EQ(text->descriptionWithLocale({}), "'12");
    EXPECT_EQ(text->content(), "'12");
    EXPECT_EQ(text->stringValueWithLocaleIdentifier({}), "12");
    EXPECT_EQ(text->stringValue(), "12");
    EXPECT_TRUE(text->isString());
    EXPECT_FALSE(text->isNumber());
    // The exception is caught by hand because its content matters too: it must map back to the
    // shared wrong-data-type error. ADD_FAILURE covers the case where nothing is thrown.
    try {
        text->doubleValue();
        ADD_FAILURE() << "a text literal has no number";
    } catch (const Exception& e) {
        EXPECT_EQ(TSExprError::errorFromException(e), TSExprWrongDataType::sharedInstance());
    }
}

TEST(ExprBoolean, TwoSharedLiterals)
{
    TSExprBoolean* yes = TSExprBoolean::booleanTrue();
    TSExprBoolean* no = TSExprBoolean::booleanFalse();
    // Each literal is one shared object, so later tests can compare booleans by pointer.
    EXPECT_EQ(yes, TSExprBoolean::booleanTrue());
    EXPECT_TRUE(yes->booleanValue());
    EXPECT_FALSE(no->booleanValue());
    EXPECT_TRUE(yes->isBoolean());
    EXPECT_FALSE(yes->isNumber());
    EXPECT_THROW(yes->doubleValue(), Exception);
    EXPECT_EQ(yes->descriptionWithLocale(internalLocale()), "TRUE");
    EXPECT_EQ(no->content(), "FALSE");
    EXPECT_EQ(TSBoolean::yes()->descriptionWithLocale({}), "TRUE");
    EXPECT_TRUE(TSBoolean::yes()->boolValue());
    EXPECT_FALSE(TSBoolean::no()->boolValue());
}

TEST(ExprBoolean, TranslatedTextsOutsideTheInternalLocale)
{
    // The words are set for the class, not for one node, so the existing shared literals print
    // them at once.
    TSExprBoolean::setTrueStringValue("WAHR");
    TSExprBoolean::setFalseStringValue("FALSCH");
    EXPECT_EQ(TSExprBoolean::booleanTrue()->descriptionWithLocale(internalLocale()), "TRUE");
    EXPECT_EQ(TSExprBoolean::booleanTrue()->descriptionWithLocale(germanLocale()), "WAHR");
    EXPECT_EQ(TSExprBoolean::booleanFalse()->stringValueWithLocaleIdentifier("de_DE"), "FALSCH");
    // TSBoolean follows the translated word even in the internal locale, where TSExprBoolean keeps
    // its fixed TRUE and FALSE.
    EXPECT_EQ(TSBoolean::no()->descriptionWithLocale(internalLocale()), "FALSCH");

    // A null result means the text is no boolean. Case is ignored in the input, but the whole word
    // must match, and the locale decides which pair of words counts: "true" is nothing in German,
    // and "FALSCH" is nothing in the internal locale.
    const std::tuple<QString, QVariantMap, TSExprBoolean*> cases[] = {
        {"wahr", germanLocale(), TSExprBoolean::booleanTrue()},
        {"Falsch", germanLocale(), TSExprBoolean::booleanFalse()},
        {"true", internalLocale(), TSExprBoolean::booleanTrue()},
        {"true", germanLocale(), nullptr},
        {"ja", germanLocale(), nullptr},
        // Texts that begin like a word of either locale and are none.
        {"Wal", germanLocale(), nullptr},
        {"Tafel", internalLocale(), nullptr},
        {"fals", internalLocale(), nullptr},
        {"FALSCH", internalLocale(), nullptr},
        {"", germanLocale(), nullptr},
        {QString(), germanLocale(), nullptr},
    };
    for (const auto& [text, locale, expected] : cases)
        EXPECT_EQ(TSExprBoolean::booleanWithString(text, locale), expected) << text.toStdString();

    // A text written in small letters never matches: only the input is upper-cased.
    TSExprBoolean::setTrueStringValue("wahr");
    EXPECT_EQ(TSExprBoolean::booleanWithString("wahr", germanLocale()), nullptr);

    // Must stay the last step: tests that run afterwards in the same process expect these words.
    TSExprBoolean::setTrueStringValue("TRUE");
    TSExprBoolean::setFalseStringValue("FALSE");
}

TEST(ExprNone, PrintsAsNothing)
{
    TSExprNone* none = TSExprNone::noneExpression();
    EXPECT_EQ(none, TSExprNone::noneExpression());
    EXPECT_EQ(none->descriptionWithLocale(germanLocale()), "");
    // The text is empty but not null, even without a locale, so callers can tell it from a missing
    // string.
    EXPECT_FALSE(none->descriptionWithLocale({}).isNull());
    EXPECT_TRUE(none->isReusable());
    EXPECT_FALSE(none->isResult());
    // The editor text is a lone equals sign although the printed text is empty.
    EXPECT_EQ(none->content(), "=");
}
