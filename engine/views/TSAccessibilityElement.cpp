/*
 * Implements what the nodes share: the notification hook, the conversion between screen points and
 * view or header points, and the wrapping of nodes in variants. One handler serves the whole
 * process, and a post made before it is installed has no effect. The conversions come in opposite
 * pairs, and a null view or header hands the point back unchanged.
 */
#include "TSAccessibilityElement.h"

#include "TSAccessibilityKeys.h"
#include "TSClipView.h"
#include "TSHeaderView.h"
#include "TSView.h"

#include <QAccessible>

namespace {

// Built on first use, so a handler can be installed even while other source files are still
// initialising their statics.
TSAccessibilityElement::NotificationHandler& handlerSlot()
{
    static TSAccessibilityElement::NotificationHandler handler;
    return handler;
}

// A header view lies in a clip view of its own whose origin is in device pixels.
QPointF headerOrigin(const TSHeaderView* header)
{
    const auto* clip = qobject_cast<const TSClipView*>(header->parentWidget());
    if (!clip)
        return {};
    const TSPointF o = clip->drawingOrigin();
    return {o.x, o.y};
}

} // namespace

TSAccessibilityElement::~TSAccessibilityElement()
{
    // Whatever the adapter made for this node goes with it.
    if (m_accessibleId)
        QAccessible::deleteAccessibleInterface(m_accessibleId);
}

QRectF TSAccessibilityElement::screenRect() const
{
    const QVariant p = attributeValue(TSAccessibilityKey::Position);
    const QVariant s = attributeValue(TSAccessibilityKey::Size);
    if (!p.isValid() || !s.isValid())
        return {};
    const QPointF lowerLeft = p.toPointF();
    const QSizeF size = s.toSizeF();
    // Screen y grows downwards, so the top is the lower edge less the height: Position (10, 50)
    // with Size 80 by 20 gives a rectangle starting at (10, 30).
    return {lowerLeft.x(), lowerLeft.y() - size.height(), size.width(), size.height()};
}

void TSAccessibilityElement::post(Notification notification)
{
    if (const NotificationHandler& handler = handlerSlot())
        handler(*this, notification);
}

TSAccessibilityElement::NotificationHandler TSAccessibilityElement::notificationHandler()
{
    return handlerSlot();
}

void TSAccessibilityElement::setNotificationHandler(NotificationHandler handler)
{
    handlerSlot() = std::move(handler);
}

QPointF TSAccessibilityElement::viewPointToScreen(const TSView* view, QPointF point)
{
    if (!view)
        return point;
    // The clip view maps rectangles here, so the point travels as one of zero size and its
    // top-left corner is read back.
    if (const TSClipView* clip = view->enclosingClipView())
        return clip->mapToGlobal(clip->mapFromDocument({float(point.x()), float(point.y()), 0.0f, 0.0f}).topLeft());
    return view->mapToGlobal(point);
}

QPointF TSAccessibilityElement::screenToViewPoint(const TSView* view, QPointF screen)
{
    if (!view)
        return screen;
    if (const TSClipView* clip = view->enclosingClipView()) {
        const TSPointF p = clip->mapToDocument(clip->mapFromGlobal(screen));
        return {p.x, p.y};
    }
    return view->mapFromGlobal(screen);
}

QPointF TSAccessibilityElement::headerPointToScreen(const TSHeaderView* header, QPointF point)
{
    if (!header)
        return point;
    // With a clip origin of 120, x 150 becomes 30 inside the widget; screenToHeaderPoint adds the
    // 120 back.
    return header->mapToGlobal(point - headerOrigin(header));
}

QPointF TSAccessibilityElement::screenToHeaderPoint(const TSHeaderView* header, QPointF screen)
{
    if (!header)
        return screen;
    return header->mapFromGlobal(screen) + headerOrigin(header);
}

QVariant TSAccessibilityElement::windowOf(const QWidget* widget)
{
    if (!widget)
        return {};
    return QVariant::fromValue(widget->window());
}

QVariant TSAccessibilityElement::elementVariant(TSAccessibilityElement* element)
{
    // A null node becomes an invalid variant, so a caller testing isValid() reads it as nothing
    // instead of receiving a null pointer.
    if (!element)
        return {};
    return QVariant::fromValue(element);
}

TSAccessibilityElement* TSAccessibilityElement::variantElement(const QVariant& value)
{
    return value.canConvert<TSAccessibilityElement*>() ? value.value<TSAccessibilityElement*>() : nullptr;
}
