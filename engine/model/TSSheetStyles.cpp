// The styles of a sheet: lookup by position, storing whole styles, attribute changes at
// the four scopes and the listings the inspectors read.

#include "TSSheet.h"

#include "Exception.h"
#include "FontConversion.h"
#include "ObjectVariant.h"
#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSFormatter.h"
#include "TSLine.h"
#include "TSNotifications.h"
#include "TSRow.h"
#include "TSStyle.h"
#include "TSStyleManager.h"
#include "UndoManager.h"

#include <QColor>
#include <QFont>
#include <QSet>
#include <algorithm>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

namespace {

// Put before an attribute key, this asks for a change only where the current value is of another
// class than the given one.
const QString ClassRulePrefix = QStringLiteral("isMemberOfClass.");

// Distinct styles in the order first seen; equal styles hash alike.
class StyleCollector {
public:
    void add(TSStyle* style)
    {
        // Most positions share a few interned objects: those are told apart by address.
        if (!style || m_seen.count(style))
            return;
        // The address is noted even when an equal style is already listed, so the next meeting
        // with this object ends at the cheap test above. Only styles with the same hash are
        // compared by value.
        m_seen.insert(style);
        if (contains(style))
            return;
        m_buckets[style->hash()].push_back(style);
        m_list.append(style);
    }
    // Compares by value, so it also finds a style that was never added itself but equals a listed
    // one.
    bool contains(const TSStyle* style) const
    {
        auto bucket = m_buckets.find(style->hash());
        if (bucket == m_buckets.end())
            return false;
        return std::any_of(bucket->second.begin(), bucket->second.end(),
                           [style](const TSStyle* s) { return s == style || s->isEqual(style); });
    }
    const QList<TSStyle*>& list() const { return m_list; }
    bool isEmpty() const { return m_list.isEmpty(); }

private:
    QList<TSStyle*> m_list;
    std::unordered_set<const TSStyle*> m_seen;
    std::unordered_map<std::size_t, std::vector<const TSStyle*>> m_buckets;
};

bool attributeValuesEqual(const QString& key, const QVariant& current, const QVariant& value)
{
    // A missing current value never equals, so the change goes ahead.
    if (key == u"format") {
        TSFormatter* now = variantObject<TSFormatter>(current);
        TSFormatter* given = variantObject<TSFormatter>(value);
        return now && given && (now == given || now->isEqual(given));
    }
    // Covers the four border lines by their ending; automaticLineBreak does not end this way and
    // has its own case below.
    if (key.endsWith(QLatin1String("Line"))) {
        TSLine* now = variantObject<TSLine>(current);
        TSLine* given = variantObject<TSLine>(value);
        return now && given && (now == given || now->isEqual(given));
    }
    if (key == u"spellCheckerLanguage")
        return !current.toString().isNull() && !value.toString().isNull() && current.toString() == value.toString();
    if (key == u"horizontalAlignment" || key == u"verticalAlignment")
        return current.toInt() == value.toInt();
    if (key == u"automaticLineBreak")
        return current.toBool() == value.toBool();
    if (key.endsWith(QLatin1String("Inset")))
        return current.toFloat() == value.toFloat();
    if (key == u"font")
        return current.value<QFont>() == value.value<QFont>();
    if (key == u"fontColor" || key == u"backgroundColor")
        return current.value<QColor>() == value.value<QColor>();
    return current == value;
}

} // namespace

// One attribute change: resolves each style once to its changed, interned form.
class TSSheet::StyleChange {
public:
    // A key of "isMemberOfClass.format" is split into the key "format" and the class rule; other
    // keys are taken whole.
    StyleChange(const TSSheet* sheet, const QVariant& value, const QString& key)
        : m_sheet(sheet)
        , m_value(value)
    {
        if (key.startsWith(ClassRulePrefix)) {
            m_key = key.mid(ClassRulePrefix.size());
            m_classRule = true;
        } else {
            m_key = key;
        }
        // A font change may carry a conversion instead of a font. The exact type is tested as
        // well, because canConvert() also accepts types that are merely convertible.
        m_conversion = m_key == u"font" && value.canConvert<FontConversion>() && value.metaType() == QMetaType::fromType<FontConversion>();
    }

    const QString& key() const { return m_key; }

