#include "PaintFixture.h"
#include "TSColor.h"
#include "TSMergedCell.h"
#include "TSNumberFormatter.h"
#include "TSPatternedLine.h"
#include "TSStyle.h"

#include <array>

namespace {

struct CellPainter : PaintFixture {
    // A style like the sheet default but with a background.
    Ref<TSStyle> filled(const QColor& color) const { return sheet->defaultStyle()->convertStyleToBackgroundColor(color); }
    // A copy of the sheet default: its background is the shared no-fill colour itself.
    Ref<TSStyle> noFill() const { return TSStyle::styleWithStyle(sheet->defaultStyle()); }
};

} // namespace

TEST_F(CellPainter, GridIsOneDevicePixelAtEveryZoom)
{
    for (float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        const QImage image = paint(0, 0, 2, 2, zoom);
        const int column1 = device(75.0, zoom), row1 = device(15.0, zoom);
        const int midY = device(22.0, zoom), midX = device(100.0, zoom);
        EXPECT_TRUE(near(at(image, column1, midY), grid()));
        EXPECT_TRUE(near(at(image, column1 - 1, midY), Qt::white));
        EXPECT_TRUE(near(at(image, column1 + 1, midY), Qt::white));
        EXPECT_TRUE(near(at(image, midX, row1), grid()));
        EXPECT_TRUE(near(at(image, midX, row1 - 1), Qt::white));
        EXPECT_TRUE(near(at(image, midX, row1 + 1), Qt::white));
        // The block's outer lines, left and below.
        EXPECT_TRUE(near(at(image, device(0.0, zoom), midY), grid()));
        EXPECT_TRUE(near(at(image, midX, device(45.0, zoom)), grid()));
    }
    sheet->setShowGrid(false);
    const QImage bare = paint(0, 0, 2, 2);
    EXPECT_TRUE(near(at(bare, device(75.0, 1), 20), Qt::white));
    const QImage printed = paint(0, 0, 2, 2, 1.0f, true);
    EXPECT_TRUE(near(at(printed, device(75.0, 1), 20), Qt::white));
}

TEST_F(CellPainter, NoFillCellUnderAColouredColumnIsWhiteWithItsGridEdges)
{
    sheet->setDefaultStyleAtColumnIndex(filled(Qt::red).get(), 1);
    text(1, 1, QString());
    sheet->setStyle(noFill().get(), 1, 1, false);
    ASSERT_TRUE(cell(1, 1)->style()->isBackgroundSharedClearColor());
    const QImage image = paint(0, 0, 2, 3);
    const int x = device(110.0, 1);
    EXPECT_TRUE(near(at(image, x, device(8.0, 1)), Qt::red));
    EXPECT_TRUE(near(at(image, x, device(22.0, 1)), Qt::white));
    EXPECT_TRUE(near(at(image, x, device(15.0, 1)), grid()));
    EXPECT_TRUE(near(at(image, x, device(30.0, 1)), grid()));
    EXPECT_TRUE(near(at(image, device(75.0, 1), device(22.0, 1)), grid()));
    // Elsewhere the column colour covers the grid lines inside the column.
    EXPECT_TRUE(near(at(image, x, device(45.0, 1)), Qt::red));

    // In a row whose style has the no-fill colour the cell is not painted: the column shows.
    // (A row style equal to the sheet default is not stored: this one differs in its font colour.)
    sheet->setDefaultStyleAtRowIndex(noFill()->convertStyleToFontColor(Qt::darkGreen).get(), 1);
    ASSERT_TRUE(sheet->rowAtIndex(1)->style());
    const QImage rowed = paint(0, 0, 2, 3);
    EXPECT_TRUE(near(at(rowed, x, device(22.0, 1)), Qt::red));
}

