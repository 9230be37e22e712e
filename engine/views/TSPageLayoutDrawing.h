#pragma once

#include "TSTypes.h"

class QPainter;
class TSView;
class TSViewDataSource;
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
    // What a print job works out once for all its pages instead of asking the data source
    // on every page (each answer scans the used cells).
    struct JobFigures {
        _TSPoint printedExtent{-1, -1}; // the data source's printColumnsRows
        int startNumber = 1;
        int pageCount = 0;
    };
    static JobFigures jobFigures(const TSViewDataSource& source);

    static void drawRectLayout(QPainter& painter, TSView& view, const TSRectF& rect, const JobFigures* figures = nullptr);
};
