#include "QtTestPrinters.h"
#include "TSPatternedLine.h"

#include <gtest/gtest.h>

TEST(TSPatternedLine, SharedPerStyleAndColour)
{
    TSPatternedLine* a = TSPatternedLine::patternedLineForLineStyle(6, Qt::black);
    EXPECT_EQ(a, TSPatternedLine::patternedLineForLineStyle(6, QColor(0, 0, 0)));
    EXPECT_NE(a, TSPatternedLine::patternedLineForLineStyle(6, Qt::red));
    EXPECT_NE(a, TSPatternedLine::patternedLineForLineStyle(7, Qt::black));
    EXPECT_EQ(TSPatternedLine::patternedLineForLineStyle(0, Qt::black), nullptr);
}

TEST(TSPatternedLine, TypesAndPriorities)
{
    struct Case {
        int style;
        int type;
    } cases[] = {{1, 1}, {6, 1}, {7, 2}, {11, 2}, {12, 3}, {13, 240}, {14, 0}};
    for (const Case& c : cases) {
        TSPatternedLine* line = TSPatternedLine::patternedLineForLineStyle(c.style, Qt::blue);
        EXPECT_EQ(line->lineType(), c.type) << c.style;
        EXPECT_EQ(line->priority(), unsigned(c.style));
    }
}

TEST(TSPatternedLine, HigherPriorityWinsAndTiesAreStable)
{
    TSLine* thin = TSPatternedLine::patternedLineForLineStyle(6, Qt::black);
    TSLine* thick = TSPatternedLine::patternedLineForLineStyle(12, Qt::black);
    TSLine* doubled = TSPatternedLine::patternedLineForLineStyle(13, Qt::black);
    TSLine* thinRed = TSPatternedLine::patternedLineForLineStyle(6, Qt::red);
    EXPECT_EQ(thin->compare(thick), -1);
    EXPECT_EQ(doubled->compare(thick), 1);
    EXPECT_EQ(thin->compare(thin), 0);
    EXPECT_EQ(thin->compare(thinRed), -thinRed->compare(thin));
    EXPECT_NE(thin->compare(thinRed), 0);
}

TEST(TSPatternedLine, EqualityAndDictionaryForm)
{
    TSLine* line = TSPatternedLine::patternedLineForLineStyle(8, Qt::red);
    auto decoded = TSPatternedLine::decodedLine(2, Qt::red, 8);
    EXPECT_TRUE(line->isEqual(decoded.get()));
    EXPECT_FALSE(line->isEqual(TSPatternedLine::patternedLineForLineStyle(11, Qt::red)));
    EXPECT_FALSE(line->isEqual(nullptr));

    const QVariantMap d = line->dictionaryRepresentation();
    EXPECT_EQ(d.value("LineStyle").toInt(), 8);
    EXPECT_EQ(d.value("LineType").toInt(), 2);
    EXPECT_EQ(TSLine::lineWithDictionaryRepresentation(d).get(), line);
    EXPECT_EQ(TSLine::lineWithDictionaryRepresentation({{"LineType", 2}}).get(), nullptr);
}
