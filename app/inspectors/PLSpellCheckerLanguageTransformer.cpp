/*
 * Translates between spell-checking language identifiers and readable names, using ICU for the
 * names. The first call that needs the lists runs buildMapping, which fills m_values for menus and
 * m_mapping for lookups from the same pass, so both hold the same languages. Lists given through
 * the setters mark the mapping as built and so prevent that pass.
 */
#include "PLSpellCheckerLanguageTransformer.h"

#include "TSSpellChecker.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/unistr.h>

QMetaType PLSpellCheckerLanguageTransformer::transformedValueClass() const
{
    return QMetaType::fromType<QString>();
}

QString PLSpellCheckerLanguageTransformer::displayName(const QString& identifier, const QString& displayLocale)
{
    const QByteArray id = identifier.toUtf8();
    const QByteArray in = displayLocale.toUtf8();
    const icu::Locale language(id.constData());
    // An identifier without a language part has nothing to look up, so it is returned as it
    // stands.
    if (language.isBogus() || !*language.getLanguage())
        return identifier;
    icu::UnicodeString name;
    language.getDisplayName(icu::Locale(in.constData()), name);
    // The ICU buffer need not end in a null character, so the length is passed along.
    const QString text = QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
    return text.isEmpty() ? identifier : text;
}

void PLSpellCheckerLanguageTransformer::buildMapping() const
{
    m_built = true;
    const QString displayLocale = QLocale().name();
    for (const QString& identifier : TSSpellChecker::shared().availableLanguages()) {
        const QString key = identifier.trimmed();
        // Identifiers are compared after trimming, so a blank or repeated one adds no second menu
        // entry.
        if (key.isEmpty() || m_mapping.contains(key))
            continue;
        const QString title = displayName(key, displayLocale);
        m_values.append({{QStringLiteral("key"), key}, {QStringLiteral("language"), title}});
        m_mapping.insert(key, title);
    }
}

const QList<QVariantMap>& PLSpellCheckerLanguageTransformer::values() const
{
    if (!m_built)
        buildMapping();
    return m_values;
}

const QMap<QString, QString>& PLSpellCheckerLanguageTransformer::mapping() const
{
    if (!m_built)
        buildMapping();
    return m_mapping;
}

QVariant PLSpellCheckerLanguageTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString identifier = value.toString();
    if (identifier.isEmpty())
        return QVariant();
    // Text that is no known identifier passes through unchanged.
    return mapping().value(identifier, identifier);
}

QVariant PLSpellCheckerLanguageTransformer::reverseTransformedValue(const QVariant& value) const
{
    if (!value.isValid() || value.isNull() || value.typeId() != QMetaType::QString)
        return QString();
    const QString title = value.toString();
    const QMap<QString, QString>& names = mapping();
    // If two identifiers share a name, the first in key order wins.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (it.value() == title)
            return it.key();
    return QString();
}
