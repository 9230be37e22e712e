#pragma once

#include <QString>

// The model keeps sizes in points; tips and inspectors show them in the unit picked in the
// preferences ("MeasurementUnits": "Inches", "Centimeters" or "Points"). Any other name is
// taken as points, so a damaged setting still shows a size.
class PLUnitFormatter {
public:
    static PLUnitFormatter& shared();

    // Rounded to hundredths and written with the locale's decimal sign.
    QString stringFromPoints(float points) const;
    QString unitShortName() const;
    // How many points one unit holds.
    static double pointsPerUnit(const QString& unit);
    static QString shortName(const QString& unit);

private:
    PLUnitFormatter() = default;
    static QString unit();
};
