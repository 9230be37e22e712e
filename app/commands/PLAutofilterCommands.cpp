/*
 * Builds, applies, saves and restores the filter conditions of a sheet, and drives the pop-up menu
 * through which the user picks them. A choice in the pop-up goes through showCondition, showAll or
 * showAllRows into changeFilters, which finds the data block, stores the new list with setFilters
 * and hides or shows rows with applyFilters. The lists live in m_filters by sheet, while the
 * header row, columns and chosen last row are read from the view each time, and m_dataRange
 * remembers the block last found. Conditions name columns by hash id in memory and by index in
 * saved settings, so storeSettings and restoreSettings translate between the two. The order of a
 * list matters as well as its content, because the first condition decides what its column's
 * pop-up offers.
 */
#include "PLAutofilterCommands.h"

#include "ObjectVariant.h"
#include "PLAlert.h"
#include "PLAutofilterValueList.h"
#include "PLCommandRegistry.h"
#include "PLDocument.h"
#include "PLDocumentWindow.h"
#include "PLEditView.h"
#include "PLEditViewController.h"
#include "PLLocalizedFormat.h"
#include "PLMenuValidation.h"
#include "PLNotNull.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSMergedCell.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "TSSortDescriptor.h"
#include "TSStringAndValue.h"
#include "UndoManager.h"

#include <QAction>
#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWidgetAction>
#include <algorithm>
#include <array>
#include <vector>

using V = PLMenuValidation;

namespace {

// True for a range that stands for no data: its start carries the not-found column or row. Callers
// test this before they use the range's rows as indexes.
bool isBefore(const _TSPointRange& range)
{
    return range.from.column == TSNotFoundPoint.column || range.from.row == TSNotFoundPoint.row;
}

// The first row below the header: a header cell merged down over several rows takes them
// all, so its text is no value of the data.
int firstDataRow(const TSSheet* sheet, const _TSPointRange& range)
{
    // With the header in row 2 and one of its cells merged over rows 2 to 4, the result is 5
    // rather than 3. It can lie past the end of the range when the merge reaches that far, so
    // callers must cope with an empty span.
    int first = range.from.row + 1;
    const TSRow* header = sheet ? sheet->rowAtIndex(range.from.row) : nullptr;
    if (!header || !header->hasCells())
        return first;
    for (int c = range.from.column; c <= range.to.column; ++c) {
        const TSColumn* column = sheet->columnAtIndex(c);
        const TSCell* cell = column ? header->cellAtColumn(column) : nullptr;
        // The isMergedCell test is what makes the downcast valid.
        if (cell && cell->isMergedCell())
            first = std::max(first, static_cast<const TSMergedCell*>(cell)->pointRange().to.row + 1);
    }
    return first;
}

// Whether a row keeps its place under one condition.
bool passes(const TSRow* row, const PLAutofilterCommands::Filter& filter)
{
    using Filter = PLAutofilterCommands::Filter;
    // A missing row, a row without cells and a missing cell all end as a null cell, and so as null
    // text: they pass Empty and fail the other two kinds.
    const TSCell* cell = row && row->hasCells() ? row->cellAtColumnWithId(filter.column) : nullptr;
    // A cell with content passes NonEmpty even if its text is null, so this must come before the
    // text tests.
    if (filter.kind == Filter::NonEmpty && cell && !cell->isEmpty())
        return true;
    const QString text = cell ? cell->stringValue() : QString();
    // isNull and isEmpty differ here: a zero-length string that is not null counts as text, so it
    // fails Empty and passes NonEmpty.
    if (filter.kind == Filter::Empty)
        return text.isNull();
    if (text.isNull())
        return false;
    return filter.kind == Filter::NonEmpty || text == filter.text;
}

// The counterpart of readValue: each kind must be written in a form that readValue maps back to
// the same kind. An invalid variant stands for Empty, the PLNotNull marker for NonEmpty, and a
// plain string for Value.
QVariant storedValue(const PLAutofilterCommands::Filter& filter)
{
    switch (filter.kind) {
    case PLAutofilterCommands::Filter::Empty:
        return QVariant();
    case PLAutofilterCommands::Filter::NonEmpty:
        return objectVariant(PLNotNull::notNull());
    case PLAutofilterCommands::Filter::Value:
        break;
    }
    return filter.text;
}

// A stored condition: nothing for "(Empty)", the marker for "(Non-Empty)", or a text.
bool readValue(const QVariant& value, PLAutofilterCommands::Filter* filter)
{
    // The Empty and NonEmpty branches leave the filter's text alone, so the caller passes in a
    // fresh Filter.
    if (!value.isValid() || value.isNull() || TSStringAndValue::isNull(value)) {
        filter->kind = PLAutofilterCommands::Filter::Empty;
        return true;
    }
    if (variantObject<PLNotNull>(value)) {
        filter->kind = PLAutofilterCommands::Filter::NonEmpty;
        return true;
    }
    // Other types are refused rather than converted: a stored number 5 does not become the text
    // "5".
    if (value.metaType().id() != QMetaType::QString)
        return false;
    filter->kind = PLAutofilterCommands::Filter::Value;
    filter->text = value.toString();
    return true;
}

// An index as a file stored it: a whole number within 0..max.
bool readIndex(const QVariant& value, int max, int* index)
{
    // A missing key gives an invalid variant, which fails the conversion. The type check then
    // refuses the string "3", although it would convert, while a double counts if it is whole: 3.0
    // gives 3, but 3.5 differs from its converted integer and is refused. On failure *index keeps
    // its old value. The upper bound is an int, so the final cast cannot overflow.
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    const int type = value.metaType().id();
    const bool whole = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong || (type == QMetaType::Double && value.toDouble() == double(number));
    if (!ok || !whole || number < 0 || number > max)
        return false;
    *index = int(number);
    return true;
}

void logInvalid()
{
    qWarning().noquote() << QStringLiteral("Error: invalid autofilter saved!");
}

// Gives null for a missing document, a missing edit view or a view without a sheet, so that one
// null check lets callers use view->sheet() directly.
PLEditView* activeView(PLDocument* document)
{
    PLEditView* view = document ? document->editView() : nullptr;
    return view && view->sheet() ? view : nullptr;
}

// The item's text shown as it stands: no "&" taken for a mnemonic, no tab for a shortcut.
QString menuTitle(const QString& text)
{
    // "R&D", a tab and "x" become "R&&D x". The result is for display alone; the pop-up keeps the
    // unchanged text for the comparison with the cells.
    QString title = text;
    title.replace(u'&', QStringLiteral("&&"));
    title.replace(u'\t', u' ');
    return title;
}

} // namespace

