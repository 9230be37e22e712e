#pragma once

#include "RefCounted.h"

class TSColumn;
class TSRow;

// A sheet cell. Its row and column are plain links that the row sets and clears.
class TSCell : public RefCounted {
public:
    TSCell() = default;
    ~TSCell() override = default;

    TSRow* row() const { return m_row; }
    void setRow(TSRow* row) { m_row = row; }
    TSColumn* column() const { return m_column; }
    void setColumn(TSColumn* column) { m_column = column; }

    // A merged block's one cell keeps its own anchor position when stored under many keys.
    virtual bool isMergedCell() const { return false; }

private:
    TSRow* m_row = nullptr;
    TSColumn* m_column = nullptr;
};
