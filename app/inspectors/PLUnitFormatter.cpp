/*
 * Converts lengths between points and a unit of measurement and builds the texts and formats that
 * show them. The static conversions take the unit by name and do the arithmetic; the member
 * versions look up the user's unit and pass it on to them. Text for display goes through the
 * shared instance's number formatter, which callers can replace.
 */
#include "PLUnitFormatter.h"

#include "PLLocalizedFormat.h"
#include "UserDefaults.h"

#include <cmath>

PLUnitFormatter& PLUnitFormatter::shared()
{
    static PLUnitFormatter formatter;
    return formatter;
}

PLUnitFormatter::PLUnitFormatter()
    : m_numberFormatter(QStringLiteral("0.00;0.00;-0.00"))
{
}

QString PLUnitFormatter::unit()
{
    return UserDefaults::standard().stringForKey(QStringLiteral("MeasurementUnits"));
}

double PLUnitFormatter::pointsPerUnit(const QString& unit)
{
    if (unit == QLatin1String("Inches"))
        return 72.0;
    if (unit == QLatin1String("Centimeters"))
        return 72.0 / 2.54;
    return 1.0;
}

QString PLUnitFormatter::shortName(const QString& unit)
{
    if (unit == QLatin1String("Inches"))
        return QStringLiteral("in");
    if (unit == QLatin1String("Centimeters"))
        return QStringLiteral("cm");
    return QStringLiteral("pt");
}

float PLUnitFormatter::roundedHundredths(float hundredths)
{
    // For -2.5 the floor is -3 and the remainder 0.5, so ceil gives -2 and the result is -0.02.
    // For 2.4 the remainder stays below 0.5 and the floor, 2, gives 0.02.
    float x = hundredths;
    const float f = std::floor(x);
    x = x - f >= 0.5f ? std::ceil(x) : f;
    return x / 100.0f;
}

float PLUnitFormatter::convertFromPoints(float points, const QString& unit)
{
    // The factor yields hundredths of a centimetre: 72 points give 254, which becomes 2.54.
    if (unit == QLatin1String("Centimeters"))
        return roundedHundredths(float(double(points) * 254.0 / 72.0));
    if (unit == QLatin1String("Inches"))
        return roundedHundredths(float(double(points) * 100.0 / 72.0));
    // Points pass through without rounding.
    return points;
}

// The products are hundredths of a point: 1 inch gives 7200, hence 72 points. Because both
// directions round, a length converted there and back can differ slightly from the original.
float PLUnitFormatter::convertToPoints(float value, const QString& unit)
{
    if (unit == QLatin1String("Centimeters"))
        return roundedHundredths(float(double(value) * 7200.0 / 2.54));
    if (unit == QLatin1String("Inches"))
        return roundedHundredths(value * 7200.0f);
    return value;
}

float PLUnitFormatter::convertFromPoints(float points) const
{
    return convertFromPoints(points, unit());
}

float PLUnitFormatter::convertToPoints(float value) const
{
    return convertToPoints(value, unit());
}

double PLUnitFormatter::stepperIncrement() const
{
    const QString u = unit();
    if (u == QLatin1String("Centimeters"))
        return 0.04;
    if (u == QLatin1String("Inches"))
        return 0.02;
    return 1.0;
}

QString PLUnitFormatter::measurementUnitName() const
{
    return PLLocalizedString(unit());
}

QString PLUnitFormatter::measurementUnitShortName() const
{
    // Read once, so that the key and the fallback name belong to the same unit.
    const QString u = unit();
    const QString key = u + QStringLiteral("Short");
    const QString name = PLLocalizedString(key);
    // Without a translation the key itself would show.
    return name == key ? shortName(u) : name;
}

QString PLUnitFormatter::stringFromPoints(float points) const
{
    return m_numberFormatter.stringFromNumber(double(convertFromPoints(points)));
}

QString PLUnitFormatter::fieldFormat() const
{
    const QString name = measurementUnitShortName();
    // Each %1 takes the same name, so "cm" gives "0.## cm;0 cm;-0.## cm".
    return QStringLiteral("0.## %1;0 %1;-0.## %1").arg(name);
}