// The parent link to the document is the sole record of the object: the constructor makes it a
// direct child, which the next call finds again, and the document deletes it with its other
// children. The document must not be null here, and callers check theirs first.
PLAutofilterCommands* PLAutofilterCommands::of(PLDocument* document)
{
    if (PLAutofilterCommands* found = existing(document))
        return found;
    return new PLAutofilterCommands(document);
}

// Never creates anything, which lets drawing a handle or saving ask for the filters without
// bringing the object into being.
PLAutofilterCommands* PLAutofilterCommands::existing(PLDocument* document)
{
    return document ? document->findChild<PLAutofilterCommands*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

PLAutofilterCommands::PLAutofilterCommands(PLDocument* document)
    : QObject(document)
    , m_document(document)
{
}

// The pop-up is a child of the main window and not of this object, so it has to be deleted here.
// If it has already gone, the QPointer is null.
PLAutofilterCommands::~PLAutofilterCommands()
{
    // Undo steps left behind find no list to restore: they hold a guard, not this.
    if (m_popUp)
        delete m_popUp.data();
}

// A closed menu is deleted from the event loop, so for a short while after closing it is still
// returned; then the QPointer turns null by itself.
QMenu* PLAutofilterCommands::popUpMenu() const
{
    return qobject_cast<QMenu*>(m_popUp.data());
}

// --- State

_TSPointRange PLAutofilterCommands::dataRangeOf(const PLEditView* view)
{
    // Without a view, a sheet or an autofilter the block last found is returned unchanged. The
    // indexes are asked of the row and column objects on each call. With the header in row 3,
    // columns 1 to 4 and a chosen last row 10 the block is {1, 3} to {4, 10}.
    if (view && view->sheet() && view->autofilterRow() && view->autofilterLeftColumn()) {
        const TSRow* bottom = view->autofilterBottomRow();
        const int header = view->autofilterRow()->index();
        // The rows the user selected are the block, empty ones among them; otherwise the
        // data found below the header.
        if (bottom && bottom->index() > header && view->autofilterRightColumn())
            m_dataRange = {{view->autofilterLeftColumn()->index(), header}, {view->autofilterRightColumn()->index(), bottom->index()}};
        else
            m_dataRange = view->sheet()->dataRangeFromPoint({view->autofilterLeftColumn()->index(), header});
    }
    // The search for data can come back with a not-found range, which is kept as well, hence the
    // isBefore tests in the callers.
    return m_dataRange;
}

void PLAutofilterCommands::setFilters(TSSheet* sheet, const Filters& filters)
{
    if (!sheet)
        return;
    // The old list is copied before the change, since the undo action has to carry it.
    const Filters old = m_filters.value(sheet);
    if (UndoManager* undo = m_document ? m_document->undoManager() : nullptr) {
        QPointer<PLAutofilterCommands> guard(this);
        // Undoing runs setFilters again, and that call registers the list it replaces, which is
        // how redo comes about. The action holds the sheet by a Ref because it may outlive the
        // sheet's place in the workbook, and this object through a QPointer because it may outlive
        // the document's commands.
        undo->registerUndo(this, [guard, sheet = Ref<TSSheet>(sheet), old] {
            // A sheet no longer in the workbook keeps no list here.
            if (guard && sheet->document() && guard->m_document && sheet->document() == guard->m_document->document())
                guard->setFilters(sheet.get(), old);
        });
    }
    if (filters.isEmpty())
        m_filters.remove(sheet);
    else
        m_filters.insert(sheet, filters);
    redrawHandles(sheet);
}

// The map is keyed by plain pointers, so a list left behind by a deleted sheet could later be
// taken for that of a new sheet at the same address. Nothing is registered for undo here.
void PLAutofilterCommands::keepSheets(const QList<const TSSheet*>& sheets)
{
    // erase already returns the next entry, so the iterator is advanced just in the branch that
    // keeps one.
    for (auto it = m_filters.begin(); it != m_filters.end();) {
        if (sheets.contains(it.key()))
            ++it;
        else
            it = m_filters.erase(it);
    }
}

void PLAutofilterCommands::redrawHandles(const TSSheet* sheet) const
{
    if (!m_document)
        return;
    // Several edit view controllers may show the same sheet, and each has its own view with its
    // own handles to redraw.
    for (PLEditViewController* controller : m_document->editViewControllers())
        if (PLEditView* view = controller->viewForSheet(sheet))
            if (view->autofilterRow())
                view->setNeedsDisplay();
}

// Also answers without a document, a sheet or a column object, with the grey of an unfiltered
// column. Matching by hash id ties the colour to the column itself rather than to its position.
QColor PLAutofilterCommands::colorForPopUpHandleAtColumn(PLDocument* document, const TSSheet* sheet, int column)
{
    const PLAutofilterCommands* self = existing(document);
    const TSColumn* object = sheet ? sheet->columnAtIndex(column) : nullptr;
    if (self && object)
        for (const Filter& filter : self->m_filters.value(sheet))
            if (filter.column == object->hashId())
                return QColor(Qt::blue);
    return QColor::fromRgbF(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
}

// --- Filtering

void PLAutofilterCommands::applyFilters(TSSheet* sheet, _TSPointRange range, const Filters& filters)
{
    // An empty list of conditions is no reason to return: it is the way to show all rows of the
    // block again.
    if (!sheet || isBefore(range) || range.to.row <= range.from.row)
        return;
    const int first = firstDataRow(sheet, range);
    const int last = std::min(range.to.row, sheet->maxRows());
    std::vector<std::pair<int, bool>> rows;
    // A header merged past the end of the block makes the span negative, for example rows 5 to 3.
    // Clamping to 0 keeps that from turning into a huge unsigned size.
    rows.reserve(std::size_t(std::max(0, last - first + 1)));
    for (int r = first; r <= last; ++r) {
        const TSRow* row = sheet->rowAtIndex(r);
        // Conditions combine with "and": a row stays if it meets each of them. For an empty list
        // all_of is true, so every row in the span is shown.
        const bool kept = std::all_of(filters.begin(), filters.end(), [row](const Filter& f) { return passes(row, f); });
        // The flag means hidden, hence the negation. Shown rows are listed too, as they may be
        // hidden from an earlier filter.
        rows.emplace_back(r, !kept);
    }
    sheet->setRowsHidden(rows);
}

// One comparison function for both rules would go round in circles: the number 2 comes before the
// number 10, "10" before the text "15" by characters, and "15" before "2". std::sort needs a
// consistent order, so the kinds are sorted apart. Merging the runs [2, 10] and ["15"] gives 15,
// 2, 10. Null entries are set aside and come first.
void PLAutofilterCommands::sortValues(QList<TSStringAndValue>& values)
{
    // Values of one kind order by their kind; where kinds meet, their display texts decide.
    // Each kind is sorted on its own and the three runs are merged by text, which keeps
    // both rules wherever they can both hold and is a true order in every case. Keys are
    // taken out once; equal keys keep the order of their rows.
    enum { Numbers, Dates, Texts, Kinds };
    struct Keyed {
        double number = 0.0;
        QString text;    // the value of a text, the display text otherwise
        // Also breaks ties, because std::sort does not keep equal elements in order by itself.
        qsizetype index; // place in `values`
        // The first four characters as one number that orders as they do: most comparisons
        // end here, without reaching into the strings.
        quint64 prefix = 0;
    };
    auto keyed = [](double number, QString text, qsizetype index) {
        quint64 prefix = 0;
        // Each character takes 16 bits, the first one highest: "AB" becomes 0x0041004200000000.
        // Missing characters count as 0, so a short text never gets a larger prefix than a longer
        // one that begins with it.
        for (qsizetype c = 0; c < 4; ++c)
            prefix = (prefix << 16) | (c < text.size() ? text.at(c).unicode() : 0u);
        return Keyed{number, std::move(text), index, prefix};
    };
    auto textBefore = [](const Keyed& a, const Keyed& b) {
        // Different prefixes settle the order. Equal ones prove nothing beyond the fourth
        // character, so the full strings are compared.
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return QString::compare(a.text, b.text, Qt::CaseSensitive) < 0;
    };
    std::vector<qsizetype> empty;
    std::array<std::vector<Keyed>, Kinds> runs;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i].value();
        const int type = value.metaType().id();
        // A null value or a null display text is enough to count as empty. This comes first so
        // that such an entry does not land in the numbers run as 0.
        if (TSStringAndValue::isNull(value) || TSStringAndValue::isNull(values[i].string()))
            empty.push_back(i);
        else if (type == QMetaType::QString)
            runs[Texts].push_back(keyed(0.0, value.toString(), i));
        else if (type == QMetaType::QDateTime || type == QMetaType::QDate)
            runs[Dates].push_back(keyed(double(value.toDateTime().toMSecsSinceEpoch()), values[i].string().toString(), i));
        else
            runs[Numbers].push_back(keyed(value.toDouble(), values[i].string().toString(), i));
    }
    // Serves numbers and dates alike, dates being held as milliseconds since the epoch.
    auto byNumber = [](const Keyed& a, const Keyed& b) { return a.number < b.number || (a.number == b.number && a.index < b.index); };
    std::sort(runs[Numbers].begin(), runs[Numbers].end(), byNumber);
    std::sort(runs[Dates].begin(), runs[Dates].end(), byNumber);
    std::sort(runs[Texts].begin(), runs[Texts].end(), [&](const Keyed& a, const Keyed& b) {
        return textBefore(a, b) || (!textBefore(b, a) && a.index < b.index);
    });
    QList<TSStringAndValue> sorted;
    sorted.reserve(values.size());
    for (qsizetype i : empty)
        sorted.append(values[i]);
    // next holds the position of the head of each run. Every round takes the head whose text comes
    // first; on equal texts the kind tried earlier wins, so numbers come before dates and dates
    // before texts. The loop ends when all three runs are used up.
    std::array<std::size_t, Kinds> next{};
    for (;;) {
        int pick = -1;
        for (int kind = 0; kind < Kinds; ++kind)
            if (next[kind] < runs[kind].size() && (pick < 0 || textBefore(runs[kind][next[kind]], runs[pick][next[pick]])))
                pick = kind;
        if (pick < 0)
            break;
        sorted.append(values[runs[pick][next[pick]++].index]);
    }
    // Replaced at the very end, because the runs hold indexes into the old list.
    values = std::move(sorted);
}

