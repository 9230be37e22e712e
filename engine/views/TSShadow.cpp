/*
 * Holds the settings of a shadow and stores them in a keyed archive. Angle and offset are the
 * source values and m_vector is derived from them, so both setters end in calcOffset. The colour
 * is kept opaque with its alpha apart, and color() joins the two again. Decoding goes through the
 * setters, which keeps the derived state in step.
 */
#include "TSShadow.h"

#include "ArchivedForms.h"

#include <cmath>

namespace {
const QString KeyColor = QStringLiteral("color");
const QString KeyBlur = QStringLiteral("blur");
const QString KeyOffset = QStringLiteral("offset");
const QString KeyAngle = QStringLiteral("angle");
} // namespace

Ref<TSShadow> TSShadow::defaultShadow()
{
    Ref<TSShadow> shadow = makeRef<TSShadow>();
    shadow->setColor(Qt::black);
    shadow->setBlur(10.0f);
    shadow->setOffset(6);
    shadow->setAngle(315);
    return shadow;
}

void TSShadow::setAngle(int angle)
{
    m_angle = angle;
    calcOffset();
}

void TSShadow::setOffset(int offset)
{
    m_offset = offset;
    calcOffset();
}

QColor TSShadow::color() const
{
    QColor color = m_color;
    color.setAlphaF(m_alpha);
    return color;
}

void TSShadow::setColor(const QColor& color)
{
    // An invalid colour becomes black at zero alpha, which makes the shadow invisible.
    m_color = color.isValid() ? color : QColor(Qt::black);
    m_alpha = color.isValid() ? float(color.alphaF()) : 0.0f;
    m_color.setAlpha(255);
}

void TSShadow::setOpacity(float opacity)
{
    if (opacity == m_alpha)
        return;
    m_alpha = std::clamp(opacity, 0.0f, 1.0f);
}

void TSShadow::calcOffset()
{
    // The degree factor as the stored files were made with it, not the exact 180 / pi.
    const float radians = float(double(m_angle) / 57.29578);
    // Offset 6 at angle 315 gives about (4.24, -4.24): to the right and, with y up, downwards.
    m_vector = QPointF(float(m_offset * std::cos(double(radians))), float(m_offset * std::sin(double(radians))));
}

Ref<TSShadow> TSShadow::copy() const
{
    Ref<TSShadow> shadow = makeRef<TSShadow>();
    // Colour and alpha are copied as fields, so the alpha is not rounded by a trip through QColor.
    shadow->m_color = m_color;
    shadow->m_alpha = m_alpha;
    shadow->setBlur(m_blur);
    shadow->setOffset(m_offset);
    shadow->setAngle(m_angle);
    return shadow;
}

void TSShadow::encodeWithCoder(KeyedArchiver& coder) const
{
    m_archivedColor = makeRef<ArchivedColor>(color());
    coder.encodeObject(m_archivedColor.get(), KeyColor);
    coder.encodeFloat(m_blur, KeyBlur);
    coder.encodeFloat(float(m_offset), KeyOffset);
    coder.encodeInt32(m_angle, KeyAngle);
}

void TSShadow::initWithCoder(KeyedUnarchiver& coder)
{
    // Without an archived colour the present one stays.
    if (auto* color = coder.decodeObjectOfClass<ArchivedColor>(KeyColor))
        setColor(color->color());
    setBlur(coder.decodeFloat(KeyBlur));
    const double offset = coder.decodeDouble(KeyOffset);
    // Converting a NaN or an out-of-range double to int is undefined, so the value is checked and
    // bounded first.
    setOffset(std::isfinite(offset) ? int(std::clamp(offset, -1e6, 1e6)) : 0);
    setAngle(coder.decodeInt32(KeyAngle));
}

namespace {
// The initialiser runs for its side effect: it lets the unarchiver create the object from its
// class name.
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSShadow"), []() -> Codable* { return new TSShadow; });
    return true;
}();
} // namespace
