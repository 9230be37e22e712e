#pragma once

#include "TSTypes.h"
#include "TSViewGeometry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <cstdint>

class PLCommandRegistry;
class PLDocument;
class PLEditView;
class QColor;
class QMenu;
class TSSheet;
class TSStringAndValue;

// The autofilter of a document: what is filtered, over which data block, and its commands.
// Where an autofilter lies (header row and columns) is each edit view's (PLAutofilter); what
// it filters is kept per sheet, so that the filters of two sheets never mix, in the sheet's
// user data when saved. The data block is found afresh from the view's header row whenever a
// command needs it. One per document, made on first use.
class PLAutofilterCommands : public QObject {
    Q_OBJECT
public:
    // One column's condition: its cells must show no text ("(Empty)"), hold something
    // ("(Non-Empty)"), or show exactly a text.
    struct Filter {
        enum Kind { Empty, NonEmpty, Value };
        std::int64_t column = 0; // the column's hash id
        Kind kind = Empty;
        QString text;
        bool operator==(const Filter&) const = default;
    };
    using Filters = QList<Filter>;

    // The per-sheet view settings in the sheet's user data.
    static inline const QString EnabledKey = QStringLiteral("autofilterEnabled");
    static inline const QString RowIndexKey = QStringLiteral("autofilterRowIndex");
    static inline const QString LeftColumnIndexKey = QStringLiteral("autofilterLeftColumnIndex");
    static inline const QString RightColumnIndexKey = QStringLiteral("autofilterRightColumnIndex");
    // The block's last row, where the user chose the block by selecting its rows.
    static inline const QString BottomRowIndexKey = QStringLiteral("autofilterBottomRowIndex");
    static inline const QString FilterKey = QStringLiteral("autofilterFilter");
    static inline const QString ColumnIndexKey = QStringLiteral("columnIndex");
    static inline const QString ValueKey = QStringLiteral("value");
    // Up to this many values the pop-up lists them as items; more go into a searchable list.
    static constexpr int MenuValueLimit = 40;

    static PLAutofilterCommands* of(PLDocument* document);
    // The document's, when it has made one.
    static PLAutofilterCommands* existing(PLDocument* document);
    static void registerCommands(PLCommandRegistry& registry);

    // --- State
    // from is (left data column, header row), to is (right data column, last data row): the
    // block last found.
    _TSPointRange dataRange() const { return m_dataRange; }
    // The rows of data below the header, as the sort items count them.
    int dataRows() const { return m_dataRange.to.row - m_dataRange.from.row; }
    // The block under the view's autofilter, found now and kept; without an autofilter the
    // one last found.
    _TSPointRange dataRangeOf(const PLEditView* view);
    Filters filters(const TSSheet* sheet) const { return m_filters.value(sheet); }
    int filterCount(const TSSheet* sheet) const { return int(m_filters.value(sheet).size()); }
    // Stores the sheet's list (nothing is re-applied) and redraws its handles; undo puts the
    // list back and redo the new one again.
    void setFilters(TSSheet* sheet, const Filters& filters);
    // Sheets that left the workbook take their lists with them (a sheet that comes back gets
    // its list from its user data).
    void keepSheets(const QList<const TSSheet*>& sheets);

    // --- Commands, on the active view
    // Adds an autofilter over the data block at the selected row, or removes the view's.
    static void autofilter(PLDocument* document);
    // The column's menu under its handle (origin of the handle in view units).
    static void openPopupForColumn(PLDocument* document, int column, TSPointF handleOrigin);
    // The menu last popped up, while it is open.
    QMenu* popUpMenu() const;
    static void sortColumn(PLDocument* document, int column, bool ascending);
    static void showAllRows(PLDocument* document);
    static void showAll(PLDocument* document, int column);
    static void showEmpty(PLDocument* document, int column);
    static void showNonEmpty(PLDocument* document, int column);
    static void showValue(PLDocument* document, int column, const QString& text);
    // Blue when the sheet's list has a condition for the column, dark grey otherwise.
    static QColor colorForPopUpHandleAtColumn(PLDocument* document, const TSSheet* sheet, int column);

    // --- The work itself, also without a document
    // Hides every data row below the header that fails a condition and shows the others; no
    // list shows them all. One change, one undo action.
    static void applyFilters(TSSheet* sheet, _TSPointRange dataRange, const Filters& filters);
    // The distinct values of a column's rows in the pop-up's order: "(Empty)" first, numbers
    // numerically, dates by time, texts by their characters, and values of different kinds by
    // their display texts.
    static QList<TSStringAndValue> valueList(const TSSheet* sheet, int column, int fromRow, int toRow, bool onlyVisibleRows);
    static void sortValues(QList<TSStringAndValue>& values);

    // --- The per-sheet settings, written at every save and read when a sheet's views are built
    static void storeSettings(PLDocument* document, TSSheet* sheet, const PLEditView* view, QVariantMap* userData);
    // Sets the view's autofilter and the sheet's list without undo; indexes outside the
    // sheet are skipped with a log line.
    static void restoreSettings(PLDocument* document, PLEditView* view, const QVariantMap& userData);

    ~PLAutofilterCommands() override;

private:
    explicit PLAutofilterCommands(PLDocument* document);
    // Replaces or appends the column's condition, then filters.
    static void showCondition(PLDocument* document, Filter::Kind kind, const QString& text, int column, const char* undoName);
    // Sets the current sheet's list and applies it over the view's block.
    static void changeFilters(PLDocument* document, const Filters& filters, const char* undoName);
    void redrawHandles(const TSSheet* sheet) const;

    PLDocument* m_document;
    _TSPointRange m_dataRange{{0, 0}, {0, 0}};
    QHash<const TSSheet*, Filters> m_filters;
    QPointer<QObject> m_popUp;
};
