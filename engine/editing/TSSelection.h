#pragma once

#include "Observable.h"
#include "RefCounted.h"
#include "TSTypes.h"
#include "TSViewDataSource.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>
#include <qnamespace.h>

class QByteArray;
class QColor;
class QFont;
class QVariant;
class TSCell;
class TSCellWrites;
class TSColumn;
class TSFormatter;
class TSLine;
class TSBlockRecalculation;
class TSChangeController;
class TSPasteboardCell;
class TSPasteboardData;
class TSUndoBookends;
struct FontConversion;
class TSExpression;
class TSRow;
class TSSheet;
class TSSortDescriptor;
class TSStyle;
class UndoManager;

// A rectangle of one sheet with a cursor cell: what every editing command works on.
// A -1 in `from` stands for a whole axis: column -1 selects whole rows, row -1 whole
// columns, both the whole sheet; `to` always holds real indexes. A cursor at
// (NSNotFound, NSNotFound) is the empty selection.
class TSSelection final : public RefCounted, public Observable, public TSViewDataSource {
public:
    static inline const QString SelectionChanged = QStringLiteral("SelectionChanged");
    // Observed only: announced on every range set; reads as nothing.
    static ObservationKey zeroKey();

    // from = to = (-1, -1), the cursor at (0, 0); posts nothing.
    explicit TSSelection(TSSheet* sheet);
    ~TSSelection() override;

    // The corners written as given: no normalisation and no announcement (printing and
    // thumbnails select a print range this way). Any type with sheet(), from() and to().
    template <typename Range>
    static Ref<TSSelection> selectionWithRange(const Range& range)
    {
        return selectionWithRange(range.sheet(), range.from(), range.to());
    }
    static Ref<TSSelection> selectionWithRange(TSSheet* sheet, _TSPoint from, _TSPoint to);

    TSSheet* sheet() const { return m_sheet.get(); }
    void setSheet(TSSheet* sheet);
    _TSPoint from() const { return m_from; }
    _TSPoint to() const { return m_to; }
    _TSPoint current() const { return m_current; }
    _TSPointRange range() const { return {m_from, m_to}; }
    // The top-left cell the selection's own coordinates count from.
    _TSPoint origin() const;

    // Taken from the sheet's workbook when first asked. Replacing it drops every action
    // the old one holds for this selection. The actions hold the selection, so that a
    // selection made for one command undoes and redoes after it is let go.
    UndoManager* undoManager();
    void setUndoManager(UndoManager* manager);

    // --- Range and cursor
    // Normalises the corners, announces "zero", and posts "SelectionChanged" unless the
    // cursor stays inside an unchanged rectangle; a cursor outside moves to `from`.
    void setRangeFromColumnIndex(int fromColumn, int fromRow, int toColumn, int toRow);
    void setColumnIndex(int column, int row) { setRangeFromColumnIndex(column, row, column, row); }
    void scaleRangeFromAnchor(_TSPoint anchor, _TSPoint current);
    // Negative components become 0; posts "SelectionChanged" even when nothing changed.
    void setCurrent(_TSPoint current);
    // The cursor steps through the range, wrapping, over merged blocks along the axis of
    // movement; Shift goes backwards.
    void keyTabWithModifier(Qt::KeyboardModifiers modifiers) { stepCursor(false, modifiers); }
    void keyReturnWithModifier(Qt::KeyboardModifiers modifiers) { stepCursor(true, modifiers); }

    // --- Counts and text
    bool isEmpty() const { return m_current == TSNotFoundPoint; }
    bool isRange() const { return m_from != m_to; }
    int numberOfColumns() const { return m_to.column - m_from.column + 1; }
    int numberOfRows() const { return m_to.row - m_from.row + 1; }
    float width() const;
    float height() const;
    // B3, or A1:C3 for a range.
    QString string() const;
    QString description() const;
    // The display text at a position counted from `from` as stored.
    QString cellStringValueAtSelectionColumnIndex(int column, int row) const;

