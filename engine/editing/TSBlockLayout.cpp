#include "TSBlockLayout.h"

#include "TSSheet.h"

#include <algorithm>

TSBlockLayout::TSBlockLayout(TSSheet* sheet, int width, int height, _TSPoint from, _TSPoint to, bool singleCell)
    : m_sheet(sheet)
    , m_width(width)
    , m_height(height)
    , m_from({std::max(from.column, 0), std::max(from.row, 0)})
    , m_to(to)
{
    const int targetWidth = m_to.column - m_from.column + 1;
    const int targetHeight = m_to.row - m_from.row + 1;
    if (singleCell)
        m_shape = Shape::Whole;
    else if (targetWidth == 1 && targetHeight >= 2)
        m_shape = Shape::OneColumn;
    else if (targetHeight == 1 && targetWidth >= 2)
        m_shape = Shape::OneRow;
    else
        m_shape = Shape::Tiled;
}

bool TSBlockLayout::isCutBySheet() const
{
    if (m_sheet->isDynamicSize() || m_width <= 0 || m_height <= 0)
        return false;
    const bool columns = qint64(m_from.column) + m_width - 1 > m_sheet->maxColumns();
    const bool rows = qint64(m_from.row) + m_height - 1 > m_sheet->maxRows();
    switch (m_shape) {
    case Shape::Whole:
        return columns || rows;
    case Shape::OneColumn:
        return columns;
    case Shape::OneRow:
        return rows;
    case Shape::Tiled:
        break;
    }
    return false;
}

bool TSBlockLayout::reachColumn(int index)
{
    if (index <= m_sheet->maxColumns())
        return true;
    if (!m_sheet->isDynamicSize())
        return false;
    m_sheet->setMaxColumns(index);
    return true;
}

bool TSBlockLayout::reachRow(int index)
{
    if (index <= m_sheet->maxRows())
        return true;
    if (!m_sheet->isDynamicSize())
        return false;
    m_sheet->setMaxRows(index);
    return true;
}

void TSBlockLayout::walk(const std::function<void(int column, int row, int i, int j)>& position,
                         const std::function<void(int row)>& endRow)
{
    const int W = m_width;
    const int H = m_height;
    if (W <= 0 || H <= 0)
        return;
    const int c0 = m_from.column;
    const int r0 = m_from.row;
    switch (m_shape) {
    case Shape::Whole:
        for (int j = 0; j < H && reachRow(r0 + j); ++j) {
            for (int i = 0; i < W && reachColumn(c0 + i); ++i)
                position(c0 + i, r0 + j, i, j);
            endRow(r0 + j);
        }
        break;
    case Shape::OneColumn: {
        int lastColumn = c0 + W - 1;
        if (!reachColumn(lastColumn))
            lastColumn = m_sheet->maxColumns();
        const int lastRow = std::min(m_to.row, m_sheet->maxRows());
        for (int r = r0, j = 0; r <= lastRow; ++r, j = (j + 1) % H) {
            for (int c = c0; c <= lastColumn; ++c)
                position(c, r, c - c0, j);
            endRow(r);
        }
        break;
    }
    case Shape::OneRow: {
        int lastColumn = m_to.column;
        if (!reachColumn(lastColumn))
            lastColumn = m_sheet->maxColumns();
        for (int j = 0; j < H && reachRow(r0 + j); ++j) {
            for (int c = c0, i = 0; c <= lastColumn; ++c, i = (i + 1) % W)
                position(c, r0 + j, i, j);
            endRow(r0 + j);
        }
        break;
    }
    case Shape::Tiled: {
        const int lastRow = std::min(m_to.row, m_sheet->maxRows());
        const int lastColumn = std::min(m_to.column, m_sheet->maxColumns());
        for (int r = r0, j = 0; r <= lastRow; ++r, j = (j + 1) % H) {
            for (int c = c0, i = 0; c <= lastColumn; ++c, i = (i + 1) % W)
                position(c, r, i, j);
            endRow(r);
        }
        break;
    }
    }
}
