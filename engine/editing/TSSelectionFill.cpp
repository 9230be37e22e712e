// Fill series and the cell writers of the fills.

#include "TSSelection.h"

#include "Exception.h"
#include "TSCell.h"
#include "TSCellWrites.h"
#include "TSDateSerial.h"
#include "TSDocument.h"
#include "TSExprDate.h"
#include "TSExprNumber.h"
#include "TSExpressionArchiver.h"
#include "TSExpressionUnarchiver.h"
#include "TSPasteboardCell.h"
#include "TSPasteboardData.h"
#include "TSPasteboardMergedCell.h"
#include "TSSeries.h"
#include "TSSheet.h"
#include "TSStyle.h"

#include <algorithm>
#include <vector>

bool TSSelection::fillCellAtColumnIndex(int column, int row, TSCell* source, TSExpression* expression,
                                        TSCellWrites* writes)
{
    Ref<TSExpression> keep(expression);
    Ref<TSCell> keepSource(source);
    bool wrote = false;
    if (expression) {
        Ref<TSCell> cell = m_sheet->createCellAtColumnIndex(column, row);
        if (cell) {
            if (writes) {
                writes->write(cell.get(), expression);
            } else {
                TSCellWrites single(m_sheet.get());
                single.write(cell.get(), expression);
                single.finish();
            }
            wrote = true;
        }
    } else if (column >= 0 && row >= 0) {
        if (Ref<TSCell> cell = m_sheet->cellAtColumnIndex(column, row)) {
            if (cell->hasContent()) {
                if (writes) {
                    writes->write(cell.get(), nullptr);
                } else {
                    TSCellWrites single(m_sheet.get());
                    single.write(cell.get(), nullptr);
                    single.finish();
                }
            }
            wrote = true;
        }
    }
    if (source && column >= 0 && row >= 0) {
        TSStyle* style = source->style();
        TSStyle* current = m_sheet->styleAtColumnIndex(column, row);
        if (style && !style->isEqual(current)) {
            m_sheet->setStyle(style, column, row, false);
            wrote = true;
        }
    }
    return wrote;
}

bool TSSelection::autofillCellAtColumnIndex(int column, int row, TSCell* source, TSExpression* expression,
                                            TSCellWrites* writes)
{
    if (!expression || column < 0 || row < 0)
        return fillCellAtColumnIndex(column, row, source, expression, writes);
    Ref<TSExpression> archived = TSExpressionArchiver::archivedExpression(expression);
    Ref<TSCell> cell = m_sheet->createCellAtColumnIndex(column, row);
    if (!cell)
        return false;
    const _TSPoint target{column, row};
    Ref<TSExpression> moved = TSExpressionUnarchiver::unarchivedExpression(archived.get(), cell.get(), 0, {target, target});
    return fillCellAtColumnIndex(column, row, source, moved.get(), writes);
}

namespace {

// What the previous line left in one place across the lines: the value the next cell steps
// from, or nothing when the series has ended there.
struct LineState {
    bool valid = false;
    double value = 0.0;
    bool isDate = false;
    bool isTime = false;
};

LineState stateOfCell(const TSCell* cell)
{
    LineState state;
    if (cell && !cell->isEmpty() && (cell->isNumber() || cell->isDate())) {
        state.valid = true;
        state.value = cell->doubleValue();
        state.isDate = cell->isDate();
        state.isTime = cell->isTime();
    }
    return state;
}

// The place j across line k of a fill: lines run down, up, right or left from the first one.
_TSPoint linePosition(TSSelection::FillDirection direction, _TSPoint origin, _TSPoint to, int k, int j)
{
    switch (direction) {
    case TSSelection::FillDirection::Down:
        return {origin.column + j, origin.row + k};
    case TSSelection::FillDirection::Up:
        return {origin.column + j, to.row - k};
    case TSSelection::FillDirection::Right:
        return {origin.column + k, origin.row + j};
    case TSSelection::FillDirection::Left:
        break;
    }
    return {to.column - k, origin.row + j};
}

Ref<TSExpression> seriesExpression(double v, const LineState& like, double dateOffset)
{
    if (like.isTime)
        return TSExprTime::dateWithCalendarDate(dateWithDouble(v, dateOffset));
    if (like.isDate)
        return TSExprDate::dateWithCalendarDate(dateWithDouble(v, dateOffset));
    return TSExprNumber::numberWithDouble(v);
}

} // namespace

