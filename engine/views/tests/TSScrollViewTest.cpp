// The sheet view in its scroll view, offscreen: layout, redraws, scrolling and zoom.

#include "NotificationCenter.h"
#include "TSClipView.h"
#include "TSColumnHeaderView.h"
#include "TSFreezedSplitView.h"
#include "TSRowHeaderView.h"
#include "TSSelection.h"
#include "TSScrollView.h"
#include "TSSheet.h"
#include "TSView.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Records what the view asks to redraw, in its own units, and how often it lays itself out.
class RecordingView : public TSView {
public:
    std::vector<QRect> asked;
    int layouts = 0;
    int paints = 0;
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        TSView::paintEvent(event);
    }
    void layout() override
    {
        ++layouts;
        TSView::layout();
    }
    void displayWidgetRect(const QRect& rect) override
    {
        asked.push_back(rect);
        TSView::displayWidgetRect(rect);
    }
};

struct ScrollViewTest : ::testing::Test {
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSScrollView scroll;
    RecordingView* view = new RecordingView;

    ScrollViewTest()
    {
        view->setDataSource(sheet.get());
        scroll.resize(640, 480);
        scroll.setDocumentView(view);
        scroll.show();
        QApplication::processEvents();
    }
    ~ScrollViewTest() override
    {
        scroll.setDocumentView(nullptr);
        delete view;
        sheet->close();
    }
    TSRectF bounds() const { return scroll.contentClipView()->bounds(); }
    // View units to the widget's pixels at the origin.
    QRect pixels(const QRectF& units) const
    {
        const qreal s = scroll.pixelScale();
        return QRectF(units.x() * s, units.y() * s, units.width() * s, units.height() * s).toAlignedRect();
    }
    int firstVisibleRow() const { return view->rowAtPoint({0.0f, bounds().y + 0.0005f}, false); }
    int firstVisibleColumn() const { return view->columnAtPoint({bounds().x + 0.0005f, 0.0f}, false); }
};

} // namespace

TEST_F(ScrollViewTest, FrameIsTheExtentPlusRoomToScrollPast)
{
    const TSSizeF size = view->maxSize();
    EXPECT_EQ(size.width, 26 * 75.0f);
    EXPECT_EQ(size.height, 256 * 15.0f);
    EXPECT_EQ(view->frameSize(), (TSSizeF{size.width + 10000.0f, size.height + 10000.0f}));
    EXPECT_EQ(view->maxScroll(), (TSSizeF{25 * 75.0f, 255 * 15.0f}));

    sheet->setRowHeight(40, 3);
    EXPECT_EQ(view->maxSize().height, 255 * 15.0f + 40.0f);
    sheet->setMaxRows(999);
    EXPECT_EQ(view->maxSize().height, 999 * 15.0f + 40.0f);
}

// A command that changes many rows lays the view out once, when the event loop comes round,
// and the scroll bars follow then; a size read in between is already the new one. A view
// that is not shown does no layout until it is shown (or read).
TEST_F(ScrollViewTest, ManyRowChangesLayTheViewOutOnce)
{
    QScrollBar* bar = scroll.verticalScrollBar();
    sheet->setMaxRows(600);
    QApplication::processEvents();
    view->layouts = 0;
    for (int r = 0; r < 500; ++r)
        sheet->setRowHeight(20.0f, r);
    EXPECT_EQ(view->layouts, 0);
    QApplication::processEvents();
    EXPECT_EQ(view->layouts, 1);
    EXPECT_EQ(view->maxSize().height, 500 * 20.0f + 101 * 15.0f);
    // The bar counts pixels at the screen's scale.
    EXPECT_EQ(bar->maximum(), std::lround((500 * 20.0f + 100 * 15.0f) * scroll.pixelScale()));

    sheet->setRowHeight(30.0f, 0);
    EXPECT_EQ(view->maxScroll().height, 30.0f + 499 * 20.0f + 100 * 15.0f);
    EXPECT_EQ(view->layouts, 2);
    QApplication::processEvents();
    EXPECT_EQ(view->layouts, 2);

    scroll.hide();
    for (int r = 0; r < 10; ++r)
        sheet->setRowHidden(true, r);
    QApplication::processEvents();
    EXPECT_EQ(view->layouts, 2);
    scroll.show();
    QApplication::processEvents();
    EXPECT_EQ(view->layouts, 3);
    EXPECT_EQ(view->maxSize().height, 490 * 20.0f + 101 * 15.0f);
}

