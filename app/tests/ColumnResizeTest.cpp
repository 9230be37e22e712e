#include "AppTestSupport.h"

#include "PLColumnHeaderEditView.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLHeaderBoundaries.h"
#include "PLRowHeaderEditView.h"
#include "TSClipView.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSScrollView.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QMouseEvent>
#include <QTest>

namespace {

class ColumnResizeTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        document = newShownDocument(800, 500);
        sheet = view()->sheet();
    }

    PLEditView* view() const { return document->editView(); }
    // What a drag of `pixels` makes of a size: the view draws a point as this many pixels
    // (1.333 at 100 % on the offscreen platform's 96 dpi).
    float points(int pixels) const { return float(pixels) / view()->scaleFactor(); }
    int pixels(float points) const { return int(std::ceil(points * view()->scaleFactor())); }
    PLColumnHeaderEditView* columns() const { return qobject_cast<PLColumnHeaderEditView*>(view()->columnHeaderView()); }
    PLRowHeaderEditView* rows() const { return qobject_cast<PLRowHeaderEditView*>(view()->rowHeaderView()); }

    // A widget point on the trailing edge of a line in its header.
    QPoint edge(QWidget* header, bool isColumns, int index) const
    {
        qreal at = 0.0;
        EXPECT_TRUE(PLHeaderBoundaries::edgeOfLine(*view(), isColumns, index, view()->scaleFactor(), &at));
        const auto* clip = qobject_cast<const TSClipView*>(header->parentWidget());
        const TSPointF origin = clip ? clip->drawingOrigin() : TSPointF{};
        return isColumns ? QPoint(qRound(at - origin.x), header->height() / 2) : QPoint(header->width() / 2, qRound(at - origin.y));
    }

    // Press on the edge, move by the offsets in turn, release; returns the undo groups added.
    std::size_t drag(bool isColumns, int index, std::initializer_list<int> offsets)
    {
        QWidget* header = isColumns ? static_cast<QWidget*>(columns()) : rows();
        const QPoint start = edge(header, isColumns, index);
        // Changes the test made before end their event's undo group first.
        document->noteEventEnded();
        const std::size_t before = document->undoManager()->undoGroupCount();
        QTest::mousePress(header, Qt::LeftButton, {}, start);
        QPoint at = start;
        for (int offset : offsets) {
            at = isColumns ? start + QPoint(offset, 0) : start + QPoint(0, offset);
            QTest::mouseMove(header, at);
        }
        QTest::mouseRelease(header, Qt::LeftButton, {}, at);
        document->noteEventEnded();
        return document->undoManager()->undoGroupCount() - before;
    }

    PLDocument* document = nullptr;
    TSSheet* sheet = nullptr;
};

} // namespace