    // --- Saved ranges: a stack of {"from", "to", "current"} records of "column,row" texts.
    void saveSelectedRange();
    void restoreSelectedRange();
    const QVariantList& savedRanges() const { return m_savedRanges; }
    void setSavedRanges(const QVariantList& ranges) { m_savedRanges = ranges; }

    // --- Merged blocks
    bool isSingleMergedCell() const;
    // Whether a merged block lies in the rectangle; `partial` tells whether one sticks out.
    bool canSplitMergedCells(bool* partial) const;
    bool canSplitMergedCells() const { return canSplitMergedCells(nullptr); }
    bool canMergeCells() const;
    // The cursor cell gives the block its content and style; one undo step.
    void mergeCells();
    void splitMergedCells();

    // --- What the inspectors show
    QList<TSStyle*> styles() const;
    QList<bool> locked() const;
    QStringList comments() const;
    QList<QFont> fonts() const;
    QList<Ref<TSRow>> rows() const;
    QList<Ref<TSColumn>> columns() const;

    // The cells that depend on the cells of a range of a sheet.
    static QList<Ref<TSExpression>> observerForRange(_TSPointRange range, TSSheet* sheet);

    // --- As a view data source (TSSelectionDataSource.cpp): a window onto the sheet whose
    // cell (0, 0) is the origin; indexes go in shifted by it, steps come back within the
    // window. The used area is the window's last indexes, in the sheet's unit: every
    // caller walks 0..used, which then covers the window.
    TSSheet* viewSheet() const override;
    TSDocument* document() const override;
    const QString& name() const override;
    QString descriptionWithLocale(const QVariantMap& locale = {}) const override;
    bool isLocked() const override;
    bool isShowPageBreaks() const override;
    TSCell* cellAtColumnIndex(int column, int row) const override;
    void setCellContent(const QString& text, int column, int row) override;
    void setCellExpression(TSExpression* expression, int column, int row, bool adjustRow) override;
    _TSPoint nextUnlockedCell(_TSPoint point) const override;
    _TSPoint previousUnlockedCell(_TSPoint point) const override;
    TSStyle* styleAtColumnIndex(int column, int row) const override;
    void setCellFormat(TSFormatter* format, int column, int row) override;
    void changeCellFormat(TSFormatter* format, int column, int row) override;
    void setCellFormatterValue(const QVariant& value, const QString& key, int column, int row) override;
    int maxColumns() const override;
    float maxWidth() const override;
    float maxColumnWidth() const override;
    TSColumn* columnAtIndex(int index) const override;
    TSColumn* defaultColumn() const override;
    float columnWidthAtIndex(int column) const override;
    float widthFromColumnIndex(int a, int b) const override;
    int columnForWidth(float width, int fromColumn, bool completeColumns, bool stopOnPageBreaks,
                       float* usedWidth = nullptr) const override;
    int indexForPreviousVisibleColumn(int column) const override;
    int indexForPreviousVisibleColumnWithNonEmptyCell(int column, int row) const override;
    int indexForNextVisibleColumn(int column) const override;
    int indexForNextVisibleColumnWithNonEmptyCell(int column, int row) const override;
    int maxRows() const override;
    float maxHeight() const override;
    float maxRowHeight() const override;
    TSRow* rowAtIndex(int index) const override;
    TSRow* defaultRow() const override;
    float rowHeightAtIndex(int row) const override;
    float heightFromRowIndex(int a, int b) const override;
    int rowForHeight(float height, int fromRow, bool completeRows, bool stopOnPageBreaks,
                     float* usedHeight = nullptr) const override;
    int indexForPreviousVisibleRow(int row) const override;
    int indexForPreviousVisibleRowWithNonEmptyCell(int row, int column) const override;
    int indexForNextVisibleRow(int row) const override;
    int indexForNextVisibleRowWithNonEmptyCell(int row, int column) const override;
    int printStartPageNumber() const override;
    int printPageNumbers() const override;
    int printPageCount() const override;
    PrintInfo* printInfo() const override;
    // The sheet's print range moved by the stored `from`; kept until the next call.
    TSPrintRange* printRange() const override;
    _TSPoint printColumnsRows() const override;
    bool hasHeader() const override;
    const AttributedString& header() const override;
    void setHeader(const AttributedString& header) override;
    float headerMargin() const override;
    QRectF headerRect() const override;
    bool hasFooter() const override;
    const AttributedString& footer() const override;
    void setFooter(const AttributedString& footer) override;
    float footerMargin() const override;
    QRectF footerRect() const override;
    TSColumnRange* repeatColumnHeader() const override;
    TSRowRange* repeatRowHeader() const override;
    _TSPoint usedColumnsRows() const override { return {maxColumns(), maxRows()}; }
    const QList<Ref<TSGraphicObject>>& graphicObjects() const override;
    QSizeF pagesSizeForSheet() const override;
    QSizeF pagesSizeToPrint() const override;
    _TSPoint findNext(const QString& text, _TSPoint start, unsigned options) const override;
    _TSPoint findPrevious(const QString& text, _TSPoint start, unsigned options) const override;
    unsigned replaceAll(const QString& text, const QString& replacement, unsigned options,
                        _TSPoint* last = nullptr) override;
    void drawCellsInRect(QPainter& painter, const TSRectF& rect, int topRow, int bottomRow, int leftColumn,
                         int rightColumn, float scaleFactor, bool regardPageMargins, bool print,
                         TSDrawingDelegate* delegate) override;

