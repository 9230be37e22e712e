/*
 * Draws a button that shows a colour and lets the user pick one through the shared colour panel or
 * by dropping a colour on it. A click turns the well on or off; while on, it takes over each
 * colour the panel reports and emits colorChosen. All wells share a list of active ones and a
 * count, which decides whether the panel's accessory view is enabled. Setting a colour from code
 * only repaints, so colorChosen stands for a user's choice.
 */
#include "PLColorWell.h"

#include "PLColorPanel.h"

#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>

namespace {

int s_activateCount = 0;

QList<QPointer<PLColorWell>>& activeWells()
{
    static QList<QPointer<PLColorWell>> wells;
    return wells;
}

} // namespace

PLColorWell::PLColorWell(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(false);
    setAcceptDrops(true);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_active)
            deactivate();
        else
            activate(true);
    });
}

PLColorWell::~PLColorWell()
{
    // An active well must leave the shared count, or it would never return to zero and the
    // accessory view would stay disabled.
    if (m_active)
        deactivate();
}

int PLColorWell::activateCount()
{
    return s_activateCount;
}

QSize PLColorWell::sizeHint() const
{
    return QSize(44, 22);
}

void PLColorWell::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void PLColorWell::activate(bool exclusive)
{
    if (m_active)
        return;
    // Loops over a copy because deactivate() removes entries from the list. This runs before the
    // accessory view is disabled, since the last well to go off enables it again.
    if (exclusive)
        for (const QPointer<PLColorWell>& other : QList<QPointer<PLColorWell>>(activeWells()))
            if (other && other != this)
                other->deactivate();
    PLColorPanel& panel = PLColorPanel::shared();
    panel.setAccessoryViewEnabled(false);
    ++s_activateCount;
    m_active = true;
    activeWells().append(this);
    QColorDialog* dialog = panel.panel();
    if (m_color.isValid()) {
        // The panel shows the well's colour; nobody takes that for a choice.
        const QSignalBlocker quiet(dialog);
        dialog->setCurrentColor(m_color);
    }
    m_panel = connect(&panel, &PLColorPanel::colorChanged, this, [this](const QColor& color) {
        setColor(color);
        emit colorChosen(color);
    });
    if (!panel.isVisible())
        panel.toggle();
    update();
}

void PLColorWell::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    disconnect(m_panel);
    activeWells().removeAll(this);
    // With two wells activated non-exclusively the count is 2; the first to go off leaves 1 and
    // changes nothing, the second reaches 0 and enables the view.
    if (--s_activateCount == 0)
        PLColorPanel::shared().setAccessoryViewEnabled(true);
    update();
}

void PLColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(frame, palette().button());
    painter.setPen(m_active ? palette().highlight().color() : palette().mid().color());
    painter.drawRect(frame);
    if (m_active)
        painter.drawRect(frame.adjusted(1, 1, -1, -1));
    // At 44 by 22 the swatch is 36 by 14, which leaves four pixels on every side, border included.
    const QRect swatch = frame.adjusted(4, 4, -3, -3);
    // A fully transparent colour is drawn as no colour too.
    if (m_color.isValid() && m_color.alpha() > 0) {
        painter.fillRect(swatch, m_color);
    } else {
        // No colour: white crossed by a red line.
        painter.fillRect(swatch, Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, 1.5));
        painter.drawLine(swatch.bottomLeft(), swatch.topRight());
    }
    if (!isEnabled())
        painter.fillRect(frame, QColor(255, 255, 255, 120));
}

void PLColorWell::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasColor() && qvariant_cast<QColor>(event->mimeData()->colorData()).isValid())
        event->acceptProposedAction();
}

void PLColorWell::dropEvent(QDropEvent* event)
{
    const QColor color = qvariant_cast<QColor>(event->mimeData()->colorData());
    if (!color.isValid())
        return;
    event->acceptProposedAction();
    setColor(color);
    // An inactive well leaves the panel's colour alone.
    if (m_active) {
        // The panel follows its active well; that is no second choice.
        QColorDialog* dialog = PLColorPanel::shared().panel();
        const QSignalBlocker quiet(dialog);
        dialog->setCurrentColor(color);
    }
    emit colorChosen(color);
}