QList<TSStringAndValue> PLAutofilterCommands::valueList(const TSSheet* sheet, int column, int fromRow, int toRow, bool onlyVisibleRows)
{
    if (!sheet)
        return {};
    QList<TSStringAndValue> values = sheet->uniqueStringsAndValuesForColumn(column, fromRow, toRow, onlyVisibleRows);
    sortValues(values);
    return values;
}

// --- Commands

void PLAutofilterCommands::autofilter(PLDocument* document)
{
    // Works as a switch: a view that has an autofilter loses it along with its filters, otherwise
    // one is added at the selection.
    PLEditView* view = activeView(document);
    if (!view)
        return;
    TSSheet* sheet = view->sheet();
    PLAutofilterCommands* self = of(document);
    if (view->autofilterRow()) {
        // The block is found before the handles go: its rows are the ones shown again.
        const _TSPointRange range = self->dataRangeOf(view);
        view->removeAutofilter();
        self->setFilters(sheet, {});
        // No conditions means all data rows come back, including those the removed filter had
        // hidden.
        applyFilters(sheet, range, {});
        document->nameUndoStep(QStringLiteral("Remove Autofilter"));
        return;
    }
    // Whole columns selected: the data starts at the top.
    const TSSelection* selection = view->selection();
    const int row = std::max(selection->from().row, 0);
    _TSPointRange range = sheet->dataRangeFromPoint({0, row});
    // Several rows selected are the block, empty rows within them included: the header is
    // their first row, and several columns selected are its columns.
    TSRow* bottom = nullptr;
    // Selecting columns 1 to 3 in rows 3 to 8 gives exactly that block. Selecting rows 3 to 8 in
    // column 1 alone takes the columns from the data found at row 3: if it spans columns 0 to 5,
    // the block is {0, 3} to {5, 8}. If the data found there does not start in row 3, the range
    // found above stands.
    if (!selection->isEmpty() && selection->from().row >= 0 && selection->to().row > selection->from().row) {
        const _TSPoint from = selection->from();
        const _TSPoint to = selection->to();
        const _TSPointRange header = sheet->dataRangeFromPoint({0, from.row});
        const bool columns = from.column >= 0 && to.column > from.column;
        if (columns || (!isBefore(header) && header.from.row == from.row)) {
            range = columns ? _TSPointRange{from, to} : _TSPointRange{{header.from.column, from.row}, {header.to.column, to.row}};
            // A bottom row tells dataRangeOf later on that the user chose the block. While it is
            // null, the end of the data is searched for anew on each use.
            bottom = sheet->createRowAtIndex(range.to.row);
        }
    }
    if (isBefore(range)) {
        PLAlert::Content content;
        content.title = PLLocalizedString(QStringLiteral("Can't find any data for autofiltering!"));
        content.message = PLLocalizedString(QStringLiteral("Please select the header row of the data for autofiltering and try again."));
        PLAlert::show(document->mainWindow(), content, {});
        return;
    }
    // The view is given row and column objects instead of numbers, so they are created where the
    // sheet has none yet.
    view->addAutofilterAtRow(sheet->createRowAtIndex(range.from.row), sheet->createColumnAtIndex(range.from.column),
                             sheet->createColumnAtIndex(range.to.column), bottom);
    // dataRange() and dataRows() read this field directly, so it must be right before the next
    // dataRangeOf call.
    self->m_dataRange = range;
    document->nameUndoStep(QStringLiteral("Add Autofilter"));
}

