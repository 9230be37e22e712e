#pragma once

#include "ValueTransformer.h"

// "SliderAngleTransformer": a rotation angle in degrees to the position of a circular slider
// whose zero points up, and back by the same mapping.
class PLSliderAngleTransformer : public ValueTransformer {
public:
    QMetaType transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override { return transformedValue(value); }

    static int sliderPosition(int angle);
};
