#pragma once

#include "ValueTransformer.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

// "SpellCheckerLanguageTransformer": a spell-checking language ("en_US") to the name a user
// reads ("English (United States)") and back. The languages are those of the installed
// dictionaries, named in the user's language; the lists are made on first use and kept.
class PLSpellCheckerLanguageTransformer : public ValueTransformer {
public:
    QMetaType transformedValueClass() const override;
    bool allowsReverseTransformation() const override { return true; }
    // An identifier without a name shows as itself; an empty one as nothing.
    QVariant transformedValue(const QVariant& value) const override;
    // The identifier of a name, or an empty text for a name no language has.
    QVariant reverseTransformedValue(const QVariant& value) const override;

    // {"key": identifier, "language": name} per language, in the order a menu lists them.
    const QList<QVariantMap>& values() const;
    void setValues(const QList<QVariantMap>& values) { m_values = values; m_built = true; }
    const QMap<QString, QString>& mapping() const;
    void setMapping(const QMap<QString, QString>& mapping) { m_mapping = mapping; m_built = true; }

    // The name of a language in the given display locale ("en_US" in "de" is "Englisch
    // (Vereinigte Staaten)"); the identifier itself when the locale data has none.
    static QString displayName(const QString& identifier, const QString& displayLocale);

private:
    void buildMapping() const;

    mutable QList<QVariantMap> m_values;
    mutable QMap<QString, QString> m_mapping;
    mutable bool m_built = false;
};