// A block write posts a change per cell: the view is repainted when the event loop comes
// round, and a change made after any paint, even a synchronous one in the same turn or one
// made while the view is hidden, is drawn too.
TEST_F(ScrollViewTest, ManyCellChangesAreAllDrawn)
{
    QApplication::processEvents();
    view->paints = 0;
    for (int r = 0; r < 200; ++r)
        sheet->setCellContent(QString::number(r), 0, r);
    EXPECT_EQ(view->paints, 0);
    QApplication::processEvents();
    EXPECT_GE(view->paints, 1);

    sheet->setCellContent(QStringLiteral("a"), 1, 1);
    view->repaint();
    int painted = view->paints;
    sheet->setCellContent(QStringLiteral("b"), 1, 2);
    QApplication::processEvents();
    EXPECT_GT(view->paints, painted);

    painted = view->paints;
    sheet->setCellContent(QStringLiteral("c"), 1, 3);
    QApplication::processEvents();
    EXPECT_GT(view->paints, painted);

    scroll.hide();
    sheet->setCellContent(QStringLiteral("d"), 1, 4);
    QApplication::processEvents();
    painted = view->paints;
    scroll.show();
    QApplication::processEvents();
    EXPECT_GT(view->paints, painted);
}

TEST_F(ScrollViewTest, AClosedSheetIsLetGo)
{
    Ref<TSSheet> other = makeRef<TSSheet>(QStringLiteral("Other"));
    view->setDataSource(other.get());
    other->close();
    EXPECT_EQ(view->dataSource(), nullptr);
    EXPECT_EQ(view->maxSize(), TSSizeF{});
}

TEST_F(ScrollViewTest, MarqueeRedrawsOldAndNewRectanglesGrown)
{
    view->asked.clear();
    view->setHandle({{1, 1}, {2, 2}});
    ASSERT_EQ(view->asked.size(), 1u);
    // (75, 15, 150, 30) grown by 4.5, less the half point grid lines lie on.
    EXPECT_EQ(view->asked[0], pixels(QRectF(70.0, 10.0, 159.0, 39.0)));
    view->setHandle({{1, 1}, {2, 2}});
    EXPECT_EQ(view->asked.size(), 3u);
}

TEST_F(ScrollViewTest, SelectionChangesRedrawOldAndNewRectanglesGrown)
{
    view->setSelectionFrom({1, 1}, {1, 1});
    view->asked.clear();
    view->setSelectionFrom({2, 3}, {3, 4});
    ASSERT_EQ(view->asked.size(), 2u);
    // (75, 15, 75, 15) and (150, 45, 150, 30), each grown by 5, less the half point.
    EXPECT_EQ(view->asked[0], pixels(QRectF(69.5, 9.5, 85.0, 25.0)));
    EXPECT_EQ(view->asked[1], pixels(QRectF(144.5, 39.5, 160.0, 40.0)));
    EXPECT_EQ(view->selection()->from(), (_TSPoint{2, 3}));
    view->asked.clear();
    view->clearSelection();
    EXPECT_EQ(view->asked.size(), 1u);
}

TEST_F(ScrollViewTest, ScrollingARowIntoViewMakesItTheLastVisibleOne)
{
    const TSRectF visible = bounds();
    const int row = 100;
    view->scrollRowToVisible(row);
    const TSRectF now = bounds();
    const float bottom = view->yPointForRow(row) + 15.0f;
    EXPECT_LE(bottom, now.bottom() + 1.0f);
    EXPECT_GT(bottom + 15.0f, now.bottom() + 1.0f);
    EXPECT_EQ(now.x, visible.x);
    // The top shows a whole row.
    EXPECT_EQ(view->yPointForRow(firstVisibleRow()), now.y);
    // Already visible: nothing moves.
    view->scrollRowToVisible(row - 2);
    EXPECT_EQ(bounds(), now);
    view->scrollRowToVisible(3);
    EXPECT_EQ(bounds().y, 45.0f);
}

