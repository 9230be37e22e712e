#pragma once

#include "RefCounted.h"

#include <QList>

#include <functional>
#include <optional>
#include <vector>

class Observable;
class TSColumn;
class TSExprRangeReference;
class TSFunction;
class TSRow;

// Numbers of a range in ascending order with their positions, shared by every function that
// reads the same span the same way, so a column of such functions over one table sorts it
// once instead of scanning it per cell. An entry is keyed by the span's corner row and column
// objects, which follow insertions and moves, and by what was read; the first change of a
// covered cell seen by any user invalidates it for all of them.
class TSSortedRangeValues : public RefCounted {
public:
    TSSortedRangeValues() = default;
    ~TSSortedRangeValues() override;

    // What an entry holds: the numbers a RANK counts, or the keys of the first column (row)
    // of a lookup table.
    enum class Kind { Numbers, ColumnKeys, RowKeys };
    struct Item {
        double value;
        int position;
    };

    // The current entry for the range, or one built from items() (which may raise: then no
    // entry is made; no items: the entry is not usable, and callers scan). Null when the
    // range has a missing corner.
    static Ref<TSSortedRangeValues> valuesForRange(const TSExprRangeReference* range, Kind kind,
                                                   const std::function<std::optional<std::vector<Item>>()>& items);
    bool isUsable() const { return m_usable; }

    bool isValid() const { return m_valid; }
    // Later callers build afresh; holders see isValid() false.
    void invalidate();
    // Whether a change told by the object may change the range argument at the index of the
    // function: any but another of its arguments (null: unknown, so it may).
    static bool concernsRange(const TSFunction& function, int index, const Observable* changed);

    // How many values sort before the number, and whether one equals it.
    int countBelow(double number) const;
    int countAbove(double number) const;
    bool contains(double number) const;
    // The first position whose value lies within 1e-12 of the number and that matches; -1
    // when none does. Of equal values only the first position is asked.
    int firstPositionNear(double number, const std::function<bool(int position)>& matches) const;

    struct Key {
        const TSColumn* fromColumn;
        const TSRow* fromRow;
        const TSColumn* toColumn;
        const TSRow* toRow;
        Kind kind;
        bool operator<(const Key& other) const;
    };

private:
    Key m_key{};
    // The corners stay alive while the entry does, so no other object can take their address.
    Ref<TSColumn> m_fromColumn;
    Ref<TSRow> m_fromRow;
    Ref<TSColumn> m_toColumn;
    Ref<TSRow> m_toRow;
    // Ascending in the total order of TSSortKey::compareNumbers, equal values by position.
    std::vector<Item> m_sorted;
    bool m_usable = true;
    bool m_valid = true;
};
