#include "PaintFixture.h"
#include "PrintInfo.h"
#include "TSPatternedLine.h"
#include "TSSheetBorders.h"
#include "TSStyle.h"

namespace {

struct SheetBorders : PaintFixture {
    TSLine* thin = TSPatternedLine::patternedLineForLineStyle(6, Qt::black);
    TSLine* medium = TSPatternedLine::patternedLineForLineStyle(8, Qt::black);
    TSLine* thick = TSPatternedLine::patternedLineForLineStyle(12, Qt::black);
    TSLine* doubled = TSPatternedLine::patternedLineForLineStyle(13, Qt::black);
    TSLine* dashed4 = TSPatternedLine::patternedLineForLineStyle(4, Qt::black);
    TSLine* dashed5 = TSPatternedLine::patternedLineForLineStyle(5, Qt::black);
};

} // namespace

TEST_F(SheetBorders, OneSideTakesTheStrongerLineOfTheEdge)
{
    const struct {
        TSLine* own;
        TSLine* neighbour;
        TSLine* chosen;
    } cases[] = {
        {thick, doubled, doubled}, {doubled, thick, doubled}, {dashed4, dashed5, dashed5},
        {nullptr, thin, thin},     {thin, nullptr, thin},     {nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        sheet->setCellLeftLine(c.own, 2, 2);
        sheet->setCellRightLine(c.neighbour, 1, 2);
        EXPECT_EQ(TSSheetBorders::outputLeftLine(*sheet, 2, 2), c.chosen);
        EXPECT_EQ(TSSheetBorders::outputRightLine(*sheet, 1, 2), c.chosen);
    }
    // An exact tie keeps the cell's own line.
    sheet->setCellTopLine(thin, 0, 5);
    sheet->setCellBottomLine(thin, 0, 4);
    EXPECT_EQ(TSSheetBorders::outputTopLine(*sheet, 0, 5), thin);
    // The first row has no neighbour above.
    sheet->setCellTopLine(medium, 3, 0);
    EXPECT_EQ(TSSheetBorders::outputTopLine(*sheet, 3, 0), medium);
}

TEST_F(SheetBorders, HiddenRowsAndColumnsArePassedOver)
{
    sheet->setCellBottomLine(thick, 1, 1);
    sheet->setRowHidden(true, 2);
    EXPECT_EQ(TSSheetBorders::outputTopLine(*sheet, 1, 3), thick);
    sheet->setCellRightLine(medium, 0, 4);
    sheet->setColumnHidden(true, 1);
    EXPECT_EQ(TSSheetBorders::outputLeftLine(*sheet, 2, 4), medium);
}

TEST_F(SheetBorders, ScreenDrawsOwnSidesPrintChoosesAndFallsBackToTheGridLine)
{
    sheet->setCellRightLine(thin, 1, 1);
    sheet->setCellLeftLine(thick, 2, 1);
    _TSCellLines screen = TSSheetBorders::outputCellLines(*sheet, 1, 1, false, false);
    EXPECT_EQ(screen.rightLine, thin);
    EXPECT_EQ(screen.leftLine, nullptr);
    EXPECT_EQ(screen.rightTopLine, nullptr);

    _TSCellLines printed = TSSheetBorders::outputCellLines(*sheet, 1, 1, false, true);
    EXPECT_EQ(printed.rightLine, thick);
    EXPECT_EQ(TSSheetBorders::outputCellLines(*sheet, 2, 1, false, true).leftLine, thick);
    EXPECT_EQ(printed.topLine, nullptr);

    sheet->setPrintGridLine(thin);
    printed = TSSheetBorders::outputCellLines(*sheet, 1, 1, false, true);
    EXPECT_EQ(printed.topLine, thin);
    EXPECT_EQ(printed.leftLine, thin);
    EXPECT_EQ(printed.rightLine, thick);
    // Corners: the neighbours' sides that meet this cell.
    sheet->setCellLeftLine(doubled, 1, 0);
    sheet->setCellTopLine(medium, 2, 1);
    printed = TSSheetBorders::outputCellLines(*sheet, 1, 1, false, true);
    EXPECT_EQ(printed.aboveLeftLine, doubled);
    EXPECT_EQ(printed.rightTopLine, medium);
}

TEST_F(SheetBorders, CornersFromOtherPagesAreDroppedWhenPageMarginsCount)
{
    // Pages of 100 points wide: columns 0 and 1 (75 each) print on separate pages.
    Ref<PrintInfo> info = makeRef<PrintInfo>();
    info->setPaperSize(QSizeF(110, 1000));
    info->setLeftMargin(5);
    info->setRightMargin(5);
    sheet->setPrintInfo(info.get());
    ASSERT_NE(sheet->pageForColumnIndex(0), sheet->pageForColumnIndex(1));
    sheet->setCellTopLine(medium, 0, 3);
    sheet->setCellRightLine(thick, 0, 3);
    const _TSCellLines regarded = TSSheetBorders::outputCellLines(*sheet, 1, 3, true, true);
    EXPECT_EQ(regarded.leftTopLine, nullptr);
    EXPECT_EQ(regarded.leftLine, thick);
    EXPECT_EQ(TSSheetBorders::outputCellLines(*sheet, 1, 3, false, true).leftTopLine, medium);
}

TEST_F(SheetBorders, TextsSuppressTheVerticalBordersTheyCross)
{
    for (int c = 0; c < 5; ++c) {
        sheet->setCellLeftLine(thin, c, 0);
        sheet->setCellRightLine(thin, c, 0);
    }
    text(1, 0, QStringLiteral("A left-aligned text that runs across two columns"));
    EXPECT_TRUE(TSSheetBorders::shallDrawLeftBorder(*sheet, 1, 0));
    EXPECT_FALSE(TSSheetBorders::shallDrawRightBorder(*sheet, 1, 0));
    EXPECT_FALSE(TSSheetBorders::shallDrawLeftBorder(*sheet, 2, 0));
    EXPECT_FALSE(TSSheetBorders::shallDrawRightBorder(*sheet, 2, 0));
    EXPECT_TRUE(TSSheetBorders::shallDrawLeftBorder(*sheet, 0, 0));
    EXPECT_TRUE(TSSheetBorders::shallDrawRightBorder(*sheet, 4, 0));
    EXPECT_EQ(TSSheetBorders::outputCellLines(*sheet, 2, 0, false, false).leftLine, nullptr);

    // Right-aligned, it runs to the left over its own left border.
    sheet->setCellHorizontalAlignment(TSStyle::Right, 3, 1);
    text(3, 1, QStringLiteral("A right-aligned text that runs across two columns"));
    EXPECT_FALSE(TSSheetBorders::shallDrawLeftBorder(*sheet, 3, 1));
    EXPECT_TRUE(TSSheetBorders::shallDrawRightBorder(*sheet, 3, 1));
    EXPECT_FALSE(TSSheetBorders::shallDrawRightBorder(*sheet, 2, 1));
    // Rows without an object have nothing to cross.
    EXPECT_TRUE(TSSheetBorders::shallDrawLeftBorder(*sheet, 2, 50));
}

TEST_F(SheetBorders, TextKeepsClearOfThickTopAndMediumBottomLines)
{
    // The rectangle the text gets shrinks: measured through where the ink of a text
    // aligned to the top starts.
    text(0, 1, QStringLiteral("Xg"));
    sheet->setCellVerticalAlignment(TSStyle::Top, 0, 1);
    sheet->setRowHeight(30.0f, 1);
    auto firstInkRow = [&]() {
        const QImage image = paint(0, 1, 0, 1, 2.0f);
        for (int y = Margin + 2; y < image.height(); ++y)
            for (int x = Margin + 6; x < Margin + 140; ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return y;
        return -1;
    };
    const int plain = firstInkRow();
    sheet->setCellTopLine(thin, 0, 1);
    EXPECT_EQ(firstInkRow(), plain);
    sheet->setCellTopLine(thick, 0, 1);
    EXPECT_EQ(firstInkRow(), plain + 2);
}
