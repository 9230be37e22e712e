#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"

#include "ArchivedForms.h"

#include <QColor>
#include <QPointF>

// The drop shadow of a floating graphic: a direction in degrees and a distance in points,
// which give the offset vector (y up, as the angle counts), a blur radius and a colour whose
// alpha is the opacity.
class TSShadow : public RefCounted, public Codable {
public:
    TSShadow() = default;
    // Black, blur 10, offset 6, angle 315.
    static Ref<TSShadow> defaultShadow();

    int angle() const { return m_angle; }
    void setAngle(int angle);
    int offset() const { return m_offset; }
    void setOffset(int offset);
    float blur() const { return m_blur; }
    void setBlur(float blur) { m_blur = blur; }
    QColor color() const;
    void setColor(const QColor& color);
    float opacity() const { return m_alpha; }
    void setOpacity(float opacity);
    // The offset vector with y growing upwards; a y-down device takes (x, -y).
    QPointF offsetVector() const { return m_vector; }
    void calcOffset();

    Ref<TSShadow> copy() const;
    QString archiveClassName() const override { return QStringLiteral("TSShadow"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    // The archiver knows objects by address: the colour form lives until the next encode.
    mutable Ref<ArchivedColor> m_archivedColor;
    int m_angle = 0;
    int m_offset = 0;
    // A new platform shadow: no blur, black at a third of full coverage. The alpha is kept
    // apart so that an opacity reads back as it was set.
    float m_blur = 0.0f;
    QColor m_color = Qt::black;
    float m_alpha = 1.0f / 3.0f;
    QPointF m_vector;
};
