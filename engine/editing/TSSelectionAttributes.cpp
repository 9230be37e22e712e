// The selection's attribute, border, content and size commands: which sheet positions a
// command reaches. The sheet's setters register the undo and post the changes.

#include "TSSelection.h"

#include "FontConversion.h"
#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <QColor>
#include <QFont>
#include <QVariant>
#include <algorithm>

// Turns the selection into sheet positions and hands each one to a setter of the sheet. A start
// coordinate of -1 stands for a whole axis, so (c, -1) addresses a column, (-1, r) a row and (-1,
// -1) the sheet default. The single style attributes go through this dispatcher, content, lock and
// comment through atCellsOrExisting, and the border rules through applyBorder. setStyle and the
// row and column commands walk on their own, because they also deal with stored lines that may
// differ from a new default. An empty selection returns before its corners serve as loop bounds.
void TSSelection::inFourForms(const std::function<void(int column, int row)>& change)
{
    // A selection without a cell (graphics selected) has the not-found index in its
    // corners: no line up to it is walked, and nothing is changed.
    if (isEmpty())
        return;
    const int lc = m_to.column;
    const int lr = m_to.row;
    // The whole sheet is tested first, because its row is -1 too and it would otherwise be taken
    // for whole columns. It needs one call, while columns 1 to 3 give (1, -1), (2, -1), (3, -1)
    // and rows 4 to 5 give (-1, 4), (-1, 5).
    if (m_from.column < 0 && m_from.row < 0) {
        change(-1, -1);
    } else if (m_from.row == -1) {
        for (int c = m_from.column; c <= lc; ++c)
            change(c, -1);
    } else if (m_from.column != -1) {
        // Only this form calls the change once per cell, row by row: columns 1 to 2 of rows 4 to 5
        // give (1, 4), (2, 4), (1, 5), (2, 5).
        const _TSPoint o = origin();
        for (int r = o.row; r <= lr; ++r)
            for (int c = o.column; c <= lc; ++c)
                change(c, r);
    } else {
        for (int r = m_from.row; r <= lr; ++r)
            change(-1, r);
    }
    refreshCursor();
}

// existingOnly matters only when the selection spans a whole axis: then just the positions where
// the walk finds a cell are changed. A plain rectangle is visited at every position whatever the
// flag says. With the flag off, whole columns are visited down to m_to.row, so the cost grows with
// the sheet's extent and not with its cells.
void TSSelection::atCellsOrExisting(bool existingOnly, const std::function<void(int column, int row)>& change)
{
    if (isEmpty())
        return;
    const _TSPoint o = origin();
    if (existingOnly && (m_from.column < 0 || m_from.row < 0)) {
        // Collected first: the change may create or replace cells of the rows walked.
        std::vector<_TSPoint> positions;
        TSCellWalk::forEachCell(m_sheet.get(), o.column, o.row, m_to.column, m_to.row,
                                [&](int c, int r, TSCell*) { positions.push_back({c, r}); });
        for (const _TSPoint& p : positions)
            change(p.column, p.row);
    } else {
        for (int r = o.row; r <= m_to.row; ++r)
            for (int c = o.column; c <= m_to.column; ++c)
                change(c, r);
    }
    refreshCursor();
}

// --- One style attribute

void TSSelection::setCellBackgroundColor(const QColor& color)
{
    inFourForms([&](int c, int r) { m_sheet->setCellBackgroundColor(color, c, r); });
}

void TSSelection::setCellForegroundColor(const QColor& color)
{
    inFourForms([&](int c, int r) { m_sheet->setCellFontColor(color, c, r); });
}

void TSSelection::setCellFormatter(TSFormatter* format)
{
    inFourForms([&](int c, int r) { m_sheet->setCellFormat(format, c, r); });
}

void TSSelection::changeCellFormatter(TSFormatter* format)
{
    inFourForms([&](int c, int r) { m_sheet->changeCellFormat(format, c, r); });
}

void TSSelection::setCellFormatterValue(const QVariant& value, const QString& key)
{
    inFourForms([&](int c, int r) { m_sheet->setCellFormatterValue(value, key, c, r); });
}

void TSSelection::setCellFont(const QFont& font)
{
    inFourForms([&](int c, int r) { m_sheet->setCellFont(font, c, r); });
}