// The list passed in replaces the sheet's whole list, and all data rows are then judged afresh. If
// no data block is found, the list is still stored, but no row changes.
void PLAutofilterCommands::changeFilters(PLDocument* document, const Filters& filters, const char* undoName)
{
    PLEditView* view = activeView(document);
    if (!view)
        return;
    PLAutofilterCommands* self = of(document);
    const _TSPointRange range = self->dataRangeOf(view);
    self->setFilters(view->sheet(), filters);
    applyFilters(view->sheet(), range, filters);
    document->nameUndoStep(QString::fromLatin1(undoName));
}

void PLAutofilterCommands::showCondition(PLDocument* document, Filter::Kind kind, const QString& text, int column, const char* undoName)
{
    PLEditView* view = activeView(document);
    // The index is checked against the sheet's limits before a column is created for it. Creating
    // is needed because the condition refers to the column by hash id, which takes a column
    // object.
    TSColumn* object = view && column >= 0 && column <= view->sheet()->maxColumns() ? view->sheet()->createColumnAtIndex(column) : nullptr;
    if (!object)
        return;
    Filters filters = of(document)->filters(view->sheet());
    const Filter condition{object->hashId(), kind, kind == Filter::Value ? text : QString()};
    // A column keeps its place in the list when its condition changes.
    auto it = std::find_if(filters.begin(), filters.end(), [&](const Filter& f) { return f.column == condition.column; });
    // In the list [A = "x", B = "y"] a new choice for A has to stay first. Moved to the end, it
    // would no longer count as the first filtered column, and its pop-up would offer just the
    // values in visible rows.
    if (it != filters.end())
        *it = condition;
    else
        filters.append(condition);
    changeFilters(document, filters, undoName);
}

