#pragma once

class QPainter;
class TSView;
struct TSRectF;

// A sheet view's drawing in page-layout mode: the sheet cut into printed pages, each a
// sheet of paper with its margins, its cells, the repeated header rows and columns and the
// header and footer with page number and page count filled in; on screen also the paper,
// the print-range outline, the selection and the reference marquee. Printing (print views,
// the thumbnail) draws the same pages edge to edge with no decoration.
//
// The pagination comes from the view's page geometry, which keeps every page start: a
// rectangle costs the pages that meet it, not a walk from the first row.
class TSPageLayoutDrawing {
public:
    static void drawRectLayout(QPainter& painter, TSView& view, const TSRectF& rect);
};
