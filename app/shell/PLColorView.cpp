/*
 * Fills the widget's whole rectangle with one grey whenever it is painted.
 */
#include "PLColorView.h"

#include <QPainter>

PLColorView::PLColorView(QWidget* parent)
    : QWidget(parent)
{
}

void PLColorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), QColor::fromRgbF(Grey, Grey, Grey));
}
