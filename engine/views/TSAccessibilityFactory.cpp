/*
 * Connects the sheet's nodes to Qt's accessibility layer. Installing registers two functions: one
 * makes an interface when Qt asks for a widget's, the other turns the notifications that nodes
 * post into Qt events. Interfaces for the nodes themselves come from TSAccessibleElement or from
 * their stored id, not from the widget factory.
 */
#include "TSAccessibilityFactory.h"

#include "TSAccessibilityElement.h"
#include "TSAccessibleElement.h"
#include "TSAccessibleHeaderView.h"
#include "TSAccessibleScrollView.h"
#include "TSAccessibleView.h"
#include "TSColumnHeaderView.h"
#include "TSRowHeaderView.h"
#include "TSScrollView.h"
#include "TSView.h"

#include <QAccessible>

namespace {

QAccessibleInterface* makeInterface(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* view = qobject_cast<TSView*>(object))
        return new TSAccessibleView(view);
    if (qobject_cast<TSRowHeaderView*>(object) || qobject_cast<TSColumnHeaderView*>(object))
        return new TSAccessibleHeaderView(static_cast<TSHeaderView*>(object));
    if (auto* scroll = qobject_cast<TSScrollView*>(object))
        return new TSAccessibleScrollView(scroll);
    // Null leaves the object to Qt's other factories, so ordinary widgets keep their standard
    // interfaces.
    return nullptr;
}

void announce(TSAccessibilityElement& element, TSAccessibilityElement::Notification notification)
{
    using Notification = TSAccessibilityElement::Notification;
    // Handled before the isActive() test, so an interface registered earlier is still reported as
    // destroyed when accessibility is no longer active.
    if (notification == Notification::Destroyed) {
        // Only a node a client has seen has anything to take back.
        if (!element.accessibleId())
            return;
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(element.accessibleId())) {
            QAccessibleEvent event(iface, QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&event);
        }
        return;
    }
    // With no assistive client active, the interface lookups and events below are skipped.
    if (!QAccessible::isActive())
        return;
    if (notification == Notification::ValueChanged) {
        QAccessibleInterface* iface = TSAccessibleElement::interfaceFor(&element);
        if (!iface)
            return;
        QAccessibleEvent nameChanged(iface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
        QAccessibleValueChangeEvent valueChanged(iface, iface->text(QAccessible::Value));
        QAccessible::updateAccessibility(&valueChanged);
        return;
    }
    // The focus moved to whatever the node now names as focused: the cursor cell for a grid.
    TSAccessibilityElement* focused = element.focusedElement();
    // A node that does not override focusedElement() returns null, and the event then goes to the
    // node itself.
    QAccessibleInterface* iface = TSAccessibleElement::interfaceFor(focused ? focused : &element);
    if (!iface)
        return;
    QAccessibleEvent event(iface, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void TSAccessibilityFactory::install()
{
    static bool installed = false;
    // Apart from sparing work, the early return keeps a handler set after the first call from
    // being replaced by announce.
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&makeInterface);
    TSAccessibilityElement::setNotificationHandler(&announce);
}
