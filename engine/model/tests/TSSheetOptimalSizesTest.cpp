#include "FixedTextMeasurer.h"
#include "PrintInfo.h"
#include "SheetTestFixture.h"
#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSStyle.h"

#include <QSizeF>

namespace {

// Text of 6 points a unit, lines of 15.7 points.
struct OptimalSizes : CellSheetFixture {
    FixedTextMeasurer measurer;
    float insetsWidth() const { return sheet->defaultStyle()->horizontalInset(); }
    float insetsHeight() const { return sheet->defaultStyle()->verticalInset(); }
    Ref<TSStyle> wrapping() const { return sheet->defaultStyle()->convertStyleToAutomaticLineBreak(true); }
};

} // namespace

TEST_F(OptimalSizes, AColumnFitsItsWidestCell)
{
    sheet->createColumnAtIndex(3);
    sheet->setOptimalColumnWidthAtIndex(3);
    EXPECT_EQ(sheet->columnWidthAtIndex(3), 75.0f); // no cell: unchanged
    sheet->setOptimalColumnWidthAtIndex(7);
    EXPECT_EQ(sheet->columnAtIndex(7), nullptr);

    text(3, 2, QStringLiteral("twenty units of text")); // 20 × 6 = 120
    text(3, 40, QStringLiteral("short"));
    sheet->setOptimalColumnWidthAtIndex(3);
    EXPECT_EQ(sheet->columnWidthAtIndex(3), 120.0f + 3.0f + insetsWidth());
    endEvent();
    undo.undo();
    EXPECT_EQ(sheet->columnWidthAtIndex(3), 75.0f);
}

TEST_F(OptimalSizes, AMergedBlockWidensAColumnOnlyByWhatTheOtherColumnsLack)
{
    text(0, 0, QString(30, u'x')); // 180 wide
    sheet->mergeCellsFrom({0, 0}, {1, 0}, {0, 0});
    sheet->setColumnWidth(50.0f, 1);
    sheet->setOptimalColumnWidthAtIndex(0);
    EXPECT_EQ(sheet->columnWidthAtIndex(0), 180.0f + 3.0f + insetsWidth() - 50.0f);
}

TEST_F(OptimalSizes, RowsFitInWholePointsUpToAPage)
{
    // No insets: the row is the text's 15.7 points, in whole points.
    Ref<TSStyle> bare = sheet->defaultStyle()->convertStyleToTopInset(0.0f)->convertStyleToBottomInset(0.0f);
    sheet->setDefaultStyleAtRowIndex(bare.get(), 1);
    text(0, 1, QStringLiteral("one line"));
    sheet->setRowHeight(40.0f, 1);
    sheet->setOptimalRowHeightAtIndex(1);
    EXPECT_EQ(sheet->rowHeightAtIndex(1), 15.0f);

    // A row without cells takes its style's line height and insets.
    sheet->setRowHeight(40.0f, 2);
    sheet->setOptimalRowHeightAtIndex(2);
    EXPECT_EQ(sheet->rowHeightAtIndex(2), std::trunc(15.7f + insetsHeight()));

    // Far taller than a page: a page high.
    auto print = makeRef<PrintInfo>();
    print->setPaperSize(QSizeF(300.0, 200.0));
    print->setTopMargin(20.0f);
    print->setBottomMargin(30.0f);
    sheet->setPrintInfo(print.get());
    measurer.setLineHeight(500.0f);
    sheet->cellAtColumnIndex(0, 1)->setTextSystemInvalid();
    sheet->setOptimalRowHeightAtIndex(1);
    EXPECT_EQ(sheet->rowHeightAtIndex(1), sheet->maxRowHeight());
    EXPECT_EQ(sheet->maxRowHeight(), 150.0f);
}

TEST_F(OptimalSizes, AutomaticRowsFollowTheirCells)
{
    const float oneLine = std::trunc(15.7f + insetsHeight());
    sheet->setDefaultStyleAtRowIndex(wrapping().get(), 4);
    sheet->setColumnWidth(63.0f, 0); // 10 units a line
    sheet->setCellContent(QString(25, u'y'), 0, 4); // three lines
    EXPECT_FLOAT_EQ(sheet->rowHeightAtIndex(4), std::trunc(3 * 15.7f) + insetsHeight());
    // A shorter text in another cell does not shrink it; the tallest cell shrinking does.
    sheet->setCellContent(QStringLiteral("ok"), 1, 4);
    EXPECT_FLOAT_EQ(sheet->rowHeightAtIndex(4), std::trunc(3 * 15.7f) + insetsHeight());
    sheet->setCellContent(QStringLiteral("now short"), 0, 4);
    EXPECT_EQ(sheet->rowHeightAtIndex(4), oneLine);

    // Wider column, fewer lines: only rows with a cell in the column are fitted again.
    sheet->setCellContent(QString(25, u'y'), 0, 4);
    sheet->setColumnWidth(200.0f, 0);
    EXPECT_EQ(sheet->rowHeightAtIndex(4), oneLine);

    // Switched off, the height stays whatever the cells become.
    sheet->setAutomaticRowHeight(false, 4);
    sheet->setColumnWidth(63.0f, 0);
    EXPECT_EQ(sheet->rowHeightAtIndex(4), oneLine);
}

namespace {
using MeasuredSizes = CellSheetFixture; // the platform's text layout, at one unit a point
} // namespace

TEST_F(MeasuredSizes, OneLineOfTheDefaultFontNeedsExactlyTheDefaultRow)
{
    // Otherwise every row holding a short text would jump when its column is resized.
    const float oneLine = sheet->defaultRow()->height();
    EXPECT_EQ(oneLine, std::trunc(sheet->defaultStyle()->defaultHeight()));
    text(0, 0, QStringLiteral("short"));
    number(1, 0, 12.5);
    EXPECT_EQ(cell(0, 0)->layoutHeight(), oneLine);
    EXPECT_EQ(cell(1, 0)->layoutHeight(), oneLine);

    // A cell in a taller font grows its row at once and shrinks it again.
    QFont large = sheet->defaultStyle()->font();
    large.setPointSizeF(24.0);
    text(0, 2, QStringLiteral("tall"));
    sheet->setStyle(sheet->defaultStyle()->convertStyleToFont(large).get(), 0, 2, true);
    const float tall = cell(0, 2)->layoutHeight();
    EXPECT_GT(tall, oneLine + 10.0f);
    EXPECT_EQ(sheet->rowHeightAtIndex(2), tall);

    sheet->setColumnWidth(120.0f, 0);
    EXPECT_EQ(sheet->rowHeightAtIndex(0), oneLine);
    EXPECT_EQ(sheet->rowHeightAtIndex(2), std::trunc(tall));
    sheet->setStyle(sheet->defaultStyle(), 0, 2, true);
    EXPECT_EQ(sheet->rowHeightAtIndex(2), oneLine);
}