TEST_F(CellPainter, TranslucentTintLiesOverWhiteOpaqueTintDirectly)
{
    sheet->setDefaultStyleAtColumnIndex(filled(Qt::red).get(), 1);
    TableDelegate delegate;
    delegate.tints[{1, 1}] = QColor(0, 0, 255, 128);
    delegate.tints[{1, 2}] = QColor(0, 0, 255);
    delegate.tints[{0, 1}] = QColor(0, 0, 255, 128);
    delegate.tints[{-1, 1}] = delegate.tints[{-1, 2}] = QColor(0, 0, 255, 128);
    const QImage image = paint(0, 0, 2, 3, 1.0f, false, &delegate);
    const QColor overWhite = at(image, device(110.0, 1), device(22.0, 1));
    EXPECT_GT(overWhite.red(), 110);
    EXPECT_GT(overWhite.green(), 110);
    EXPECT_GT(overWhite.blue(), 240);
    EXPECT_TRUE(near(at(image, device(110.0, 1), device(37.0, 1)), Qt::blue));
    // Over a position without row or column colour the translucent tint is laid directly on
    // what is there (the white image), after the grid edges.
    EXPECT_TRUE(near(at(image, device(40.0, 1), device(22.0, 1)), overWhite, 12));
    // Rows without an object are tinted when the delegate names them.
    EXPECT_EQ(sheet->rowAtIndex(2), nullptr);
}

TEST_F(CellPainter, MergedBlockIsPaintedOncePerPassAndItsTextClippedToTheArea)
{
    text(0, 0, QStringLiteral("A text much longer than two columns of the sheet"));
    sheet->mergeCellsFrom({0, 0}, {1, 1}, {0, 0});
    auto* block = static_cast<TSMergedCell*>(cell(0, 0));
    ASSERT_TRUE(block->isMergedCell());
    sheet->setStyle(filled(QColor(0, 0, 255, 100)).get(), 0, 0, false);
    const QImage once = paint(0, 0, 3, 2);
    // One translucent layer over white, inside the block and across its inner grid line.
    const QColor inside = at(once, device(40.0, 1), device(4.0, 1));
    EXPECT_NEAR(inside.red(), 255 - 100, 6);
    EXPECT_TRUE(near(at(once, device(110.0, 1), device(4.0, 1)), inside, 4));
    // The text reaches over the empty column right of the block.
    EXPECT_GT(inkIn(once, QRect(device(150.0, 1) + 1, device(0.0, 1) + 1, 74, 28)), 0);

    // Painting columns 2 and 3 only, the text reaches in from the block and stops at the
    // area's left edge.
    const QImage area = paint(2, 0, 3, 2);
    EXPECT_GT(inkIn(area, QRect(Margin, Margin, 70, 28)), 0);
    EXPECT_EQ(inkIn(area, QRect(0, 0, Margin - 1, 60)), 0);
}

TEST_F(CellPainter, LongTextOverflowsIntoThePaintedBlockFromTheLeft)
{
    text(0, 0, QStringLiteral("Overflowing words reach far to the right"));
    text(0, 1, QStringLiteral("Short"));
    const QImage image = paint(1, 0, 3, 1);
    EXPECT_GT(inkIn(image, QRect(Margin, Margin, 70, 14)), 0);
    EXPECT_EQ(inkIn(image, QRect(Margin, Margin + 15, 220, 14)), 0);
    // A hidden column between the text and the block does not shift it.
    sheet->setColumnHidden(true, 1);
    const QImage hidden = paint(2, 0, 3, 0);
    const QImage shown = paint(1, 0, 3, 0);
    EXPECT_GT(inkIn(hidden, QRect(Margin, Margin, 70, 14)), 0);
    (void)shown;
    // A neighbouring text stops it.
    sheet->setColumnHidden(false, 1);
    text(1, 0, QStringLiteral("x"));
    const QImage blocked = paint(2, 0, 3, 0);
    EXPECT_EQ(inkIn(blocked, QRect(Margin, Margin, 140, 14)), 0);
}

