#include "PLUnitFormatter.h"

#include "UserDefaults.h"

#include <QLocale>
#include <cmath>

PLUnitFormatter& PLUnitFormatter::shared()
{
    static PLUnitFormatter formatter;
    return formatter;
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

QString PLUnitFormatter::stringFromPoints(float points) const
{
    const double value = std::round(double(points) / pointsPerUnit(unit()) * 100.0) / 100.0;
    return QLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

QString PLUnitFormatter::unitShortName() const
{
    return shortName(unit());
}
