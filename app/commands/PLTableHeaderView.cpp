/*
 * Paints a strip of fixed height in layers: the gradient, the light line, the sides, and last the
 * dark top line, which thereby covers the top pixel of both sides.
 */
#include "PLTableHeaderView.h"

#include "TSShading.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor grey(float level)
{
    return QColor::fromRgbF(level, level, level);
}

} // namespace

PLTableHeaderView::PLTableHeaderView(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(Height);
}

QSize PLTableHeaderView::sizeHint() const
{
    return QSize(100, Height);
}

void PLTableHeaderView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect dirty = event->rect();
    const int w = width(), h = height();
    const int left = dirty.left(), right = dirty.right();
    // Everything under the top pixel row, darker towards the bottom.
    QPainterPath band;
    // Takes its height from the widget, not from the dirty rectangle (16 rows at the fixed height
    // of 17), so a partial repaint meets the same gradient.
    band.addRect(QRectF(dirty.x(), 1, dirty.width(), h - 1));
    TSShading::linearGradientFill(painter, band, grey(0.94f), grey(0.812f), 0);
    painter.setPen(grey(0.972f));
    painter.drawLine(left, 1, right, 1);
    painter.setPen(grey(0.745f));
    painter.drawLine(w - 1, dirty.top(), w - 1, dirty.bottom());
    painter.drawLine(0, dirty.top(), 0, dirty.bottom());
    painter.setPen(grey(0.568f));
    painter.drawLine(left, 0, right, 0);
}
