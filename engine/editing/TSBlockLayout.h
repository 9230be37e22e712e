#pragma once

#include "TSTypes.h"

#include <functional>

class TSSheet;

// How a block of W columns × H rows is laid onto a target rectangle of a sheet: from a single
// cell the block is written whole; onto one column (one row) of several cells every column
// (row) of the block is written and its rows (columns) repeat along the target; onto any
// other rectangle it repeats along both axes and is cut at the far edges. What lies beyond
// the sheet's last column or row grows a sheet of dynamic size and is left out of a fixed one.
class TSBlockLayout {
public:
    enum class Shape : unsigned char { Whole, OneColumn, OneRow, Tiled };

    TSBlockLayout(TSSheet* sheet, int width, int height, _TSPoint from, _TSPoint to, bool singleCell);

    Shape shape() const { return m_shape; }
    // Whether some of the block would fall past the last column or row of a fixed-size
    // sheet and be left out. A tiled target cut at its far edges loses nothing: the user
    // chose those edges.
    bool isCutBySheet() const;
    // Whether `index` can be written: a dynamic sheet grows to it, a fixed one refuses.
    bool reachColumn(int index);
    bool reachRow(int index);

    // Row by row: position(column, row, i, j) for every target position with the block's
    // column i and row j that lands there, then endRow(row).
    void walk(const std::function<void(int column, int row, int i, int j)>& position,
              const std::function<void(int row)>& endRow);

private:
    TSSheet* m_sheet;
    int m_width;
    int m_height;
    _TSPoint m_from;
    _TSPoint m_to;
    Shape m_shape;
};
