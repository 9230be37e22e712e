// What a number too wide for its cell shows instead: fewer decimals, else "#".

#include "FixedTextMeasurer.h"
#include "SheetTestFixture.h"
#include "TSDateFormatter.h"
#include "TSDateSerial.h"
#include "TSExprDate.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSStyle.h"

namespace {

// Every character 6 points wide, no insets: a width of n × 6 holds n characters.
struct NumberFit : CellSheetFixture {
    FixedTextMeasurer measurer;
    NumberFit()
    {
        Ref<TSStyle> bare = sheet->defaultStyle()->convertStyleToLeftInset(0.0f)->convertStyleToRightInset(0.0f);
        sheet->setDefaultStyle(bare.get());
    }
};

} // namespace

TEST_F(NumberFit, AWideNumberShowsFewerDecimalsElseHashes)
{
    struct Case {
        double value;
        Ref<TSFormatter> format; // null: the general format
        int characters;          // the room, in characters
        const char* shown;       // null: the display text fits as it is
    };
    const Ref<TSFormatter> twoDecimals = TSNumberFormatter::formatterWithDecimals(2);
    const Case cases[] = {
        {1260265303.0, nullptr, 8, "########"},   // no decimals to give up
        {1260265303.0, nullptr, 10, nullptr},
        {3.14159265, nullptr, 6, "3.1416"},
        {3.14159265, nullptr, 2, "3"},
        {-3.14159265, nullptr, 5, "-3.14"},
        {2.5, nullptr, 1, "2"},                    // ties go to the even digit, as the format rounds
        {9.99, nullptr, 2, "10"},                  // rounding may carry into the integer part
        {1234567890123.0, nullptr, 6, "1.2E12"},   // the exponent form shows "1.23457E12"
        {1234567890123.0, nullptr, 4, "1E12"},
        {1234567890123.0, nullptr, 3, "###"},
        {1234.56, twoDecimals, 6, "1234.6"},
        {1234.56, twoDecimals, 4, "1235"},
        {1234.56, twoDecimals, 3, "###"},
        {0.123456, TSPercentFormatter::formatter(), 5, "12.3%"},
        {0.123456, TSPercentFormatter::formatter(), 2, "##"},
        {5.0, nullptr, 0, "#"},                    // one mark even where none fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.characters);
        number(0, 0, c.value);
        sheet->setCellFormat(c.format ? c.format.get() : TSFormatter::standardFormatter(), 0, 0);
        const QString fitted = cell(0, 0)->fittedNumberText(6.0 * c.characters);
        EXPECT_EQ(fitted, c.shown ? QString::fromLatin1(c.shown) : QString());
        EXPECT_EQ(fitted.isNull(), !c.shown);
    }
}

TEST_F(NumberFit, DatesFillWithHashesAndTextsAreLeftAsTheyAre)
{
    sheet->setCellExpression(TSExprDate::dateWithCalendarDate(dateWithDouble(38940.0, document->dateOffset())).get(), 0, 0, false);
    sheet->setCellFormat(TSDateFormatter::formatterWithDateStyle(4, 0).get(), 0, 0);
    const QString date = cell(0, 0)->stringValue();
    ASSERT_GT(date.size(), 10);
    EXPECT_EQ(cell(0, 0)->fittedNumberText(6.0 * 10), QString(10, u'#'));
    EXPECT_TRUE(cell(0, 0)->fittedNumberText(6.0 * date.size()).isNull());
    text(1, 0, QStringLiteral("a long text"));
    EXPECT_TRUE(cell(1, 0)->fittedNumberText(6.0).isNull());
    // A display text the format does not give (kept from a file) is not guessed at.
    number(2, 0, 3.14159265);
    cell(2, 0)->setStringValue(QStringLiteral("3.14159265 m"));
    EXPECT_EQ(cell(2, 0)->fittedNumberText(6.0 * 6), QStringLiteral("######"));
}

TEST_F(NumberFit, WhatWasFittedFollowsTheWidthTheValueAndTheFormat)
{
    number(0, 0, 3.14159265);
    TSCell* pi = cell(0, 0);
    EXPECT_EQ(pi->fittedNumberText(6.0 * 4), QStringLiteral("3.14"));
    EXPECT_EQ(pi->fittedNumberText(6.0 * 3), QStringLiteral("3.1"));
    EXPECT_TRUE(pi->fittedNumberText(6.0 * 10).isNull());
    number(0, 0, 2.71828182);
    EXPECT_EQ(cell(0, 0)->fittedNumberText(6.0 * 4), QStringLiteral("2.72"));
    sheet->setCellFormat(TSNumberFormatter::formatterWithDecimals(1).get(), 0, 0);
    EXPECT_TRUE(cell(0, 0)->fittedNumberText(6.0 * 4).isNull()); // "2.7" fits
    EXPECT_EQ(cell(0, 0)->fittedNumberText(6.0 * 2), QStringLiteral("3"));
}