void PLAutofilterCommands::showEmpty(PLDocument* document, int column)
{
    showCondition(document, Filter::Empty, QString(), column, "Autofilter Show Empty");
}

void PLAutofilterCommands::showNonEmpty(PLDocument* document, int column)
{
    showCondition(document, Filter::NonEmpty, QString(), column, "Autofilter Show Non-Empty");
}

// The text must be the cell's display text unchanged, since passes compares the two for exact
// equality.
void PLAutofilterCommands::showValue(PLDocument* document, int column, const QString& text)
{
    showCondition(document, Filter::Value, text, column, "Autofilter Show Value");
}

// No column is created here: a column without an object has no hash id that a condition could
// name. When the first condition goes, the next one takes its place and its pop-up offers all
// values from then on.
void PLAutofilterCommands::showAll(PLDocument* document, int column)
{
    PLEditView* view = activeView(document);
    const TSColumn* object = view ? view->sheet()->columnAtIndex(column) : nullptr;
    if (!object)
        return;
    Filters filters = of(document)->filters(view->sheet());
    auto it = std::find_if(filters.begin(), filters.end(), [&](const Filter& f) { return f.column == object->hashId(); });
    if (it != filters.end())
        filters.erase(it);
    changeFilters(document, filters, "Autofilter Show All");
}