TEST_F(ColumnResizeTest, EdgesAreFoundWhereTheHeaderDrawsThem)
{
    sheet->setColumnWidth(75.0f, 0);
    document->editViewController()->setScaleFactor(2.0f);
    QCoreApplication::processEvents();
    // Zoom 2 on a 96-dpi screen: 2.667 pixels a point, as the header draws.
    const float s = view()->scaleFactor();
    ASSERT_FLOAT_EQ(s, 2.0f * 96.0f / 72.0f);
    ASSERT_FLOAT_EQ(columns()->scaleFactor(), s);
    // The edge after a 75-point column lies at 74.5 points; its strip covers a pixel before
    // it and two after.
    qreal at = 0.0;
    ASSERT_TRUE(PLHeaderBoundaries::edgeOfLine(*view(), true, 0, s, &at));
    EXPECT_NEAR(at, 74.5 * s, 1e-4);
    const struct {
        qreal x;
        int column;
    } cases[] = {{at - 1.5, -1}, {at - 1.0, 0}, {at, 0}, {at + 1.9, 0}, {at + 2.0, -1}, {100.0, -1}, {0.0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(PLHeaderBoundaries::lineAtEdge(*view(), true, c.x, s), c.column) << c.x;

    // A hidden column has no edge of its own: the one before it keeps its strip.
    sheet->setColumnHidden(true, 1);
    const float afterB = 75.0f + sheet->columnWidthAtIndex(2);
    qreal hidden = 0.0;
    EXPECT_FALSE(PLHeaderBoundaries::edgeOfLine(*view(), true, 1, s, &hidden));
    EXPECT_EQ(PLHeaderBoundaries::lineAtEdge(*view(), true, at, s), 0);
    EXPECT_EQ(PLHeaderBoundaries::lineAtEdge(*view(), true, (afterB - 0.5) * s, s), 2);

    // Far down the sheet the lookup finds the row under the pointer without a walk.
    const int last = sheet->maxRows() - 1;
    const float far = sheet->heightFromRowIndex(0, last);
    EXPECT_EQ(PLHeaderBoundaries::lineAtEdge(*view(), false, (far - 0.5) * s, s), last);
}

TEST_F(ColumnResizeTest, TheCursorShowsOverEdgesOnlyAndNotOnALockedSheet)
{
    PLColumnHeaderEditView* header = columns();
    const QPoint onEdge = edge(header, true, 1);
    header->updateCursor(onEdge);
    EXPECT_EQ(header->cursor().shape(), Qt::SizeHorCursor);
    header->updateCursor(onEdge - QPoint(20, 0));
    EXPECT_EQ(header->cursor().shape(), Qt::ArrowCursor);
    // While resizing, the whole header keeps the cursor.
    header->setResizeMode(true);
    EXPECT_EQ(header->cursor().shape(), Qt::SizeHorCursor);
    header->setResizeMode(false);
    EXPECT_EQ(header->cursor().shape(), Qt::ArrowCursor);

    PLRowHeaderEditView* side = rows();
    side->updateCursor(edge(side, false, 2));
    EXPECT_EQ(side->cursor().shape(), Qt::SizeVerCursor);

    sheet->setLocked(true);
    header->updateCursor(onEdge);
    EXPECT_EQ(header->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(header->columnAtEdge(onEdge), -1);
    sheet->setLocked(false);
}

TEST_F(ColumnResizeTest, InPageLayoutAnEdgeOnTheSecondPageIsFoundThere)
{
    view()->setMode(1);
    QCoreApplication::processEvents();
    // The first column of the second paper across.
    int column = 0;
    const float firstPage = view()->pageRectForPage({0.0f, 0.0f}).right();
    while (view()->xPointForColumn(column) < firstPage)
        ++column;
    qreal at = 0.0;
    ASSERT_TRUE(PLHeaderBoundaries::edgeOfLine(*view(), true, column, 1.0f, &at));
    EXPECT_GT(at, firstPage);
    EXPECT_EQ(PLHeaderBoundaries::lineAtEdge(*view(), true, at, 1.0f), column);
    // The desk between the papers offers nothing.
    EXPECT_EQ(PLHeaderBoundaries::lineAtEdge(*view(), true, firstPage + 4.0, 1.0f), -1);
}

TEST_F(ColumnResizeTest, ADragResizesLiveAndIsOneUndoStep)
{
    const float before = sheet->columnWidthAtIndex(1);
    QWidget* header = columns();
    const QPoint start = edge(header, true, 1);
    document->noteEventEnded();
    const std::size_t groups = document->undoManager()->undoGroupCount();
    QTest::mousePress(header, Qt::LeftButton, {}, start);
    EXPECT_TRUE(view()->isResizing());
    EXPECT_EQ(view()->resizeColumn(), nullptr);
    QTest::mouseMove(header, start + QPoint(25, 0));
    QTest::mouseMove(header, start + QPoint(40, 0));
    // Live: the model follows without undo steps, the header stays in resize mode.
    ASSERT_NE(view()->resizeColumn(), nullptr);
    // 40 pixels are 30 points at 1.333 pixels a point.
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(1), before + points(40));
    EXPECT_FLOAT_EQ(view()->xPointForColumn(2), sheet->columnWidthAtIndex(0) + before + points(40));
    EXPECT_TRUE(columns()->resizeMode());
    EXPECT_TRUE(view()->tipText().startsWith(QStringLiteral("width: ")));
    document->noteEventEnded();
    EXPECT_EQ(document->undoManager()->undoGroupCount(), groups);
    QTest::mouseRelease(header, Qt::LeftButton, {}, start + QPoint(40, 0));
    document->noteEventEnded();
    EXPECT_FALSE(view()->isResizing());
    EXPECT_FALSE(columns()->resizeMode());
    EXPECT_TRUE(view()->tipText().isEmpty());
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(1), before + points(40));
    EXPECT_EQ(document->undoManager()->undoGroupCount(), groups + 1);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Width at column B"));
    document->undoManager()->undo();
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(1), before);

    // A press and release without movement changes nothing.
    EXPECT_EQ(drag(true, 1, {}), 0u);
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(1), before);
    // Moving away and back still applies the unchanged width once.
    EXPECT_EQ(drag(true, 1, {30, 0}), 1u);
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(1), before);
}

