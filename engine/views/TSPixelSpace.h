#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

// Device-pixel drawing inside a view's zoomed coordinates: keeps only the translation of the
// painter's transform, so one unit is one device pixel; callers multiply view coordinates by
// the zoom themselves. Hairlines, markers and on-screen borders keep their pixel size at every
// zoom this way. The painter's state is restored when the object goes.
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
        painter.setWorldTransform(QTransform::fromTranslate(combined.dx(), combined.dy()));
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
    QPainter& m_painter;
};