// Clears the conditions but leaves the autofilter and its handles in the view, unlike switching it
// off with autofilter.
void PLAutofilterCommands::showAllRows(PLDocument* document)
{
    changeFilters(document, {}, "Autofilter Show All Rows");
}

// Reorders the data rows without touching the filter list or applying it again.
void PLAutofilterCommands::sortColumn(PLDocument* document, int column, bool ascending)
{
    PLEditView* view = activeView(document);
    if (!view)
        return;
    const _TSPointRange range = of(document)->dataRangeOf(view);
    // The header row of a not-found range is no usable index, so it must not reach firstDataRow.
    const int first = isBefore(range) ? 0 : firstDataRow(view->sheet(), range);
    // Nothing to sort: no block was found, or the header, merged cells included, fills it all.
    if (isBefore(range) || range.to.row < first)
        return;
    // The data rows below the header, on a selection of their own: the view keeps its own.
    Ref<TSSelection> rows = TSSelection::selectionWithRange(view->sheet(), {range.from.column, first}, range.to);
    rows->sortRowsBySortDescriptors({TSSortDescriptor(column, ascending)});
    if (document->nameUndoStep(QString::fromLatin1(ascending ? "Autofilter Sort Ascending" : "Autofilter Sort Descending")))
        document->updateInspector();
}

// --- The pop-up