    enum class FillDirection : unsigned char { Down, Up, Right, Left };
    // --- Fill series (TSSelectionFill.cpp). Lines run from the selection's first row (down),
    // last row (up), first column (right) or last column (left); each line is filled from the
    // one before it. A start value goes into the first line; without one each first cell's
    // own value starts its series. The series stops at the end value, clearing what follows,
    // and where its source is not a number or date. Without start value and increment the
    // copy fill of the direction is made. One recalculation, one undo step.
    // The copy fills: the first line over the rest, formulas moved to each cell, with styles
    // and comments.
    void fillDown() { copyFill(FillDirection::Down); }
    void fillUp() { copyFill(FillDirection::Up); }
    void fillRight() { copyFill(FillDirection::Right); }
    void fillLeft() { copyFill(FillDirection::Left); }
    void fillDownWithStartValue(std::optional<double> start, std::optional<double> increment,
                                std::optional<double> end, int type, int dateUnit);
    void fillUpWithStartValue(std::optional<double> start, std::optional<double> increment,
                              std::optional<double> end, int type, int dateUnit);
    void fillRightWithStartValue(std::optional<double> start, std::optional<double> increment,
                                 std::optional<double> end, int type, int dateUnit);
    void fillLeftWithStartValue(std::optional<double> start, std::optional<double> increment,
                                std::optional<double> end, int type, int dateUnit);
    // Writes a cell of a fill: the expression (none clears an existing cell's content, a
    // missing cell stays missing), then the source's style where it differs. Within `writes`
    // the evaluation waits for the whole fill; without, the cell is evaluated at once and a
    // cycle raises "CircularReference". True when content or style was written.
    bool fillCellAtColumnIndex(int column, int row, TSCell* source, TSExpression* expression,
                               TSCellWrites* writes);
    // As fillCellAtColumnIndex with the formula moved to the target the way a copy moves it
    // (relative references follow the cell).
    bool autofillCellAtColumnIndex(int column, int row, TSCell* source, TSExpression* expression,
                                   TSCellWrites* writes);