// The conversion is passed on instead of a finished font, so the sheet applies it per position and
// cells with different fonts need not end up with the same one.
void TSSelection::convertCellFont(const FontConversion& conversion)
{
    inFourForms([&](int c, int r) { m_sheet->convertCellFont(conversion, c, r); });
}

void TSSelection::setCellHorizontalAlignment(int alignment)
{
    inFourForms([&](int c, int r) { m_sheet->setCellHorizontalAlignment(alignment, c, r); });
}

void TSSelection::setCellVerticalAlignment(int alignment)
{
    inFourForms([&](int c, int r) { m_sheet->setCellVerticalAlignment(alignment, c, r); });
}

void TSSelection::setCellAutomaticLineBreak(bool lineBreak)
{
    inFourForms([&](int c, int r) { m_sheet->setCellAutomaticLineBreak(lineBreak, c, r); });
}

void TSSelection::setCellTopInset(float inset)
{
    inFourForms([&](int c, int r) { m_sheet->setCellTopInset(inset, c, r); });
}

void TSSelection::setCellBottomInset(float inset)
{
    inFourForms([&](int c, int r) { m_sheet->setCellBottomInset(inset, c, r); });
}

void TSSelection::setCellLeftInset(float inset)
{
    inFourForms([&](int c, int r) { m_sheet->setCellLeftInset(inset, c, r); });
}

void TSSelection::setCellRightInset(float inset)
{
    inFourForms([&](int c, int r) { m_sheet->setCellRightInset(inset, c, r); });
}

void TSSelection::setCellSpellCheckerLanguage(const QString& language)
{
    inFourForms([&](int c, int r) { m_sheet->setCellSpellCheckerLanguage(language, c, r); });
}

// --- Whole style

void TSSelection::setStyle(TSStyle* style)
{
    if (isEmpty())
        return;
    TSSheet* sheet = m_sheet.get();
    const _TSPoint o = origin();
    const int lc = m_to.column;
    const int lr = m_to.row;
    const QList<Ref<TSRow>>& rows = sheet->rows();
    const QList<Ref<TSColumn>>& columns = sheet->columns();
    // At most one of the three flags is true, as each later one excludes the earlier ones. With
    // all three false the selection is a plain rectangle and the last branch writes every
    // position.
    const bool wholeSheet = m_from.column < 0 && m_from.row < 0;
    const bool wholeColumns = !wholeSheet && m_from.row == -1;
    const bool wholeRows = !wholeSheet && !wholeColumns && m_from.column == -1;

    if (wholeSheet) {
        sheet->setDefaultStyle(style);
        // A row or column style of its own would still show where no cell is: it takes
        // the new style instead of a cell at each of its positions.
        for (int r = 0; r < rows.size() && r <= lr; ++r)
            if (rows[r] && rows[r]->style())
                sheet->setDefaultStyleAtRowIndex(style, r);
        // The bound is the stored list, not the selection: with 10 column entries and lc at 1000
        // the loop ends at column 9. Entries can be null, so each is tested before its style is
        // read.
        for (int c = 0; c < columns.size() && c <= lc; ++c)
            if (columns[c] && columns[c]->style())
                sheet->setDefaultStyleAtColumnIndex(style, c);
    } else if (wholeColumns) {
        for (int c = m_from.column; c <= lc; ++c)
            sheet->setDefaultStyleAtColumnIndex(style, c);
    } else if (wholeRows) {
        for (int r = m_from.row; r <= lr; ++r)
            sheet->setDefaultStyleAtRowIndex(style, r);
    }

    if (wholeSheet || wholeColumns || wholeRows) {
        // Where the new default shows, only cells with a style of their own differ; under
        // whole columns a row style of its own also hides the column's, so the cells of
        // such rows are written.
        std::vector<_TSPoint> positions;
        TSCellWalk::forEachCell(sheet, o.column, o.row, lc, lr, [&](int c, int r, TSCell*) { positions.push_back({c, r}); });
        for (const _TSPoint& p : positions)
            sheet->setStyle(style, p.column, p.row, false);
        // Whole rows need no such pass, since a row's own style already wins over the column's.
        // Here every selected column of a styled row is written, whether or not a cell was there
        // before.
        if (wholeColumns)
            for (int r = o.row; r < rows.size() && r <= lr; ++r)
                if (rows[r] && rows[r]->style())
                    for (int c = o.column; c <= lc; ++c)
                        sheet->setStyle(style, c, r, false);
    } else {
        for (int r = o.row; r <= lr; ++r)
            for (int c = o.column; c <= lc; ++c)
                sheet->setStyle(style, c, r, false);
    }
    // Heights are fitted after all styles are in place, once per row however many of its cells
    // changed. Only stored rows with automatic height are touched; a fixed height stays.
    for (int r = o.row; r < rows.size() && r <= lr; ++r)
        if (rows[r] && rows[r]->isAutomaticHeight())
            sheet->setOptimalRowHeightAtIndex(r);
    refreshCursor();
}

