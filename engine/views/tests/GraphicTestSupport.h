#pragma once

// A view for graphics under test: one page rectangle, a zoom, and the areas marked for redraw.

#include "TSGraphicObject.h"
#include "TSGraphicView.h"

#include <QImage>
#include <QList>
#include <QPainter>

struct FakeGraphicView : TSGraphicView {
    QRectF pageRect{0, 0, 600, 800};
    QPointF pageOffset{0, 0};
    double zoom = 1.0;
    bool clipToPages = false;
    QSizeF handles{1.0, 1.0};
    QList<QRectF> invalidated;

    QRectF pageRectForPage(const QSizeF&, QPointF* offset) const override
    {
        if (offset)
            *offset = pageOffset;
        return pageRect;
    }
    bool clip() const override { return clipToPages; }
    double scaleFactor() const override { return zoom; }
    void setNeedsDisplayInRect(const QRectF& rect) override { invalidated << rect; }
    QSizeF handleScale() const override { return handles; }
};

// A graphic that fills its rectangle with one colour.
class FilledGraphic : public TSGraphicObject {
public:
    explicit FilledGraphic(QColor colour = Qt::blue) : m_colour(colour) { initDefaults(); }
    bool canHaveStroke() const override { return true; }
    void drawGraphicInRect(QPainter& painter, const QRectF& rect) override { painter.fillRect(rect, m_colour); }

private:
    QColor m_colour;
};

inline QImage whiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// How dark a pixel is: 0 for white, 255 for black.
inline int darkness(const QImage& image, int x, int y)
{
    return 255 - qGray(image.pixel(x, y));
}