TEST_F(CellPainter, CommentAndNumberFitMarksOnlyOnScreenWithTheirHints)
{
    // Narrowed before it holds cells, so that no row is fitted to them.
    sheet->setColumnWidth(40.0f, 1);
    text(1, 1, QStringLiteral("x"));
    sheet->setCellComment(QStringLiteral("note"), 1, 1);
    text(0, 3, QStringLiteral("t"));
    number(1, 3, 12345678901234.0);
    auto redAt = [](const QImage& image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() > 200 && c.green() < 120 && c.blue() < 120;
    };
    auto reds = [&](const QImage& image, const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += redAt(image, x, y) ? 1 : 0;
        return count;
    };
    // Comment corner: top right of cell (1, 1), just inside; number mark: the left edge of
    // (1, 3), whose text is cut there.
    const int cornerX = device(75.0 + 40.0, 1) - 2, cornerY = device(15.0, 1) + 1;
    auto markArea = [&](float zoom) {
        return QRect(device(75.0, zoom), device(45.0, zoom), int(6 * zoom), int(15 * zoom));
    };

    QImage off = paint(0, 0, 2, 4);
    EXPECT_FALSE(redAt(off, cornerX, cornerY));
    EXPECT_EQ(reds(off, markArea(1)), 0);

    UserDefaults::standard().setValue(TSShowCommentHint, true);
    UserDefaults::standard().setValue(TSShowNumberFitHint, true);
    for (float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        const QImage on = paint(0, 0, 2, 4, zoom);
        // The corner keeps its pixel size: 5 pixels along the top at every zoom.
        const int right = device(115.0, zoom);
        EXPECT_TRUE(redAt(on, right - 2, device(15.0, zoom) + 1));
        EXPECT_FALSE(redAt(on, right - 8, device(15.0, zoom) + 1));
        // The number mark is drawn in view units: it grows with the zoom.
        EXPECT_GT(reds(on, markArea(zoom)), int(4 * zoom * zoom));
    }
    const QImage printed = paint(0, 0, 2, 4, 1.0f, true);
    EXPECT_FALSE(redAt(printed, cornerX, cornerY));
    EXPECT_EQ(reds(printed, markArea(1)), 0);
}

TEST_F(CellPainter, PopUpHandlesInTheDelegatesColourOrDarkGrey)
{
    TableDelegate delegate;
    delegate.handles = {{0, 0}, {1, 0}};
    sheet->createColumnAtIndex(0);
    text(1, 0, QStringLiteral("Head"));
    QImage image = paint(0, 0, 2, 1, 1.0f, false, &delegate);
    // The handle's centre, 6 pixels in from the cell's bottom-right corner.
    const int cx = device(75.0, 1) - 6, cy = device(15.0, 1) - 7;
    EXPECT_TRUE(near(at(image, cx, cy), QColor(85, 85, 85), 20));
    EXPECT_TRUE(near(at(image, device(150.0, 1) - 6, cy), QColor(85, 85, 85), 20));
    delegate.handleColor = Qt::blue;
    image = paint(0, 0, 2, 1, 1.0f, false, &delegate);
    EXPECT_TRUE(near(at(image, cx, cy), Qt::blue, 20));
    EXPECT_TRUE(near(at(image, device(225.0, 1) - 6, cy), Qt::white));
}

TEST_F(CellPainter, BordersPrintTheirStrongerLineAndTheGridLineElsewhere)
{
    TSLine* thin = TSPatternedLine::patternedLineForLineStyle(6, Qt::black);
    TSLine* thick = TSPatternedLine::patternedLineForLineStyle(12, Qt::black);
    text(1, 1, QStringLiteral(""));
    text(2, 1, QStringLiteral(""));
    sheet->setCellRightLine(thin, 1, 1);
    sheet->setCellLeftLine(thick, 2, 1);
    const QImage image = paintForPrint(0, 0, 3, 2, 4.0f, QSize(1300, 200));
    // The shared edge at x = 150 prints 1.5 pt (6 pixels at zoom 4) from either cell.
    const int edge = Margin + int((150.0 - 0.5) * 4);
    int dark = 0;
    for (int x = edge - 6; x <= edge + 6; ++x)
        if (qGray(image.pixel(x, Margin + int(22.0 * 4))) < 128)
            ++dark;
    EXPECT_GE(dark, 5);
    EXPECT_LE(dark, 7);
    // No grid and no print grid line elsewhere.
    EXPECT_EQ(inkIn(image, QRect(Margin + 300, Margin + 80, 200, 40)), 0);
    sheet->setPrintGridLine(thin);
    const QImage gridded = paintForPrint(0, 0, 3, 2, 4.0f, QSize(1300, 200));
    EXPECT_GT(inkIn(gridded, QRect(Margin + int((75.0 - 0.5) * 4) - 2, Margin + 120, 5, 20)), 0);
}

