#pragma once

#include "PLNumberFormatter.h"

#include <QString>

// The model keeps sizes in points; tips and inspectors show them in the unit picked in the
// preferences ("MeasurementUnits": "Inches", "Centimeters" or "Points"), read afresh at every
// call. Any other name is taken as points, so a damaged setting still shows a size.
class PLUnitFormatter {
public:
    static PLUnitFormatter& shared();

    // Points to the unit and back, to hundredths rounded half up.
    float convertFromPoints(float points) const;
    float convertToPoints(float value) const;
    // What a stepper of a length field adds per click.
    double stepperIncrement() const;
    // The unit's localised name ("Centimeters") and short name ("cm").
    QString measurementUnitName() const;
    QString measurementUnitShortName() const;
    QString unitShortName() const { return measurementUnitShortName(); }

    // The length in the unit with two decimals, in the locale's form.
    QString stringFromPoints(float points) const;
    const PLNumberFormatter& numberFormatter() const { return m_numberFormatter; }
    void setNumberFormatter(const PLNumberFormatter& formatter) { m_numberFormatter = formatter; }
    // The format of the inspectors' length fields, with the unit's short name.
    QString fieldFormat() const;

    // How many points one unit holds.
    static double pointsPerUnit(const QString& unit);
    static QString shortName(const QString& unit);
    // Hundredths of a unit to the unit: half a hundredth goes up (2.5 gives 0.03, -2.5 gives
    // -0.02).
    static float roundedHundredths(float hundredths);
    static float convertFromPoints(float points, const QString& unit);
    static float convertToPoints(float value, const QString& unit);

private:
    PLUnitFormatter();
    static QString unit();

    PLNumberFormatter m_numberFormatter;
};
