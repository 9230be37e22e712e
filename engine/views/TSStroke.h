#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include "ArchivedForms.h"

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

// The outline of a floating graphic: a line width, a colour and one of five patterns whose
// dashes grow with the width.
class TSStroke : public RefCounted, public Codable {
public:
    enum Type { None = 0, Solid = 1, Dotted = 2, Dashed = 3, LongDashes = 4 };

    TSStroke() = default;
    // Black, type none, width 1.
    static Ref<TSStroke> defaultStroke();

    int type() const { return m_type; }
    void setType(int type);
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    float lineWidth() const { return m_lineWidth; }
    void setLineWidth(float width);
    // On and off lengths in points; empty for a solid line.
    const QList<qreal>& dashPattern() const { return m_dash; }

    // The outline of the rectangle, inset by half a point whatever the width.
    void drawWithRect(QPainter& painter, const QRectF& rect) const;
    // The corners the outline runs through, in drawing order.
    static QList<QPointF> outlinePoints(const QRectF& rect);

    Ref<TSStroke> copy() const;
    QString archiveClassName() const override { return QStringLiteral("TSStroke"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    // The archiver knows objects by address: the colour form lives until the next encode.
    mutable Ref<ArchivedColor> m_archivedColor;
    int m_type = None;
    QColor m_color;
    float m_lineWidth = 1.0f;
    QList<qreal> m_dash;
};
