#include "TSSortedRangeValues.h"

#include "TSColumn.h"
#include "TSExprRangeReference.h"
#include "TSExpression.h"
#include "TSFunction.h"
#include "TSRow.h"
#include "TSSortKey.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

bool valueBelow(const TSSortedRangeValues::Item& item, double number)
{
    return TSSortKey::compareNumbers(item.value, number) < 0;
}

bool numberBelow(double number, const TSSortedRangeValues::Item& item)
{
    return TSSortKey::compareNumbers(number, item.value) < 0;
}

} // namespace

bool TSSortedRangeValues::Key::operator<(const Key& other) const
{
    return std::tie(fromColumn, fromRow, toColumn, toRow, kind) < std::tie(other.fromColumn, other.fromRow, other.toColumn, other.toRow, other.kind);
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

Ref<TSSortedRangeValues> TSSortedRangeValues::valuesForRange(const TSExprRangeReference* range, Kind kind,
                                                              const std::function<std::optional<std::vector<Item>>()>& items)
{
    return entryForRange(range, kind, [&] { return withItems(items()); });
}

Ref<TSSortedRangeValues> TSSortedRangeValues::entryForRange(const TSExprRangeReference* range, Kind kind,
                                                             const std::function<Ref<TSSortedRangeValues>()>& build)
{
    if (!range || !range->fromColumn() || !range->fromRow() || !range->toColumn() || !range->toRow())
        return nullptr;
    const Key key{range->fromColumn(), range->fromRow(), range->toColumn(), range->toRow(), kind};
    auto found = registry().find(key);
    if (found != registry().end())
        return Ref<TSSortedRangeValues>(found->second);
    Ref<TSSortedRangeValues> entry = build();
    entry->m_key = key;
    entry->m_fromColumn = Ref<TSColumn>(range->fromColumn());
    entry->m_fromRow = Ref<TSRow>(range->fromRow());
    entry->m_toColumn = Ref<TSColumn>(range->toColumn());
    entry->m_toRow = Ref<TSRow>(range->toRow());
    entry->m_registered = true;
    registry().emplace(key, entry.get());
    return entry;
}

Ref<TSSortedRangeValues> TSSortedRangeValues::withItems(std::optional<std::vector<Item>> items)
{
    Ref<TSSortedRangeValues> entry = makeRef<TSSortedRangeValues>();
    entry->setItems(std::move(items));
    return entry;
}

void TSSortedRangeValues::setItems(std::optional<std::vector<Item>> items)
{
    m_usable = items.has_value();
    m_sorted.clear();
    if (!items)
        return;
    m_sorted = std::move(*items);
    std::sort(m_sorted.begin(), m_sorted.end(), [](const Item& a, const Item& b) {
        const int order = TSSortKey::compareNumbers(a.value, b.value);
        return order != 0 ? order < 0 : a.position < b.position;
    });
}

void TSSortedRangeValues::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    if (!m_registered)
        return;
    auto found = registry().find(m_key);
    if (found != registry().end() && found->second == this)
        registry().erase(found);
}

bool TSSortedRangeValues::concernsRange(const TSFunction& function, int index, const Observable* changed)
{
    for (int i = 0; i < function.count(); ++i) {
        if (i != index && changed && static_cast<const Observable*>(function.expressionAtIndex(i)) == changed)
            return false;
    }
    return true;
}

int TSSortedRangeValues::countBelow(double number) const
{
    return int(std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), number, valueBelow) - m_sorted.cbegin());
}

int TSSortedRangeValues::countAbove(double number) const
{
    return int(m_sorted.cend() - std::upper_bound(m_sorted.cbegin(), m_sorted.cend(), number, numberBelow));
}

bool TSSortedRangeValues::contains(double number) const
{
    // Equal in the order means equal as numbers, NaN apart, which equals nothing.
    if (std::isnan(number))
        return false;
    const auto found = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), number, valueBelow);
    return found != m_sorted.cend() && TSSortKey::compareNumbers(found->value, number) == 0;
}

int TSSortedRangeValues::firstPositionNear(double number, const std::function<bool(int position)>& matches) const
{
    if (std::isnan(number))
        return -1;
    int first = -1;
    auto it = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), number - 1e-12, valueBelow);
    const double last = number + 1e-12;
    for (; it != m_sorted.cend() && TSSortKey::compareNumbers(it->value, last) <= 0; ++it) {
        if (it != m_sorted.cbegin() && TSSortKey::compareNumbers(std::prev(it)->value, it->value) == 0)
            continue;
        if ((first < 0 || it->position < first) && matches(it->position))
            first = it->position;
    }
    return first;
}

std::pair<TSSortedRangeValues::Iterator, TSSortedRangeValues::Iterator> TSSortedRangeValues::valuesNear(double number) const
{
    // The computed difference grows with the value (NaN, sorted last, fails both tests), so
    // both bounds are partition points of the sorted values.
    const auto first = std::partition_point(m_sorted.cbegin(), m_sorted.cend(), [number](const Item& item) { return item.value - number <= -1e-12; });
    const auto last = std::partition_point(first, m_sorted.cend(), [number](const Item& item) { return item.value - number < 1e-12; });
    return {first, last};
}

TSSortedRangeValues::Iterator TSSortedRangeValues::runEnd(Iterator from, Iterator last) const
{
    return std::upper_bound(from, last, from->value, numberBelow);
}

TSSortedRangeValues::Counts TSSortedRangeValues::countsAround(double number) const
{
    const auto [first, last] = valuesNear(number);
    Counts counts;
    counts.below = int(first - m_sorted.cbegin());
    counts.above = int(m_sorted.cend() - last);
    for (auto run = first; run != last;) {
        const auto end = runEnd(run, last);
        const int order = TSExpression::compareDoubles(run->value, number);
        (order < 0 ? counts.below : (order == 0 ? counts.equal : counts.above)) += int(end - run);
        run = end;
    }
    return counts;
}

int TSSortedRangeValues::firstPositionEqual(double number) const
{
    const auto [first, last] = valuesNear(number);
    int position = -1;
    for (auto run = first; run != last;) {
        const auto end = runEnd(run, last);
        // Equal values sort by position, so a run starts with its first.
        if (TSExpression::compareDoubles(run->value, number) == 0 && (position < 0 || run->position < position))
            position = run->position;
        run = end;
    }
    return position;
}