void TSSelection::fillDownWithStartValue(std::optional<double> start, std::optional<double> increment,
                                         std::optional<double> end, int type, int dateUnit)
{
    fillSeries(FillDirection::Down, start, increment, end, type, dateUnit);
}

void TSSelection::fillUpWithStartValue(std::optional<double> start, std::optional<double> increment,
                                       std::optional<double> end, int type, int dateUnit)
{
    fillSeries(FillDirection::Up, start, increment, end, type, dateUnit);
}

void TSSelection::fillRightWithStartValue(std::optional<double> start, std::optional<double> increment,
                                          std::optional<double> end, int type, int dateUnit)
{
    fillSeries(FillDirection::Right, start, increment, end, type, dateUnit);
}

void TSSelection::fillLeftWithStartValue(std::optional<double> start, std::optional<double> increment,
                                         std::optional<double> end, int type, int dateUnit)
{
    fillSeries(FillDirection::Left, start, increment, end, type, dateUnit);
}

void TSSelection::fillSeries(FillDirection direction, std::optional<double> start, std::optional<double> increment,
                             std::optional<double> end, int type, int dateUnit)
{
    if (!m_sheet || isEmpty())
        return;
    if (!start && !increment) {
        copyFill(direction);
        return;
    }
    if (writeSeries(direction, origin(), m_to, start, increment, end, type, dateUnit))
        refreshCursor();
}