void PLAutofilterCommands::openPopupForColumn(PLDocument* document, int column, TSPointF handleOrigin)
{
    // Collects the column's values, builds a new menu from them and shows it without waiting for a
    // choice. Since the function returns while the menu is still open, the handlers keep copies of
    // what they need, such as the column index and the text.
    PLEditView* view = activeView(document);
    if (!view || !view->autofilterRow() || !view->autofilterLeftColumn())
        return;
    PLAutofilterCommands* self = of(document);
    TSSheet* sheet = view->sheet();
    const int header = view->autofilterRow()->index();
    const TSColumn* object = sheet->columnAtIndex(column);
    const Filters filters = self->filters(sheet);
    // The first filtered column offers every value, so that its choice can widen; any other
    // column offers what the earlier conditions left.
    const qsizetype position = object ? std::find_if(filters.begin(), filters.end(), [&](const Filter& f) {
        return f.column == object->hashId();
    }) - filters.begin() : filters.size();
    const bool filtered = position < filters.size();
    // With conditions on A and then C, A is at position 0 and lists the values of all rows. C is
    // at position 1, and an unfiltered B gets position 2, the list's size; both list the values of
    // visible rows.
    const bool allRows = filters.isEmpty() || position == 0;
    const _TSPointRange range = self->dataRangeOf(view);
    // When no data is found the span runs from the row below the header to the header itself, so
    // it holds no rows.
    const int first = isBefore(range) ? header + 1 : firstDataRow(sheet, range);
    const QList<TSStringAndValue> values = valueList(sheet, column, first, isBefore(range) ? header : range.to.row, !allRows);

    // At most one pop-up exists at a time. A former menu whose deferred deletion is still due is
    // removed here, and the QPointer is null if it has gone already.
    if (self->m_popUp)
        delete self->m_popUp.data();
    auto* menu = new QMenu(document->mainWindow());
    menu->setObjectName(QStringLiteral("autofilterMenu"));
    self->m_popUp = menu;
    QPointer<PLDocument> guard(document);
    // The document is the context of the connection, so the connection ends with it. The command
    // runs inside the document's perform, and object names are set for the lookups by name.
    auto item = [&](const QString& title, const char* name, std::function<void(PLDocument*)> run) {
        QAction* action = menu->addAction(title);
        if (name)
            action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, document, [guard, run = std::move(run)] {
            if (guard)
                guard->perform([&] { run(guard); });
        });
        return action;
    };
    QList<QAction*> validated;
    validated << item(PLLocalizedString(QStringLiteral("Sort Ascending")), "autofilterSortColumnAscending",
                      [column](PLDocument* d) { sortColumn(d, column, true); });
    validated << item(PLLocalizedString(QStringLiteral("Sort Descending")), "autofilterSortColumnDescending",
                      [column](PLDocument* d) { sortColumn(d, column, false); });
    menu->addSeparator();
    validated << item(PLLocalizedString(QStringLiteral("Show All Rows")), "autofilterShowAllRows", [](PLDocument* d) { showAllRows(d); });
    // The three items collected so far are checked under their object names, which must therefore
    // match the names in registerCommands. The items added below are not checked in this way.
    const PLMenuValidation validation(PLMenuValidation::stateOf(document));
    for (QAction* action : std::as_const(validated)) {
        PLMenuValidation::setWorks(action, true);
        if (const std::optional<V::Item> answer = validation.validate(action->objectName(), true))
            PLMenuValidation::apply(action, *answer);
    }
    if (!values.isEmpty())
        menu->addSeparator();
    if (filtered)
        item(PLLocalizedString(QStringLiteral("(All)")), "autofilterShowAll", [column](PLDocument* d) { showAll(d, column); });
    QStringList listed;
    QList<QString> listedTexts;
    // Up to 40 values become menu items, and 41 go into the list. The entry for empty cells counts
    // too.
    const bool large = values.size() > MenuValueLimit;
    for (const TSStringAndValue& value : values) {
        // sortValues puts null entries first, so these items stand above the texts. They remain
        // menu items even when the texts go into the searchable list. "(Non-Empty)" needs a second
        // value, as otherwise it would leave no rows.
        if (TSStringAndValue::isNull(value.string())) {
            item(PLLocalizedString(QStringLiteral("(Empty)")), "autofilterShowEmpty", [column](PLDocument* d) { showEmpty(d, column); });
            if (values.size() >= 2)
                item(PLLocalizedString(QStringLiteral("(Non-Empty)")), "autofilterShowNonEmpty",
                     [column](PLDocument* d) { showNonEmpty(d, column); });
            continue;
        }
        const QString text = value.string().toString();
        if (large) {
            listed.append(text);
            continue;
        }
        // The handler and the action's data carry the original text; the altered title would not
        // match cells containing "&" or a tab.
        item(menuTitle(text), "autofilterShowValue", [column, text](PLDocument* d) { showValue(d, column, text); })->setData(text);
    }
    if (large) {
        auto* list = new PLAutofilterValueList(listed);
        auto* holder = new QWidgetAction(menu);
        holder->setObjectName(QStringLiteral("autofilterShowValueList"));
        // The widget action takes ownership of the list, so both go when the menu is deleted.
        holder->setDefaultWidget(list);
        menu->addAction(holder);
        QPointer<QMenu> shown(menu);
        // The index refers to the captured copy of the texts, in the order given to the list. A
        // choice in an embedded widget does not close the menu by itself, so it is hidden first.
        // Hiding merely schedules its deletion, which leaves the list alive while its own signal
        // is being handled.
        QObject::connect(list, &PLAutofilterValueList::chosen, document, [guard, shown, column, listed](int index) {
            if (shown)
                shown->hide();
            if (guard && index >= 0 && index < listed.size())
                guard->perform([&] { showValue(guard, column, listed[index]); });
        });
        // aboutToShow comes before the menu is on screen, so the focus is set one turn of the
        // event loop later. With the search field as context, the call lapses if the field has
        // gone by then.
        QObject::connect(menu, &QMenu::aboutToShow, list, [list] {
            QTimer::singleShot(0, list->searchField(), [list] { list->searchField()->setFocus(); });
        });
    }
    // QMenu emits aboutToHide before the chosen action is triggered. An immediate delete would
    // destroy the action before its command could run.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { menu->deleteLater(); });
    // Below the handle's left edge, where the pointer is.
    const QPointF below = view->widgetPoint(QPointF(handleOrigin.x - 1.0, handleOrigin.y + 10.0));
    menu->popup(view->mapToGlobal(below.toPoint()));
}

// --- Settings

void PLAutofilterCommands::storeSettings(PLDocument* document, TSSheet* sheet, const PLEditView* view, QVariantMap* userData)
{
    // Conditions are written just while the view has a complete autofilter. Otherwise the position
    // keys are removed and an empty list is stored, so that nothing from an earlier save remains
    // in the map.
    const bool enabled = view && view->autofilterRow() && view->autofilterLeftColumn() && view->autofilterRightColumn();
    userData->insert(EnabledKey, enabled);
    QVariantList stored;
    if (enabled) {
        userData->insert(RowIndexKey, view->autofilterRow()->index());
        userData->insert(LeftColumnIndexKey, view->autofilterLeftColumn()->index());
        userData->insert(RightColumnIndexKey, view->autofilterRightColumn()->index());
        // The last row is stored just for a block the user chose. Removing the key otherwise
        // matters, because an old value would fix the end of the block when the settings are read.
        if (const TSRow* bottom = view->autofilterBottomRow(); bottom && bottom->index() > view->autofilterRow()->index())
            userData->insert(BottomRowIndexKey, bottom->index());
        else
            userData->remove(BottomRowIndexKey);
        if (const PLAutofilterCommands* self = existing(document))
            for (const Filter& filter : self->m_filters.value(sheet)) {
                // A condition whose column has gone names no column of this sheet.
                const TSColumn* column = sheet->columnWithId(filter.column);
                if (!column || column->index() < 0)
                    continue;
                // A condition for the text "Paid" in column 2 is stored as columnIndex 2 and value
                // "Paid". The index is the column's present one, looked up through its hash id.
                stored.append(QVariantMap{{ColumnIndexKey, column->index()}, {ValueKey, storedValue(filter)}});
            }
    } else {
        for (const QString& key : {RowIndexKey, LeftColumnIndexKey, RightColumnIndexKey, BottomRowIndexKey})
            userData->remove(key);
    }
    userData->insert(FilterKey, stored);
}

