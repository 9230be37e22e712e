#pragma once

#include "RefCounted.h"
#include "TSTypes.h"
#include "TSViewGeometry.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

class AttributedString;
class PrintInfo;
class QPainter;
class QVariant;
class TSCell;
class TSDrawingDelegate;
class TSColumn;
class TSColumnRange;
class TSDocument;
class TSExpression;
class TSFormatter;
class TSGraphicObject;
class TSPrintRange;
class TSRow;
class TSRowRange;
class TSSheet;
class TSStyle;

// What every sheet view, header, print view and the cell painter's callers read of what they
// show: a whole sheet (TSSheet) or a rectangle of one seen as a sheet of its own
// (TSSelection). Indexes count from 0; maxColumns and maxRows are last indexes, not counts.
// Sizes are single-precision points, 0 for hidden lines; the size queries are defined past
// the last index too (the default size), because point lookups run on beyond the grid.
// Page counts hold pages across as width and pages down as height.
class TSViewDataSource {
public:
    virtual ~TSViewDataSource() = default;

    // The sheet behind the answers (the sheet itself, or the selection's sheet): its
    // notifications tell a view when to lay out and redraw.
    virtual TSSheet* viewSheet() const = 0;

    // --- Identity and state
    virtual TSDocument* document() const = 0;
    virtual const QString& name() const = 0;
    // The name as formulas write it: quoted when it holds a blank or an operator character.
    virtual QString descriptionWithLocale(const QVariantMap& locale = {}) const = 0;
    virtual bool isLocked() const = 0;
    virtual bool isShowPageBreaks() const = 0;

    // --- Cells and styles
    // The merged block's shared cell for each of its positions; null off the grid or empty.
    virtual TSCell* cellAtColumnIndex(int column, int row) const = 0;
    virtual void setCellContent(const QString& text, int column, int row) = 0;
    virtual void setCellExpression(TSExpression* expression, int column, int row, bool adjustRow) = 0;
    // The next (previous) existing unlocked cell in row-major order, wrapping; the start
    // point when there is none.
    virtual _TSPoint nextUnlockedCell(_TSPoint point) const = 0;
    virtual _TSPoint previousUnlockedCell(_TSPoint point) const = 0;
    // Never null.
    virtual TSStyle* styleAtColumnIndex(int column, int row) const = 0;
    // -1 indexes address a whole row, a whole column or the sheet default.
    virtual void setCellFormat(TSFormatter* format, int column, int row) = 0;
    virtual void changeCellFormat(TSFormatter* format, int column, int row) = 0;
    virtual void setCellFormatterValue(const QVariant& value, const QString& key, int column, int row) = 0;

    // --- Columns
    virtual int maxColumns() const = 0;
    virtual float maxWidth() const = 0;
    // The printable width of a page, truncated: the widest a column can be made.
    virtual float maxColumnWidth() const = 0;
    virtual TSColumn* columnAtIndex(int index) const = 0; // null where there is no object
    virtual TSColumn* defaultColumn() const = 0;
    virtual float columnWidthAtIndex(int column) const = 0;
    // min(a, b)..max(a, b), both included, added in index order.
    virtual float widthFromColumnIndex(int a, int b) const = 0;
    // The pagination step: the last column from `fromColumn` on that fits into `width`
    // (see TSSheet); `usedWidth` receives what the columns take.
    virtual int columnForWidth(float width, int fromColumn, bool completeColumns, bool stopOnPageBreaks,
                               float* usedWidth = nullptr) const = 0;
    virtual int indexForPreviousVisibleColumn(int column) const = 0;
    virtual int indexForPreviousVisibleColumnWithNonEmptyCell(int column, int row) const = 0;
    virtual int indexForNextVisibleColumn(int column) const = 0;
    virtual int indexForNextVisibleColumnWithNonEmptyCell(int column, int row) const = 0;

    // --- Rows, the mirror of the columns
    virtual int maxRows() const = 0;
    virtual float maxHeight() const = 0;
    virtual float maxRowHeight() const = 0;
    virtual TSRow* rowAtIndex(int index) const = 0;
    virtual TSRow* defaultRow() const = 0;
    virtual float rowHeightAtIndex(int row) const = 0;
    virtual float heightFromRowIndex(int a, int b) const = 0;
    virtual int rowForHeight(float height, int fromRow, bool completeRows, bool stopOnPageBreaks,
                             float* usedHeight = nullptr) const = 0;
    virtual int indexForPreviousVisibleRow(int row) const = 0;
    virtual int indexForPreviousVisibleRowWithNonEmptyCell(int row, int column) const = 0;
    virtual int indexForNextVisibleRow(int row) const = 0;
    virtual int indexForNextVisibleRowWithNonEmptyCell(int row, int column) const = 0;

    // --- Printing and pages
    virtual int printStartPageNumber() const = 0;
    virtual int printPageNumbers() const = 0;
    virtual int printPageCount() const = 0;
    // May be null: the default page setup then applies.
    virtual PrintInfo* printInfo() const = 0;
    // Null when none; its first column and row force page starts in page layout.
    virtual TSPrintRange* printRange() const = 0;
    virtual _TSPoint printColumnsRows() const = 0;
    virtual bool hasHeader() const = 0;
    virtual const AttributedString& header() const = 0;
    virtual void setHeader(const AttributedString& header) = 0;
    virtual float headerMargin() const = 0;
    // Page coordinates: origin at the paper's top-left corner.
    virtual QRectF headerRect() const = 0;
    virtual bool hasFooter() const = 0;
    virtual const AttributedString& footer() const = 0;
    virtual void setFooter(const AttributedString& footer) = 0;
    virtual float footerMargin() const = 0;
    virtual QRectF footerRect() const = 0;
    virtual TSColumnRange* repeatColumnHeader() const = 0;
    virtual TSRowRange* repeatRowHeader() const = 0;
    // The last column and row index holding content, -1 parts for none (a selection answers
    // in its own indexes).
    virtual _TSPoint usedColumnsRows() const = 0;
    virtual const QList<Ref<TSGraphicObject>>& graphicObjects() const = 0;
    virtual QSizeF pagesSizeForSheet() const = 0;
    virtual QSizeF pagesSizeToPrint() const = 0;

    // --- Search and drawing
    virtual _TSPoint findNext(const QString& text, _TSPoint start, unsigned options) const = 0;
    virtual _TSPoint findPrevious(const QString& text, _TSPoint start, unsigned options) const = 0;
    // Rows outer, columns inner; answers the occurrences replaced and writes the last cell
    // changed through `last` when given.
    virtual unsigned replaceAll(const QString& text, const QString& replacement, unsigned options,
                                _TSPoint* last = nullptr) = 0;
    // The cell painter: the cells of rows top..bottom and columns left..right into `rect`,
    // whose origin is the top-left corner of (left, top) in view units. `delegate` may be null.
    virtual void drawCellsInRect(QPainter& painter, const TSRectF& rect, int topRow, int bottomRow, int leftColumn,
                                 int rightColumn, float scaleFactor, bool regardPageMargins, bool print,
                                 TSDrawingDelegate* delegate) = 0;
};
