/*
 * Paints a strip one pixel high in one of two greys; setActive picks the grey and schedules the
 * repaint that paintEvent carries out.
 */
#include "PLSeparatorLine.h"

#include <QPainter>
#include <QPaintEvent>

PLSeparatorLine::PLSeparatorLine(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(1);
}

void PLSeparatorLine::setActive(bool active)
{
    if (active == m_stateActive)
        return;
    m_stateActive = active;
    update();
}

void PLSeparatorLine::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Equal red, green and blue shares give a neutral grey; only the exposed area is filled.
    painter.fillRect(event->rect(), QColor::fromRgbF(m_stateActive ? ActiveGrey : InactiveGrey,
                                                     m_stateActive ? ActiveGrey : InactiveGrey,
                                                     m_stateActive ? ActiveGrey : InactiveGrey));
}
