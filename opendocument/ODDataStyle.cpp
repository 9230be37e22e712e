#include "ODDataStyle.h"

namespace {
const QString LanguageAttribute = QStringLiteral("number:language");
const QString CountryAttribute = QStringLiteral("number:country");
} // namespace

ODDataStyle::ODDataStyle(const QString& rootName)
    : ODStyle(rootName, QStringLiteral("N"), QString())
{
}

void ODDataStyle::setLanguage(const QString& language)
{
    if (language.size() >= 2)
        setAttribute(language, LanguageAttribute);
    else
        removeAttributeForName(LanguageAttribute);
}

void ODDataStyle::setCountry(const QString& country)
{
    if (country.size() >= 2)
        setAttribute(country, CountryAttribute);
    else
        removeAttributeForName(CountryAttribute);
}

QString ODDataStyle::language() const
{
    return root()->attributeValue(LanguageAttribute);
}

QString ODDataStyle::country() const
{
    return root()->attributeValue(CountryAttribute);
}
