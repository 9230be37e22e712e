/*
 * Formats a paper size given in points as text in the user's unit, width first.
 */
#include "PLPaperSizeStringTransformer.h"

#include "Exception.h"
#include "PLUnitFormatter.h"

#include <QSizeF>

QMetaType PLPaperSizeStringTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

QVariant PLPaperSizeStringTransformer::transformedValue(const QVariant& value) const
{
    // An empty value stays empty, while a value of another type than a size throws.
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() != QMetaType::QSizeF && value.typeId() != QMetaType::QSize)
        throw Exception(InternalInconsistency, doesNotRespondReason(value, "sizeValue"));
    const QSizeF size = value.toSizeF();
    const PLUnitFormatter& units = PLUnitFormatter::shared();
    // The unit name is fetched once and fills both %2 places. In centimetres, 612 x 792 points
    // read "21.59 cm x 27.94 cm".
    const QString name = units.measurementUnitShortName();
    // A fixed point and two decimals, whatever the locale, as the paper names show them.
    return QStringLiteral("%1 %2 x %3 %2")
        .arg(QString::number(double(units.convertFromPoints(float(size.width()))), 'f', 2), name,
             QString::number(double(units.convertFromPoints(float(size.height()))), 'f', 2));
}
