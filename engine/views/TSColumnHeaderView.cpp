#include "TSColumnHeaderView.h"

#include "TSClipView.h"
#include "TSSheet.h"
#include "TSView.h"
#include "TSViewDataSource.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {

// A, B, ..., Z, AA, AB, ...
QString letters(int column)
{
    QString name;
    for (qint64 c = qint64(column) + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + int((c - 1) % 26)));
    return name;
}

} // namespace

TSColumnHeaderView::TSColumnHeaderView(QWidget* parent) : TSHeaderView(parent) {}

void TSColumnHeaderView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(236, 236, 236));
    painter.setPen(QColor(170, 170, 170));
    painter.drawLine(event->rect().left(), height() - 1, event->rect().right(), height() - 1);
    TSView* view = spreadsheetView();
    const TSViewDataSource* source = view ? view->dataSource() : nullptr;
    if (!source)
        return;
    const auto* clip = qobject_cast<const TSClipView*>(parentWidget());
    const float origin = clip ? clip->drawingOrigin().x : 0.0f;
    const float z = scaleFactor();
    const float left = (origin + float(event->rect().left())) / z;
    const float right = (origin + float(event->rect().right() + 1)) / z;
    int column = std::max(0, view->columnAtPoint({left, 0.0f}, false));
    QFont font = painter.font();
    font.setPixelSize(std::max(6, int(std::lround(10.0f * z))));
    painter.setFont(font);
    const TSSheet* sheet = source->viewSheet();
    const bool namesFromSheet = sheet == source;
    for (; column <= source->maxColumns(); column = source->indexForNextVisibleColumn(column)) {
        const float x = view->xPointForColumn(column);
        if (x > right)
            break;
        const float w = source->columnWidthAtIndex(column);
        const QRectF cell((double(x) * z) - origin, 0.0, double(w) * z, height());
        painter.setPen(QColor(170, 170, 170));
        painter.drawLine(QPointF(cell.right() - 0.5, 0), QPointF(cell.right() - 0.5, height()));
        painter.setPen(Qt::black);
        QString name = namesFromSheet ? sheet->columnNameAtIndex(column) : QString();
        if (name.isEmpty())
            name = letters(column);
        painter.drawText(cell, Qt::AlignCenter, name);
        if (source->indexForNextVisibleColumn(column) == column)
            break;
    }
}
