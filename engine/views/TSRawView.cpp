/*
 * Renders a data source's cells as one picture in PDF, EPS or TIFF form. Each data method passes
 * the frame's size and a callback to TSOffscreenRendering, and the callback draws the whole frame
 * through drawRect. drawRectNormal turns the rectangle it gets into a range of cells, which the
 * data source paints itself.
 */
#include "TSRawView.h"

#include "TSOffscreenRendering.h"
#include "TSViewDataSource.h"

#include <QPainter>
#include <algorithm>

TSRawView::TSRawView(TSViewDataSource* source)
{
    setHasRowHeader(false);
    // Measured once here: m_frame does not follow a later change of the source. Without a source
    // it is 3 by 3 points.
    const float width = source ? source->maxWidth() : 0.0f;
    const float height = source ? source->maxHeight() : 0.0f;
    setDataSource(source);
    setMode(0);
    m_frame = {0.0f, 0.0f, width + 3.0f, height + 3.0f};
}

TSRawView::~TSRawView() = default;

QByteArray TSRawView::dataWithPDF()
{
    return TSOffscreenRendering::pdf(m_frame.toQt().size(), [this](QPainter& painter) { drawRect(painter, m_frame); });
}

QByteArray TSRawView::dataWithEPS()
{
    return TSOffscreenRendering::eps(m_frame.toQt().size(), [this](QPainter& painter) { drawRect(painter, m_frame); });
}

QByteArray TSRawView::dataWithTIFF()
{
    return TSOffscreenRendering::tiff(m_frame.toQt().size(), [this](QPainter& painter) { drawRect(painter, m_frame); });
}

void TSRawView::drawRect(QPainter& painter, TSRectF rect)
{
    painter.save();
    painter.translate(2.0, 2.0);
    // Only the size of rect counts; its origin is dropped.
    TSView::drawRect(painter, {0.0f, 0.0f, rect.width, rect.height});
    painter.restore();
}

void TSRawView::drawRectNormal(QPainter& painter, const TSRectF& rect)
{
    TSViewDataSource* source = dataSource();
    if (!source)
        return;
    const int lastColumn = source->maxColumns();
    const int lastRow = source->maxRows();
    const int left = std::max(0, columnAtPoint(rect.origin(), false));
    const int top = std::max(0, rowAtPoint(rect.origin(), false));
    if (left > lastColumn || top > lastRow)
        return;
    int right = columnAtPoint({rect.right(), rect.y}, false);
    int bottom = rowAtPoint({rect.x, rect.bottom()}, false);
    // A right edge beyond the cells gives a negative index or NSNotFound, which stands for the
    // last column. With lastColumn 4, both -1 and 9 end at 4.
    right = right < 0 || right == NSNotFound ? lastColumn : std::min(lastColumn, std::max(left, right));
    bottom = bottom < 0 || bottom == NSNotFound ? lastRow : std::min(lastRow, std::max(top, bottom));
    const float x0 = xPointForColumn(left);
    const float y0 = yPointForRow(top);
    // Printed cells: no grid, no selection; borders and backgrounds as they print.
    source->drawCellsInRect(painter, {x0, y0, source->widthFromColumnIndex(left, right), source->heightFromRowIndex(top, bottom)},
                            top, bottom, left, right, scaleFactor(), regardPageMargins(), true, nullptr);
}
