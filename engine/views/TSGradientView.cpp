/*
 * Fills the exposed columns with a vertical grey gradient, but takes the band's full height on
 * each paint instead of the exposed height, so a partial repaint blends with its surroundings.
 */
#include "TSGradientView.h"

#include "TSShading.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

TSGradientView::TSGradientView(QWidget* parent) : QWidget(parent) {}

void TSGradientView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect r = event->rect();
    QPainterPath band;
    band.addRect(QRectF(r.x(), 1, r.width(), height() - 1));
    // From the top down: the lighter grey first.
    TSShading::linearGradientFill(painter, band, QColor::fromRgbF(0.978f, 0.978f, 0.978f),
                                  QColor::fromRgbF(0.825f, 0.825f, 0.825f), 0);
}
