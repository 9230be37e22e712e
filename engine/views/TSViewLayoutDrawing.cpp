// Page-layout drawing of the sheet view: the pages on the desk with their cells.

#include "TSView.h"

#include "PrintInfo.h"
#include "TSPageLayout.h"
#include "TSViewDataSource.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

void TSView::drawRectLayout(QPainter& painter, const TSRectF& rect)
{
    TSViewDataSource* source = dataSource();
    const TSSizeF count = pages();
    const TSSizeF paper = pageRectForPage({0.0f, 0.0f}).width > 0.0f
        ? TSSizeF{pageRectForPage({0.0f, 0.0f}).width, pageRectForPage({0.0f, 0.0f}).height}
        : TSSizeF{};
    if (!(paper.width > 0.0f) || !(paper.height > 0.0f))
        return;
    // Each page edge lies within one point per page of k × (paper + 8): start a little early.
    auto first = [](float from, float extent) {
        return std::max(0.0f, std::floor((from - 5.0f - extent) / (extent + 7.0f)));
    };
    QPen grid(QColor::fromRgbF(0.8f, 0.8f, 0.8f));
    grid.setWidth(0);
    for (float pr = first(rect.y, paper.height); pr < count.height; pr += 1.0f) {
        const float y = yPointForPage({0.0f, pr});
        if (y > rect.bottom())
            break;
        if (y + paper.height < rect.y)
            continue;
        for (float pc = first(rect.x, paper.width); pc < count.width; pc += 1.0f) {
            const float x = xPointForPage({pc, 0.0f});
            if (x > rect.right())
                break;
            if (x + paper.width < rect.x)
                continue;
            painter.fillRect(QRectF(x, y, paper.width, paper.height), Qt::white);
        }
    }
    // The cells that meet the rectangle, each where the layout puts it.
    const int left = std::max(0, columnAtPoint(rect.origin(), false));
    const int top = std::max(0, rowAtPoint(rect.origin(), false));
    const int right = std::min(source->maxColumns(), columnAtPoint({rect.right(), rect.y}, false));
    const int bottom = std::min(source->maxRows(), rowAtPoint({rect.x, rect.bottom()}, false));
    painter.setPen(grid);
    for (int r = top; r <= bottom; ++r) {
        const float h = source->rowHeightAtIndex(r);
        if (!(h > 0.0f))
            continue;
        const float y = yPointForRow(r);
        for (int c = left; c <= right; ++c) {
            const float w = source->columnWidthAtIndex(c);
            if (w > 0.0f)
                painter.drawRect(QRectF(xPointForColumn(c) - 0.5f, y - 0.5f, w, h));
        }
    }
}