    // --- Sorting (TSSelectionSort.cpp): the rows by the values in the descriptors' columns,
    // or the columns by the values in their rows, the first key deciding first; texts before
    // numbers and dates, texts without regard to case, an empty cell as 0, and lines that
    // compare equal in their first order. Only the sheet's existing columns (rows) across are
    // sorted; whole rows (columns) take their attributes along. One undo step.
    // Whole columns (rows) are sorted down to the last row (column) holding a cell in them:
    // the empty lines past the cells stay where they are, as an empty cell counting as 0
    // would otherwise put them among the numbers.
    void sortRowsBySortDescriptors(const QList<TSSortDescriptor>& descriptors);
    void sortColumnsBySortDescriptors(const QList<TSSortDescriptor>& descriptors);
    // The last column and row such a sort reaches (at least the first ones): `to` where the
    // selection names them, else the last holding a cell in the selection's other lines.
    _TSPoint sortExtent() const;

    // --- Attribute commands. Whole rows, whole columns and the whole sheet are reached
    // through their defaults (one sheet call per row or column), a rectangle of cells cell
    // by cell; each command then sets the cursor again so that views and inspectors refresh.
    void setCellBackgroundColor(const QColor& color);
    void setCellForegroundColor(const QColor& color);
    void setCellFormatter(TSFormatter* format);
    // Replaces the format only where the current one is of another kind.
    void changeCellFormatter(TSFormatter* format);
    void setCellFormatterValue(const QVariant& value, const QString& key);
    void setCellFont(const QFont& font);
    void convertCellFont(const FontConversion& conversion);
    void setCellHorizontalAlignment(int alignment);
    void setCellVerticalAlignment(int alignment);
    void setCellAutomaticLineBreak(bool lineBreak);
    void setCellTopInset(float inset);
    void setCellBottomInset(float inset);
    void setCellLeftInset(float inset);
    void setCellRightInset(float inset);
    void setCellSpellCheckerLanguage(const QString& language);
    // The defaults of the selected axes, then every existing cell that differs; rows with
    // automatic height are fitted again.
    void setStyle(TSStyle* style);

    // Content, lock and comment go to cells. For whole rows, columns or the sheet, clearing
    // content or a comment and locking reach the cells that exist; so do unlocking and a
    // comment, which no row or column default can carry.
    void setCellContent(const QString& text);
    void setCellLocked(bool locked);
    void setComment(const QString& comment);

    // --- Rows and columns of the selection
    void setColumnWidth(float width);
    void setOptimalColumnWidth();
    void setColumnHidden(bool hidden);
    void setColumnPageBreak(bool pageBreak);
    void setRowHeight(float height);
    void setAutomaticRowHeight(bool automatic);
    void setRowHidden(bool hidden);
    void setRowPageBreak(bool pageBreak);

    // --- Borders: only the selected cells' own sides are written (or the defaults of
    // whole rows and columns); a neighbour's facing side stays as it is.
    void clearCellBorder();
    void setCellOutlineBorder(TSLine* line);
    void setCellInsideBorder(TSLine* line);
    void setCellAllBorder(TSLine* line);
    void setCellTopBorder(TSLine* line);
    void setCellBottomBorder(TSLine* line);
    void setCellLeftBorder(TSLine* line);
    void setCellRightBorder(TSLine* line);
    void setCellInsideHorizontalBorder(TSLine* line);
    void setCellInsideVerticalBorder(TSLine* line);
    // Cells have no diagonal lines: these change nothing.
    void setCellDiagonalDownBorder(TSLine*) {}
    void setCellDiagonalUpBorder(TSLine*) {}

    // --- Clipboard blocks (TSSelectionPaste.cpp)
    // A position-independent copy of a range of the selection's sheet (not necessarily its
    // own range); mode 0 copy, 1 move.
    Ref<TSPasteboardData> pasteboardDataWithMode(int mode, _TSPoint from, _TSPoint to) const;
    Ref<TSPasteboardData> pasteboardDataWithMode(int mode) const;
    // The one writer of blocks of cells: writes `data` onto from..to of the selection's
    // sheet (tiling, growing or cutting it), re-creates merged blocks and, for whole rows or
    // columns, their attributes; mode 0 re-bases the formulas on each target cell, mode 1
    // makes references into the block follow it, also from dependants elsewhere. Every
    // written cell and each of its dependants is evaluated once, after all writes; a cycle
    // raises "CircularReference" (reason: the formula text) after them. Undo restores the
    // sheet in one step and redo writes the block again. `swap` is not consulted.
    void pastePasteboardData(TSPasteboardData* data, bool content, bool values, bool comment, bool style, int mode,
                             bool swap, _TSPoint from, _TSPoint to);
    // Sets one cell's expression and registers its inverse: evaluated at once without a
    // controller, else left for `controller` (calculate) or for the caller.
    void registerWithUndoManager(UndoManager* manager, TSCell* cell, TSExpression* expression,
                                 TSChangeController* controller, bool calculate);

