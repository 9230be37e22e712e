// Classification of cell input: forced text, formula, date or time, number, boolean, error
// value or text.

#include "TSParserTestSupport.h"

#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprOperation.h"
#include "TSExprString.h"
#include "TSLocale.h"
#include "TSParser.h"

#include <gtest/gtest.h>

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
