#include "TSSortedRangeValues.h"

#include "TSColumn.h"
#include "TSExprRangeReference.h"
#include "TSRow.h"
#include "TSSortKey.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

bool ascending(double a, double b)
{
    return TSSortKey::compareNumbers(a, b) < 0;
}

} // namespace

bool TSSortedRangeValues::Key::operator<(const Key& other) const
{
    return std::tie(fromColumn, fromRow, toColumn, toRow) < std::tie(other.fromColumn, other.fromRow, other.toColumn, other.toRow);
}

// The current entries; an entry leaves when it is invalidated or its last holder lets go.
static std::map<TSSortedRangeValues::Key, TSSortedRangeValues*>& registry()
{
    static std::map<TSSortedRangeValues::Key, TSSortedRangeValues*> entries;
    return entries;
}

TSSortedRangeValues::~TSSortedRangeValues()
{
    invalidate();
}

Ref<TSSortedRangeValues> TSSortedRangeValues::valuesForRange(const TSExprRangeReference* range, const std::function<QList<double>()>& values)
{
    if (!range || !range->fromColumn() || !range->fromRow() || !range->toColumn() || !range->toRow())
        return nullptr;
    const Key key{range->fromColumn(), range->fromRow(), range->toColumn(), range->toRow()};
    auto found = registry().find(key);
    if (found != registry().end())
        return Ref<TSSortedRangeValues>(found->second);
    const QList<double> read = values();
    Ref<TSSortedRangeValues> entry = makeRef<TSSortedRangeValues>();
    entry->m_key = key;
    entry->m_fromColumn = Ref<TSColumn>(range->fromColumn());
    entry->m_fromRow = Ref<TSRow>(range->fromRow());
    entry->m_toColumn = Ref<TSColumn>(range->toColumn());
    entry->m_toRow = Ref<TSRow>(range->toRow());
    entry->m_sorted.assign(read.cbegin(), read.cend());
    std::sort(entry->m_sorted.begin(), entry->m_sorted.end(), ascending);
    registry().emplace(key, entry.get());
    return entry;
}

void TSSortedRangeValues::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    auto found = registry().find(m_key);
    if (found != registry().end() && found->second == this)
        registry().erase(found);
}

int TSSortedRangeValues::countBelow(double number) const
{
    return int(std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), number, ascending) - m_sorted.cbegin());
}

int TSSortedRangeValues::countAbove(double number) const
{
    return int(m_sorted.cend() - std::upper_bound(m_sorted.cbegin(), m_sorted.cend(), number, ascending));
}

bool TSSortedRangeValues::contains(double number) const
{
    // Equal in the order means equal as numbers, NaN apart, which equals nothing.
    return !std::isnan(number) && std::binary_search(m_sorted.cbegin(), m_sorted.cend(), number, ascending);
}
