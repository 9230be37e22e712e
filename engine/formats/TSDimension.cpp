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
    if (unit.startsWith(u"cm", Qt::CaseInsensitive))
        m_type = Centimetres;
    else if (unit.startsWith(u"in", Qt::CaseInsensitive))
        m_type = Inches;
    return true;
}

float TSDimension::valueInPoint() const
{
    switch (m_type) {
    case Centimetres:
        return roundHundredths(float(double(m_value) * 72.0 / 2.54));
    case Inches:
        return roundHundredths(m_value * 72.0f);
    default:
        return m_value;
    }
}

float TSDimension::valueInCm() const
{
    switch (m_type) {
    case Points:
        return roundHundredths(float(double(m_value) * 2.54 / 72.0));
    case Inches:
        return roundHundredths(float(double(m_value) * 2.54));
    default:
        return m_value;
    }
}

float TSDimension::valueInInch() const
{
    switch (m_type) {
    case Points:
        return roundHundredths(m_value / 72.0f);
    case Centimetres:
        return roundHundredths(float(double(m_value) / 2.54));
    default:
        return m_value;
    }
}
