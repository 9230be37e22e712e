#pragma once

#include <QString>

class QPainter;
class QRectF;
class TSCell;
class TSDrawingDelegate;
class TSSheet;

// User defaults: the red corner of cells with a comment, and the red edge marks of numbers
// too wide for their cell. Both on screen only.
inline const QString TSShowCommentHint = QStringLiteral("ShowCommentHint");
inline const QString TSShowNumberFitHint = QStringLiteral("ShowNumberFitHint");

// Paints a block of a sheet into any paint device: grid, column, row and cell backgrounds,
// tints, merged blocks, border lines, comment markers, display texts (also those reaching in
// from cells outside the block) and autofilter handles. Changes nothing in the model.
class TSCellPainter {
public:
    // `rect` is the block's area in view units whose origin is the top-left corner of cell
    // (leftColumn, topRow); the ranges are inclusive. `scaleFactor` (the zoom times the
    // screen's scale) turns view units into pixels for what keeps its pixel size. With
    // `print` no grid and no comment markers, and sides without a line print the sheet's
    // print grid line.
    static void drawCellsInRect(QPainter& painter, TSSheet& sheet, const QRectF& rect, int topRow, int bottomRow,
                                int leftColumn, int rightColumn, float scaleFactor, bool regardPageMargins, bool print,
                                TSDrawingDelegate* delegate);

    // One cell's display text in its fill rectangle (for a merged block the whole block):
    // clear of thick borders, spilling into empty neighbours by its alignment, with the
    // number-fit marks on screen when the hint is on.
    static void drawCell(QPainter& painter, TSSheet& sheet, TSCell* cell, const QRectF& rect, bool regardPageMargins,
                         bool print);
    static void drawCell(QPainter& painter, TSSheet& sheet, TSCell* cell, const QRectF& rect, bool regardPageMargins,
                         bool print, bool numberFitHint);
};