void PLAutofilterCommands::restoreSettings(PLDocument* document, PLEditView* view, const QVariantMap& userData)
{
    TSSheet* sheet = view ? view->sheet() : nullptr;
    if (!sheet || !userData.value(EnabledKey).toBool())
        return;
    int row = 0;
    int left = 0;
    int right = 0;
    // All three indexes are checked before the view or the sheet is changed, so a bad one leaves
    // both as they were.
    if (!readIndex(userData.value(RowIndexKey), sheet->maxRows(), &row) || !readIndex(userData.value(LeftColumnIndexKey), sheet->maxColumns(), &left)
        || !readIndex(userData.value(RightColumnIndexKey), sheet->maxColumns(), &right) || left > right) {
        logInvalid();
        return;
    }
    UndoManager* undo = document ? document->undoManager() : nullptr;
    // Undo registration must be turned on again at the end, so no return may be added between here
    // and there.
    if (undo)
        undo->disableUndoRegistration();
    // The block the user chose keeps its last row; a stored one that is no row below the
    // header is left out.
    int bottom = -1;
    // With the header in row 4, a stored last row of 2 or 4 becomes -1. The view then gets no
    // bottom row, and the end of the data is searched for instead.
    if (userData.contains(BottomRowIndexKey) && (!readIndex(userData.value(BottomRowIndexKey), sheet->maxRows(), &bottom) || bottom <= row))
        bottom = -1;
    view->addAutofilterAtRow(sheet->createRowAtIndex(row), sheet->createColumnAtIndex(left), sheet->createColumnAtIndex(right),
                             bottom > row ? sheet->createRowAtIndex(bottom) : nullptr);
    Filters filters;
    for (const QVariant& stored : userData.value(FilterKey).toList()) {
        const QVariantMap entry = stored.toMap();
        Filter filter;
        int column = 0;
        // A faulty entry is dropped by itself and the remaining conditions are still read.
        if (!readIndex(entry.value(ColumnIndexKey), sheet->maxColumns(), &column) || !readValue(entry.value(ValueKey), &filter)) {
            logInvalid();
            continue;
        }
        // Turns the stored index back into the hash id that conditions use in memory, creating the
        // column if need be.
        filter.column = sheet->createColumnAtIndex(column)->hashId();
        // A file may name a column twice: its first condition counts.
        if (std::none_of(filters.begin(), filters.end(), [&](const Filter& f) { return f.column == filter.column; }))
            filters.append(filter);
    }
    // Stores the list without calling applyFilters, so no row is hidden or shown here.
    if (!filters.isEmpty() && document)
        of(document)->setFilters(sheet, filters);
    if (undo)
        undo->enableUndoRegistration();
}

// --- Registration

void PLAutofilterCommands::registerCommands(PLCommandRegistry& registry)
{
    // The item is enabled while the cell is unlocked, and its check mark shows whether an
    // autofilter is present.
    registry.add("autofilter", [](const V& v, bool) -> std::optional<V::Item> {
        V::Item item = V::enabledIf(v.cellUnlocked());
        item.state = v.state().autofilter ? V::On : V::Off;
        return item;
    }, autofilter);
    // The pop-up's items, connected by the pop-up itself: they act on its column.
    for (const char* sort : {"autofilterSortColumnAscending", "autofilterSortColumnDescending"})
        registry.add(sort, [](const V& v, bool) -> std::optional<V::Item> {
            // A single data row has no order to change, so at least two are needed.
            return V::enabledIf(!v.state().locked && v.state().autofilterDataRows > 1);
        });
    registry.add("autofilterShowAllRows", [](const V& v, bool) -> std::optional<V::Item> {
        // Without any condition there is nothing to clear, and a locked state disables the item as
        // it does for sorting.
        return V::enabledIf(v.state().autofilterFilters > 0 && !v.state().locked);
    });
}
