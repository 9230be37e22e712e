#pragma once

#include "AttributedString.h"
#include "KeyedArchiver.h"
#include "NotificationCenter.h"
#include "Observable.h"
#include "RefCounted.h"
#include "TSScriptingObjectPath.h"
#include "TSTypes.h"
#include "TSViewDataSource.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TSSizeIndex;
class TSAppleScriptCell;
class TSCell;
class TSCellValue;
class TSChangeProgressDelegate;
class TSChangeController;
class TSColumn;
class TSColumnRange;
class TSExpression;
class TSSharedLiterals;
class TSDocument;
class TSGraphicObject;
class TSLine;
class TSPrintRange;
class TSFormulaGroups;
class TSRangeIndex;
class TSLoaderProtocol;
class TSRow;
class TSRowRange;
class TSScriptingCells;
class TSFormatter;
class TSStringAndValue;
class TSStyle;
class TSStyleManager;
class PrintInfo;
class UndoManager;
struct FontConversion;
class QColor;
class QFont;
class QVariant;

// One sheet of a workbook: sparse arrays of row and column objects (a null slot is a row or
// column never touched), their limits and names, the sheet's flags, and the notifications
// every change posts on the default center.
class TSSheet final : public RefCounted, public Observable, public Codable, public TSViewDataSource {
public:
    explicit TSSheet(const QString& name = QString());
    ~TSSheet() override;

    // Creation, name and identity
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    // A name as a file stored it, outer blanks included: a workbook's formulas may name it so.
    void setStoredName(const QString& name);
    // The name as formulas write it: quoted, its apostrophes doubled, unless it is a plain
    // word that reads as nothing but a name (not as a cell, a number or a truth value).
    QString descriptionWithLocale(const QVariantMap& locale = {}) const;
    static bool nameNeedsQuotes(const QString& name);
    int index() const;
    TSDocument* document() const { return m_document.get(); }
    void setDocument(TSDocument* document);
    UndoManager* undoManager();
    void setUndoManager(UndoManager* manager);
    bool isLoading() const;

    // Flags
    bool isShowGrid() const { return m_showGrid; }
    void setShowGrid(bool show);
    bool isShowPageBreaks() const { return m_showPageBreaks; }
    void setShowPageBreaks(bool show);
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isDynamicSize() const { return m_dynamicSize; }
    void setDynamicSize(bool dynamic);
    // The line printed for grid lines; a change is shown only where repeated ranges are set.
    TSLine* printGridLine() const { return m_printGridLine.get(); }
    void setPrintGridLine(TSLine* line);

    // Rows and columns (never create, never raise)
    const QList<Ref<TSRow>>& rows() const { return m_rows; }
    const QList<Ref<TSColumn>>& columns() const { return m_columns; }
    TSRow* rowAtIndex(int index) const;
    // Keeps every plain number or text cell that nothing but its row holds as its parts.
    void compactCells();
    TSColumn* columnAtIndex(int index) const;
    // One entry per index, the default row or column where no object exists.
    QList<Ref<TSRow>> rowsFromRowIndex(int from, int to) const;
    QList<Ref<TSColumn>> columnsFromColumnIndex(int from, int to) const;
    TSColumn* columnWithId(std::int64_t hashId) const;
    TSRow* defaultRow() const { return m_defRow.get(); }
    void setDefaultRow(TSRow* row);
    TSColumn* defaultColumn() const { return m_defColumn.get(); }
    void setDefaultColumn(TSColumn* column);

    // Limits: the last valid index.
    int maxRows() const { return m_maxRows; }
    int maxColumns() const { return m_maxColumns; }
    int maximumRows() const { return m_maxRows + 1; }
    int maximumColumns() const { return m_maxColumns + 1; }
    void setMaxRows(int limit);
    void setMaxColumns(int limit);
    void setMaximumRows(int count);
    void setMaximumColumns(int count);
    void setColumns(int columnCount, int rowCount);

    // Creating rows and columns
    TSRow* createRowAtIndex(int index);
    TSColumn* createColumnAtIndex(int index);
    void replaceRowAtIndex(int index, TSRow* row);
    void replaceColumnAtIndex(int index, TSColumn* column);

