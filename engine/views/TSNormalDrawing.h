#pragma once

#include "TSTypes.h"

#include <QtGlobal>

class QPainter;
class QRectF;
class TSDrawingDelegate;
class TSPageBreaks;
class TSSelection;
class TSSheet;

// A sheet view's drawing in normal mode: the sheet as one continuous grid. Between the view
// background and the floating graphics it paints the white sheet area, the cells, the dashed
// page breaks with the print-range outline, the selection and the reference marquee. Lines
// that stay thin at every zoom go to device pixels.
class TSNormalDrawing {
public:
    // What the view knows beyond the sheet.
    struct View {
        // The view's selection: cursor cell (TSNotFoundPoint: none) and corners.
        _TSPoint current = TSNotFoundPoint;
        _TSPoint from = TSNotFoundPoint;
        _TSPoint to = TSNotFoundPoint;
        bool isRange = false;
        bool isSingleMergedCell = false;
        bool hideSelection = false;
        // The reference marquee; from = TSNotFoundPoint when there is none.
        _TSPointRange handle = TSNotFoundRange;
        // The sheet's extent, each less 0.5 (the view's layout keeps them).
        float sheetWidth = 0.0f;
        float sheetHeight = 0.0f;
        float scaleFactor = 1.0f;
        bool print = false;
        bool regardPageMargins = false;
        bool isActiveEditView = true;
        TSDrawingDelegate* delegate = nullptr;
        // The view's page-break tables, kept between paints; without them each paint finds
        // the breaks afresh.
        TSPageBreaks* columnBreaks = nullptr;
        TSPageBreaks* rowBreaks = nullptr;

        // Takes the cursor, the corners and the kind of a view's selection.
        void showSelection(const TSSelection& selection);
    };

    // The extent a view of the sheet keeps in `sheetWidth` and `sheetHeight`.
    static float sheetWidth(const TSSheet& sheet);
    static float sheetHeight(const TSSheet& sheet);

    // Draws one dirty rectangle (view units, already widened by the caller).
    static void drawRectNormal(QPainter& painter, TSSheet& sheet, const QRectF& rect, const View& view);

    // Normal-mode geometry the drawing uses. NSNotFound off the sheet.
    static int columnAtPoint(const TSSheet& sheet, qreal x);
    static int rowAtPoint(const TSSheet& sheet, qreal y);
    static qreal xPointForColumn(const TSSheet& sheet, int column);
    static qreal yPointForRow(const TSSheet& sheet, int row);
};
