#pragma once

#include <QString>

// Sizes in points shown in the unit the user chose ("MeasurementUnits": "Inches",
// "Centimeters" or "Points"); an unknown name counts as points.
class PLMeasurementConverter {
public:
    static PLMeasurementConverter& sharedMeasurementConverter();

    // The number in the user's unit, two decimals at most, in the user's locale.
    QString stringFromPoints(float points) const;
    QString measurementUnitShortName() const;
    // Points per unit of the user's choice.
    static double pointsPerUnit(const QString& unit);
    static QString shortName(const QString& unit);

private:
    PLMeasurementConverter() = default;
    static QString unit();
};