    // Inserting, removing and moving rows and columns
    TSRow* insertRowAtIndex(int index);
    TSColumn* insertColumnAtIndex(int index);
    void insertRow(TSRow* row, int index);
    void insertColumn(TSColumn* column, int index);
    void removeRowAtIndex(int index);
    // What `count` insertions or removals of one row at `index` leave, as one operation: the
    // rows below move once, the sheet tells of the block in one notification (RowIndex and
    // RowCount) and one undo step brings back what was. An index before the first row counts
    // from it.
    void insertRowsAtIndex(int index, int count);
    void removeRowsAtIndex(int index, int count);
    void removeColumnAtIndex(int index);
    void moveRowFromIndex(int from, int to);
    void moveColumnFromIndex(int from, int to);

    // Names and attributes of rows and columns
    QString rowNameAtIndex(int index) const;
    QString columnNameAtIndex(int index) const;
    void setRowName(const QString& name, int rowIndex);
    void setColumnName(const QString& name, int columnIndex);
    void setRowAttributes(TSRow* attributes, int index);
    void setColumnAttributes(TSColumn* attributes, int index);

    // Cells
    TSCell* cellAtColumnIndex(int column, int row) const;
    void insertCell(TSCell* cell, TSColumn* column, TSRow* row);
    void insertCell(TSCell* cell, int columnIndex, int rowIndex);
    void removeCellAtColumn(TSColumn* column, TSRow* row);
    void removeCellAtColumnIndex(int columnIndex, int rowIndex);
    void removeCellsAtRow(TSRow* row);
    void removeAllCells();
    void recalculateRow(int index);

    // Typed readers: both indexes are checked; a position without cell reads as empty.
    QString cellContentAtColumnIndex(int column, int row) const;
    QString cellStringValueAtColumnIndex(int column, int row) const;
    bool cellIsNumberAtColumnIndex(int column, int row) const;
    double cellDoubleValueAtColumnIndex(int column, int row) const;
    bool cellIsDateAtColumnIndex(int column, int row) const;
    QDateTime cellDateValueAtColumnIndex(int column, int row) const;
    QString cellCommentAtColumnIndex(int column, int row) const;

    // The highest column and row index of cells holding an expression, {-1, -1} for none.
    _TSPoint usedColumnsRows() const;
    int usedColumns() const { return usedColumnsRows().column + 1; }
    int usedRows() const { return usedColumnsRows().row + 1; }

    // The style a position shows: its cell's, else its row's, else its column's, else the
    // sheet default. With column -1 a row's, with row -1 a column's. Never null.
    TSStyle* defaultStyle() const { return m_defaultStyle.get(); }
    TSStyle* styleAtColumnIndex(int column, int row) const;
    // The style a position inherits when it has no cell style.
    TSStyle* defaultStyleAtColumnIndex(int column, int row) const;
    // The workbook's interning table, null for a sheet outside a workbook.
    TSStyleManager* styleManager() const;

    // Storing whole styles; each interns what it stores and registers its inverse.
    void setDefaultStyle(TSStyle* style);
    void setDefaultStyleAtColumnIndex(TSStyle* style, int column);
    void setDefaultStyleAtRowIndex(TSStyle* style, int row);
    void setStyle(TSStyle* style, int column, int row, bool adjustRow);
    void removeStyleAtColumnIndex(int column, int row, bool adjustRow);
    // Swaps one style object for another in every stored cell (row, column and sheet
    // defaults stay), in one pass and one undo step for the sheet.
    void replaceStyle(TSStyle* oldStyle, TSStyle* newStyle);

    // One attribute at a cell, a whole row (column -1), a whole column (row -1) or the
    // whole sheet (both -1). The key "isMemberOfClass.format" replaces the format only
    // where it is of another class; a FontConversion value under "font" converts each font.
    void changeStyleValue(const QVariant& value, const QString& key, int column, int row);
    // One setting of the position's format, given to every affected style as one formatter.
    // Never raises: a bad index or key changes nothing.
    void changeStyleFormatterValue(const QVariant& value, const QString& key, int column, int row);

