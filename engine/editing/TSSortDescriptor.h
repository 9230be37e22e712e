#pragma once

#include "TSColumn.h"
#include "TSRow.h"

// One key of a sort: the column whose values order the rows (or the row whose values order
// the columns), by its index, and the direction.
class TSSortDescriptor {
public:
    TSSortDescriptor(int keyIndex, bool ascending) : m_keyIndex(keyIndex), m_ascending(ascending) {}
    explicit TSSortDescriptor(const TSColumn* key, bool ascending = true) : TSSortDescriptor(key->index(), ascending) {}
    explicit TSSortDescriptor(const TSRow* key, bool ascending = true) : TSSortDescriptor(key->index(), ascending) {}

    int keyIndex() const { return m_keyIndex; }
    void setKeyIndex(int index) { m_keyIndex = index; }
    bool isAscending() const { return m_ascending; }
    void setAscending(bool ascending) { m_ascending = ascending; }

private:
    int m_keyIndex;
    bool m_ascending;
};
