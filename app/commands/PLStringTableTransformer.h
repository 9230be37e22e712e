#pragma once

#include "ValueTransformer.h"

#include <QList>
#include <QPair>
#include <QString>

// A text setting shown by name where a few stored texts are invisible characters: each
// stored text of the table shows as its localised name and the name gives it back; any other
// text shows as itself.
class PLStringTableTransformer : public ValueTransformer {
public:
    QMetaType transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;

protected:
    // Pairs of stored text and the localisation key of its name.
    explicit PLStringTableTransformer(QList<QPair<QString, QString>> table);

private:
    QList<QPair<QString, QString>> m_table;
};