// A selection without a cell (graphics selected) hands the not-found index on: nothing
// scrolls, and in either mode no geometry walks the lines up to it.
TEST_F(ScrollViewTest, TheNotFoundIndexScrollsNowhereInEitherMode)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        view->setMode(mode);
        scroll.scrollToPoint({0.0f, 0.0f});
        view->scrollRowToVisible(40);
        const TSRectF before = bounds();
        for (int index : {NSNotFound, -1, sheet->maxRows() + 1}) {
            view->scrollRowToVisible(index);
            view->scrollColumnToVisible(index);
            EXPECT_EQ(bounds(), before) << index;
        }
        // The edge past the last line stays where the sheet ends.
        EXPECT_EQ(view->yPointForRow(NSNotFound), view->yPointForRow(sheet->maxRows() + 1));
        EXPECT_EQ(view->xPointForColumn(NSNotFound), view->xPointForColumn(sheet->maxColumns() + 1));
        EXPECT_EQ(view->getRectFromPoint({NSNotFound, 3}, {NSNotFound, 3}), TSRectF{});
        EXPECT_EQ(view->getRectFromPoint({2, 3}, {2, NSNotFound}), TSRectF{});
    }
    view->setMode(0);
}

TEST_F(ScrollViewTest, StepsSkipHiddenColumns)
{
    sheet->setColumnHidden(true, 1);
    // Column C starts where B would.
    scroll.scrollToPoint({75.0f, 0.0f});
    EXPECT_EQ(firstVisibleColumn(), 2);
    scroll.scrollColumnLeft(1);
    EXPECT_EQ(bounds().x, 0.0f);
    scroll.scrollColumnRight(1);
    EXPECT_EQ(bounds().x, 75.0f);
    EXPECT_EQ(firstVisibleColumn(), 2);
    // An origin a hair left of D's edge still counts as D.
    scroll.scrollToPoint({150.0f - 0.0003f, 0.0f});
    scroll.scrollColumnRight(1);
    EXPECT_EQ(bounds().x, 225.0f);
}

TEST_F(ScrollViewTest, WheelStepsWholeRows)
{
    struct Case {
        float dy;
        float y;
    } cases[] = {{-0.3f, 15.0f}, {-2.5f, 15.0f * 4}, {2.0f, 15.0f}, {0.0f, 15.0f}};
    for (const Case& c : cases) {
        scroll.scrollWheel(0.0f, c.dy);
        EXPECT_EQ(bounds().y, c.y) << c.dy;
    }
}

TEST_F(ScrollViewTest, PageDownNearTheEndStopsAtTheLastRow)
{
    scroll.scrollToPoint({0.0f, view->yPointForRow(250)});
    scroll.scrollPageDown();
    EXPECT_EQ(bounds().y, view->yPointForRow(255));
    scroll.scrollPageDown();
    EXPECT_EQ(bounds().y, view->yPointForRow(255));
}

TEST_F(ScrollViewTest, ScrollBarsShowThePositionInTheSheet)
{
    QScrollBar* vertical = scroll.verticalScrollBar();
    EXPECT_TRUE(vertical->isEnabled());
    // In pixels: the last row's edge and the offset drawn at the screen's scale.
    const float s = scroll.pixelScale();
    EXPECT_EQ(vertical->maximum(), std::lround(255 * 15 * s));
    scroll.scrollRowDown(10);
    EXPECT_EQ(vertical->value(), std::lround(150 * s));
    EXPECT_EQ(vertical->singleStep(), std::lround(15 * s));
    // A sheet that fits: disabled while at the origin.
    sheet->setMaxColumns(2);
    scroll.scrollToPoint({0.0f, bounds().y});
    scroll.reflectScrolledClipView(scroll.contentClipView());
    EXPECT_FALSE(scroll.horizontalScrollBar()->isEnabled());
}