    void setCellBackgroundColor(const QColor& color, int column, int row);
    void setCellFont(const QFont& font, int column, int row);
    void convertCellFont(const FontConversion& conversion, int column, int row);
    void setCellFontColor(const QColor& color, int column, int row);
    void setCellHorizontalAlignment(int alignment, int column, int row);
    void setCellVerticalAlignment(int alignment, int column, int row);
    void setCellAutomaticLineBreak(bool lineBreak, int column, int row);
    void setCellTopInset(float inset, int column, int row);
    void setCellBottomInset(float inset, int column, int row);
    void setCellLeftInset(float inset, int column, int row);
    void setCellRightInset(float inset, int column, int row);
    void setCellSpellCheckerLanguage(const QString& language, int column, int row);
    void setCellFormat(TSFormatter* format, int column, int row);
    void changeCellFormat(TSFormatter* format, int column, int row);
    void setCellFormatterValue(const QVariant& value, const QString& key, int column, int row);
    void setCellTopLine(TSLine* line, int column, int row);
    void setCellBottomLine(TSLine* line, int column, int row);
    void setCellLeftLine(TSLine* line, int column, int row);
    void setCellRightLine(TSLine* line, int column, int row);

    // What the inspectors show over a rectangle (-1 components: whole rows or columns).
    QList<TSStyle*> cellStylesFromColumnIndex(int c1, int r1, int c2, int r2) const;
    QList<QFont> cellFontsFromColumnIndex(int c1, int r1, int c2, int r2) const;
    QStringList cellCommentsFromColumnIndex(int c1, int r1, int c2, int r2) const;
    QList<bool> cellsLockedFromColumnIndex(int c1, int r1, int c2, int r2) const;

    TSCell* createCellAtColumnIndex(int column, int row, bool* created = nullptr);
    // Puts a constant into an empty position as the parts its row would keep of a new cell
    // given the style and then the value, without making the cell: a loaded sheet's plain
    // numbers and texts. False, with nothing done, where that state would differ or a made
    // cell would be heard of: the position is taken, the style has no format (a number's text
    // would be kept), the number is not finite, the text is null, ranges are indexed or the
    // sheet's changes are followed.
    bool keepPlainNumberAtColumnIndex(int column, int row, TSStyle* style, double number);
    bool keepPlainTextAtColumnIndex(int column, int row, TSStyle* style, const QString& text);
    // Puts a cell object (or nothing) into a position; formulas that read the old cell
    // re-bind to the new one and recalculate.
    void replaceCellObjectAtColumnIndex(int column, int row, TSCell* cell);

    // A cell copied from another in the archived, position-independent form (a clipboard
    // block's): style interned, formula re-anchored here by the paste mode's rules and
    // evaluated; undo restores both. Comments and lock flags are not copied.
    void replaceCellAtColumnIndex(int column, int row, TSCell* source, int pasteboardMode);
    // As replaceCell, refusing a null cell and checking the indexes.
    void pasteCell(TSCell* source, int column, int row, int pasteboardMode);
    // The cell there, if any, keeps its object, comment and lock flag, and loses its formula
    // and own style (it takes the row's, else the column's, else the sheet's).
    void clearCellAtColumnIndex(int column, int row);

    // Typed input: a null text clears the expression.
    void setCellContent(const QString& text, int column, int row);
    // What typed input makes of a text at a position: a text node where the style there has
    // the text format, else what the content parser reads; null for a null text.
    Ref<TSExpression> contentExpressionAtColumnIndex(const QString& text, int column, int row);
    void setCellExpression(TSExpression* expression, int column, int row, bool adjustRow);
    void setCellLocked(bool locked, int column, int row);
    void setCellComment(const QString& comment, int column, int row);

    // Turns typed text into an expression. Until the formula parser is installed here, the
    // fallback stores numbers (C locale) and otherwise the text itself.
    using ContentParser = std::function<Ref<TSExpression>(const QString&, TSSheet*)>;
    // Gives back the parser it replaces, for a caller that puts it back.
    static ContentParser setContentParser(ContentParser parser);
    static Ref<TSExpression> parseContent(const QString& text, TSSheet* sheet);

