/*
 * Mirrors an angle about 45 degrees, which makes the mapping its own inverse.
 */
#include "PLSliderAngleTransformer.h"

#include "Exception.h"
#include "PLMeasurementTransformer.h"

QMetaType PLSliderAngleTransformer::transformedValueClass() const
{
    return QMetaType::fromType<int>();
}

int PLSliderAngleTransformer::sliderPosition(int angle)
{
    // Angle 0 gives 90 and 90 gives 0; 180 gives -90, wrapped to 270, and 270 maps back to 180.
    const int position = 90 - angle;
    return position < 0 ? position + 360 : position;
}

QVariant PLSliderAngleTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (!PLMeasurementTransformer::answersNumber(value))
        throw Exception(InternalInconsistency, doesNotRespondReason(value, "intValue"));
    return QVariant(sliderPosition(value.toInt()));
}
