/*
 * Keeps one effective menu on the button, chosen from the pop-up menu and the menu form. The
 * setters for either menu, the display style and the always-open flag all end in updateMenu, which
 * derives the menu and popup mode again. Presses in the corner triangle bypass the base class and
 * open that menu directly.
 */
#include "PLToolbarItem.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

PLToolbarItem::PLToolbarItem(QWidget* parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setSmallSize(false);
    setPopupMode(QToolButton::DelayedPopup);
}

void PLToolbarItem::setPopUpMenu(QMenu* menu)
{
    m_menu = menu;
    updateMenu();
}

void PLToolbarItem::setAlwaysOpenPopUpMenu(bool always)
{
    m_alwaysOpen = always;
    updateMenu();
}

void PLToolbarItem::setMenuFormRepresentation(QAction* item)
{
    // An action without a parent is adopted and goes away with the button; one that has a parent
    // stays with its owner.
    if (item && !item->parent())
        item->setParent(this);
    m_menuForm = item;
    updateMenu();
}

void PLToolbarItem::setDisplayStyle(Qt::ToolButtonStyle style)
{
    setToolButtonStyle(style);
    updateMenu();
}

void PLToolbarItem::updateMenu()
{
    // The form counts only with labels alone and when it has a submenu; otherwise the pop-up menu
    // stays in use.
    QMenu* form = toolButtonStyle() == Qt::ToolButtonTextOnly && m_menuForm ? m_menuForm->menu() : nullptr;
    setMenu(form ? form : m_menu.data());
    setPopupMode(form || m_alwaysOpen ? QToolButton::InstantPopup : QToolButton::DelayedPopup);
}

QSize PLToolbarItem::itemSize(bool small)
{
    return small ? QSize(27, 24) : QSize(35, 32);
}

void PLToolbarItem::setSmallSize(bool small)
{
    setFixedSize(itemSize(small));
    setIconSize(itemSize(small) - QSize(8, 8));
}

void PLToolbarItem::validate()
{
    setEnabled(m_validator && m_validator(this));
}

QRect PLToolbarItem::triangleZone() const
{
    // At 35 × 32 this covers x 28 to 34 and y 25 to 30, around the triangle paintEvent draws.
    return QRect(width() - 7, height() - 7, 7, 6);
}

void PLToolbarItem::openMenu()
{
    if (!menu())
        return;
    // exec returns only once the menu has closed, so the button looks pressed for as long as it is
    // open.
    setDown(true);
    menu()->exec(mapToGlobal(QPoint(0, height()) + m_menuOffset));
    setDown(false);
}

void PLToolbarItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && menu() && triangleZone().contains(event->position().toPoint())) {
        openMenu();
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void PLToolbarItem::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!menu())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? QColor(64, 64, 64) : QColor(170, 170, 170));
    const QRect r = rect();
    painter.drawPolygon(QPolygon({QPoint(r.right() - 6, r.bottom() - 5), QPoint(r.right(), r.bottom() - 5), QPoint(r.right() - 3, r.bottom() - 1)}));
}
