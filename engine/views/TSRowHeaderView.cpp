#include "TSRowHeaderView.h"

#include "TSClipView.h"
#include "TSScrollView.h"
#include "TSSheet.h"
#include "TSView.h"
#include "TSViewDataSource.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

TSRowHeaderView::TSRowHeaderView(QWidget* parent) : TSHeaderView(parent) {}

void TSRowHeaderView::calcWidth()
{
    TSView* view = spreadsheetView();
    const TSViewDataSource* source = view ? view->dataSource() : nullptr;
    float widest = 40.0f;
    if (source) {
        const QFontMetricsF metrics(font());
        const TSSheet* sheet = source->viewSheet();
        if (sheet == source) {
            // Named rows have objects; the rest show their number, the last one the widest.
            for (int r = 0; r < int(sheet->rows().size()) && r <= sheet->maxRows(); ++r)
                if (sheet->rows()[r])
                    widest = std::max(widest, float(metrics.horizontalAdvance(sheet->rowNameAtIndex(r))) + 2.0f);
        }
        widest = std::max(widest, float(metrics.horizontalAdvance(QString::number(source->maxRows() + 1))) + 2.0f);
    }
    if (widest == m_width)
        return;
    m_width = widest;
    if (view)
        if (TSScrollView* scroll = view->enclosingScrollView())
            scroll->tile();
    update();
}

void TSRowHeaderView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(236, 236, 236));
    painter.setPen(QColor(170, 170, 170));
    painter.drawLine(width() - 1, event->rect().top(), width() - 1, event->rect().bottom());
    TSView* view = spreadsheetView();
    const TSViewDataSource* source = view ? view->dataSource() : nullptr;
    if (!source)
        return;
    const auto* clip = qobject_cast<const TSClipView*>(parentWidget());
    const float origin = clip ? clip->drawingOrigin().y : 0.0f;
    const float z = scaleFactor();
    const float top = (origin + float(event->rect().top())) / z;
    const float bottom = (origin + float(event->rect().bottom() + 1)) / z;
    int row = std::max(0, view->rowAtPoint({0.0f, top}, false));
    QFont font = painter.font();
    font.setPixelSize(std::max(6, int(std::lround(10.0f * z))));
    painter.setFont(font);
    const TSSheet* sheet = source->viewSheet();
    const bool namesFromSheet = sheet == source;
    for (; row <= source->maxRows(); row = source->indexForNextVisibleRow(row)) {
        const float y = view->yPointForRow(row);
        if (y > bottom)
            break;
        const float h = source->rowHeightAtIndex(row);
        const QRectF cell(0.0, (double(y) * z) - origin, width(), double(h) * z);
        painter.setPen(QColor(170, 170, 170));
        painter.drawLine(QPointF(0, cell.bottom() - 0.5), QPointF(width(), cell.bottom() - 0.5));
        painter.setPen(Qt::black);
        QString name = namesFromSheet ? sheet->rowNameAtIndex(row) : QString();
        if (name.isEmpty())
            name = QString::number(row + 1);
        painter.drawText(cell, Qt::AlignCenter, name);
        if (source->indexForNextVisibleRow(row) == row)
            break;
    }
}
