#pragma once

#include <QString>

// Turns a length in points into the text a size tip or an inspector field shows, in whatever
// unit the "MeasurementUnits" setting names ("Inches", "Centimeters" or "Points"). A setting
// with another name reads as points: a broken preference must not hide the length.
class PLUnitFormatter {
public:
    static PLUnitFormatter& shared();

    // At most two decimals, with the current locale's decimal separator.
    QString stringFromPoints(float points) const;
    QString unitShortName() const;
    // 72 for an inch, 72 / 2.54 for a centimetre, 1 for anything else.
    static double pointsPerUnit(const QString& unit);
    static QString shortName(const QString& unit);

private:
    PLUnitFormatter() = default;
    static QString unit();
};
