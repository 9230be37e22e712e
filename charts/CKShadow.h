#pragma once

#include <QColor>
#include <QRectF>
#include <functional>

class QPainter;

// A soft shadow around a group of shapes seen as one (as if they were drawn in one
// transparency layer): the shapes are painted once into a coverage mask, the blurred
// mask is laid down in the shadow colour, and then the shapes are painted for real, as
// vectors, so PDF output stays sharp.
class CKShadow {
public:
    CKShadow(const QColor& color, double blurRadius) : m_color(color), m_blurRadius(blurRadius) {}

    // Draws the shadow of what `paint` draws inside `area` (in the painter's current
    // coordinates), then `paint` itself.
    void drawWithShadow(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& paint) const;

private:
    QColor m_color;
    double m_blurRadius;
};
