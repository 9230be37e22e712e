#pragma once

#include <QString>

// Sizes in points shown in the unit the user chose ("MeasurementUnits": "Inches",
// "Centimeters" or "Points"); an unknown name counts as points.
class PLUnitFormatter {
public:
    static PLUnitFormatter& shared();

    // The number in the user's unit, two decimals at most, in the user's locale.
    QString stringFromPoints(float points) const;
    QString unitShortName() const;
    // Points per unit of the user's choice.
    static double pointsPerUnit(const QString& unit);
    static QString shortName(const QString& unit);

private:
    PLUnitFormatter() = default;
    static QString unit();
};
