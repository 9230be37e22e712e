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
            if (cell->expression()) {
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
    if (!start && !increment) {
        copyFill(direction);
        return;
    }
    // Lines are counted from the clamped origin: a whole row or column starts at index 0.
    const _TSPoint o = origin();
    const int rowCount = m_to.row - o.row + 1;
    const int columnCount = m_to.column - o.column + 1;
    const bool vertical = direction == FillDirection::Down || direction == FillDirection::Up;
    const int lines = vertical ? rowCount : columnCount;
    const int across = vertical ? columnCount : rowCount;
    if (lines <= 1 || across <= 0)
        return;
    auto position = [&](int k, int j) { return linePosition(direction, o, m_to, k, j); };
    TSDocument* document = m_sheet->document();
    const double dateOffset = document ? document->dateOffset() : TSDocument::DefaultDateOffset;

    TSCellWrites writes(m_sheet.get());
    std::vector<LineState> states(across);
    std::vector<double> starts(across, 0.0);
    std::vector<Ref<TSCell>> styleSources(across);
    for (int j = 0; j < across; ++j) {
        const _TSPoint p = position(0, j);
        TSCell* first = m_sheet->cellAtColumnIndex(p.column, p.row);
        states[j] = stateOfCell(first);
        styleSources[j] = first;
        // Without a start value the series runs from the first cell's own value.
        starts[j] = start ? *start : (states[j].valid ? states[j].value : 0.0);
        if (start) {
            const bool keep = TSSeries::withinEnd(*start, end, starts[j]);
            if (keep)
                fillCellAtColumnIndex(p.column, p.row, first,
                                      seriesExpression(*start, states[j], dateOffset).get(), &writes);
            else
                fillCellAtColumnIndex(p.column, p.row, nullptr, nullptr, &writes);
            const LineState was = states[j];
            states[j] = {true, *start, keep && was.isDate, keep && was.isTime};
        }
    }
    for (int k = 1; k < lines; ++k) {
        for (int j = 0; j < across; ++j) {
            const _TSPoint p = position(k, j);
            LineState& state = states[j];
            if (!state.valid) {
                fillCellAtColumnIndex(p.column, p.row, nullptr, nullptr, &writes);
                continue;
            }
            const double v = TSSeries::nextValue(state.value, increment, type, dateUnit, dateOffset);
            if (!TSSeries::withinEnd(v, end, starts[j])) {
                fillCellAtColumnIndex(p.column, p.row, nullptr, nullptr, &writes);
                state.valid = false;
                continue;
            }
            fillCellAtColumnIndex(p.column, p.row, styleSources[j].get(), seriesExpression(v, state, dateOffset).get(),
                                  &writes);
            state.value = v;
        }
    }
    writes.finish();
    refreshCursor();
}

// The first line copied over every further one, formulas moved to each target cell.
void TSSelection::copyFill(FillDirection direction)
{
    const _TSPoint o = origin();
    const bool vertical = direction == FillDirection::Down || direction == FillDirection::Up;
    const int lines = vertical ? m_to.row - o.row + 1 : m_to.column - o.column + 1;
    const int across = vertical ? m_to.column - o.column + 1 : m_to.row - o.row + 1;
    auto position = [&](int k, int j) { return linePosition(direction, o, m_to, k, j); };
    TSCellWrites writes(m_sheet.get());
    for (int j = 0; j < across; ++j) {
        const _TSPoint first = position(0, j);
        Ref<TSCell> source = m_sheet->cellAtColumnIndex(first.column, first.row);
        for (int k = 1; k < lines; ++k) {
            const _TSPoint p = position(k, j);
            autofillCellAtColumnIndex(p.column, p.row, source.get(), source ? source->expression() : nullptr, &writes);
            const QString comment = source ? source->comment() : QString();
            if (comment != m_sheet->cellCommentAtColumnIndex(p.column, p.row))
                m_sheet->setCellComment(comment, p.column, p.row);
        }
    }
    writes.finish();
    refreshCursor();
}
