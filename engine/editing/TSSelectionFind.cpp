// Find and replace within the selection's window (cell (0, 0) is the origin), rows outer and
// columns inner, as the find panel uses them; the whole-sheet forms walk a window over the
// sheet's row and column arrays.

#include "TSSelection.h"

#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSCellWrites.h"
#include "Exception.h"
#include "TSSearchOptions.h"
#include "TSExprString.h"
#include "TSSheet.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"

#include <unordered_set>

namespace {

bool contentContains(const TSCell* cell, const QString& text, unsigned options)
{
    const QString content = cell->content();
    return !content.isEmpty() && TSSearchOptions::contains(content, text, options);
}

_TSPoint findInWindow(const TSSelection& selection, const QString& text, _TSPoint start, unsigned options,
                      bool backwards)
{
    const _TSPoint o = selection.origin();
    const _TSPoint to = selection.to();
    if (start.column < 0 || start.row < 0)
        return TSNotFoundPoint;
    const _TSPoint found = TSCellWalk::findCell(
        selection.sheet(), o.column, o.row, to.column, to.row, {o.column + start.column, o.row + start.row}, backwards,
        [&](int, int, TSCell* cell) { return contentContains(cell, text, options); });
    if (found.column < 0)
        return TSNotFoundPoint;
    return {found.column - o.column, found.row - o.row};
}

// What typing the text there would store: the text itself under a text format.
Ref<TSExpression> inputExpression(TSSheet* sheet, const QString& text, int column, int row)
{
    const TSStyle* style = sheet->styleAtColumnIndex(column, row);
    if (style && dynamic_cast<const TSTextFormatter*>(style->format()))
        return TSExprString::stringWithString(text);
    return TSSheet::parseContent(text, sheet);
}

// The sheet's find and replace: a window over every row and column object it has.
const bool sheetSearchInstalled = [] {
    auto window = [](const TSSheet* sheet) {
        return TSSelection::selectionWithRange(const_cast<TSSheet*>(sheet), {0, 0},
                                               {int(sheet->columns().size()) - 1, int(sheet->rows().size()) - 1});
    };
    TSSheet::setSearch({
        [window](const TSSheet* sheet, const QString& text, _TSPoint start, unsigned options) {
            return window(sheet)->findNext(text, start, options);
        },
        [window](const TSSheet* sheet, const QString& text, _TSPoint start, unsigned options) {
            return window(sheet)->findPrevious(text, start, options);
        },
        [window](TSSheet* sheet, const QString& text, const QString& replacement, unsigned options, _TSPoint* last) {
            return window(sheet)->replaceAll(text, replacement, options, last);
        },
    });
    return true;
}();

} // namespace

_TSPoint TSSelection::findNext(const QString& text, _TSPoint start, unsigned options) const
{
    return findInWindow(*this, text, start, options, false);
}

_TSPoint TSSelection::findPrevious(const QString& text, _TSPoint start, unsigned options) const
{
    return findInWindow(*this, text, start, options, true);
}

unsigned TSSelection::replaceAll(const QString& text, const QString& replacement, unsigned options, _TSPoint* last)
{
    const _TSPoint o = origin();
    TSSheet* sheet = m_sheet.get();
    const bool sheetLocked = sheet->isLocked();
    TSCellWrites writes(sheet);
    std::unordered_set<const TSCell*> seen; // a merged block is met at each slot it covers
    unsigned total = 0;
    TSCellWalk::forEachCell(sheet, o.column, o.row, m_to.column, m_to.row, [&](int c, int r, TSCell* cell) {
        if ((sheetLocked && cell->isLocked()) || !seen.insert(cell).second)
            return;
        QString content = cell->content();
        if (content.isEmpty() || !TSSearchOptions::contains(content, text, options))
            return;
        total += TSSearchOptions::replace(content, text, replacement, options);
        writes.write(cell, inputExpression(sheet, content, c, r).get());
        if (last)
            *last = {c - o.column, r - o.row};
    });
    if (writes.isEmpty())
        return total;
    try {
        writes.finish();
    } catch (const Exception& e) {
        // Everything was written before the cycle showed: the caller must learn how much.
        QVariantMap info = e.userInfo();
        info.insert(TSSearchOptions::ReplacedCountKey, total);
        throw Exception(e.name(), e.reason(), info);
    }
    return total;
}
