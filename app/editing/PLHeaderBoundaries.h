#pragma once

#include <QtGlobal>

class QPointF;
class QWidget;
class TSHeaderView;
class TSView;

// Where a header offers to resize: the trailing edge of every shown column (row), as the
// header draws it in normal and in page-layout mode, with a strip from one pixel before to
// two after it. The pointer's line is found by the view's cached geometry (a search over
// its sums, not a walk from the first line), so the test costs the same on any sheet.
class PLHeaderBoundaries {
public:
    // The header coordinate along the axis of a point in the header widget: view units times
    // the zoom, counted from the sheet's start.
    static qreal headerCoordinate(const QWidget* header, const QPointF& local, bool columns);

    // The column (row) whose trailing edge lies under the header coordinate, or -1. A
    // hidden line has no edge: the strip there belongs to the shown line before it.
    static int lineAtEdge(const TSView& view, bool columns, qreal coordinate, float scale);

    // The trailing edge of a shown line in header coordinates; false for a hidden line or
    // one outside the sheet.
    static bool edgeOfLine(const TSView& view, bool columns, int index, float scale, qreal* edge);

    // What a header widget offers at one of its points: the line whose edge is there, or -1
    // (always without a view or data source, and on a locked sheet, which is not resized).
    static int lineAtEdge(const TSHeaderView& header, const QPointF& local);
    // The header's cursor for the pointer there: the resize cursor over an edge, or over the
    // whole header while a drag resizes.
    static void updateCursor(TSHeaderView& header, const QPointF& local, bool resizeMode);
};
