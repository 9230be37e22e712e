/*
 * Swallows mouse presses, releases and double clicks by accepting their events, logs the position
 * of each press, and refuses keyboard focus through a policy set at construction.
 */
#include "PLDisabledView.h"

#include <QDebug>
#include <QMouseEvent>

PLDisabledView::PLDisabledView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void PLDisabledView::mousePressEvent(QMouseEvent* event)
{
    qInfo().noquote() << QStringLiteral("mouseDown:%1").arg(QStringLiteral("(%1, %2)").arg(event->position().x()).arg(event->position().y()));
    event->accept(); // a parent beneath must not see it
}

void PLDisabledView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void PLDisabledView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}
