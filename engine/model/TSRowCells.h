#pragma once

#include "RefCounted.h"

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <memory>
#include <iterator>
#include <utility>
#include <vector>

class TSCell;
class TSStyle;

// A row's cells by column id, in id order. Most rows hold a handful of cells: a sorted array
// is a fraction of a hash table's size (a Qt hash starts at 48 slots) and is searched faster.
class TSRowCells {
public:
    using Entry = std::pair<std::int64_t, Ref<TSCell>>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Ref<TSCell>;
        using difference_type = std::ptrdiff_t;
        using pointer = const Ref<TSCell>*;
        using reference = const Ref<TSCell>&;

        const_iterator() = default;
        explicit const_iterator(std::vector<Entry>::const_iterator it) : m_it(it) {}
        std::int64_t key() const { return m_it->first; }
        const Ref<TSCell>& value() const { return m_it->second; }
        const Ref<TSCell>& operator*() const { return m_it->second; }
        const Ref<TSCell>* operator->() const { return &m_it->second; }
        const_iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_it;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_it == other.m_it; }
        bool operator!=(const const_iterator& other) const { return m_it != other.m_it; }

    private:
        std::vector<Entry>::const_iterator m_it;
    };
    using iterator = const_iterator;

    TSRowCells();
    ~TSRowCells();
    TSRowCells(const TSRowCells&) = delete;
    TSRowCells& operator=(const TSRowCells&) = delete;

    bool isEmpty() const { return m_entries.empty(); }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    // The cell under the column id; null when there is none.
    TSCell* value(std::int64_t key) const;
    // Puts the cell under the column id, in place of any other.
    void insert(std::int64_t key, Ref<TSCell> cell);
    // Takes the cell under the column id out; null when there is none.
    Ref<TSCell> take(std::int64_t key);
    // Takes every cell out at once, in id order.
    std::vector<Entry> takeAll();

    // What the cells show as a whole, so that a range over many rows is answered row by row
    // rather than cell by cell. Kept until a cell comes or goes or the row hears that one
    // changed its style or lock (dropSummary).
    struct Summary {
        bool locked = false;
        bool unlocked = false;
        // A merged block also lies in rows other than its anchor's, whose changes reach only
        // the anchor row: for a row holding one, nothing else is kept.
        bool merged = false;
        // The distinct styles held (null for a cell without one) in the order met, up to
        // three; `moreStyles` when there are more.
        std::array<TSStyle*, 3> styles{};
        int styleCount = 0;
        bool moreStyles = false;
    };
    const Summary& summary() const;
    void dropSummary() { m_summary.reset(); }

    const_iterator begin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator end() const { return const_iterator(m_entries.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

private:
    std::vector<Entry>::const_iterator lowerBound(std::int64_t key) const;

    std::vector<Entry> m_entries;
    mutable std::unique_ptr<Summary> m_summary;
};