// --- Content, lock, comment

void TSSelection::setCellContent(const QString& text)
{
    // A null text can only empty something, so on whole rows, whole columns or the whole sheet it
    // visits just the cells that exist. Any other text, including an empty string that is not
    // null, is written at every position.
    atCellsOrExisting(text.isNull(), [&](int c, int r) { m_sheet->setCellContent(text, c, r); });
}

void TSSelection::setCellLocked(bool locked)
{
    // On whole rows or columns the lock reaches only positions that already have a cell; on a
    // rectangle it reaches all of them.
    atCellsOrExisting(true, [&](int c, int r) { m_sheet->setCellLocked(locked, c, r); });
}

void TSSelection::setComment(const QString& comment)
{
    atCellsOrExisting(true, [&](int c, int r) { m_sheet->setCellComment(comment, c, r); });
}

// --- Rows and columns. Where the selection spans a whole axis (every row of whole columns,
// every column of whole rows), the default line takes the value and only the lines with
// objects can still differ from it: the cost follows the objects, not the sheet's limit.

void TSSelection::setColumnWidth(float width)
{
    if (isEmpty())
        return;
    const _TSPoint o = origin();
    int last = m_to.column;
    // A negative start column means whole rows or the whole sheet, so every column is selected.
    // The default then covers the columns without an object and the loop is cut to the stored
    // ones: with 5 stored columns it runs 0 to 4, with none last is -1 and it does not run.
    if (m_from.column < 0) {
        m_sheet->setDefaultColumnWidth(width);
        last = std::min<qint64>(last, m_sheet->columns().size() - 1);
    }
    for (int c = o.column; c <= last; ++c)
        m_sheet->setColumnWidth(width, c);
}

// There is no default to set here, because an optimal width comes from a column's own cells. The
// cut to stored columns therefore applies to every form of selection, also to explicitly chosen
// columns.
void TSSelection::setOptimalColumnWidth()
{
    if (isEmpty())
        return;
    // Only columns with objects hold cells.
    const int last = std::min<qint64>(m_to.column, m_sheet->columns().size() - 1);
    for (int c = origin().column; c <= last; ++c)
        m_sheet->setOptimalColumnWidthAtIndex(c);
    refreshCursor();
}

void TSSelection::setColumnHidden(bool hidden)
{
    if (isEmpty())
        return;
    // The explicit qint64 lets std::min compare the int corner with the list's size type. With
    // chosen columns the bound stays m_to.column, so columns without an object are set as well and
    // the default is left alone.
    const int last = m_from.column < 0 ? std::min<qint64>(m_to.column, m_sheet->columns().size() - 1) : m_to.column;
    if (m_from.column < 0)
        m_sheet->setDefaultColumnHidden(hidden);
    for (int c = origin().column; c <= last; ++c)
        m_sheet->setColumnHidden(hidden, c);
}

void TSSelection::setColumnPageBreak(bool pageBreak)
{
    if (isEmpty())
        return;
    const int last = m_from.column < 0 ? std::min<qint64>(m_to.column, m_sheet->columns().size() - 1) : m_to.column;
    if (m_from.column < 0)
        m_sheet->setDefaultColumnPageBreak(pageBreak);
    for (int c = origin().column; c <= last; ++c)
        m_sheet->setColumnPageBreak(pageBreak, c);
}

void TSSelection::setRowHeight(float height)
{
    if (isEmpty())
        return;
    const _TSPoint o = origin();
    int last = m_to.row;
    // This mirrors the column commands with the axes swapped: the start row is negative for whole
    // columns and for the whole sheet, and the default height then serves the rows that have no
    // object.
    if (m_from.row < 0) {
        m_sheet->setDefaultRowHeight(height);
        last = std::min<qint64>(last, m_sheet->rows().size() - 1);
    }
    for (int r = o.row; r <= last; ++r)
        m_sheet->setRowHeight(height, r);
}