    // Searches; none changes anything.
    QStringList uniqueStringsForColumn(int column, int fromRow, int toRow, const QString& prefix = {}) const;
    // The distinct display texts of a column range in row order, each with the value of the
    // first row that showed it; a position without cell is the null placeholder twice. With
    // onlyVisibleRows, rows without row object and hidden rows count for nothing.
    QList<TSStringAndValue> uniqueStringsAndValuesForColumn(int column, int fromRow, int toRow,
                                                            bool onlyVisibleRows) const;
    int firstNonEmptyCellInColumn(int column, int row) const;
    int lastNonEmptyCellInColumn(int column, int row) const;
    _TSPoint nextUnlockedCell(_TSPoint point) const;
    _TSPoint previousUnlockedCell(_TSPoint point) const;
    _TSPointRange dataRangeFromPoint(_TSPoint point) const;

    // Recalculation: every formula of the sheet (volatile ones with undo of their old value),
    // evaluated once each in dependency order.
    void recalculate(TSChangeProgressDelegate* delegate = nullptr);
    // The formulas of one column and what depends on them (undo of a column removal).
    void recalculateColumn(TSColumn* column);
    bool updateTransient();
    void undoUpdateTransient();
    void undoUpdateTransientForCell(TSCell* cell, const TSCellValue& value);
    // Registers `observer` with the cell at a position, creating the cell when missing.
    void addObserver(TSExpression* observer, int column, int row);
    void removeObserver(TSExpression* observer, int column, int row);
    using Observable::addObserver;
    using Observable::removeObserver;

    // Merged blocks
    void mergeCellsFrom(_TSPoint from, _TSPoint to, _TSPoint current);
    void splitMergedCellAtColumnIndex(int column, int row);

    // --- Print settings (TSSheetPrinting.cpp). The setters do nothing for an equal value;
    // otherwise they register their inverse and post "SheetChanged". The sheet watches the
    // four margins of its print info: a change of one posts "printinfo" as setPrintInfo does.
    PrintInfo* printInfo() const { return m_printInfo.get(); }
    // A null print info is kept, observed by nothing and not announced; pagination and the
    // header and footer boxes then read the default page setup.
    void setPrintInfo(PrintInfo* printInfo);
    const AttributedString& header() const { return m_header; }
    void setHeader(const AttributedString& header);
    const AttributedString& footer() const { return m_footer; }
    void setFooter(const AttributedString& footer);
    bool hasHeader() const { return true; }
    bool hasFooter() const { return true; }
    // Distances from the top (bottom) paper edge to the top (bottom) of the header (footer) box.
    float headerMargin() const { return m_headerMargin; }
    void setHeaderMargin(float margin);
    float footerMargin() const { return m_footerMargin; }
    void setFooterMargin(float margin);
    // Page coordinates: origin at the top-left paper corner, y downward.
    QRectF headerRect() const;
    QRectF footerRect() const;
    // Page numbering; these two register no undo.
    bool isPageNumbersContinued() const { return m_pageNumbersContinued; }
    void setPageNumbersContinued(bool continued);
    int startPageNumber() const { return m_startPageNumber; }
    void setStartPageNumber(int number);
    // The number of the sheet's first page, its page count and the number of the last page
    // of the numbering it belongs to (what page-count placeholders show).
    int printStartPageNumber() const;
    int printPageNumbers() const;
    int printPageCount() const;
    // Rewrites the header's and footer's date placeholders whose "auto-update" equals the flag.
    void automaticallyUpdatePlaceholder(int autoUpdate, const QDateTime& date);

