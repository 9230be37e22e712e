/*
 * Computes handle positions, hit tests and new frames for dragging graphics, without touching the
 * graphics themselves. A resize begins with beginResize, and its result goes into resizeStep for
 * each pointer step. That state changes on the way, so the same object must last for the whole
 * drag, and each returned frame is the input of the next step. Moves use moveStep, which also
 * deals with a change of page.
 */
#include "PLGraphicGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double HandleSize = 6.0;

double sign(double from, double to)
{
    return to > from ? 1.0 : to < from ? -1.0 : 0.0;
}

} // namespace

// A handle without a left or right bit sits at the horizontal middle, and likewise vertically, so
// Top alone is the centre of the upper edge.
QPointF PLGraphicGeometry::handlePosition(const QRectF& f, int handle)
{
    const double x = (handle & Left) ? f.x() : (handle & Right) ? f.x() + f.width() : f.x() + f.width() / 2.0;
    const double y = (handle & Top) ? f.y() : (handle & Bottom) ? f.y() + f.height() : f.y() + f.height() / 2.0;
    return {x, y};
}

// Dividing by the scale keeps handles the same size on screen: at scale 2 the square is 3 units
// wide, which covers 6 when drawn. A scale of zero or less counts as 1.
QRectF PLGraphicGeometry::handleRect(const QRectF& frame, int handle, double scale)
{
    const double z = scale > 0.0 ? scale : 1.0;
    const QPointF at = handlePosition(frame, handle);
    return {at.x() - HandleSize / 2.0 / z, at.y() - HandleSize / 2.0 / z, HandleSize / z, HandleSize / z};
}

int PLGraphicGeometry::handleAt(const QRectF& frame, const QPointF& point, double scale)
{
    const double z = scale > 0.0 ? scale : 1.0;
    const double grow = HandleSize / 2.0 / z;
    // Handles stick out of the frame by half their size, so the quick test grows the frame by that
    // much.
    if (!frame.adjusted(-grow, -grow, grow, grow).contains(point))
        return 0;
    // On a small frame handles can overlap; the first match in HandleOrder wins.
    for (int handle : HandleOrder)
        if (handleRect(frame, handle, scale).contains(point))
            return handle;
    return 0;
}

// Each axis is tested on its own, and reaching the threshold exactly is enough.
bool PLGraphicGeometry::beyondThreshold(const QPointF& press, const QPointF& point)
{
    return std::abs(point.x() - press.x()) >= DragThreshold || std::abs(point.y() - press.y()) >= DragThreshold;
}

PLGraphicGeometry::Resize PLGraphicGeometry::beginResize(const QRectF& f, int handle, bool constrained)
{
    Resize resize;
    resize.handle = handle;
    resize.constrained = constrained;
    if (isCorner(handle)) {
        // Flipping all four bits gives the opposite corner, such as bottom right for top left.
        // Edge handles need no anchor, as resizeStep works from the frame for them.
        resize.anchor = handlePosition(f, handle ^ (Top | Bottom | Left | Right));
        resize.moving = handlePosition(f, handle);
    }
    return resize;
}

