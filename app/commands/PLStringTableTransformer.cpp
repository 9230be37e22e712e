/*
 * Maps text values to localised names and back by searching a small table of pairs; values that
 * are not strings, or match no pair, pass through unchanged.
 */
#include "PLStringTableTransformer.h"

#include "PLLocalizedFormat.h"

PLStringTableTransformer::PLStringTableTransformer(QList<QPair<QString, QString>> table)
    : m_table(std::move(table))
{
}

QMetaType PLStringTableTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

QVariant PLStringTableTransformer::transformedValue(const QVariant& value) const
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    for (const auto& [stored, name] : m_table)
        if (text == stored)
            return PLLocalizedString(name);
    return value;
}

QVariant PLStringTableTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    // Names are compared in their localised form, as they were shown; if two pairs share one, the
    // first is returned.
    for (const auto& [stored, name] : m_table)
        if (text == PLLocalizedString(name))
            return stored;
    return value;
}