    // --- Pagination (TSSheetPagination.cpp). Sizes hold pages across (width) and down
    // (height). Inside a TSPrintPass the answers are kept until the sheet changes.
    QSizeF pagesFromColumn(int fromColumn, int toColumn, int fromRow, int toRow) const;
    QSizeF pagesSizeForSheet() const;
    QSizeF pagesSizeToPrint() const;
    // The last column and row that printing the used area covers; {-1, -1} for none.
    _TSPoint printColumnsRows() const;
    // The page band of a column (row), counted from index 0 without repeated ranges.
    int pageForColumnIndex(int column) const;
    int pageForRowIndex(int row) const;

private:
    struct PrintSettings;
    struct PrintSettingsDeleter {
        void operator()(PrintSettings* settings) const;
    };
    // The print info pagination reads: the sheet's own, or defaults when it has none.
    const PrintInfo& pageSetup() const;
    void initPrintSettings();
    enum class ExtentMode { Columns, Pages };
    _TSPoint printableExtent(ExtentMode mode) const;
    QSizeF computePagesSizeToPrint() const;
    PrintSettings& printSettings() const;
    Ref<PrintInfo> m_printInfo;
    AttributedString m_header;
    AttributedString m_footer;
    float m_headerMargin = 0.0f;
    float m_footerMargin = 0.0f;
    mutable std::unique_ptr<PrintSettings, PrintSettingsDeleter> m_printSettings;

public:
    // The range references into this sheet; made by the first one.
    TSRangeIndex* rangeIndex() const { return m_rangeIndex.get(); }
    // Whether anyone listens to this sheet's "SheetChanged" (asked for every cell changed).
    bool hasSheetChangedObservers() const;
    TSRangeIndex* makeRangeIndex();
    // The formula groups of this sheet (TSFormulaGroups); made by the first one.
    TSFormulaGroups* formulaGroups() const { return m_formulaGroups.get(); }
    TSFormulaGroups* madeFormulaGroups();
    // Every cell of a formula group takes a tree of its own: before rows, columns or cell
    // objects move, are replaced or are removed, which a shared formula does not follow.
    void dissolveFormulaGroups();
    // The literals formulas parsed for this sheet share while a loader fills it; null otherwise.
    TSSharedLiterals* sharedLiterals() const { return m_sharedLiterals; }
    void setSharedLiterals(TSSharedLiterals* literals) { m_sharedLiterals = literals; }