QRectF PLGraphicGeometry::resizeStep(Resize& resize, const QRectF& f, double dx, double dy)
{
    // The ratio of the frame before this step; a stored frame below the minimum counts as it.
    const double w = std::max(f.width(), MinimumSize);
    const double h = std::max(f.height(), MinimumSize);
    int& handle = resize.handle;
    if (!isCorner(handle)) {
        double left = f.x(), right = f.x() + f.width(), top = f.y(), bottom = f.y() + f.height();
        if (handle & Left)
            left += dx;
        else if (handle & Right)
            right += dx;
        if (handle & Top)
            top += dy;
        else if (handle & Bottom)
            bottom += dy;
        // An edge dragged past its opposite trades places with it. With edges at 10 and 30, moving
        // the left one by 25 gives 30 to 35, and the handle becomes Right so that later steps move
        // the correct edge.
        if (left > right) {
            std::swap(left, right);
            handle ^= Left | Right;
        }
        if (top > bottom) {
            std::swap(top, bottom);
            handle ^= Top | Bottom;
        }
        // The moving edge stops one minimum short of the fixed one.
        if (right - left < MinimumSize) {
            if (handle & Left)
                left = right - MinimumSize;
            else
                right = left + MinimumSize;
        }
        if (bottom - top < MinimumSize) {
            if (handle & Top)
                top = bottom - MinimumSize;
            else
                bottom = top + MinimumSize;
        }
        // The other dimension follows the ratio and grows evenly on both sides. Widening 100 by 50
        // to 120 asks for a height of 60, so top and bottom each move by 5.
        if (resize.constrained && (handle & (Left | Right))) {
            const double change = std::max((right - left) * h / w, MinimumSize) - (bottom - top);
            top -= change / 2.0;
            bottom += change / 2.0;
        } else if (resize.constrained && (handle & (Top | Bottom))) {
            const double change = std::max((bottom - top) * w / h, MinimumSize) - (right - left);
            left -= change / 2.0;
            right += change / 2.0;
        }
        return {left, top, right - left, bottom - top};
    }

    QPointF& a = resize.anchor;
    QPointF& m = resize.moving;
    // The moving corner collects the raw steps without any minimum or ratio applied, so it stays
    // with the pointer when the frame cannot follow.
    m += QPointF(dx, dy);
    // Only the constrained case needs the handle turned, because the free case compares the two
    // corners directly.
    if (resize.constrained) {
        if ((handle & Left) && m.x() > a.x())
            handle = (handle & ~Left) | Right;
        else if ((handle & Right) && a.x() > m.x())
            handle = (handle & ~Right) | Left;
        if ((handle & Top) && m.y() > a.y())
            handle = (handle & ~Top) | Bottom;
        else if ((handle & Bottom) && a.y() > m.y())
            handle = (handle & ~Bottom) | Top;
    }
    const double left = std::min(a.x(), m.x()), right = std::max(a.x(), m.x());
    const double top = std::min(a.y(), m.y()), bottom = std::max(a.y(), m.y());
    double width = right - left;
    double height = bottom - top;
    if (!resize.constrained) {
        width = std::max(width, MinimumSize);
        height = std::max(height, MinimumSize);
        // Anchored at the fixed corner, also where the minimum holds.
        return {m.x() < a.x() ? a.x() - width : a.x(), m.y() < a.y() ? a.y() - height : a.y(), width, height};
    }
    const double r = w / h;
    // The side that asks for the larger frame wins. At ratio 2, a box of 120 by 40 becomes 120 by
    // 60, and one of 60 by 40 becomes 80 by 40.
    if (width > height * r)
        height = width / r;
    else if (width / r < height)
        width = height * r;
    if (width < MinimumSize || height < MinimumSize) {
        // The shorter side gets the minimum and the longer one follows the ratio.
        width = r >= 1.0 ? MinimumSize * r : MinimumSize;
        height = r >= 1.0 ? MinimumSize : MinimumSize / r;
    }
    // Keeps the anchor corner in place, so the adjusted size grows or shrinks on the dragged side.
    const double x = (handle & Left) ? right - width : left;
    const double y = (handle & Top) ? bottom - height : top;
    return {x, y, width, height};
}

QPointF PLGraphicGeometry::moveStep(const QPointF& last, const QPointF& point, const QRectF& pageRect, const QRectF& pointPage,
                                    QSizeF* pageDelta)
{
    const QPointF step = point - last;
    // The pointer is over no page, so the plain step applies and the page stays the same.
    if (pointPage.isEmpty()) {
        if (pageDelta)
            *pageDelta = {0.0, 0.0};
        return step;
    }
    if (pageDelta)
        *pageDelta = {sign(pageRect.x(), pointPage.x()), sign(pageRect.y(), pointPage.y())};
    // The difference of the page origins carries the step over to the new page. Going from a page
    // at y 0 to one at y 900 with a step of 20 gives -880, and a page delta of 1 down.
    return step + QPointF(pageRect.x() - pointPage.x(), pageRect.y() - pointPage.y());
}