    // The changed form of the style, or null when it needs no change.
    TSStyle* changed(TSStyle* style)
    {
        if (!style)
            return nullptr;
        // Null results are remembered too, so a style that needs no change is examined once
        // however many cells share it.
        auto found = m_memo.find(style);
        if (found != m_memo.end())
            return found->second.get();
        Ref<TSStyle> result;
        const QVariant current = style->valueForKey(m_key);
        QVariant value = m_value;
        if (m_conversion) {
            // The conversion is applied to the font of each style in turn, so cells with different
            // fonts stay different.
            value = m_value.value<FontConversion>().convertFont(current.value<QFont>());
        } else if (m_classRule) {
            // When both objects have the same dynamic class, the current one is put in place of
            // the given one. The comparison below then finds no difference, and the style keeps
            // its own settings.
            RefCounted* now = variantObject<RefCounted>(current);
            RefCounted* given = variantObject<RefCounted>(m_value);
            if (now && given && typeid(*now) == typeid(*given))
                value = current;
        }
        // The converted style is interned before it is remembered, so all cells that shared the
        // old style share one new object.
        if (!attributeValuesEqual(m_key, current, value))
            result = m_sheet->intern(style->convertStyleToValue(value, m_key).get());
        // The memo owns the result. The plain pointer returned stays valid as long as this
        // StyleChange lives.
        m_memo.emplace(style, result);
        return result.get();
    }

private:
    const TSSheet* m_sheet;
    QVariant m_value;
    QString m_key;
    bool m_classRule = false;
    bool m_conversion = false;
    std::unordered_map<TSStyle*, Ref<TSStyle>> m_memo;
};

// --- Lookup

TSStyleManager* TSSheet::styleManager() const
{
    return m_document ? m_document->styleManager() : nullptr;
}

Ref<TSStyle> TSSheet::intern(TSStyle* style) const
{
    TSStyleManager* manager = styleManager();
    // A sheet without a document has no manager; the style is then used as it is, without being
    // shared.
    return manager && style ? manager->addStyle(style) : Ref<TSStyle>(style);
}

// A row's own style wins over the column's, and both win over the sheet default. Callers pass -1
// for the side that does not apply.
TSStyle* TSSheet::defaultStyleAtColumnIndex(int column, int row) const
{
    if (TSRow* r = rowAtIndex(row); r && r->style())
        return r->style();
    if (TSColumn* c = columnAtIndex(column); c && c->style())
        return c->style();
    return m_defaultStyle.get();
}

TSStyle* TSSheet::styleAtColumnIndex(int column, int row) const
{
    // Cells count only when both indexes are given. A lookup at (3, -1) asks what column 3 shows
    // by itself, without any cell.
    if (column >= 0 && row >= 0)
        if (TSCell* cell = cellAtColumnIndex(column, row); cell && cell->style())
            return cell->style();
    return defaultStyleAtColumnIndex(column, row);
}

// --- Storing whole styles

Ref<TSStyle> TSSheet::undoCopyOf(TSStyle* style)
{
    if (!style)
        return {};
    // Outside an attribute change there is no shared map, and each call makes its own copy.
    if (!m_undoCopies)
        return TSStyle::styleWithStyle(style);
    // During one attribute change each old style is copied once. A thousand cells sharing a style
    // then have a thousand undo steps that point to a single copy.
    Ref<TSStyle>& copy = (*m_undoCopies)[style];
    if (!copy)
        copy = TSStyle::styleWithStyle(style);
    return copy;
}

void TSSheet::setDefaultStyle(TSStyle* style)
{
    // Every lookup ends at the sheet default, so a sheet never loses it.
    if (!style)
        return;
    Ref<TSStyle> interned = intern(style);
    if (interned.get() == m_defaultStyle.get())
        return;
    UndoManager* um = undoManager();
    // The copy is made only when the step will be recorded.
    if (um && um->isUndoRegistrationEnabled()) {
        Ref<TSStyle> old = undoCopyOf(m_defaultStyle.get());
        registerUndo([this, old] { setDefaultStyle(old.get()); });
    }
    m_defaultStyle = interned;
    // The default row follows the height of the new default style only while its height is
    // automatic; a height set by hand stays.
    if (m_defRow && m_defRow->isAutomaticHeight() && interned->defaultHeight() != m_defRow->realHeight()) {
        m_defRow->setHeight(interned->defaultHeight());
        postSheetChanged(QStringLiteral("rowHeight"));
    }
}