    // --- Geometry (TSSheetGeometry.cpp). Sizes are points; the setters round them to
    // 1/100 pt, register their inverse and post "SheetChanged". Sums, walks and steppers
    // take any index: where no row or column object is, the default's size counts.
    float columnWidthAtIndex(int column) const;
    float rowHeightAtIndex(int row) const;
    // Sizes of min(a, b)..max(a, b) added in index order in single precision.
    float widthFromColumnIndex(int a, int b) const;
    float heightFromRowIndex(int a, int b) const;
    // Columns 0..12, all columns, row 0 and all rows.
    float minWidth() const { return widthFromColumnIndex(0, 12); }
    float maxWidth() const { return widthFromColumnIndex(0, m_maxColumns); }
    float minHeight() const { return heightFromRowIndex(0, 0); }
    float maxHeight() const { return heightFromRowIndex(0, m_maxRows); }
    void setColumnWidth(float width, int column);
    void setRowHeight(float height, int row);
    void setDefaultColumnWidth(float width);
    void setDefaultRowHeight(float height);
    void setColumnHidden(bool hidden, int column);
    void setRowHidden(bool hidden, int row);
    // Many rows hidden and shown as one change: only rows whose flag differs change (a row to
    // hide gets an object when it has none), one undo action brings them all back, and one
    // "rowHeight" change is posted, so that views lay out once however many rows changed.
    void setRowsHidden(const std::vector<std::pair<int, bool>>& rows);
    void setColumnPageBreak(bool pageBreak, int column);
    void setRowPageBreak(bool pageBreak, int row);
    // The default line's flags: what every column (row) without an object of its own shows.
    void setDefaultColumnHidden(bool hidden);
    void setDefaultRowHidden(bool hidden);
    void setDefaultColumnPageBreak(bool pageBreak);
    void setDefaultRowPageBreak(bool pageBreak);
    // These two post nothing.
    void setAutomaticRowHeight(bool automatic, int row);
    void setDefaultAutomaticRowHeight(bool automatic);
    // The column (row) at a distance from a start one: rightward (downward) for a positive
    // distance, leftward (upward) for a negative one; `used` receives the size walked.
    int columnForWidth(float width, int fromColumn, bool completeColumns, bool stopOnPageBreaks,
                       float* usedWidth = nullptr) const;
    int columnForWidth(float width, int fromColumn) const { return columnForWidth(width, fromColumn, true, false); }
    int rowForHeight(float height, int fromRow, bool completeRows, bool stopOnPageBreaks,
                     float* usedHeight = nullptr) const;
    int rowForHeight(float height, int fromRow) const { return rowForHeight(height, fromRow, true, false); }
    // The nearest visible index before or after one; the index itself when there is none.
    int indexForPreviousVisibleColumn(int column) const;
    int indexForNextVisibleColumn(int column) const;
    int indexForPreviousVisibleRow(int row) const;
    int indexForNextVisibleRow(int row) const;
    int indexForPreviousVisibleColumnWithNonEmptyCell(int column, int row) const;
    int indexForNextVisibleColumnWithNonEmptyCell(int column, int row) const;
    int indexForPreviousVisibleRowWithNonEmptyCell(int row, int column) const;
    int indexForNextVisibleRowWithNonEmptyCell(int row, int column) const;
    // Fits a row to its tallest laid-out cell (whole points, at most a page high); a
    // fitter installed in its place (tests count the fits) is called instead.
    using RowHeightFitter = std::function<void(TSSheet*, int row)>;
    static void setRowHeightFitter(RowHeightFitter fitter);
    void setOptimalRowHeightAtIndex(int row);
    void fitRowHeightToCells(int row);
    // A column as wide as its widest laid-out cell.
    void setOptimalColumnWidthAtIndex(int column);
    // After one cell's layout changed in a row of automatic height: the row grows to the
    // cell at once, and shrinks (by a full fit) only when that cell had set its height.
    void adjustRowHeightAtIndex(int row, TSCell* cell, float oldLayoutHeight);
    // What adjustRowHeightAtIndex does for each new cell of a row, once for the row: a row of
    // automatic height grows to its tallest cell. Plain numbers and one-line texts kept as
    // their parts are measured without being made. For loaders, once a row is written.
    void growRowHeightToCells(int row);
    // The printable height of a page: the largest height a fitted row gets.
    float maxRowHeight() const;
    // A row of this sheet changed its height, hidden or page-break flag (it has moved the
    // geometry stamp already): the size index takes the change in place on its next use.
    void rowGeometryChanged(const TSRow* row);
    // From the size index, without reading row objects (a page of a long sheet would cost a
    // cache miss each): the first row at or after `row` that is not hidden (it may lie past
    // the last row), and the shown rows of from..to that carry a page break, ascending.
    qint64 firstShownRowFrom(int row) const;
    void shownRowPageBreaks(int from, int to, std::vector<int>& out) const;

private:
    struct GeometryCache;
    struct GeometryCacheDeleter {
        void operator()(GeometryCache* cache) const;
    };
    const TSSizeIndex& rowSizes() const;
    const TSSizeIndex& columnSizes() const;
    mutable std::unique_ptr<GeometryCache, GeometryCacheDeleter> m_geometry;

public:
    // --- Print and repeated ranges (TSSheetExtras.cpp). Undo installs a new range over the
    // old corners, not the old object.
    TSPrintRange* printRange() const { return m_printRange.get(); }
    void setPrintRange(TSPrintRange* range);
    void setPrintRangeFromPoint(_TSPoint from, _TSPoint to);
    TSColumnRange* repeatColumnHeader() const { return m_repeatColumnHeader.get(); }
    TSRowRange* repeatRowHeader() const { return m_repeatRowHeader.get(); }
    // These two register undo only while the undo manager's registration is enabled.
    void setRepeatColumnHeader(TSColumnRange* range);
    void setRepeatRowHeader(TSRowRange* range);
    void setRepeatColumnRangeFromPoint(_TSPoint from, _TSPoint to);
    void setRepeatRowRangeFromPoint(_TSPoint from, _TSPoint to);

    // --- Application data, never read by the model. An invalid value removes a key.
    const QVariantMap& userData() const { return m_userData; }
    void setUserData(const QVariantMap& userData) { m_userData = userData; }
    void setUserDataValue(const QVariant& value, const QString& key);
    // "userData.<key>" (the text after the last ".") changes one entry with undo; false for
    // other key paths.
    bool setValueForKeyPath(const QVariant& value, const QString& keyPath);

    // --- Graphic objects in drawing order, last on top. Undo of a change restores the list
    // silently; adding and removing post "insertGraphic" / "removeGraphic".
    const QList<Ref<TSGraphicObject>>& graphicObjects() const { return m_graphicObjects; }
    void setGraphicObjects(const QList<Ref<TSGraphicObject>>& graphics);
    void addGraphicObject(TSGraphicObject* graphic);
    void removeGraphicObject(TSGraphicObject* graphic);

