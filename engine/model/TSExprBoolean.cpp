#include "TSExprBoolean.h"

#include "StringTable.h"
#include "TSLocale.h"

#include "TSLocaleEntry.h"
#include "TSProcessShared.h"

#include <algorithm>

namespace {

// Set at start-up, when function names are translated, before any workbook is used.
struct DisplayTexts {
    QString trueText = QStringLiteral("TRUE");
    QString falseText = QStringLiteral("FALSE");
};

DisplayTexts& displayTexts()
{
    static DisplayTexts texts;
    return texts;
}

} // namespace

TSExprBoolean::TSExprBoolean(bool value)
    : m_value(value)
{
}

TSExprBoolean* TSExprBoolean::booleanTrue()
{
    static TSExprBoolean* const literal = keepForProcess(new TSExprBoolean(true));
    return literal;
}

TSExprBoolean* TSExprBoolean::booleanFalse()
{
    static TSExprBoolean* const literal = keepForProcess(new TSExprBoolean(false));
    return literal;
}

TSExprBoolean* TSExprBoolean::booleanWithString(const QString& text, const QVariantMap& locale)
{
    if (text.isEmpty())
        return nullptr;
    // Upper case never shortens a text: one longer than every word is none of them, and most
    // texts of a file are decided here without a look into the dictionary.
    const DisplayTexts& texts = displayTexts();
    if (text.size() > std::max({qsizetype(5), texts.trueText.size(), texts.falseText.size()}))
        return nullptr;
    // An ASCII first letter is its own upper case's first letter: a text that begins with
    // the first letter of no word of any locale needs neither the locale's words looked up
    // nor an upper case made.
    const auto beginsWith = [](const QString& word, char16_t upperFirst) {
        return !word.isEmpty() && word.front() == upperFirst;
    };
    const char16_t first = text.front().unicode();
    const char16_t upperFirst = first >= u'a' && first <= u'z' ? char16_t(first - u'a' + u'A') : first;
    if (first < 0x80 && upperFirst != u'T' && upperFirst != u'F' && !beginsWith(texts.trueText, upperFirst)
        && !beginsWith(texts.falseText, upperFirst))
        return nullptr;
    const QString trueWord = booleanTrue()->descriptionWithLocale(locale);
    const QString falseWord = booleanFalse()->descriptionWithLocale(locale);
    if (first < 0x80 && !beginsWith(trueWord, upperFirst) && !beginsWith(falseWord, upperFirst))
        return nullptr;
    const QString upper = text.toUpper();
    if (upper == trueWord)
        return booleanTrue();
    if (upper == falseWord)
        return booleanFalse();
    return nullptr;
}

void TSExprBoolean::initStringValues()
{
    if (!TSLocale::localizeFunctions())
        return;
    setTrueStringValue(StringTable::localizedString(QStringLiteral("Functions"), QStringLiteral("TRUE")));
    setFalseStringValue(StringTable::localizedString(QStringLiteral("Functions"), QStringLiteral("FALSE")));
}

namespace {
const bool localizationObserved = [] {
    TSLocale::addLocalizeFunctionsObserver(&TSExprBoolean::initStringValues);
    return true;
}();
} // namespace

QString TSExprBoolean::trueStringValue()
{
    return displayTexts().trueText;
}

QString TSExprBoolean::falseStringValue()
{
    return displayTexts().falseText;
}

void TSExprBoolean::setTrueStringValue(const QString& text)
{
    if (displayTexts().trueText != text)
        displayTexts().trueText = text;
}

void TSExprBoolean::setFalseStringValue(const QString& text)
{
    if (displayTexts().falseText != text)
        displayTexts().falseText = text;
}

QString TSExprBoolean::stringValueWithLocaleIdentifier(const QString&) const
{
    return m_value ? trueStringValue() : falseStringValue();
}

QString TSExprBoolean::descriptionWithLocale(const QVariantMap& locale) const
{
    if (isInternalLocale(locale))
        return m_value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return stringValueWithLocaleIdentifier(QString());
}

QString TSExprBoolean::content() const
{
    return literalContent();
}

QStringList TSExprBoolean::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprBoolean")} + TSExpression::archiveClassChain();
}

void TSExprBoolean::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeBool(m_value, QStringLiteral("value"));
}

void TSExprBoolean::initWithCoder(KeyedUnarchiver& coder)
{
    m_value = coder.decodeBool(QStringLiteral("value"));
}
