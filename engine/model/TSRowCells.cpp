#include "TSRowCells.h"

#include "TSCell.h"

#include <algorithm>

TSRowCells::TSRowCells() = default;
TSRowCells::~TSRowCells() = default;

std::vector<TSRowCells::Entry>::const_iterator TSRowCells::lowerBound(std::int64_t key) const
{
    // Loaders fill rows from left to right: the last entry answers most searches.
    if (!m_entries.empty() && m_entries.back().first < key)
        return m_entries.cend();
    return std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
                            [](const Entry& entry, std::int64_t k) { return entry.first < k; });
}

TSCell* TSRowCells::value(std::int64_t key) const
{
    const auto it = lowerBound(key);
    return it != m_entries.cend() && it->first == key ? it->second.get() : nullptr;
}

void TSRowCells::insert(std::int64_t key, Ref<TSCell> cell)
{
    const auto at = m_entries.begin() + (lowerBound(key) - m_entries.cbegin());
    dropSummary();
    if (at != m_entries.end() && at->first == key)
        at->second = std::move(cell);
    else
        m_entries.emplace(at, key, std::move(cell));
}

Ref<TSCell> TSRowCells::take(std::int64_t key)
{
    const auto at = m_entries.begin() + (lowerBound(key) - m_entries.cbegin());
    if (at == m_entries.end() || at->first != key)
        return nullptr;
    dropSummary();
    Ref<TSCell> cell = std::move(at->second);
    m_entries.erase(at);
    return cell;
}

std::vector<TSRowCells::Entry> TSRowCells::takeAll()
{
    dropSummary();
    return std::exchange(m_entries, {});
}

const TSRowCells::Summary& TSRowCells::summary() const
{
    if (m_summary)
        return *m_summary;
    m_summary = std::make_unique<Summary>();
    Summary& summary = *m_summary;
    for (const auto& [key, cell] : m_entries) {
        if (cell->isMergedCell()) {
            summary = Summary();
            summary.merged = true;
            break;
        }
        (cell->isLocked() ? summary.locked : summary.unlocked) = true;
        TSStyle* style = cell->style();
        const auto held = summary.styles.begin() + summary.styleCount;
        if (summary.moreStyles || std::find(summary.styles.begin(), held, style) != held)
            continue;
        if (summary.styleCount < int(summary.styles.size()))
            summary.styles[std::size_t(summary.styleCount++)] = style;
        else
            summary.moreStyles = true;
    }
    return summary;
}
