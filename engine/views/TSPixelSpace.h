#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>
#include <cmath>

// Device-pixel drawing inside a view's zoomed coordinates: keeps only the translation of the
// painter's transform, so one unit is one device pixel; callers multiply view coordinates by
// the zoom themselves. Hairlines, markers and on-screen borders keep their pixel size at every
// zoom this way. A mirrored or turned page keeps its orientation. The painter's state is
// restored when the object goes.
class TSPixelSpace {
public:
    explicit TSPixelSpace(QPainter& painter)
        : m_painter(painter)
    {
        // Not the device transform: it also holds a child widget's offset in its window,
        // which the painter adds again below the world transform.
        const QTransform combined = painter.combinedTransform();
        painter.save();
        painter.setViewTransformEnabled(false);
        painter.setWorldTransform(withoutZoom(combined));
    }
    ~TSPixelSpace() { m_painter.restore(); }
    TSPixelSpace(const TSPixelSpace&) = delete;
    TSPixelSpace& operator=(const TSPixelSpace&) = delete;

    // Whether the painter draws for a screen (a window or an image) rather than for paper
    // (a printer, a PDF, a recorded picture).
    static bool isDrawingToScreen(const QPainter& painter)
    {
        const QPaintDevice* device = painter.device();
        if (!device)
            return false;
        const int type = device->devType();
        if (type == QInternal::Printer || type == QInternal::Picture)
            return false;
        const QPaintEngine* engine = painter.paintEngine();
        return !(engine && engine->type() == QPaintEngine::Pdf);
    }

private:
    // The translation, and for a mirrored or turned page (printed or previewed) its
    // orientation: only the zoom goes.
    static QTransform withoutZoom(const QTransform& t)
    {
        if (t.m12() == 0.0 && t.m21() == 0.0 && t.m11() > 0.0 && t.m22() > 0.0)
            return QTransform::fromTranslate(t.dx(), t.dy());
        const qreal zoom = std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
        if (!(zoom > 0.0))
            return QTransform::fromTranslate(t.dx(), t.dy());
        return QTransform(t.m11() / zoom, t.m12() / zoom, t.m21() / zoom, t.m22() / zoom, t.dx(), t.dy());
    }

    QPainter& m_painter;
};
