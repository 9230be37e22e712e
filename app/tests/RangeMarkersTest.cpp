/*
 * Tests the coloured range markers and the autofilter handles of an edit view. The marker tests
 * use a view that collects redraw requests instead of passing them on, so they can check both the
 * tint a cell gets and the area a change invalidates. The autofilter test works on a real
 * document, because it needs the undo manager to take deletions back and compare the view's state
 * before and after.
 */
#include "AppTestSupport.h"

#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLRangeMarkers.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QCoreApplication>

namespace {

// An edit view that records the widget rectangles it asks to redraw.
class RecordingView : public PLEditView {
public:
    QList<QRect> redrawn;
    QRect united() const
    {
        // Uniting with the initial null rectangle yields the other one, so the first request sets
        // the bounds. With no requests the result stays null and contains nothing.
        QRect all;
        for (const QRect& r : redrawn)
            all = all.united(r);
        return all;
    }
    // Gives the tests the view's own cell geometry, so expected areas follow its column widths and
    // row heights.
    QRect cells(_TSPoint from, _TSPoint to) const { return cellWidgetRect(from, to); }

protected:
    // The base class is not called: a request is only noted, in widget coordinates.
    void displayWidgetRect(const QRect& rect) override { redrawn.append(rect); }
};

const QColor Red = QColor::fromRgbF(1.0f, 0.0f, 0.0f);
const QColor Blue = QColor::fromRgbF(0.0f, 0.0f, 1.0f);

// The fixed tint alpha replaces whatever alpha the colour had, which is why the marker added with
// alpha 0.2 below is still expected as tinted(Red).
QColor tinted(const QColor& color)
{
    QColor c = color;
    c.setAlphaF(PLRangeMarkers::TintAlpha);
    return c;
}

class RangeMarkersTest : public AppTest {};

} // namespace