void TSSelection::setAutomaticRowHeight(bool automatic)
{
    if (isEmpty())
        return;
    const _TSPoint o = origin();
    int last = m_to.row;
    if (m_from.row < 0) {
        m_sheet->setDefaultAutomaticRowHeight(automatic);
        last = std::min<qint64>(last, m_sheet->rows().size() - 1);
    }
    for (int r = o.row; r <= last; ++r)
        m_sheet->setAutomaticRowHeight(automatic, r);
    refreshCursor();
}

void TSSelection::setRowHidden(bool hidden)
{
    if (isEmpty())
        return;
    const int last = m_from.row < 0 ? std::min<qint64>(m_to.row, m_sheet->rows().size() - 1) : m_to.row;
    if (m_from.row < 0)
        m_sheet->setDefaultRowHidden(hidden);
    for (int r = origin().row; r <= last; ++r)
        m_sheet->setRowHidden(hidden, r);
}

void TSSelection::setRowPageBreak(bool pageBreak)
{
    if (isEmpty())
        return;
    const int last = m_from.row < 0 ? std::min<qint64>(m_to.row, m_sheet->rows().size() - 1) : m_to.row;
    if (m_from.row < 0)
        m_sheet->setDefaultRowPageBreak(pageBreak);
    for (int r = origin().row; r <= last; ++r)
        m_sheet->setRowPageBreak(pageBreak, r);
}

// --- Borders

// Which positions of the walked axis get a side: none, all, those on the selection's edge
// on that side, those off it; EdgeAsStored counts the edge from `from` as stored, so that
// on the whole sheet it is the sheet default.
enum class TSSelection::BorderSide : unsigned char { None, All, Edge, Inner, EdgeAsStored };

// Sides in the order left, top, right, bottom, for the cells, whole columns and whole rows.
struct TSSelection::BorderRule {
    // Each array is indexed 0 left, 1 top, 2 right, 3 bottom. The whole sheet has no array of its
    // own and uses the one for columns.
    BorderSide cells[4];
    BorderSide columns[4];
    BorderSide rows[4];
};

// Picks the rule array by the form of the selection, then decides for each position which of its
// four sides get the line. The row test comes first, so the whole sheet runs through the columns
// branch from c = -1, the sheet default, up to the last column.
void TSSelection::applyBorder(const BorderRule& rule, TSLine* line)
{
    if (isEmpty())
        return;
    TSSheet* sheet = m_sheet.get();
    const _TSPoint o = origin();
    const int lc = m_to.column;
    const int lr = m_to.row;
    // Whether the side applies at index i of an axis running first..last (stored start `stored`).
    auto applies = [](BorderSide side, int i, int first, int last, int stored, bool leadingSide) {
        // For columns 2 to 5, Edge gives the left side at 2 and the right side at 5, while Inner
        // gives left at 3 to 5 and right at 2 to 4. With a single column first equals last, so
        // Inner gives nothing.
        switch (side) {
        case BorderSide::None:
            return false;
        case BorderSide::All:
            return true;
        case BorderSide::Edge:
            return i == (leadingSide ? first : last);
        case BorderSide::Inner:
            return i != (leadingSide ? first : last);
        case BorderSide::EdgeAsStored:
            return i == (leadingSide ? stored : last);
        }
        return false;
    };
    // A false flag leaves that side as it is; it does not clear it.
    auto write = [&](int c, int r, bool left, bool top, bool right, bool bottom) {
        if (left)
            sheet->setCellLeftLine(line, c, r);
        if (top)
            sheet->setCellTopLine(line, c, r);
        if (right)
            sheet->setCellRightLine(line, c, r);
        if (bottom)
            sheet->setCellBottomLine(line, c, r);
    };
    if (m_from.row == -1) {
        const BorderSide* s = rule.columns;
        // Top and bottom have no index to compare on a whole column, so zeros are passed. Rules
        // must give these sides None or All: an Edge would compare 0 with 0 and act like All, an
        // Inner like None.
        for (int c = m_from.column; c <= lc; ++c)
            write(c, -1, applies(s[0], c, o.column, lc, m_from.column, true), applies(s[1], 0, 0, 0, 0, true),
                  applies(s[2], c, o.column, lc, m_from.column, false), applies(s[3], 0, 0, 0, 0, false));
    } else if (m_from.column == -1) {
        const BorderSide* s = rule.rows;
        for (int r = m_from.row; r <= lr; ++r)
            write(-1, r, applies(s[0], 0, 0, 0, 0, true), applies(s[1], r, o.row, lr, m_from.row, true),
                  applies(s[2], 0, 0, 0, 0, false), applies(s[3], r, o.row, lr, m_from.row, false));
    } else {
        const BorderSide* s = rule.cells;
        for (int r = o.row; r <= lr; ++r)
            for (int c = o.column; c <= lc; ++c)
                write(c, r, applies(s[0], c, o.column, lc, m_from.column, true), applies(s[1], r, o.row, lr, m_from.row, true),
                      applies(s[2], c, o.column, lc, m_from.column, false), applies(s[3], r, o.row, lr, m_from.row, false));
    }
    refreshCursor();
}

