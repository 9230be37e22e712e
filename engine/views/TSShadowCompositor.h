#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <functional>

class QImage;
class QPainter;

// Draws something with a drop shadow cast by everything it draws as a whole: the drawing goes
// into an offscreen layer at the device's resolution, the layer's coverage is blurred and
// tinted into the shadow, and shadow then layer are composited onto the painter.
class TSShadowCompositor {
public:
    struct Shadow {
        QColor color;
        // In device-independent pixels of the target, y down.
        QPointF offset;
        qreal blurRadius = 0;
    };
    // `bounds` (painter coordinates) encloses everything `draw` paints.
    static void draw(QPainter& painter, const QRectF& bounds, const Shadow& shadow,
                     const std::function<void(QPainter&)>& draw);
    // A Gaussian-like blur of an 8-bit coverage image (three box passes each way) whose
    // radius reaches about twice the standard deviation.
    static void blurAlpha(QImage& alpha, qreal blurRadius);

    // Layers are kept below this many pixels; a larger one is drawn at a lower resolution.
    static constexpr qreal MaximumLayerPixels = 16.0e6;
};