    // --- Copy, cut and paste through the general pasteboard (TSSelectionClipboard.cpp)
    // The shown rows and columns of the selection as lines of tab-separated fields: the
    // displayed values, or with `content` the formulas and input texts. A merged block's text
    // stands once, at its anchor; hidden lines and columns leave no empty field or line.
    QString stringWithTabularText(bool content) const;
    // What copy (mode 0) or cut (mode 1) puts on the pasteboard, in declaration order: the
    // block, then the text as plain text, tab-separated values and an HTML table.
    QList<std::pair<QString, QByteArray>> pasteboardItemsWithMode(int mode) const;
    void fillPasteboardWithMode(int mode);
    void copyAsInternal() { fillPasteboardWithMode(0); }
    // Puts the block on the pasteboard for moving, then empties the selected cells.
    void cut();
    bool canPaste() const;
    // The engine's block when offered (after a cut, the first paste leaves the block for
    // copying), else plain or tabular text. A block that does not decode pastes nothing.
    void paste();
    bool canPasteContentAndStyle() const;
    // The block only, with the chosen parts; keepReferences pastes it as moved.
    void pasteContent(bool content, bool values, bool comment, bool style, bool keepReferences);
    // UTF-8 text in lines and tab-separated fields, each field read as typed input; cells
    // given a date or time get a date format. One recalculation, one undo step.
    void pasteStringData(const QByteArray& data);
    // The columns and rows of text as it pastes: its longest line's fields, its lines.
    static _TSSize textBlockSize(const QString& text);
    // Whether Paste (with blockOnly, Paste Special, which takes the block only) would leave
    // out part of what the pasteboard offers, because it lies past the last column or row
    // of a fixed-size sheet.
    bool pasteWouldBeCut(bool blockOnly = false) const;
    // A cell of general format holding a date or time gets a matching date format.
    void handleCellFormat(TSCell* cell, int column, int row);

    // --- Moving, inserting, deleting and clearing blocks (TSSelectionBlocks.cpp). Each is one
    // undo step of the caller's group.
    // Drags: the selected block copied or moved onto the destination rectangle (a range of
    // the block's size to drop it there; a larger one tiles it); moving leaves the source
    // without content and own style, and formulas that read the block follow it.
    void copyTo(_TSPointRange destination);
    void moveTo(_TSPointRange destination);
    // The rectangle of the selection's size whose top-left corner is `topLeft`.
    _TSPointRange rangeMovedTo(_TSPoint topLeft) const;
    // Every existing cell of the selection loses its content and own style; comments and
    // cell objects stay, so that dependants keep reading the positions.
    void removeContent();
    // One step past the visible neighbour.
    void moveRowsUp();
    void moveRowsDown();
    void moveColumnsLeft();
    void moveColumnsRight();
    void insertCellsAndShiftCellsDown();
    void insertCellsAndShiftCellsRight();
    void deleteCellsAndShiftCellsUp() { deleteCellsAndShiftCellsUpFrom(m_from, m_to); }
    void deleteCellsAndShiftCellsLeft() { deleteCellsAndShiftCellsLeftFrom(m_from, m_to); }
    // Redo is one call of the command with the same rectangle.
    void deleteCellsAndShiftCellsUpFrom(_TSPoint from, _TSPoint to);
    void deleteCellsAndShiftCellsLeftFrom(_TSPoint from, _TSPoint to);
    // Takes the cells of the rectangle out of the sheet; their dependants are evaluated once.
    void removeCellsFrom(_TSPoint from, _TSPoint to);
    void deleteRows();
    void deleteColumns();
    // Whole rows or columns get copies inserted in front of them; anything else does nothing.
    void duplicate();
    void deleteAll() { deleteAllFrom(m_from, m_to); }
    void deleteAllFrom(_TSPoint from, _TSPoint to);
    void deleteContent();
    void deleteComment();
    void deleteFormat();