TEST_F(ColumnResizeTest, BelowOnePointTheColumnHidesAndBeyondTheMaximumItStops)
{
    const float before = sheet->columnWidthAtIndex(1);
    QWidget* header = columns();
    const QPoint start = edge(header, true, 1);
    QTest::mousePress(header, Qt::LeftButton, {}, start);
    QTest::mouseMove(header, start - QPoint(pixels(before) + 5, 0));
    EXPECT_TRUE(sheet->columnAtIndex(1)->isHidden());
    EXPECT_EQ(view()->tipText(), QStringLiteral("hide column"));
    // Back to the right it shows again at the new width before the release.
    QTest::mouseMove(header, start - QPoint(12, 0));
    EXPECT_FALSE(sheet->columnAtIndex(1)->isHidden());
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(1), before - points(12));
    QTest::mouseMove(header, start - QPoint(pixels(before) + 5, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, start - QPoint(pixels(before) + 5, 0));
    document->noteEventEnded();
    EXPECT_TRUE(sheet->columnAtIndex(1)->isHidden());
    EXPECT_FLOAT_EQ(sheet->columnAtIndex(1)->realWidth(), before);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Hide Column B"));
    document->undoManager()->undo();
    EXPECT_FALSE(sheet->columnAtIndex(1)->isHidden());

    EXPECT_EQ(drag(true, 2, {100000}), 1u);
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(2), sheet->maxColumnWidth());
}

TEST_F(ColumnResizeTest, SelectedWholeColumnsResizeTogether)
{
    const float before = sheet->columnWidthAtIndex(1);
    sheet->setColumnHidden(true, 3);
    view()->setSelectionFrom({1, -1}, {3, sheet->maxRows()});
    EXPECT_EQ(drag(true, 2, {20}), 1u);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(c), before + points(20)) << c;
        // Hidden D was shown during the drag and stays shown.
        EXPECT_FALSE(sheet->columnAtIndex(c)->isHidden()) << c;
    }
    EXPECT_TRUE(document->undoManager()->undoActionName().startsWith(QStringLiteral("Width at ")));
    document->undoManager()->undo();
    for (int c = 1; c <= 2; ++c)
        EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(c), before) << c;
    EXPECT_TRUE(sheet->columnAtIndex(3)->isHidden());

    // The edge of a column outside the selection resizes that column alone.
    view()->setSelectionFrom({1, -1}, {2, sheet->maxRows()});
    EXPECT_EQ(drag(true, 5, {16}), 1u);
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(5), before + points(16));
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(1), before);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Width at column F"));

    // With whole rows selected a column edge changes the default width.
    view()->setSelectionFrom({-1, 2}, {sheet->maxColumns(), 4});
    const float defaultWidth = sheet->defaultColumn()->width();
    EXPECT_EQ(drag(true, 0, {12}), 1u);
    EXPECT_FLOAT_EQ(sheet->defaultColumn()->width(), defaultWidth + points(12));
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(20), defaultWidth + points(12));
}

TEST_F(ColumnResizeTest, RowEdgesResizeRowsAndTurnAutomaticHeightOff)
{
    const float before = sheet->rowHeightAtIndex(2);
    EXPECT_EQ(drag(false, 2, {10, 24}), 1u);
    EXPECT_FLOAT_EQ(sheet->rowHeightAtIndex(2), before + points(24));
    EXPECT_FALSE(sheet->rowAtIndex(2)->isAutomaticHeight());
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Height at row 3"));
    EXPECT_EQ(drag(false, 4, {-pixels(sheet->rowHeightAtIndex(4)) - 3}), 1u);
    EXPECT_TRUE(sheet->rowAtIndex(4)->isHidden());
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Hide Row 5"));
}

// A double click on a column's edge fits the column to its widest cell, as one step named
// after the column; on a row's edge it starts a drag like any click.
TEST_F(ColumnResizeTest, ADoubleClickOnAColumnEdgeFitsTheColumn)
{
    sheet->setCellContent(QStringLiteral("A rather long text that needs room"), 0, 1);
    const float before = sheet->columnWidthAtIndex(0);
    QWidget* header = columns();
    const QPoint at = edge(header, true, 0);
    document->noteEventEnded();
    const std::size_t groups = document->undoManager()->undoGroupCount();
    QTest::mouseDClick(header, Qt::LeftButton, {}, at);
    document->noteEventEnded();
    EXPECT_GT(sheet->columnWidthAtIndex(0), before + 40.0f);
    EXPECT_EQ(document->undoManager()->undoGroupCount(), groups + 1);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("Width at column A"));
    document->undo();
    EXPECT_FLOAT_EQ(sheet->columnWidthAtIndex(0), before);
    EXPECT_FALSE(view()->isResizing());
}
