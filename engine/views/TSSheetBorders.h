#pragma once

#include "TSCellLines.h"

class QPainter;
class QRectF;
class TSLine;
class TSSheet;

// Which border lines are drawn around a cell of a sheet, and their drawing. Two cells may
// both carry a line on the edge they share; on screen each position draws its own lines, on
// paper each side takes the stronger of the two and sides without a line print the sheet's
// print grid line.
class TSSheetBorders {
public:
    // One side chosen between the cell's effective style and the facing side of the next
    // visible neighbour; null when neither has a line.
    static TSLine* outputTopLine(const TSSheet& sheet, int column, int row);
    static TSLine* outputBottomLine(const TSSheet& sheet, int column, int row);
    static TSLine* outputLeftLine(const TSSheet& sheet, int column, int row);
    static TSLine* outputRightLine(const TSSheet& sheet, int column, int row);

    // The twelve lines around a cell. On screen only the own sides, vertical ones left out
    // where a text runs across them; on paper the chosen sides and the neighbours' corners,
    // without neighbours on other pages when page margins are regarded.
    static _TSCellLines outputCellLines(const TSSheet& sheet, int column, int row, bool regardPageMargins, bool print);

    // Whether the vertical border on the cell's left (right) edge may be drawn: not where a
    // display text runs across it.
    static bool shallDrawLeftBorder(const TSSheet& sheet, int column, int row);
    static bool shallDrawRightBorder(const TSSheet& sheet, int column, int row);

    // The lines of one position into `rect` (view units; the painter's fill rectangle of the
    // cell). On screen they are drawn in device pixels, `scaleFactor` being the pixels per
    // view unit (the zoom times the screen's scale).
    static void drawCellLinesAtColumn(QPainter& painter, const TSSheet& sheet, int column, int row, const QRectF& rect,
                                      float scaleFactor, bool regardPageMargins, bool print);
    static void drawCellLines(QPainter& painter, const _TSCellLines& lines, const QRectF& rect, float scaleFactor);
};
