#pragma once

#include <QString>
#include <QVariant>
#include <memory>

// A named conversion between a model value and what a control shows, and the process's
// registry of them: the application registers its transformers at start-up and controls find
// them by name. Registering under a name already taken replaces the earlier transformer.
class ValueTransformer {
public:
    virtual ~ValueTransformer();

    // The type of what transformedValue answers.
    virtual QMetaType transformedValueClass() const = 0;
    virtual bool allowsReverseTransformation() const { return false; }
    virtual QVariant transformedValue(const QVariant& value) const = 0;
    // Raises for a transformer that cannot go back.
    virtual QVariant reverseTransformedValue(const QVariant& value) const;

    static void setValueTransformer(std::unique_ptr<ValueTransformer> transformer, const QString& name);
    // Null when nothing is registered under the name.
    static ValueTransformer* valueTransformerForName(const QString& name);

    // The message of the exception raised for a value that lacks what a transformer reads
    // ("floatValue"): "Value (QSizeF) does not respond to -floatValue.".
    static QString doesNotRespondReason(const QVariant& value, const char* accessor);
    static inline const QString InternalInconsistency = QStringLiteral("NSInternalInconsistencyException");
};