bool TSSelection::writeSeries(FillDirection direction, _TSPoint from, _TSPoint to, std::optional<double> start,
                              std::optional<double> increment, std::optional<double> end, int type, int dateUnit)
{
    // Lines are counted from the clamped origin: a whole row or column starts at index 0.
    const _TSPoint o{std::max(from.column, 0), std::max(from.row, 0)};
    const int rowCount = to.row - o.row + 1;
    const int columnCount = to.column - o.column + 1;
    const bool vertical = direction == FillDirection::Down || direction == FillDirection::Up;
    const int lines = vertical ? rowCount : columnCount;
    const int across = vertical ? columnCount : rowCount;
    if (lines <= 1 || across <= 0)
        return false;
    auto position = [&](int k, int j) { return linePosition(direction, o, to, k, j); };
    TSDocument* document = m_sheet->document();
    const double dateOffset = document ? document->dateOffset() : TSDocument::DefaultDateOffset;

    // The whole series is worked out first, a value and a kind per place, and written as one
    // block over the selection; each element is made as the paste reaches its place, so that
    // a long fill never holds an element per cell. A cleared place is the empty element, a
    // first cell left as it is the covered slot.
    enum Kind : unsigned char { Cleared, Covered, Number, Date, Time };
    const qsizetype places = qsizetype(columnCount) * rowCount;
    std::vector<double> values(places, 0.0);
    std::vector<unsigned char> kinds(places, Cleared);
    const auto index = [&](_TSPoint p) { return qsizetype(p.row - o.row) * columnCount + (p.column - o.column); };
    const auto put = [&](_TSPoint p, const LineState& like, double v) {
        values[index(p)] = v;
        kinds[index(p)] = like.isTime ? Time : like.isDate ? Date : Number;
    };
    std::vector<LineState> states(across);
    std::vector<double> starts(across, 0.0);
    std::vector<Ref<TSStyle>> styles(across);
    for (int j = 0; j < across; ++j) {
        const _TSPoint p = position(0, j);
        TSCell* first = m_sheet->cellAtColumnIndex(p.column, p.row);
        states[j] = stateOfCell(first);
        styles[j] = first ? first->style() : nullptr;
        // Without a start value the series runs from the first cell's own value.
        starts[j] = start ? *start : (states[j].valid ? states[j].value : 0.0);
        if (!start) {
            kinds[index(p)] = Covered;
            continue;
        }
        const bool keep = TSSeries::withinEnd(*start, end, starts[j]);
        if (keep)
            put(p, states[j], *start);
        const LineState was = states[j];
        states[j] = {true, *start, keep && was.isDate, keep && was.isTime};
    }
    for (int k = 1; k < lines; ++k) {
        for (int j = 0; j < across; ++j) {
            LineState& state = states[j];
            if (!state.valid)
                continue;
            const double v = TSSeries::nextValue(state.value, increment, type, dateUnit, dateOffset);
            if (!TSSeries::withinEnd(v, end, starts[j])) {
                state.valid = false;
                continue;
            }
            put(position(k, j), state, v);
            state.value = v;
        }
    }
    Ref<TSPasteboardCell> cleared(TSPasteboardCell::emptyPasteboardCell());
    Ref<TSPasteboardCell> covered(TSPasteboardMergedCell::emptyPasteboardMergedCell());
    // The block's offsets (i across its columns, j down its rows) to the element of the place.
    // The paste is done with an element before it asks for the next, so one element is
    // refilled for every written place.
    auto written = makeRef<TSPasteboardCell>();
    const auto element = [&](int i, int j) -> Ref<TSPasteboardCell> {
        const qsizetype at = qsizetype(j) * columnCount + i;
        if (kinds[at] == Cleared)
            return cleared;
        if (kinds[at] == Covered)
            return covered;
        const LineState like{true, values[at], kinds[at] == Date, kinds[at] == Time};
        written->setExpression(seriesExpression(values[at], like, dateOffset).get());
        written->setStyle(styles[vertical ? i : j].get());
        return written;
    };
    PasteParts parts;
    parts.comment = false;
    parts.formulaTextInTextCells = false;
    parts.emptyStyle = EmptyStyle::Kept;
    // Redo works the series out again from the first line undo gave back, rather than keep
    // the block (an element per cell) for as long as the step stays on the undo stack.
    Ref<TSSelection> self(this);
    pasteBlock(blockOf(o, to, {}), parts, TSPasteboardData::CopyMode, o, to, false, nullptr, {},
               [self, direction, o, to, start, increment, end, type, dateUnit] {
                   self->writeSeries(direction, o, to, start, increment, end, type, dateUnit);
               },
               element);
    return true;
}

// The first line copied over every further one through the paste engine, formulas moved to
// each target cell.
void TSSelection::copyFill(FillDirection direction)
{
    if (!m_sheet || isEmpty())
        return;
    const _TSPoint o = origin();
    _TSPoint blockFrom = o, blockTo = m_to, targetFrom = m_from, targetTo = m_to;
    switch (direction) {
    case FillDirection::Down:
        blockTo.row = o.row;
        targetFrom.row = o.row + 1;
        break;
    case FillDirection::Up:
        blockFrom.row = m_to.row;
        targetTo.row = m_to.row - 1;
        break;
    case FillDirection::Right:
        blockTo.column = o.column;
        targetFrom.column = o.column + 1;
        break;
    case FillDirection::Left:
        blockFrom.column = m_to.column;
        targetTo.column = m_to.column - 1;
        break;
    }
    if (std::max(targetFrom.column, 0) > targetTo.column || std::max(targetFrom.row, 0) > targetTo.row
        || blockFrom.column > blockTo.column || blockFrom.row > blockTo.row)
        return;
    PasteParts parts;
    parts.formulaTextInTextCells = false;
    parts.emptyStyle = EmptyStyle::Kept;
    pasteBlock(pasteboardDataWithMode(TSPasteboardData::CopyMode, blockFrom, blockTo), parts,
               TSPasteboardData::CopyMode, targetFrom, targetTo, false, nullptr);
    refreshCursor();
}
