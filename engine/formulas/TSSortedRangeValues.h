#pragma once

#include "RefCounted.h"

#include <QList>

#include <functional>
#include <vector>

class TSColumn;
class TSExprRangeReference;
class TSRow;

// The numbers of a range in ascending order, shared by every function that reads the same
// span, so a column of such functions over one table sorts it once instead of scanning it
// per cell. An entry is keyed by the span's corner row and column objects, which follow
// insertions and moves; the first change of a covered cell seen by any user invalidates it
// for all of them.
class TSSortedRangeValues : public RefCounted {
public:
    TSSortedRangeValues() = default;
    ~TSSortedRangeValues() override;

    // The current entry for the range, or one built from values() (which may raise: then no
    // entry is made). Null when the range has a missing corner.
    static Ref<TSSortedRangeValues> valuesForRange(const TSExprRangeReference* range, const std::function<QList<double>()>& values);

    // Ascending in the total order of TSSortKey::compareNumbers.
    const std::vector<double>& sorted() const { return m_sorted; }
    bool isValid() const { return m_valid; }
    // Later callers build afresh; holders see isValid() false.
    void invalidate();

    // How many values sort before the number, and whether one equals it.
    int countBelow(double number) const;
    int countAbove(double number) const;
    bool contains(double number) const;

    struct Key {
        const TSColumn* fromColumn;
        const TSRow* fromRow;
        const TSColumn* toColumn;
        const TSRow* toRow;
        bool operator<(const Key& other) const;
    };

private:
    Key m_key{};
    // The corners stay alive while the entry does, so no other object can take their address.
    Ref<TSColumn> m_fromColumn;
    Ref<TSRow> m_fromRow;
    Ref<TSColumn> m_toColumn;
    Ref<TSRow> m_toRow;
    std::vector<double> m_sorted;
    bool m_valid = true;
};
