#pragma once

#include "RefCounted.h"
#include "TSTypes.h"

#include <QString>

// An immutable cell position that can be handed around as an object.
class TSCellAddress : public RefCounted {
public:
    TSCellAddress(int column, int row) : m_column(column), m_row(row) {}

    int column() const { return m_column; }
    int row() const { return m_row; }
    _TSPoint point() const { return {m_column, m_row}; }

    bool isEqual(const TSCellAddress* other) const;
    Ref<TSCellAddress> copy() const { return makeRef<TSCellAddress>(m_column, m_row); }
    // The A1 text of the position.
    QString description() const;

private:
    const int m_column;
    const int m_row;
};
