#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The arithmetic of moving and resizing floating graphics, apart from any view. Handles are
// bits: 1 top edge, 2 bottom edge, 4 left edge, 8 right edge; a corner is the sum of its two
// edges, 0 the body. Coordinates grow rightwards and downwards.
class PLGraphicGeometry {
public:
    enum Handle { Top = 1, Bottom = 2, Left = 4, Right = 8 };
    // Frames never get smaller than this, so that a fixed aspect ratio never divides by 0.
    static constexpr double MinimumSize = 1.0;
    // A move or resize starts once the pointer is this far from the press on either axis.
    static constexpr double DragThreshold = 2.0;

    // Handle squares in the order they are hit-tested, and where each sits on a frame.
    static constexpr int HandleOrder[8] = {5, 1, 9, 4, 8, 6, 2, 10};
    static QPointF handlePosition(const QRectF& frame, int handle);
    // The square of 6 screen points at a zoom, centred on the handle's position.
    static QRectF handleRect(const QRectF& frame, int handle, double scale);
    // The handle of a frame under a point, or 0; the frame is grown by half a square first.
    static int handleAt(const QRectF& frame, const QPointF& point, double scale);

    static bool isCorner(int handle) { return (handle & (Top | Bottom)) && (handle & (Left | Right)); }
    static bool beyondThreshold(const QPointF& press, const QPointF& point);

    // The state of one resize: the handle (it changes side when the pointer crosses the
    // opposite edge or corner), and for corners the fixed corner and the moving one.
    struct Resize {
        int handle = 0;
        bool constrained = false;
        QPointF anchor;
        QPointF moving;
    };
    static Resize beginResize(const QRectF& frame, int handle, bool constrained);
    // The frame after the pointer moved by (dx, dy) from the frame it had.
    static QRectF resizeStep(Resize& resize, const QRectF& frame, double dx, double dy);

    // A move step: the pointer went from `last` to `point`; `pageRect` is the rectangle of
    // the page the moved graphics are on and `pointPage` the one under the pointer (empty
    // when the pointer is still on the same page or on no page). Gives the translation of
    // the frames and, in `pageDelta`, the change of page (-1, 0 or 1 on each axis).
    static QPointF moveStep(const QPointF& last, const QPointF& point, const QRectF& pageRect, const QRectF& pointPage,
                            QSizeF* pageDelta);
};
