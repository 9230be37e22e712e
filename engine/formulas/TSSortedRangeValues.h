#pragma once

#include "RefCounted.h"

#include <QList>

#include <functional>
#include <optional>
#include <utility>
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

    // What an entry holds: the numbers a RANK counts, the keys of the first column (row) of
    // a lookup table, the flattened positions of a row or column as MATCH reads them, or the
    // positions COUNTIF tests (a TSCriterionIndex).
    enum class Kind { Numbers, ColumnKeys, RowKeys, LineItems, Criteria };
    struct Item {
        double value;
        int position;
    };

    // The current entry for the range, or one built from items() (which may raise: then no
    // entry is made; no items: the entry is not usable, and callers scan). Null when the
    // range has a missing corner.
    static Ref<TSSortedRangeValues> valuesForRange(const TSExprRangeReference* range, Kind kind,
                                                   const std::function<std::optional<std::vector<Item>>()>& items);
    // The current entry of the kind for the range, or the unregistered one that build() makes
    // (which may raise: then no entry is made). Null when the range has a missing corner.
    static Ref<TSSortedRangeValues> entryForRange(const TSExprRangeReference* range, Kind kind,
                                                  const std::function<Ref<TSSortedRangeValues>()>& build);
    // An entry of the items, not yet registered for any range.
    static Ref<TSSortedRangeValues> withItems(std::optional<std::vector<Item>> items);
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
    // How many values TSExpression::compareDoubles(value, number) puts below, equal to and
    // above the finite number.
    struct Counts {
        int below = 0;
        int equal = 0;
        int above = 0;
    };
    Counts countsAround(double number) const;
    // The first position whose value compareDoubles calls equal to the finite number; -1 when
    // none is.
    int firstPositionEqual(double number) const;

    struct Key {
        const TSColumn* fromColumn;
        const TSRow* fromRow;
        const TSColumn* toColumn;
        const TSRow* toRow;
        Kind kind;
        bool operator<(const Key& other) const;
    };

protected:
    // Sorts the items in; none: the entry is not usable.
    void setItems(std::optional<std::vector<Item>> items);
    void setUsable(bool usable) { m_usable = usable; }

private:
    using Iterator = std::vector<Item>::const_iterator;
    // The values that compareDoubles may call equal to the number (the others lie wholly
    // below or above), as runs of equal values.
    std::pair<Iterator, Iterator> valuesNear(double number) const;
    // The end of the run of values equal to the one at `from`.
    Iterator runEnd(Iterator from, Iterator last) const;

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
    bool m_registered = false;
};