TEST_F(RangeMarkersTest, MarkersTintTheirCellsAndTheLastKeyWins)
{
    Ref<TSSheet> sheet = makeRef<TSSheet>();
    RecordingView view;
    view.setSheet(sheet.get());
    QColor halfRed = Red;
    halfRed.setAlphaF(0.2f);
    view.addMarker({{1, 1}, {2, 2}}, halfRed, QStringLiteral("Formula"));
    view.addMarker({{2, 2}, {3, 3}}, Blue, QStringLiteral("Chart"));
    // C3, index {2, 2}, lies in both markers and is red although the blue one was added later:
    // Formula sorts after Chart, and the order of adding does not decide. Column -1 is the row
    // header, tinted when a marker covers its row: row index 1 is red, 3 is blue, 5 has none. An
    // invalid QColor means no tint.
    const struct {
        int column, row;
        QColor tint;
    } cases[] = {
        {1, 1, tinted(Red)},  {2, 2, tinted(Red)},  {3, 3, tinted(Blue)}, {0, 0, QColor()},
        {4, 2, QColor()},     {-1, 1, tinted(Red)}, {-1, 3, tinted(Blue)}, {-1, 5, QColor()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.alternateBackgroundColorForColumn(c.column, c.row), c.tint) << c.column << "," << c.row;

    // Clearing keeps the key with an empty list; an unknown key changes nothing.
    view.redrawn.clear();
    view.clearMarker(QStringLiteral("Never"));
    EXPECT_TRUE(view.redrawn.isEmpty());
    view.clearMarker(QStringLiteral("Formula"));
    EXPECT_FALSE(view.redrawn.isEmpty());
    EXPECT_TRUE(view.markers().keys().contains(QStringLiteral("Formula")));
    EXPECT_TRUE(view.markers().markers(QStringLiteral("Formula")).isEmpty());
    EXPECT_EQ(view.alternateBackgroundColorForColumn(1, 1), QColor());
    // With Formula emptied, the Chart marker beneath shows through in the shared cell.
    EXPECT_EQ(view.alternateBackgroundColorForColumn(2, 2), tinted(Blue));

    // A stored marker text is read once; one without four numbers covers nothing.
    view.setMarkerDict({{QStringLiteral("Formula"), QVariantList{QVariantMap{{QStringLiteral("marker"), QStringLiteral("1,2,3")},
                                                                              {QStringLiteral("color"), Red}},
                                                                  QVariantMap{{QStringLiteral("marker"), QStringLiteral("0,0,0,0")},
                                                                              {QStringLiteral("color"), Blue}}}}});
    EXPECT_EQ(view.alternateBackgroundColorForColumn(1, 2), QColor());
    // Four zeros are a valid range, the single cell A1, and not an empty marker.
    EXPECT_EQ(view.alternateBackgroundColorForColumn(0, 0), tinted(Blue));
    // The view holds a plain pointer to the sheet here, so it is detached before the sheet closes.
    view.setSheet(nullptr);
    sheet->close();
}

TEST_F(RangeMarkersTest, AMarkerCuttingAMergedBlockRedrawsTheWholeBlock)
{
    Ref<TSSheet> sheet = makeRef<TSSheet>();
    // The merged block is B2:C4. The marker C3:E5 below overlaps it only in C3:C4, so a redraw of
    // the marker's range alone would miss column B and row 2.
    sheet->mergeCellsFrom({1, 1}, {2, 3}, {1, 1});
    RecordingView view;
    view.resize(600, 400);
    view.setSheet(sheet.get());
    // Drops requests made while the sheet was being set, leaving only those from adding the
    // marker.
    view.redrawn.clear();
    view.addMarker({{2, 2}, {4, 4}}, Red, QStringLiteral("Formula"));
    const QRect all = view.united();
    // The expected rectangles are shrunk by one pixel on each side, so a difference at the grid
    // lines does not matter.
    EXPECT_TRUE(all.contains(view.cells({1, 1}, {2, 3}).adjusted(1, 1, -1, -1)));
    EXPECT_TRUE(all.contains(view.cells({2, 2}, {4, 4}).adjusted(1, 1, -1, -1)));
    // A whole-column marker finds the block without visiting every row.
    view.redrawn.clear();
    // The marker covers column B alone, so reaching the block's part in column C shows that the
    // redraw was widened.
    view.addMarker({{1, 0}, {1, sheet->maxRows()}}, Blue, QStringLiteral("Chart"));
    EXPECT_TRUE(view.united().contains(view.cells({1, 1}, {2, 3}).adjusted(1, 1, -1, -1)));
    view.setSheet(nullptr);
    sheet->close();
}

TEST_F(RangeMarkersTest, TheAutofilterFollowsDeletionsWithUndo)
{
    PLDocument* document = PLDocumentRegistry::shared().newDocument();
    PLEditView* view = document->editView();
    TSSheet* sheet = view->sheet();
    UndoManager* undo = document->undoManager();
    // These references keep the row and columns alive after removal, so the pointer comparisons
    // below stay valid and can show that undo restores the same objects.
    Ref<TSRow> header(sheet->createRowAtIndex(1));
    Ref<TSColumn> b(sheet->createColumnAtIndex(1));
    Ref<TSColumn> c(sheet->createColumnAtIndex(2));
    Ref<TSColumn> d(sheet->createColumnAtIndex(3));
    // Each change one undo group, as one event makes it.
    auto step = [&](auto change) {
        // Ending the event first closes any group already open, so one undo takes back just this
        // change.
        document->noteEventEnded();
        change();
        document->noteEventEnded();
    };
    step([&] { view->addAutofilterAtRow(header.get(), b.get(), d.get()); });
    // Lists the cells showing a handle, row by row over A1:E3. That is one cell wider than the
    // range on every side, so a stray handle outside it would appear in the text.
    auto handles = [&] {
        QString shown;
        for (int row = 0; row <= 2; ++row)
            for (int column = 0; column <= 4; ++column)
                if (view->showPopUpHandleAtColumn(column, row))
                    shown += TSColumn::stringForIndex(column) + TSRow::stringForIndex(row) + QLatin1Char(' ');
        return shown.trimmed();
    };
    EXPECT_EQ(handles(), QStringLiteral("B2 C2 D2"));

    // Deleting the first column moves the left edge onto the column that took its place.
    step([&] { sheet->removeColumnAtIndex(1); });
    // The old column C now stands at index 1, so its handle reads B2 and that of the old D reads
    // C2.
    EXPECT_EQ(view->autofilterLeftColumn(), c.get());
    EXPECT_EQ(handles(), QStringLiteral("B2 C2"));
    undo->undo();
    EXPECT_EQ(view->autofilterLeftColumn(), b.get());
    EXPECT_EQ(handles(), QStringLiteral("B2 C2 D2"));

    // Deleting the header row removes the autofilter; undo brings it back whole.
    step([&] { sheet->removeRowAtIndex(1); });
    EXPECT_EQ(view->autofilterRow(), nullptr);
    EXPECT_EQ(handles(), QString());
    undo->undo();
    EXPECT_EQ(view->autofilterRow(), header.get());
    EXPECT_EQ(handles(), QStringLiteral("B2 C2 D2"));

    // A one-column range goes with its column.
    step([&] { view->addAutofilterAtRow(header.get(), c.get(), c.get()); });
    step([&] { sheet->removeColumnAtIndex(2); });
    EXPECT_EQ(view->autofilterRow(), nullptr);
    // Inserting above moves it with its row.
    undo->undo();
    sheet->insertRowAtIndex(0);
    EXPECT_EQ(handles(), QStringLiteral("C3"));
}