    // --- Copy Special (TSSelectionCopyAs.cpp; the drawings in views/TSSelectionRendering.cpp).
    // The selected block from its first real row and column: an HTML table leaving hidden rows
    // and columns out, with the borders as CSS; a LaTeX tabular with them, its borders as
    // rules; a drawing of the printed cells.
    QString stringWithHTML() const;
    // "1pt solid #000000": width by line type, style by priority, colour.
    static QString stringWithCSSForLine(const TSLine* line);
    QString stringWithLaTeX() const;
    QByteArray dataWithPDF();
    QByteArray dataWithEPS();
    QByteArray dataWithTIFF();
    // The text under the string type: 1 tab-separated displayed values, 2 tab-separated
    // contents, 3 the HTML source, 4 the LaTeX source, anything else empty.
    QString stringWithTextFormat(int textFormat) const;
    // The items of Copy Special for the pasteboard types chosen (TSPasteboard's string, HTML,
    // PDF, PostScript and TIFF types), in their order; other types are logged and skipped.
    QList<std::pair<QString, QByteArray>> pasteboardItemsWithTypes(const QStringList& types, int textFormat);
    // Replaces the pasteboard's content by exactly those items.
    void copyTypes(const QStringList& types, int textFormat);
    // One form alone: the HTML or LaTeX source as plain text, or one picture.
    void copyAsHTML();
    void copyAsLaTeX();
    void copyAsPDF();
    void copyAsEPS();
    void copyAsTIFF();

private:
    // Whether a corner is the not-found index (a selection without a cell, graphics
    // selected): such a range holds no cell, and a loop up to its corner would never end.
    static constexpr bool rangeWithoutCell(_TSPoint from, _TSPoint to)
    {
        return from.column == NSNotFound || from.row == NSNotFound || to.column == NSNotFound || to.row == NSNotFound;
    }
    // What a copy takes: from the first real row and column to `to`, but for whole rows or
    // columns only as far as the used area reaches (nothing beyond it holds a cell).
    _TSPointRange copiedRange() const;
    // What a place of the block without style gives a cell that is there.
    enum class EmptyStyle : unsigned char { Inherited, SheetDefault, Kept };
    struct PasteParts {
        bool content = true;
        bool values = true;
        bool comment = true;
        bool style = true;
        // A paste into a text cell stores the formula's text; fills and sorts carry formulas.
        bool formulaTextInTextCells = true;
        EmptyStyle emptyStyle = EmptyStyle::Inherited;
        // Automatic rows written are fitted again; a sort keeps the heights its rows have.
        bool refitRows = true;
    };
    // The paste with its shape decided (`singleCell`: the block is written whole from the
    // target's corner); `alsoChanged` joins the recalculation of the written cells;
    // `lineAttributes` runs before the cells are written, within the same undo step (and
    // again on redo). A `redo` given replaces the paste's own (which keeps the block): a
    // command that can work its block out again from what undo restores keeps no copy.
    // `elements`, when given, makes the element at the block's offsets (i, j) as the paste
    // reaches it, in place of the block's own cells (which it then need not hold), and is done
    // with it before it asks for the next; it makes no merged block.
    using ElementSource = std::function<Ref<TSPasteboardCell>(int i, int j)>;
    void pasteBlock(const Ref<TSPasteboardData>& data, const PasteParts& parts, int mode, _TSPoint from, _TSPoint to,
                    bool singleCell, std::vector<Ref<TSCell>>* alsoChanged,
                    std::function<void()> lineAttributes = {}, std::function<void()> redo = {},
                    const ElementSource& elements = {});
    // The text paste onto a fixed target, so that redo writes where the paste wrote.
    void pasteText(const QString& text, _TSPoint from, _TSPoint to, bool singleCell);
    // The date formats one text paste gives its cells, each made once.
    struct PastedDateFormats;
    void handleCellFormat(TSCell* cell, int column, int row, PastedDateFormats* formats);
    // Clears content and own style of the existing cells of a rectangle without evaluating;
    // the cleared cells are appended for the caller to recalculate.
    void clearContentFrom(_TSPoint from, _TSPoint to, TSUndoBookends& bookends, std::vector<Ref<TSCell>>& cleared);
    // Existing cells lose their expressions with one inverse for all; the caller evaluates.
    void clearExpressions(const std::vector<Ref<TSCell>>& cells, TSUndoBookends& bookends,
                          TSBlockRecalculation& recalculation);
    void dragBlock(_TSPoint from, _TSPoint to, _TSPointRange destination, bool move);
    void removeContentFrom(_TSPoint from, _TSPoint to);
    void insertCellsFrom(_TSPoint from, _TSPoint to, bool down);
    void deleteCellsFrom(_TSPoint from, _TSPoint to, bool up);
    // What the clears walk: the existing cells of a rectangle, each once.
    std::vector<Ref<TSCell>> existingCells(_TSPoint from, _TSPoint to, std::vector<_TSPoint>* positions = nullptr) const;
    void clearFrom(_TSPoint from, _TSPoint to, bool content, bool comment, bool format, bool refit);
    void undoDuplicateFrom(_TSPoint from, _TSPoint to);
    void moveLines(bool rows, bool backwards);
    // A block of the sheet's defaults over from..to (both clamped) holding `cells`, row by
    // row: what the fills and the sort have worked out, for the paste engine to write.
    Ref<TSPasteboardData> blockOf(_TSPoint from, _TSPoint to, QList<Ref<TSPasteboardCell>> cells) const;
    // The lines of a sort written back in their order (line i takes what line order[i]
    // held; `at(line, k)` is the k-th of the `across` cells of a line).
    void writeSortedLines(const std::vector<int>& order, int across, const std::function<_TSPoint(int line, int k)>& at,
                          std::function<void()> lineAttributes);
    void fillSeries(FillDirection direction, std::optional<double> start, std::optional<double> increment,
                    std::optional<double> end, int type, int dateUnit);
    // The series over from..to (`from` clamped), worked out from its first line; its redo
    // works it out again from the same rectangle. False when there is no line to fill.
    bool writeSeries(FillDirection direction, _TSPoint from, _TSPoint to, std::optional<double> start,
                     std::optional<double> increment, std::optional<double> end, int type, int dateUnit);
    void copyFill(FillDirection direction);
    enum class BorderSide : unsigned char;
    struct BorderRule;
    // Calls `change` at (-1, -1), at (c, -1) per column, at (-1, r) per row or at every
    // selected position, by the -1 components of `from`; then sets the cursor again.
    void inFourForms(const std::function<void(int column, int row)>& change);
    // The selected positions, or for whole axes only the cells that exist.
    void atCellsOrExisting(bool existingOnly, const std::function<void(int column, int row)>& change);
    void applyBorder(const BorderRule& rule, TSLine* line);
    void refreshCursor() { setCurrent(m_current); }
    mutable Ref<TSPrintRange> m_windowPrintRange;
    void stepCursor(bool downRows, Qt::KeyboardModifiers modifiers);

    Ref<TSSheet> m_sheet;
    _TSPoint m_from{-1, -1};
    _TSPoint m_to{-1, -1};
    _TSPoint m_current{0, 0};
    UndoManager* m_undoManager = nullptr;
    QVariantList m_savedRanges;
};