void TSSheet::setDefaultStyleAtColumnIndex(TSStyle* style, int column)
{
    checkColumnIndex(column, "setDefaultStyle: atColumnIndex:");
    Ref<TSStyle> interned = intern(style);
    // The test is against what the column shows now, its own style or the sheet default, so no
    // column object is made for a style that changes nothing. A null style skips the test and
    // clears the column's own style, which is how undo returns a column that had none.
    if (interned && styleAtColumnIndex(column, -1)->isEqual(interned.get()))
        return;
    TSColumn* c = createColumnAtIndex(column);
    // Leaves before any undo step is registered when no column object can be had.
    if (!c)
        return;
    Ref<TSStyle> old = undoCopyOf(c->style());
    registerUndo([this, old, column] { setDefaultStyleAtColumnIndex(old.get(), column); });
    c->setStyle(interned.get());
    postSheetChanged(QStringLiteral("style"), {{TSUserInfo::Column, objectVariant(c)}});
}

void TSSheet::setDefaultStyleAtRowIndex(TSStyle* style, int row)
{
    checkRowIndex(row, "setDefaultStyle: atRowIndex:");
    Ref<TSStyle> interned = intern(style);
    // As for columns, an equal style ends the call and null clears the row's own style. The lookup
    // passes -1 for the column so that neither cells nor columns take part.
    if (interned && styleAtColumnIndex(-1, row)->isEqual(interned.get()))
        return;
    TSRow* r = createRowAtIndex(row);
    if (!r)
        return;
    Ref<TSStyle> old = undoCopyOf(r->style());
    registerUndo([this, old, row] { setDefaultStyleAtRowIndex(old.get(), row); });
    r->setStyle(interned.get());
    postSheetChanged(QStringLiteral("style"), {{TSUserInfo::Row, objectVariant(r)}});
}

void TSSheet::setStyle(TSStyle* style, int column, int row, bool adjustRow)
{
    checkIndexes(column, row, "setStyle: atColumnIndex: atRowIndex:");
    Ref<TSStyle> interned = intern(style);
    // Compared with the style shown at the position, wherever it comes from, so a cell is not
    // created just to repeat the style of its row, column or sheet. Null goes on and clears the
    // cell's own style.
    if (interned && styleAtColumnIndex(column, row)->isEqual(interned.get()))
        return;
    bool created = false;
    Ref<TSCell> cell = createCellAtColumnIndex(column, row, &created);
    if (!cell)
        return;
    const TSRow* object = adjustRow ? rowAtIndex(row) : nullptr;
    // Must be read before the style changes, because the row adjustment below needs the height the
    // cell had under its old style. A new cell, or a row of fixed height, counts as 0.
    const float oldLayoutHeight = object && object->isAutomaticHeight() && !created ? cell->layoutHeight() : 0.0f;
    // Only a cell that was there before registers its old style here. The undo step always adjusts
    // the row, even if this call did not.
    if (!created) {
        Ref<TSStyle> old = undoCopyOf(cell->style());
        registerUndo([this, old, column, row] { setStyle(old.get(), column, row, true); });
    }
    cell->setStyle(interned.get());
    if (object)
        adjustRowHeightAtIndex(row, cell.get(), oldLayoutHeight);
}

void TSSheet::removeStyleAtColumnIndex(int column, int row, bool adjustRow)
{
    checkIndexes(column, row, "removeStyleAtColumnIndex: atRowIndex:");
    // On a locked sheet only an existing, unlocked cell may lose its style; a position without a
    // cell counts as locked.
    if (m_locked) {
        TSCell* cell = cellAtColumnIndex(column, row);
        if (!cell || cell->isLocked())
            return;
    }
    // The cell gets the sheet default as its own style instead of none, so a row or column style
    // does not show through afterwards.
    setStyle(m_defaultStyle.get(), column, row, adjustRow);
}

