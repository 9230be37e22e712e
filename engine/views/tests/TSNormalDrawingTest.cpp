#include "PaintFixture.h"
#include "TSNormalDrawing.h"
#include "TSRange.h"
#include "TSSelection.h"

namespace {

const QColor Desk = QColor::fromRgbF(0.671f, 0.695f, 0.73f);

// A sheet of 5 columns and 10 rows drawn as a view draws it, the view's origin at the
// image's corner.
struct NormalDrawing : PaintFixture {
    TSNormalDrawing::View view;

    NormalDrawing()
    {
        sheet->setMaxColumns(4);
        sheet->setMaxRows(9);
        relayout();
    }
    void relayout()
    {
        view.sheetWidth = TSNormalDrawing::sheetWidth(*sheet);
        view.sheetHeight = TSNormalDrawing::sheetHeight(*sheet);
    }
    QImage draw(const QRectF& dirty, float zoom = 1.0f, QSize size = QSize(420, 180)) const
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Desk);
        QPainter painter(&image);
        painter.scale(zoom, zoom);
        TSNormalDrawing::View v = view;
        v.scaleFactor = zoom;
        TSNormalDrawing::drawRectNormal(painter, *sheet, dirty, v);
        return image;
    }
    static bool isBlack(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 60; }
    static bool isBluish(const QImage& image, int x, int y)
    {
        const QColor c = image.pixelColor(x, y);
        return c.blue() > c.red() + 25;
    }
    static int blackRun(const QImage& image, int x, int y0, int y1)
    {
        int count = 0;
        for (int y = y0; y <= y1; ++y)
            count += isBlack(image, x, y) ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(NormalDrawing, SheetAreaIsWhiteUpToItsExtentOnly)
{
    const QImage image = draw(QRectF(0, 0, 420, 180));
    EXPECT_TRUE(near(at(image, 30, 8), Qt::white));
    EXPECT_TRUE(near(at(image, 380, 8), Desk, 2));
    EXPECT_TRUE(near(at(image, 30, 160), Desk, 2));
    EXPECT_TRUE(near(at(image, 74, 8), grid()));

    // A dirty rectangle that starts right of the sheet draws nothing at all.
    const QImage outside = draw(QRectF(380, 0, 30, 100));
    EXPECT_TRUE(near(at(outside, 390, 10), Desk, 2));
    const QImage partial = draw(QRectF(100, 20, 60, 40));
    EXPECT_TRUE(near(at(partial, 120, 40), Qt::white));
    EXPECT_TRUE(near(at(partial, 30, 8), Desk, 2));
}

TEST_F(NormalDrawing, PageBreaksAreDashedAtFlaggedAndOverfullColumns)
{
    sheet->setColumnPageBreak(true, 2);
    QImage image = draw(QRectF(0, 0, 420, 180));
    // The line at x = 150 lands on pixel 149, dashed 5 on and 3 off.
    const int on = blackRun(image, 149, 0, 143);
    EXPECT_GT(on, 80);
    EXPECT_LT(on, 100);
    EXPECT_EQ(blackRun(image, 148, 0, 143) + blackRun(image, 150, 0, 143), 0);
    EXPECT_EQ(blackRun(image, 224, 0, 143), 0);

    // A column wider than the page stays alone on it.
    sheet->setColumnPageBreak(false, 2);
    sheet->setColumnWidth(500.0f, 0);
    relayout();
    image = draw(QRectF(0, 0, 600, 180), 1.0f, QSize(620, 180));
    EXPECT_GT(blackRun(image, 499, 0, 143), 80);
    EXPECT_EQ(blackRun(image, 574, 0, 143), 0);

    sheet->setShowPageBreaks(false);
    image = draw(QRectF(0, 0, 600, 180), 1.0f, QSize(620, 180));
    EXPECT_EQ(blackRun(image, 499, 0, 143), 0);
}

TEST_F(NormalDrawing, PrintRangeOutlineOnlyAwayFromTheSheetEdges)
{
    sheet->setPrintRangeFromPoint({1, 0}, {2, 9});
    const QImage image = draw(QRectF(0, 0, 420, 180));
    EXPECT_GT(blackRun(image, 74, 0, 143), 80);
    EXPECT_GT(blackRun(image, 224, 0, 143), 80);
    // Top at the sheet's edge and bottom at its extent: no horizontal outline.
    int top = 0;
    for (int x = 80; x < 220; ++x)
        top += isBlack(image, x, 0) ? 1 : 0;
    EXPECT_EQ(top, 0);
}

TEST_F(NormalDrawing, SelectionFrameAndRangeFillLeaveTheCurrentCellClear)
{
    view.current = {1, 1};
    view.from = view.to = {1, 1};
    QImage image = draw(QRectF(0, 0, 420, 180));
    EXPECT_TRUE(isBluish(image, 74, 22));
    EXPECT_TRUE(isBluish(image, 149, 22));
    EXPECT_FALSE(isBluish(image, 110, 22));
    view.hideSelection = true;
    image = draw(QRectF(0, 0, 420, 180));
    EXPECT_FALSE(isBluish(image, 74, 22));

    view.current = {0, 0};
    view.from = {0, 0};
    view.to = {2, 2};
    view.isRange = true;
    image = draw(QRectF(0, 0, 420, 180));
    EXPECT_TRUE(isBluish(image, 224, 30));
    EXPECT_TRUE(isBluish(image, 100, 30));
    EXPECT_FALSE(isBluish(image, 40, 8));

    view.isActiveEditView = false;
    image = draw(QRectF(0, 0, 420, 180));
    EXPECT_FALSE(isBluish(image, 100, 30));
    EXPECT_LT(qGray(image.pixel(100, 30)), 250);
}

TEST_F(NormalDrawing, SingleMergedCellIsFramedWholeAtEveryZoom)
{
    text(1, 1, QStringLiteral("m"));
    sheet->mergeCellsFrom({1, 1}, {2, 2}, {1, 1});
    Ref<TSSelection> selection = makeRef<TSSelection>(sheet.get());
    selection->setColumnIndex(1, 1);
    ASSERT_TRUE(selection->isSingleMergedCell());
    view.showSelection(*selection);
    for (float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        const QImage image = draw(QRectF(0, 0, 400, 160), zoom, QSize(820, 360));
        const int right = int(std::floor(zoom == 2.0f ? 2 * 225.0 - 0.5 : 224.5));
        EXPECT_TRUE(isBluish(image, right, int(30 * zoom)));
        EXPECT_FALSE(isBluish(image, int(149.5 * zoom), int(22 * zoom)));
    }
}

TEST_F(NormalDrawing, MarqueeIsDashedOverSolid)
{
    view.handle = {{0, 2}, {1, 3}};
    const QImage image = draw(QRectF(0, 0, 420, 180));
    int grey = 0, light = 0;
    for (int x = 5; x < 140; ++x) {
        const int g = qGray(image.pixel(x, 29));
        if (g < 200)
            ++grey;
        else if (g < 250)
            ++light;
    }
    EXPECT_GT(grey, 0);
    EXPECT_GT(light, 0);
}

TEST_F(NormalDrawing, RowPageBreaksFarDownFollowEveryRowAbove)
{
    // Pages hold 612 points: 40 rows of 15. A flag at row 50 starts a page there, so the
    // next break comes at row 90 (y = 1350), not at row 80.
    sheet->setMaxRows(199);
    sheet->setRowPageBreak(true, 50);
    sheet->setRowHeight(15.0f, 120);
    relayout();
    QImage image(300, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Desk);
    {
        QPainter painter(&image);
        painter.translate(0, -1100);
        TSNormalDrawing::drawRectNormal(painter, *sheet, QRectF(0, 1100, 300, 400), view);
    }
    auto lineAt = [&](int y) {
        int black = 0;
        for (int x = 0; x < 300; ++x)
            black += isBlack(image, x, y) ? 1 : 0;
        return black > 100;
    };
    EXPECT_FALSE(lineAt(1200 - 1100 - 1));
    EXPECT_TRUE(lineAt(1350 - 1100 - 1));
}