// The owner sizes its control strip after installing it: the horizontal scroll bar keeps
// the rest of the bottom edge.
TEST_F(ScrollViewTest, TheControlStripsClipFollowsItsSize)
{
    auto* strip = new QWidget;
    scroll.setControllView(strip);
    strip->setFixedSize(120, 15);
    QApplication::processEvents();
    ASSERT_TRUE(strip->parentWidget());
    EXPECT_EQ(strip->parentWidget()->width(), 120);
    EXPECT_GT(scroll.horizontalScrollBar()->width(), 300);
    scroll.setControllView(nullptr);
}

// At 100 % a point is drawn as large as the screen's logical resolution makes it, 1.333
// pixels at the offscreen platform's fixed 96 dpi (so every machine draws the same): cells,
// rows and headers grow together while the sheet keeps its points.
TEST_F(ScrollViewTest, APointIsDrawnAtTheScreensResolution)
{
    const float s = scroll.screenScale();
    EXPECT_FLOAT_EQ(s, float(scroll.logicalDpiY()) / 72.0f);
    EXPECT_FLOAT_EQ(s, 96.0f / 72.0f);
    EXPECT_EQ(scroll.scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(scroll.pixelScale(), s);
    EXPECT_FLOAT_EQ(scroll.contentClipView()->scale(), s);
    EXPECT_FLOAT_EQ(view->scaleFactor(), s);
    // B2, 75 by 15 points, is 100 by 20 pixels; a pixel of the widget is 0.75 points.
    const TSClipView* clip = scroll.contentClipView();
    EXPECT_EQ(clip->mapFromDocument(view->convertToRect({1, 1})).toRect(), QRect(100, 20, 100, 20));
    EXPECT_EQ(view->convertPoint(clip->mapToDocument(QPointF(199, 39)), true), (_TSPoint{1, 1}));
    EXPECT_EQ(view->convertPoint(clip->mapToDocument(QPointF(200, 40)), true), (_TSPoint{2, 2}));
    // The headers: 15 points high, 40 points wide, the content below and right of them.
    EXPECT_FLOAT_EQ(view->columnHeaderView()->thickness(), 20.0f);
    EXPECT_FLOAT_EQ(view->rowHeaderView()->thickness(), 40.0f * s);
    EXPECT_EQ(clip->geometry().topLeft(), QPoint(int(std::ceil(40.0f * s)), 21));
    EXPECT_EQ(scroll.columnHeaderClipView()->height(), 20);
    // The drawn grid, in column C away from the current cell's frame: horizontal lines 20
    // pixels apart.
    QApplication::processEvents();
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<int> lines;
    for (int y = 0; y < 120; ++y)
        if (qGray(image.pixel(250, y)) < 250)
            lines.push_back(y);
    ASSERT_GE(lines.size(), 5u);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i] - lines[i - 1], 20) << lines[i];
    // Nothing stored changes.
    EXPECT_EQ(sheet->rowHeightAtIndex(1), 15.0f);
    EXPECT_EQ(sheet->columnWidthAtIndex(1), 75.0f);
}

TEST_F(ScrollViewTest, ZoomKeepsTheTopLeftCell)
{
    scroll.scrollToPoint({view->xPointForColumn(3), view->yPointForRow(20)});
    scroll.setScaleFactor(2.0f);
    EXPECT_EQ(firstVisibleColumn(), 3);
    EXPECT_EQ(firstVisibleRow(), 20);
    // The zoom stays the user's; the views draw it at the screen's scale.
    EXPECT_EQ(scroll.scaleFactor(), 2.0f);
    const float s = 2.0f * scroll.screenScale();
    EXPECT_FLOAT_EQ(view->scaleFactor(), s);
    EXPECT_FLOAT_EQ(view->rowHeaderView()->scaleFactor(), s);
    EXPECT_FLOAT_EQ(bounds().width, float(scroll.contentClipView()->width()) / s);
    // The column header follows in pixels.
    EXPECT_FLOAT_EQ(scroll.columnHeaderClipView()->bounds().x, std::round(s * 225.0f));
}

