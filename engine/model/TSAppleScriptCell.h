#pragma once

#include "RefCounted.h"
#include "TSScriptingObjectPath.h"

#include <QColor>
#include <QString>
#include <iterator>
#include <memory>

class TSCell;
class TSSheet;

// What scripts see of one cell: a position, not a cell object. It holds no content and
// looks the cell up afresh on every request, so it stays valid when the cell is created,
// replaced or removed.
class TSAppleScriptCell : public RefCounted {
public:
    TSAppleScriptCell(TSSheet* sheet, int columnIndex, int rowIndex);
    ~TSAppleScriptCell() override;

    static Ref<TSAppleScriptCell> appleScriptCellWithSheet(TSSheet* sheet, int columnIndex, int rowIndex)
    {
        return makeRef<TSAppleScriptCell>(sheet, columnIndex, rowIndex);
    }

    TSSheet* sheet() const { return m_sheet.get(); }
    void setSheet(TSSheet* sheet);
    int columnIndex() const { return m_columnIndex; }
    int rowIndex() const { return m_rowIndex; }

    // Null without a cell at the position.
    QString stringValue() const;
    QString content() const;
    // Through the sheet's typing path, so parsing, locking and undo apply.
    void setContent(const QString& text);
    // The cell's (a merged block's) size, or the column width and row height without a cell.
    float width() const;
    float height() const;
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);
    QColor fontColor() const;
    void setFontColor(const QColor& color);
    // The A1 text of the position (B3).
    QString id() const;
    TSScriptingObjectPath scriptingObjectPath() const;

private:
    TSCell* cell() const;

    Ref<TSSheet> m_sheet;
    int m_columnIndex;
    int m_rowIndex;
};

// The scripting cells of every position of a sheet, row by row, made one at a time as they
// are read: a sheet of a million positions costs nothing until a script walks it. The size
// is fixed when the sequence is made.
class TSScriptingCells {
public:
    explicit TSScriptingCells(TSSheet* sheet);

    qsizetype size() const { return m_rows * m_columns; }
    bool isEmpty() const { return size() == 0; }
    // A new scripting cell for position `i` (row i / columns, column i % columns).
    Ref<TSAppleScriptCell> at(qsizetype i) const;
    Ref<TSAppleScriptCell> operator[](qsizetype i) const { return at(i); }

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Ref<TSAppleScriptCell>;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Ref<TSAppleScriptCell>;

        const_iterator() = default;
        const_iterator(const TSScriptingCells* cells, qsizetype i) : m_cells(cells), m_i(i) {}
        Ref<TSAppleScriptCell> operator*() const { return m_cells->at(m_i); }
        const_iterator& operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++m_i; return old; }
        const_iterator& operator--() { --m_i; return *this; }
        const_iterator& operator+=(difference_type n) { m_i += n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_i - b.m_i; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_i == b.m_i; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_i != b.m_i; }

    private:
        const TSScriptingCells* m_cells = nullptr;
        qsizetype m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    Ref<TSSheet> m_sheet;
    qsizetype m_rows;
    qsizetype m_columns;
};