    // --- Searching through the view protocol: no text position is ever found.
    _TSPoint pointOfString(const QString& text, unsigned options, _TSPoint start, _TSPointRange range) const;

    // --- Scripting. Every position as a scripting cell, made as it is read.
    TSScriptingCells cells();
    // The scripting cell at an A1 identifier; null for text that names no position.
    Ref<TSAppleScriptCell> valueInCellsWithUniqueID(const QString& uniqueID);
    // The application names the document a sheet belongs to; without it the sheet's
    // path has no container.
    struct ScriptingContainer {
        QString className;
        std::shared_ptr<const TSScriptingObjectPath> path;
    };
    using ScriptingContainerProvider = std::function<ScriptingContainer(const TSSheet*)>;
    static void setScriptingContainerProvider(ScriptingContainerProvider provider);
    TSScriptingObjectPath scriptingObjectPath() const;

    // --- Keyed archive (TSSheetArchive.cpp): the settings and objects that are not cells.
    QString archiveClassName() const override { return QStringLiteral("TSSheet"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

    // Files: the sheet written in a type's format (TSCSVDocumentType); false for a type
    // without exporter and when the write fails. Exporters register by type name.
    using Exporter = std::function<bool(TSSheet* sheet, const QString& path, TSLoaderProtocol* delegate, QVariantMap* error)>;
    static void setExporter(const QString& typeName, Exporter exporter);
    // A failed write fills `error` ({"reason", "detail"}) when given.
    bool exportToPath(const QString& path, const QString& typeName, TSLoaderProtocol* delegate, QVariantMap* error = nullptr);

    // --- What views read beyond the model's own answers (TSSheetViewSource.cpp).
    TSSheet* viewSheet() const override { return const_cast<TSSheet*>(this); }
    float maxColumnWidth() const override;
    _TSPoint findNext(const QString& text, _TSPoint start, unsigned options) const override;
    _TSPoint findPrevious(const QString& text, _TSPoint start, unsigned options) const override;
    unsigned replaceAll(const QString& text, const QString& replacement, unsigned options,
                        _TSPoint* last = nullptr) override;
    // The whole-sheet search of the editing commands, installed by them.
    struct Search {
        std::function<_TSPoint(const TSSheet*, const QString&, _TSPoint, unsigned)> findNext;
        std::function<_TSPoint(const TSSheet*, const QString&, _TSPoint, unsigned)> findPrevious;
        std::function<unsigned(TSSheet*, const QString&, const QString&, unsigned, _TSPoint*)> replaceAll;
    };
    static void setSearch(Search search);
    // The cell painter (TSSheetDrawing.cpp).
    void drawCellsInRect(QPainter& painter, const TSRectF& rect, int topRow, int bottomRow, int leftColumn,
                         int rightColumn, float scaleFactor, bool regardPageMargins, bool print,
                         TSDrawingDelegate* delegate) override;
    // The painter lives with the views, which install it; without one no cell is drawn.
    using CellPainter = std::function<void(TSSheet*, QPainter&, const TSRectF&, int, int, int, int, float, bool,
                                           bool, TSDrawingDelegate*)>;
    static void setCellPainter(CellPainter painter);
    static bool hasCellPainter();

    // Breaks the cycles sheet–rows and sheet–document before the workbook goes.
    void close();

    // Raises the invalid-index exception of `operation` when an index lies outside -1..limit.
    void checkColumnIndex(int index, const char* operation) const;
    void checkRowIndex(int index, const char* operation) const;
    void checkIndexes(int column, int row, const char* operation) const
    {
        checkColumnIndex(column, operation);
        checkRowIndex(row, operation);
    }

    // Posts "SheetChanged" with the given "changed" value and further keys.
    void postSheetChanged(const QString& changed, QVariantMap userInfo = {}) const;

private:
    void registerUndo(std::function<void()> action);
    // The row a plain constant may be kept in, or null; made as createCellAtColumnIndex
    // makes it, with the column.
    TSRow* rowForPlainValue(int column, int row, TSColumn** columnObject);
    // The rows (null for empty slots) put in at `index` as one block, as insertRowsAtIndex does.
    void insertRows(const QList<Ref<TSRow>>& rows, int index);
    // Whether a merged block lies in the rows from `index` to before `end`.
    bool holdsMergedBlock(int index, int end) const;
    // What removing a block of rows took out, for its undo (TSSheet.cpp).
    struct RemovedRows;
    // Takes the cells out of the rows from `index` to before `end`, every formula first, to
    // `removed` when undo is to put them back. Unless `deferred`, each formula's readers are
    // evaluated as it stops.
    void takeCellsOfRows(int index, int end, bool deferred, RemovedRows* removed);
    // The undo of a removed block, in two steps around what the removal registered between
    // them (the references into its rows): the rows and their cells, then the formulas, all
    // in one transaction.
    void putBackRows(RemovedRows& removed);
    void putBackFormulas(RemovedRows& removed);
    class StyleChange;
    Ref<TSStyle> intern(TSStyle* style) const;
    Ref<TSStyle> undoCopyOf(TSStyle* style);
    struct CellPosition {
        int column;
        int row;
    };
    // Gives the cells at these places, which all hold one style, the interned style.
    void restyleCells(std::vector<CellPosition> cells, TSStyle* style);
    void applyStyleChange(StyleChange& change, int column, int row);
    void changeStyleAtSheet(StyleChange& change);
    void changeStyleAtRow(StyleChange& change, int row);
    void changeStyleAtColumn(StyleChange& change, int column);
    // Evaluates the cells and everything that depends on them, once each, in one
    // transaction without start cell.
    void recalculateCells(std::vector<Ref<TSCell>> cells, TSChangeProgressDelegate* delegate);
    // The cells of the sheet holding an expression, row by row, left to right.
    std::vector<Ref<TSCell>> cellsWithExpression() const;
    _TSPoint walkUnlocked(_TSPoint point, int step) const;
    void truncateRowSlots(int length);
    void truncateColumnSlots(int length);
    // Re-posts a graphic's "visible" and "frame" changes as "SheetChanged".
    class GraphicsObserver : public Observer {
    public:
        explicit GraphicsObserver(TSSheet* sheet) : m_sheet(sheet) {}
        void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

    private:
        TSSheet* m_sheet;
    };
    void observeGraphics(bool observe);

    QString m_name;
    Ref<TSDocument> m_document;
    QList<Ref<TSRow>> m_rows;
    QList<Ref<TSColumn>> m_columns;
    bool m_dynamicSize = false;
    int m_maxRows = 255;
    int m_maxColumns = 25;
    Ref<TSRow> m_defRow;
    Ref<TSColumn> m_defColumn;
    Ref<TSLine> m_printGridLine;
    Ref<TSStyle> m_defaultStyle;
    bool m_showGrid = true;
    bool m_visible = true;
    bool m_locked = false;
    bool m_showPageBreaks = true;
    bool m_pageNumbersContinued = true;
    int m_startPageNumber = 1;
    // The manager that holds the sheet's undo actions, kept once the sheet has left its
    // workbook (its actions must still go when it dies), and forgotten once the manager is
    // gone: a sheet can outlive both (held by a chart on the clipboard, by an undo record).
    UndoManager* m_undoManager = nullptr;
    std::weak_ptr<const void> m_undoManagerLifetime;
    std::unique_ptr<TSRangeIndex> m_rangeIndex;
    std::unique_ptr<TSFormulaGroups> m_formulaGroups;
    TSSharedLiterals* m_sharedLiterals = nullptr;
    NotificationInterest m_sheetChangedInterest;
    NotificationInterest m_didAddRowInterest;
    NotificationInterest m_didAddColumnInterest;
    // While one grouped style change runs: one undo copy per replaced style.
    std::unordered_map<TSStyle*, Ref<TSStyle>>* m_undoCopies = nullptr;
    Ref<TSPrintRange> m_printRange;
    Ref<TSColumnRange> m_repeatColumnHeader;
    Ref<TSRowRange> m_repeatRowHeader;
    QVariantMap m_userData;
    QList<Ref<TSGraphicObject>> m_graphicObjects;
    GraphicsObserver m_graphicsObserver{this};
};
