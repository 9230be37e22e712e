#pragma once

#include "ValueTransformer.h"

// "MeasurementTransformer": lengths in points to the user's unit and back, as float numbers.
class PLMeasurementTransformer : public ValueTransformer {
public:
    QMetaType transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;

    // Whether a value reads as a number: numbers, booleans and texts do.
    static bool answersNumber(const QVariant& value);
};
