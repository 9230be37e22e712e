#pragma once

#include "ValueTransformer.h"

#include <optional>

// "MeasurementTransformer": lengths in points to the user's unit and back, as float numbers.
class PLMeasurementTransformer : public ValueTransformer {
public:
    QMetaType transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;

    // Whether a value reads as a number: numbers, booleans and texts do.
    static bool answersNumber(const QVariant& value);

    // A length field's value through the transformer registered under the name (the
    // converter's own conversion when none is): points to the unit, and back.
    static std::optional<double> unitFromPoints(std::optional<float> points);
    static float pointsFromUnit(double value);
};