// Cells are matched by the address of the style they hold, not by equality, and the styles of
// rows, columns and the sheet are left alone. The positions are gathered here and restyleCells()
// does the change.
void TSSheet::replaceStyle(TSStyle* oldStyle, TSStyle* newStyle)
{
    if (!oldStyle || oldStyle == newStyle)
        return;
    // A row keys its cells by the column's hash id, so this map is needed to get back to column
    // indexes.
    std::unordered_map<std::int64_t, int> columnIndexes;
    columnIndexes.reserve(std::size_t(m_columns.size()));
    for (int c = 0; c < m_columns.size(); ++c)
        if (const TSColumn* column = m_columns[c].get())
            columnIndexes.emplace(column->hashId(), c);
    // Found first and changed afterwards: making a cell kept as its parts changes the row.
    std::vector<CellPosition> found;
    for (int r = 0; r < m_rows.size(); ++r) {
        const TSRow* row = m_rows[r].get();
        if (!row || !row->hasCells())
            continue;
        for (auto it = row->cells().begin(); it != row->cells().end(); ++it) {
            const TSRowCells::Entry& entry = it.entry();
            // An entry may be a made cell or just its parts. Reading the style from the parts
            // avoids making a cell only to look at it.
            const TSStyle* held = entry.isMade() ? entry.cell()->style() : entry.parts()->style();
            if (held != oldStyle)
                continue;
            // Entries whose column is no longer in the sheet are passed over.
            if (auto column = columnIndexes.find(it.key()); column != columnIndexes.end())
                found.push_back({column->second, r});
        }
    }
    restyleCells(std::move(found), newStyle);
}

// Undo and redo both run through here: each call registers one step that restyles the same
// positions with the previous style. Cells are written directly, without the row height adjustment
// of setStyle().
void TSSheet::restyleCells(std::vector<CellPosition> cells, TSStyle* style)
{
    if (cells.empty())
        return;
    Ref<TSStyle> interned = intern(style);
    // The old style has to be taken from the first cell before the loop overwrites it.
    const TSCell* first = cellAtColumnIndex(cells.front().column, cells.front().row);
    // Every cell held one style before: one step takes them all back to it.
    Ref<TSStyle> previous = TSStyle::styleWithStyle(first ? first->style() : nullptr);
    for (const CellPosition& position : cells)
        if (TSCell* cell = cellAtColumnIndex(position.column, position.row))
            cell->setStyle(interned.get());
    // The list is moved into the step only now, after the loop has used it. The step passes on a
    // copy, since the parameter is taken by value.
    registerUndo([this, cells = std::move(cells), previous] { restyleCells(cells, previous.get()); });
}

// --- Attribute changes

void TSSheet::changeStyleValue(const QVariant& value, const QString& key, int column, int row)
{
    StyleChange change(this, value, key);
    std::unordered_map<TSStyle*, Ref<TSStyle>> copies;
    // The map lives on this stack frame, so the member may point to it only while the change runs.
    // Both the normal and the failing path put the outer pointer back; otherwise undoCopyOf()
    // would later use a dead map.
    auto* outer = std::exchange(m_undoCopies, &copies);
    try {
        applyStyleChange(change, column, row);
    } catch (...) {
        m_undoCopies = outer;
        throw;
    }
    m_undoCopies = outer;
}

void TSSheet::applyStyleChange(StyleChange& change, int column, int row)
{
    // A negative index widens the scope: (-1, -1) is the whole sheet, (-1, 4) is row 4 and (2, -1)
    // is column 2. For a single cell the change starts from the style shown there, inherited or
    // not, and the result becomes the cell's own.
    if (column < 0 && row < 0)
        changeStyleAtSheet(change);
    else if (column < 0)
        changeStyleAtRow(change, row);
    else if (row < 0)
        changeStyleAtColumn(change, column);
    else if (TSStyle* changed = change.changed(styleAtColumnIndex(column, row)))
        setStyle(changed, column, row, true);
}