TEST_F(CellPainter, TextsSpillByTheirAlignmentIntoEmptyNeighboursOnly)
{
    const QString longText = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
    // Where the ink lands: columns 0..4, the cell in column 2 of row 0.
    auto inkPerColumn = [&](const QImage& image) {
        std::array<bool, 5> inked{};
        for (int c = 0; c < 5; ++c)
            inked[size_t(c)] = inkIn(image, QRect(device(75.0 * c, 1) + 2, Margin, 71, 13)) > 0;
        return inked;
    };
    const struct {
        const char* name;
        int alignment; // -1: general
        bool wraps;
        bool number;
        std::array<bool, 5> inked;
    } cases[] = {
        {"left", TSStyle::Left, false, false, {false, false, true, true, true}},
        {"right", TSStyle::Right, false, false, {true, true, true, false, false}},
        {"centred", TSStyle::Center, false, false, {false, true, true, true, false}},
        {"general text", -1, false, false, {false, false, true, true, true}},
        {"general number", -1, false, true, {false, true, true, false, false}},
        {"justified", TSStyle::Justified, false, false, {false, false, true, false, false}},
        {"wrapped", TSStyle::Left, true, false, {false, false, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.number)
            number(2, 0, 12345678.9);
        else
            text(2, 0, longText);
        sheet->setStyle(sheet->defaultStyle(), 2, 0, false);
        if (c.number)
            sheet->setCellFormat(TSNumberFormatter::formatterWithDecimals(8, false).get(), 2, 0);
        if (c.alignment >= 0)
            sheet->setCellHorizontalAlignment(c.alignment, 2, 0);
        sheet->setCellAutomaticLineBreak(c.wraps, 2, 0);
        EXPECT_EQ(inkPerColumn(paint(0, 0, 4, 0)), c.inked);
    }
    // A neighbour with a display text, even an empty one, stops the growth.
    text(2, 0, longText);
    sheet->setStyle(sheet->defaultStyle(), 2, 0, false);
    text(3, 0, QStringLiteral(""));
    EXPECT_FALSE(inkPerColumn(paint(0, 0, 4, 0))[3]);
}

TEST_F(CellPainter, WhatDoesNotFitNeverReadsAsSomethingElse)
{
    sheet->setColumnWidth(40.0f, 1);
    // Texts on both sides keep every cell of column 1 to its own width.
    for (int r = 0; r < 4; ++r) {
        text(0, r, QStringLiteral("x"));
        text(2, r, QStringLiteral("x"));
    }
    UserDefaults::standard().setValue(TSShowNumberFitHint, true);
    // Row 0: a number with no decimals to give up; row 1: the "#" it must show instead,
    // typed as a right-aligned text.
    number(1, 0, 1260265303.0);
    const QString fitted = cell(1, 0)->fittedNumberText(40.0);
    ASSERT_TRUE(fitted.startsWith(u'#'));
    text(1, 1, fitted);
    sheet->setCellHorizontalAlignment(TSStyle::Right, 1, 1);
    // Rows 2 and 3: a long text, right-aligned and left-aligned.
    const QString date = QStringLiteral("Friday, August 10, 2007");
    text(1, 2, date);
    sheet->setCellHorizontalAlignment(TSStyle::Right, 1, 2);
    text(1, 3, date);
    sheet->setCellHorizontalAlignment(TSStyle::Left, 1, 3);

    const QImage image = paint(0, 0, 2, 3);
    auto row = [&](int r) {
        // The inside of cell (1, r), clear of the grid and of the number's red mark.
        return image.copy(QRect(device(75.0, 1) + 8, device(15.0 * r, 1) + 1, 30, 13));
    };
    EXPECT_EQ(row(0), row(1)) << "the number shows as its marks";
    EXPECT_GT(inkIn(row(0), row(0).rect()), 0);
    EXPECT_EQ(row(2), row(3)) << "a text too wide keeps its beginning";
    EXPECT_GT(inkIn(row(2), row(2).rect()), 0);
}
