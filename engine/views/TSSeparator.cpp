/*
 * Paints a flat light grey over whatever area a paint event reports as exposed.
 */
#include "TSSeparator.h"

#include <QPaintEvent>
#include <QPainter>

TSSeparator::TSSeparator(QWidget* parent) : QWidget(parent) {}

void TSSeparator::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgbF(0.894f, 0.894f, 0.894f));
}
