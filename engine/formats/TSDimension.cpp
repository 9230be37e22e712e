#include "TSDimension.h"

#include "TSTextScanner.h"

#include <cmath>

namespace {

float roundHundredths(float converted)
{
    const float x = converted * 100.0f;
    const float floor = std::floor(x);
    return (x - floor >= 0.5f ? std::ceil(x) : floor) / 100.0f;
}

// How many points one unit holds.
double pointsPerUnit(int unit)
{
    switch (unit) {
    case TSDimension::Centimetres:
        return 72.0 / 2.54;
    case TSDimension::Inches:
        return 72.0;
    case TSDimension::Millimetres:
        return 72.0 / 25.4;
    case TSDimension::Picas:
        return 12.0;
    default:
        return 1.0;
    }
}

// A value in another unit than the stored one, computed in double precision.
float converted(float value, int from, int to)
{
    return roundHundredths(float(double(value) * pointsPerUnit(from) / pointsPerUnit(to)));
}

} // namespace

bool TSDimension::parseString(const QString& text)
{
    m_value = 0.0f;
    m_type = Points;
    TSTextScanner scanner(text);
    double number = 0.0;
    if (!scanner.scanDouble(&number))
        return false;
    m_value = float(number);
    scanner.skipBlanks();
    const QStringView unit = scanner.rest();
    // Every unit of the OpenDocument length type but "px", which stays read as points.
    if (unit.startsWith(u"cm", Qt::CaseInsensitive))
        m_type = Centimetres;
    else if (unit.startsWith(u"mm", Qt::CaseInsensitive))
        m_type = Millimetres;
    else if (unit.startsWith(u"in", Qt::CaseInsensitive))
        m_type = Inches;
    else if (unit.startsWith(u"pc", Qt::CaseInsensitive))
        m_type = Picas;
    return true;
}

// The three units of old keep their own formulas; the others go through points per unit.
float TSDimension::valueInPoint() const
{
    switch (m_type) {
    case Points:
        return m_value;
    case Centimetres:
        return roundHundredths(float(double(m_value) * 72.0 / 2.54));
    case Inches:
        return roundHundredths(m_value * 72.0f);
    default:
        return converted(m_value, m_type, Points);
    }
}

float TSDimension::valueInCm() const
{
    switch (m_type) {
    case Centimetres:
        return m_value;
    case Points:
        return roundHundredths(float(double(m_value) * 2.54 / 72.0));
    case Inches:
        return roundHundredths(float(double(m_value) * 2.54));
    default:
        return converted(m_value, m_type, Centimetres);
    }
}

float TSDimension::valueInInch() const
{
    switch (m_type) {
    case Inches:
        return m_value;
    case Points:
        return roundHundredths(m_value / 72.0f);
    case Centimetres:
        return roundHundredths(float(double(m_value) / 2.54));
    default:
        return converted(m_value, m_type, Inches);
    }
}