TEST(ClipView, KeepsTheAskedOriginWhileDrawingSnaps)
{
    TSClipView clip;
    clip.resize(100, 100);
    clip.setBoundsOrigin({10.4f, 20.5f});
    EXPECT_EQ(clip.bounds().origin(), (TSPointF{10.4f, 20.5f}));
    EXPECT_EQ(clip.drawingOrigin(), (TSPointF{10.0f, 21.0f}));
    clip.scrollToPoint({-0.5f, -1.5f});
    EXPECT_EQ(clip.drawingOrigin(), (TSPointF{0.0f, -1.0f}));
    EXPECT_EQ(TSClipView::snap(2.5f), 3.0f);

    // At 1.333 pixels a point the drawing snaps to whole pixels, not whole points; an origin
    // already on a pixel (a 75-point column's edge) is kept exactly.
    clip.setScale(4.0f / 3.0f);
    EXPECT_FLOAT_EQ(clip.bounds().width, 75.0f);
    clip.scrollToPoint({10.0f, 75.0f});
    EXPECT_EQ(clip.bounds().origin(), (TSPointF{10.0f, 75.0f}));
    EXPECT_FLOAT_EQ(clip.drawingOrigin().x, 13.0f * 0.75f);
    EXPECT_EQ(clip.drawingOrigin().y, 75.0f);
    EXPECT_EQ(clip.mapFromDocument({75.0f, 75.0f, 75.0f, 15.0f}).y(), 0.0);
}

TEST(FrozenPanes, ZoomingTheScrollingPaneZoomsTheFrozenOne)
{
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSFreezedSplitView split;
    split.resize(600, 500);
    QWidget* top = new QWidget;
    QWidget* bottom = new QWidget;
    TSFreezedSplitView::setHasFixedHeight(top, true);
    split.addWidget(top);
    split.addWidget(bottom);
    TSScrollView* frozen = new TSScrollView(top);
    TSScrollView* scrolling = new TSScrollView(bottom);
    for (TSScrollView* s : {frozen, scrolling}) {
        auto* layout = new QVBoxLayout(s->parentWidget());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(s);
        TSView* v = new TSView;
        v->setDataSource(sheet.get());
        s->setDocumentView(v);
    }
    split.setSynchronize(true);
    split.show();
    split.setHeightOfFixedSubview(75.0f);
    QApplication::processEvents();
    EXPECT_EQ(split.heightOfFixedSubview(), 75.0f);
    scrolling->setScaleFactor(2.0f);
    EXPECT_EQ(frozen->scaleFactor(), 2.0f);
    // The rows under the 15-point header twice as high, less the pixel at 200 %.
    const float header = 15.0f * frozen->screenScale();
    EXPECT_FLOAT_EQ(split.heightOfFixedSubview(), (75.0f - header) * 2.0f + header - 1.0f);

    // With synchronisation on, the frozen pane follows horizontally only.
    frozen->scrollToPoint({0.0f, 30.0f});
    scrolling->scrollToPoint({150.0f, 300.0f});
    scrolling->reflectScrolledClipView(scrolling->contentClipView());
    EXPECT_EQ(frozen->contentOffset(), (TSPointF{150.0f, 30.0f}));
    for (TSScrollView* s : {frozen, scrolling}) {
        TSView* v = s->documentView();
        s->setDocumentView(nullptr);
        delete v;
    }
    sheet->close();
}