// Changes the sheet default first, then each column, row and cell that has a style of its own.
// Positions without one need no work, as they inherit the result. The single StyleChange is used
// throughout, so a style shared between these levels is converted once.
void TSSheet::changeStyleAtSheet(StyleChange& change)
{
    if (TSStyle* changed = change.changed(m_defaultStyle.get()))
        setDefaultStyle(changed);
    for (int c = 0; c < m_columns.size(); ++c)
        if (TSColumn* column = m_columns[c].get(); column && column->style())
            if (TSStyle* changed = change.changed(column->style()))
                setDefaultStyleAtColumnIndex(changed, c);
    // Cells are visited in column order per row; a row with few cells among many columns
    // is walked through its cells instead of every column slot.
    std::unordered_map<std::int64_t, int> columnIndexOf;
    std::vector<std::pair<int, TSCell*>> rowCells;
    for (int r = 0; r < m_rows.size(); ++r) {
        TSRow* row = m_rows[r].get();
        if (!row)
            continue;
        if (row->style())
            if (TSStyle* changed = change.changed(row->style()))
                setDefaultStyleAtRowIndex(changed, r);
        if (!row->hasCells())
            continue;
        rowCells.clear();
        // With 100 columns, a row of 24 cells is walked through its cells (96 < 100), while a row
        // of 25 is walked by column slot.
        if (qsizetype(row->cellCount()) * 4 < m_columns.size()) {
            // Built when the first such row is met and used again for later ones.
            if (columnIndexOf.empty())
                for (int c = 0; c < m_columns.size(); ++c)
                    if (m_columns[c])
                        columnIndexOf.emplace(m_columns[c]->hashId(), c);
            for (auto it = row->cells().cbegin(); it != row->cells().cend(); ++it)
                if (auto c = columnIndexOf.find(it.key()); c != columnIndexOf.end())
                    rowCells.emplace_back(c->second, it.value().get());
            // The row's own iteration need not follow column order, so the cells are sorted to
            // match the other branch.
            std::sort(rowCells.begin(), rowCells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        } else {
            for (int c = 0; c < m_columns.size(); ++c)
                if (TSColumn* column = m_columns[c].get())
                    if (TSCell* cell = row->cellAtColumn(column))
                        rowCells.emplace_back(c, cell);
        }
        // The cells are changed only after the walk is over, so setStyle() cannot disturb the
        // row's iteration.
        for (const auto& [c, cell] : rowCells)
            if (cell->style())
                if (TSStyle* changed = change.changed(cell->style()))
                    setStyle(changed, c, r, true);
    }
}

void TSSheet::changeStyleAtRow(StyleChange& change, int rowIndex)
{
    checkRowIndex(rowIndex, "changeStyleValue: forKey: atColumnIndex: atRowIndex:");
    // What the row shows by itself: its own style, or else the sheet default.
    TSStyle* inherited = styleAtColumnIndex(-1, rowIndex);
    TSStyle* changed = change.changed(inherited);
    // A missing row object is created only when there is a changed style to store in it.
    TSRow* row = changed ? createRowAtIndex(rowIndex) : rowAtIndex(rowIndex);
    if (!changed)
        changed = inherited;
    // Setting the row's style can release the one it held before, so the style in use is held here
    // until the end.
    Ref<TSStyle> keep(changed);
    if (row)
        setDefaultStyleAtRowIndex(changed, rowIndex);
    // Columns with their own style show it in this row too, row object or not.
    for (int c = 0; c < m_columns.size(); ++c) {
        TSColumn* column = m_columns[c].get();
        if (!column)
            continue;
        TSCell* cell = row ? row->cellAtColumn(column) : nullptr;
        // A row's style hides the style of a column. If a column has a yellow background and the
        // row is given a new font, the crossing gets a cell with both; without it the yellow would
        // be lost there. Cells or columns with no style of their own give null and are skipped.
        TSStyle* style = cell ? cell->style() : column->style();
        if (TSStyle* cellChanged = change.changed(style))
            setStyle(cellChanged, c, rowIndex, true);
    }
}

void TSSheet::changeStyleAtColumn(StyleChange& change, int columnIndex)
{
    checkColumnIndex(columnIndex, "changeStyleValue: forKey: atColumnIndex: atRowIndex:");
    // What the column shows by itself: its own style, or else the sheet default.
    TSStyle* inherited = styleAtColumnIndex(columnIndex, -1);
    TSStyle* changed = change.changed(inherited);
    TSColumn* column = changed ? createColumnAtIndex(columnIndex) : columnAtIndex(columnIndex);
    if (!changed)
        changed = inherited;
    // Held for the same reason as in changeStyleAtRow().
    Ref<TSStyle> keep(changed);
    if (column)
        setDefaultStyleAtColumnIndex(changed, columnIndex);
    // Rows with their own style show it in this column too, column object or not.
    for (int r = 0; r < m_rows.size(); ++r) {
        TSRow* row = m_rows[r].get();
        if (!row)
            continue;
        TSCell* cell = column ? row->cellAtColumn(column) : nullptr;
        // A row's style already wins over the column's, so the new column style would not show in
        // such a row. The row's style with the change applied goes into a cell at the crossing,
        // and the rest of the row stays as it was.
        TSStyle* style = cell ? cell->style() : row->style();
        if (TSStyle* cellChanged = change.changed(style))
            setStyle(cellChanged, columnIndex, r, true);
    }
}

void TSSheet::changeStyleFormatterValue(const QVariant& value, const QString& key, int column, int row)
{
    UndoManager* um = undoManager();
    const bool grouped = um && um->isUndoRegistrationEnabled();
    bool opened = false;
    try {
        checkIndexes(column, row, "changeStyleFormatterValue: forKey: atColumnIndex: atRowIndex:");
        // The formatter comes from the style shown at the position, which may be inherited. Where
        // there is none, the call ends before a group is opened.
        TSFormatter* current = styleAtColumnIndex(column, row)->format();
        if (!current)
            return;
        // Many cells can share the formatter through their style, so the value is set on a copy
        // and only this scope gets it.
        Ref<TSFormatter> formatter = current->copy();
        formatter->setValueForKey(value, key);
        // Whatever fails from here on is rolled back with the group's own undo.
        if (grouped) {
            // The group is opened only while undo is being recorded, and the flag notes it so that
            // it is closed or undone exactly when it was opened.
            um->beginEventGroupIfNeeded();
            um->beginUndoGrouping();
            opened = true;
        }
        changeStyleValue(objectVariant(formatter.get()), QStringLiteral("format"), column, row);
        if (opened)
            um->endUndoGrouping();
    } catch (...) {
        // Exceptions stop here, a failed index check included. Before the group is opened nothing
        // has been changed, so there is nothing to roll back.
        if (opened)
            um->undoNestedGroup();
    }
}

// --- The setCell family

namespace {
// A null formatter or line travels as a typed null reference instead of an invalid variant. It
// never compares equal to the current value, so clearing goes through.
QVariant boxed(RefCounted* object)
{
    return object ? objectVariant(object) : QVariant::fromValue(Ref<RefCounted>());
}
} // namespace

// Each setter checks the indexes under its own name first, so that an error names the method that
// was called, and then hands the boxed value to changeStyleValue().
#define TS_CELL_SETTER(Operation, Type, Key, Box, Name)                                                                \
    void TSSheet::Operation(Type value, int column, int row)                                                            \
    {                                                                                                                   \
        checkIndexes(column, row, Name);                                                                                \
        changeStyleValue(Box(value), QStringLiteral(Key), column, row);                                                \
    }

// The variant keeps the exact type of the value, which is how StyleChange tells a FontConversion
// from a QFont.
#define TS_PLAIN(v) QVariant::fromValue(v)
// Two pairs below share an attribute. setCellFont and convertCellFont differ only in the type of
// the value, setCellFormat and changeCellFormat only in the class rule put before the key.
TS_CELL_SETTER(setCellBackgroundColor, const QColor&, "backgroundColor", TS_PLAIN, "setCellBackgroundColor: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellFont, const QFont&, "font", TS_PLAIN, "setCellFont: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(convertCellFont, const FontConversion&, "font", TS_PLAIN, "convertCellFont: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellFontColor, const QColor&, "fontColor", TS_PLAIN, "setCellFontColor: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellHorizontalAlignment, int, "horizontalAlignment", TS_PLAIN, "setCellHorizontalAlignment: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellVerticalAlignment, int, "verticalAlignment", TS_PLAIN, "setCellVerticalAlignment: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellAutomaticLineBreak, bool, "automaticLineBreak", TS_PLAIN, "setCellAutomaticLineBreak: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellTopInset, float, "topInset", TS_PLAIN, "setCellTopInset: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellBottomInset, float, "bottomInset", TS_PLAIN, "setCellBottomInset: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellLeftInset, float, "leftInset", TS_PLAIN, "setCellLeftInset: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellRightInset, float, "rightInset", TS_PLAIN, "setCellRightInset: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellSpellCheckerLanguage, const QString&, "spellCheckerLanguage", TS_PLAIN, "setCellSpellCheckerLanguage: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellFormat, TSFormatter*, "format", boxed, "setCellFormat: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(changeCellFormat, TSFormatter*, "isMemberOfClass.format", boxed, "changeCellFormat: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellTopLine, TSLine*, "topLine", boxed, "setCellTopLine: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellBottomLine, TSLine*, "bottomLine", boxed, "setCellBottomLine: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellLeftLine, TSLine*, "leftLine", boxed, "setCellLeftLine: atColumnIndex: atRowIndex:")
TS_CELL_SETTER(setCellRightLine, TSLine*, "rightLine", boxed, "setCellRightLine: atColumnIndex: atRowIndex:")
#undef TS_PLAIN
#undef TS_CELL_SETTER

void TSSheet::setCellFormatterValue(const QVariant& value, const QString& key, int column, int row)
{
    // Never raises: a bad index ends the change silently, as the formatter change does.
    if (column < -1 || column > m_maxColumns || row < -1 || row > m_maxRows)
        return;
    changeStyleFormatterValue(value, key, column, row);
}

// --- Listings

QList<TSStyle*> TSSheet::cellStylesFromColumnIndex(int c1, int r1, int c2, int r2) const
{
    StyleCollector found;
    // The default is tracked apart from the others, so it comes last in the list and only once.
    bool showsDefault = false;
    const int lastRow = int(m_rows.size()) - 1;
    const int lastColumn = int(m_columns.size()) - 1;
    // The own styles of rows or columns from..to; a slot without one shows the default.
    auto addOwnStyles = [&](const auto& objects, int from, int to) {
        const int last = int(objects.size()) - 1;
        for (int i = std::max(from, 0); i <= std::min(to, last); ++i) {
            if (objects[i] && objects[i]->style())
                found.add(objects[i]->style());
            else
                showsDefault = true;
        }
        // A range that reaches past the last slot shows the default there; the second test leaves
        // out empty ranges.
        if (to > last && to >= std::max(from, 0))
            showsDefault = true;
    };
    auto addColumnStyles = [&](int from, int to) { addOwnStyles(m_columns, from, to); };
    auto addRowStyles = [&](int from, int to) { addOwnStyles(m_rows, from, to); };

    // A range can reach far past the existing slots, so the part beyond is settled here and the
    // loop below is cut short. With 10 rows and 5 columns, a request up to column 99 and row 999
    // first takes the column and row styles over the full range, then walks only to row 9 and
    // column 4. The styles must be added before the limits are lowered.
    if (c1 < 0 && r1 < 0) {
        if (lastRow < r2)
            addColumnStyles(0, c2);
        if (lastColumn < c2)
            addRowStyles(0, r2);
        if (lastRow < r2) {
            showsDefault = true;
            r2 = lastRow;
        }
        if (lastColumn < c2) {
            showsDefault = true;
            c2 = lastColumn;
        }
    } else if (r1 < 0) {
        if (lastColumn < c2) {
            showsDefault = true;
            // Never lowered below the first column asked for. With 5 columns, a request for
            // columns 7 to 9 still looks at column 7.
            c2 = std::max(lastColumn, c1);
        }
        if (lastRow < r2) {
            addColumnStyles(c1, c2);
            r2 = lastRow;
        }
    } else if (c1 < 0) {
        // The same for whole rows, with the sides exchanged: row styles show in the columns past
        // the last one, and the last row is not lowered below the first row asked for.
        if (lastColumn < c2) {
            addRowStyles(r1, r2);
            c2 = lastColumn;
        }
        if (lastRow < r2) {
            showsDefault = true;
            r2 = std::max(lastRow, r1);
        }
    }

    // Positions of a missing row all show the same: their column's own style or the default.
    bool missingRowDone = false;
    auto visitMissingRow = [&] {
        // Looking once is enough, since the answer does not depend on which row is missing.
        if (missingRowDone)
            return;
        missingRowDone = true;
        addColumnStyles(c1, c2);
    };
    for (int r = std::max(r1, 0); r <= r2; ++r) {
        TSRow* row = rowAtIndex(r);
        if (!row) {
            visitMissingRow();
            // From here on every row is missing, so the walk can end. A gap between existing rows
            // only skips that row.
            if (r > lastRow)
                break;
            continue;
        }
        bool rowShown = false;
        for (int c = std::max(c1, 0); c <= c2; ++c) {
            TSColumn* column = columnAtIndex(c);
            TSCell* cell = column ? row->cellAtColumn(column) : nullptr;
            if (cell) {
                // Goes through the full lookup because a cell may have no style of its own and
                // then shows that of its row, its column or the sheet.
                TSStyle* style = styleAtColumnIndex(c, r);
                if (style == m_defaultStyle.get())
                    showsDefault = true;
                else
                    found.add(style);
            } else if (row->style()) {
                // Noted only, and added once after the row's cells, so a row style does not have
                // to be offered for each empty position.
                rowShown = true;
            } else if (column && column->style()) {
                found.add(column->style());
            } else {
                showsDefault = true;
            }
        }
        if (rowShown)
            found.add(row->style());
    }
    QList<TSStyle*> result = found.list();
    // The default is added when it shows somewhere and no equal style is listed. It also fills an
    // otherwise empty result, so callers get at least one entry.
    if ((showsDefault && !found.contains(m_defaultStyle.get())) || result.isEmpty())
        result.append(m_defaultStyle.get());
    return result;
}

QList<QFont> TSSheet::cellFontsFromColumnIndex(int c1, int r1, int c2, int r2) const
{
    QList<QFont> fonts;
    // Different styles can share a font, so the fonts are compared again; they keep the order of
    // the styles.
    for (TSStyle* style : cellStylesFromColumnIndex(c1, r1, c2, r2))
        if (!fonts.contains(style->font()))
            fonts.append(style->font());
    return fonts;
}

namespace {

// Visits the cells of a rectangle row by row; `emptyPositions` tells whether some position
// of it holds no cell. Rows and columns beyond the existing slots hold none, so they are
// not walked one by one.
template <typename Visit>
bool visitRectangleCells(const QList<Ref<TSRow>>& rows, const QList<Ref<TSColumn>>& columns, int c1, int r1, int c2, int r2,
                         Visit visit)
{
    const int firstRow = std::max(r1, 0);
    const int firstColumn = std::max(c1, 0);
    // A rectangle that is empty after negative starts are raised to 0 has no positions, hence no
    // empty ones either.
    if (r2 < firstRow || c2 < firstColumn)
        return false;
    const int lastRow = std::min(r2, int(rows.size()) - 1);
    const int lastColumn = std::min(c2, int(columns.size()) - 1);
    // With 10 rows and a rectangle down to row 999, the walk stops at row 9 and the rest is
    // reported as empty at once.
    bool emptyPositions = r2 > lastRow || c2 > lastColumn;
    for (int r = firstRow; r <= lastRow; ++r) {
        TSRow* row = rows[r].get();
        if (!row) {
            emptyPositions = true;
            continue;
        }
        for (int c = firstColumn; c <= lastColumn; ++c) {
            TSColumn* column = columns[c].get();
            TSCell* cell = column ? row->cellAtColumn(column) : nullptr;
            if (cell)
                visit(cell);
            else
                emptyPositions = true;
        }
    }
    return emptyPositions;
}

} // namespace

QStringList TSSheet::cellCommentsFromColumnIndex(int c1, int r1, int c2, int r2) const
{
    QStringList comments;
    QSet<QString> seen;
    bool uncommented = false;
    // Comments are listed once each, in the order met row by row. The set answers whether one was
    // seen; the list keeps the order.
    const bool emptyPositions = visitRectangleCells(m_rows, m_columns, c1, r1, c2, r2, [&](TSCell* cell) {
        if (cell->comment().isNull())
            uncommented = true;
        else if (!seen.contains(cell->comment())) {
            seen.insert(cell->comment());
            comments.append(cell->comment());
        }
    });
    // One empty string at the end stands for all positions without a comment, whether they hold a
    // cell or not.
    if (uncommented || emptyPositions)
        comments.append(QStringLiteral(""));
    return comments;
}

// The result is a set of states: one entry when all positions agree, true and then false when they
// are mixed, and none for an empty rectangle.
QList<bool> TSSheet::cellsLockedFromColumnIndex(int c1, int r1, int c2, int r2) const
{
    bool locked = false;
    bool unlocked = false;
    const bool emptyPositions = visitRectangleCells(m_rows, m_columns, c1, r1, c2, r2, [&](TSCell* cell) {
        if (cell->isLocked())
            locked = true;
        else
            unlocked = true;
    });
    // A position without a cell counts as locked, as in removeStyleAtColumnIndex().
    locked = locked || emptyPositions;
    QList<bool> states;
    if (locked)
        states.append(true);
    if (unlocked)
        states.append(false);
    return states;
}