// Goes through inFourForms and not through a rule, so a whole sheet gets its four null lines at
// (-1, -1) alone, without the walk over the columns that applyBorder makes.
void TSSelection::clearCellBorder()
{
    inFourForms([&](int c, int r) {
        m_sheet->setCellTopLine(nullptr, c, r);
        m_sheet->setCellBottomLine(nullptr, c, r);
        m_sheet->setCellLeftLine(nullptr, c, r);
        m_sheet->setCellRightLine(nullptr, c, r);
    });
}

// The arguments must keep the order left, top, right, bottom, since applyBorder reads the sides by
// index.
#define TS_BORDER_RULE(l, t, r, b) {BorderSide::l, BorderSide::t, BorderSide::r, BorderSide::b}

void TSSelection::setCellOutlineBorder(TSLine* line)
{
    applyBorder({TS_BORDER_RULE(Edge, Edge, Edge, Edge), TS_BORDER_RULE(Edge, None, Edge, None),
                 TS_BORDER_RULE(None, Edge, None, Edge)},
                line);
}

// An inner border is stored on both neighbours: for cells in columns 1 to 3 the right side is
// written at 1 and 2 and the left side at 2 and 3. The outer sides stay untouched.
void TSSelection::setCellInsideBorder(TSLine* line)
{
    applyBorder({TS_BORDER_RULE(Inner, Inner, Inner, Inner), TS_BORDER_RULE(Inner, All, Inner, All),
                 TS_BORDER_RULE(All, Inner, All, Inner)},
                line);
}

void TSSelection::setCellAllBorder(TSLine* line)
{
    applyBorder({TS_BORDER_RULE(All, All, All, All), TS_BORDER_RULE(All, All, All, All), TS_BORDER_RULE(All, All, All, All)},
                line);
}

void TSSelection::setCellTopBorder(TSLine* line)
{
    applyBorder({TS_BORDER_RULE(None, EdgeAsStored, None, None), TS_BORDER_RULE(None, All, None, None),
                 TS_BORDER_RULE(None, EdgeAsStored, None, None)},
                line);
}

void TSSelection::setCellBottomBorder(TSLine* line)
{
    applyBorder({TS_BORDER_RULE(None, None, None, Edge), TS_BORDER_RULE(None, None, None, All),
                 TS_BORDER_RULE(None, None, None, Edge)},
                line);
}

// On the whole sheet the stored start is -1, so only the default position gets the left line and
// columns 0 onwards get none. For chosen columns the stored start is the first of them.
void TSSelection::setCellLeftBorder(TSLine* line)
{
    applyBorder({TS_BORDER_RULE(EdgeAsStored, None, None, None), TS_BORDER_RULE(EdgeAsStored, None, None, None),
                 TS_BORDER_RULE(All, None, None, None)},
                line);
}

void TSSelection::setCellRightBorder(TSLine* line)
{
    applyBorder({TS_BORDER_RULE(None, None, Edge, None), TS_BORDER_RULE(None, None, Edge, None),
                 TS_BORDER_RULE(None, None, All, None)},
                line);
}

void TSSelection::setCellInsideHorizontalBorder(TSLine* line)
{
    applyBorder({TS_BORDER_RULE(None, Inner, None, Inner), TS_BORDER_RULE(None, All, None, All),
                 TS_BORDER_RULE(None, Inner, None, Inner)},
                line);
}

void TSSelection::setCellInsideVerticalBorder(TSLine* line)
{
    applyBorder({TS_BORDER_RULE(Inner, None, Inner, None), TS_BORDER_RULE(Inner, None, Inner, None),
                 TS_BORDER_RULE(All, None, All, None)},
                line);
}

#undef TS_BORDER_RULE