// The bottom pane of a frozen sheet starts at its first row: whatever asks it to scroll
// higher (a scroll bar, a row scrolled into view, a restored point) stops there.
TEST_F(ScrollViewTest, AFirstRowIsTheTopTheClipViewScrollsTo)
{
    TSClipView* clip = scroll.contentClipView();
    clip->setFirstRow(2);
    EXPECT_EQ(bounds().y, 30.0f) << "shown rows above it move down";
    scroll.scrollToPoint({0.0f, 0.0f});
    EXPECT_EQ(bounds().y, 30.0f);
    view->scrollRowToVisible(0);
    EXPECT_EQ(bounds().y, 30.0f);
    scroll.scrollToPoint({75.0f, 300.0f});
    EXPECT_EQ(bounds().origin(), (TSPointF{75.0f, 300.0f}));
    scroll.scrollRowUp(100);
    EXPECT_EQ(bounds().y, 30.0f);
    // Row heights move the limit with them.
    sheet->setRowHeight(40.0f, 0);
    scroll.scrollToPoint({0.0f, 0.0f});
    EXPECT_EQ(bounds().y, 55.0f);
    clip->setFirstRow(0);
    scroll.scrollToPoint({0.0f, 0.0f});
    EXPECT_EQ(bounds().y, 0.0f);
}

// The sheet view goes (its owner deletes it, its headers with it) while the scroll view that
// shows it lives on: nothing may reach the deleted views afterwards.
TEST(ScrollViewLifetime, ADeletedSheetViewLeavesNothingBehind)
{
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    TSScrollView scroll;
    scroll.resize(500, 400);
    TSView* view = new TSView;
    view->setDataSource(sheet.get());
    scroll.setDocumentView(view);
    scroll.show();
    scroll.scrollRowDown(3);
    QApplication::processEvents();

    delete view;
    EXPECT_EQ(scroll.documentView(), nullptr);
    EXPECT_EQ(scroll.contentClipView()->documentView(), nullptr);
    EXPECT_EQ(scroll.rowHeaderClipView()->documentView(), nullptr);
    // Everything the scroll view does by itself still works.
    sheet->setRowName(QStringLiteral("a long name for a row"), 2);
    scroll.scrollRowDown(2);
    scroll.scrollPageDown();
    scroll.scrollWheel(0.0f, -1.0f);
    scroll.setScaleFactor(2.0f);
    scroll.resize(420, 300);
    scroll.reflectScrolledClipView(scroll.contentClipView());
    QApplication::processEvents();
    EXPECT_FALSE(scroll.grab().isNull());

    // And another view can take the place.
    TSView* next = new TSView;
    next->setDataSource(sheet.get());
    scroll.setDocumentView(next);
    QApplication::processEvents();
    EXPECT_EQ(scroll.scaleFactor(), 2.0f);
    EXPECT_FLOAT_EQ(next->scaleFactor(), 2.0f * scroll.screenScale());
    EXPECT_EQ(scroll.rowHeaderClipView()->documentView(), next->rowHeaderView());
    scroll.setDocumentView(nullptr);
    delete next;
    sheet->close();
}

// A look at the scroll view over a filled sheet: set PLENAR_SCREENSHOT to a PNG path (run
// under a real X server to see it as a window shows it).
TEST(ScrollViewPicture, FilledSheet)
{
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    sheet->setMaxRows(99'999);
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 12; ++c)
            sheet->setCellContent(QString::number((r + 1) * (c + 1)), c, r);
    sheet->setColumnWidth(120, 1);
    sheet->setRowHeight(30, 4);
    sheet->setColumnHidden(true, 3);
    TSScrollView scroll;
    scroll.resize(900, 600);
    TSView* view = new TSView;
    view->setDataSource(sheet.get());
    scroll.setDocumentView(view);
    scroll.show();
    view->setHandle({{1, 2}, {2, 5}});
    scroll.scrollRowDown(2);
    QApplication::processEvents();
    const QImage picture = scroll.grab().toImage();
    ASSERT_EQ(picture.width(), 900);
    // Desk, white cells and grey grid all show.
    const QColor cell = picture.pixelColor(140, 200);
    EXPECT_EQ(cell, QColor(Qt::white));
    if (const QByteArray path = qgetenv("PLENAR_SCREENSHOT"); !path.isEmpty())
        picture.save(QString::fromLocal8Bit(path));
    scroll.setDocumentView(nullptr);
    delete view;
    sheet->close();
}
