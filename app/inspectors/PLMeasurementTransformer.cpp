/*
 * Converts lengths between points and the user's unit. The static helpers go through the
 * transformer registered by name and fall back on the shared unit formatter; the two variant
 * methods check the value's type and use the formatter directly. A missing value stays missing in
 * both directions where one can be passed.
 */
#include "PLMeasurementTransformer.h"

#include "Exception.h"
#include "PLUnitFormatter.h"

namespace {

float floatValue(const QVariant& value)
{
    // Checked first because toFloat would quietly give 0 for a type it cannot convert.
    if (!PLMeasurementTransformer::answersNumber(value))
        throw Exception(ValueTransformer::InternalInconsistency, ValueTransformer::doesNotRespondReason(value, "floatValue"));
    return value.toFloat();
}

} // namespace

bool PLMeasurementTransformer::answersNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    // Accepted by type, not content: a string that is no number still converts to 0.
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

namespace {

ValueTransformer* registered()
{
    // Looked up at each call, so a transformer registered later is picked up.
    return ValueTransformer::valueTransformerForName(QStringLiteral("MeasurementTransformer"));
}

} // namespace

std::optional<double> PLMeasurementTransformer::unitFromPoints(std::optional<float> points)
{
    if (!points)
        return std::nullopt;
    if (ValueTransformer* transformer = registered())
        return transformer->transformedValue(*points).toDouble();
    return PLUnitFormatter::shared().convertFromPoints(*points);
}

float PLMeasurementTransformer::pointsFromUnit(double value)
{
    if (ValueTransformer* transformer = registered())
        return transformer->reverseTransformedValue(float(value)).toFloat();
    // Narrowed to float on both paths, which leaves about seven significant digits.
    return PLUnitFormatter::shared().convertToPoints(float(value));
}

QMetaType PLMeasurementTransformer::transformedValueClass() const
{
    return QMetaType::fromType<float>();
}

QVariant PLMeasurementTransformer::transformedValue(const QVariant& value) const
{
    // Has to precede floatValue, which throws for an invalid variant.
    if (!value.isValid() || value.isNull())
        return QVariant();
    return QVariant(PLUnitFormatter::shared().convertFromPoints(floatValue(value)));
}

QVariant PLMeasurementTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    return QVariant(PLUnitFormatter::shared().convertToPoints(floatValue(value)));
}
