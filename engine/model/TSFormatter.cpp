#include "TSFormatter.h"

#include "Exception.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSStandardFormatter.h"
#include "TSTextFormatter.h"

#include <QDateTime>
#include <QHash>
#include <QtDebug>
#include <typeinfo>

namespace {
const QString FormatterKey = QStringLiteral("Formatter");
const QString LocaleIdentifierKey = QStringLiteral("LocaleIdentifier");
const QString LocaleIdentifierArchiveKey = QStringLiteral("localeIdentifier");

// The formatter classes that stored data names: how each is made from its dictionary form
// and, for keyed archives, plainly.
struct FormatterClass {
    Ref<TSFormatter> (*fromDictionary)(const QVariantMap&);
    Codable* (*make)();
};

template <typename T>
Codable* makePlain()
{
    return new T;
}

const QHash<QString, FormatterClass>& formatterClasses()
{
    static const QHash<QString, FormatterClass> classes = {
        {QStringLiteral("TSFormatter"), {&TSFormatter::subclassWithDictionaryRepresentation, &makePlain<TSFormatter>}},
        {QStringLiteral("TSStandardFormatter"), {&TSStandardFormatter::subclassWithDictionaryRepresentation, &makePlain<TSStandardFormatter>}},
        {QStringLiteral("TSTextFormatter"), {&TSTextFormatter::subclassWithDictionaryRepresentation, &makePlain<TSTextFormatter>}},
        {QStringLiteral("TSNumberFormatter"), {&TSNumberFormatter::subclassWithDictionaryRepresentation, &makePlain<TSNumberFormatter>}},
        {QStringLiteral("TSPercentFormatter"), {&TSPercentFormatter::subclassWithDictionaryRepresentation, &makePlain<TSPercentFormatter>}},
        {QStringLiteral("TSScientificFormatter"), {&TSScientificFormatter::subclassWithDictionaryRepresentation, &makePlain<TSScientificFormatter>}},
        {QStringLiteral("TSCurrencyFormatter"), {&TSCurrencyFormatter::subclassWithDictionaryRepresentation, &makePlain<TSCurrencyFormatter>}},
        {QStringLiteral("TSDateFormatter"), {&TSDateFormatter::subclassWithDictionaryRepresentation, &makePlain<TSDateFormatter>}},
        {QStringLiteral("TSCustomDateFormatter"), {&TSCustomDateFormatter::subclassWithDictionaryRepresentation, &makePlain<TSCustomDateFormatter>}},
    };
    return classes;
}

// Keyed archives rebuild formatters by class name once the library is loaded.
[[maybe_unused]] const bool archiveClassesRegistered = [] {
    for (auto it = formatterClasses().begin(); it != formatterClasses().end(); ++it)
        KeyedUnarchiver::registerClass(it.key(), it->make);
    return true;
}();
}

TSFormatter::TSFormatter() = default;
TSFormatter::~TSFormatter() = default;

TSFormatter* TSFormatter::standardFormatter()
{
    return TSStandardFormatter::formatter();
}

Ref<TSFormatter> TSFormatter::formatterWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    const QVariant name = dictionary.value(FormatterKey);
    if (name.typeId() != QMetaType::QString || name.toString().size() < 3)
        return nullptr;
    auto it = formatterClasses().constFind(name.toString());
    if (it == formatterClasses().constEnd())
        return nullptr;
    return it->fromDictionary(dictionary);
}

Ref<TSFormatter> TSFormatter::subclassWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    Ref<TSFormatter> formatter = makeRef<TSFormatter>();
    formatter->initWithDictionaryRepresentation(dictionary);
    return formatter;
}

void TSFormatter::initWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    auto it = dictionary.constFind(LocaleIdentifierKey);
    if (it != dictionary.constEnd())
        setLocaleIdentifier(it->toString());
}

void TSFormatter::createFormatter()
{
}

void TSFormatter::invalidateFormatter()
{
}

void TSFormatter::setLocaleIdentifier(const QString& localeIdentifier)
{
    if (sameText(localeIdentifier, m_localeIdentifier))
        return;
    m_localeIdentifier = localeIdentifier;
    createFormatter();
}

QString TSFormatter::stringWithDouble(double, double, const QVariantMap&) const
{
    qWarning("%s: stringWithDouble:dateOffset:locale: is not implemented", qPrintable(archiveClassName()));
    return QString();
}

QString TSFormatter::stringWithDate(const QDateTime&, double, const QVariantMap&) const
{
    qWarning("%s: stringWithDate:dateOffset:locale: is not implemented", qPrintable(archiveClassName()));
    return QString();
}

QVariantMap TSFormatter::dictionaryRepresentation() const
{
    QVariantMap dictionary{{FormatterKey, archiveClassName()}};
    if (!m_localeIdentifier.isNull())
        dictionary.insert(LocaleIdentifierKey, m_localeIdentifier);
    return dictionary;
}

bool TSFormatter::isEqual(const TSFormatter* other) const
{
    if (other == this)
        return true;
    if (!other || typeid(*other) != typeid(*this))
        return false;
    return sameText(m_localeIdentifier, other->m_localeIdentifier);
}

std::size_t TSFormatter::hash() const
{
    return qHashMulti(0, typeid(*this).hash_code(), m_localeIdentifier);
}

Ref<TSFormatter> TSFormatter::copy() const
{
    Ref<TSFormatter> result = makeEmpty();
    result->takeSettings(*this);
    result->createFormatter();
    return result;
}

Ref<TSFormatter> TSFormatter::makeEmpty() const
{
    return makeRef<TSFormatter>();
}

void TSFormatter::takeSettings(const TSFormatter& other)
{
    m_localeIdentifier = other.m_localeIdentifier;
}

QVariant TSFormatter::valueForKey(const QString& key) const
{
    if (key == LocaleIdentifierArchiveKey)
        return m_localeIdentifier.isNull() ? QVariant() : QVariant(m_localeIdentifier);
    raiseUnknownKey(key);
}

void TSFormatter::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == LocaleIdentifierArchiveKey)
        return setLocaleIdentifier(value.isNull() ? QString() : value.toString());
    raiseUnknownKey(key);
}

void TSFormatter::raiseUnknownKey(const QString& key) const
{
    throw Exception(QStringLiteral("NSUnknownKeyException"),
        QStringLiteral("%1: this class is not key value coding-compliant for the key %2.")
            .arg(archiveClassName(), key));
}

QString TSFormatter::archiveClassName() const
{
    return archiveClassChain().first();
}

QStringList TSFormatter::archiveClassChain() const
{
    return {QStringLiteral("TSFormatter"), QStringLiteral("NSObject")};
}

void TSFormatter::encodeWithCoder(KeyedArchiver& coder) const
{
    if (!m_localeIdentifier.isNull())
        coder.encodeString(m_localeIdentifier, LocaleIdentifierArchiveKey);
}

void TSFormatter::initWithCoder(KeyedUnarchiver& coder)
{
    if (coder.containsValueForKey(LocaleIdentifierArchiveKey))
        setLocaleIdentifier(coder.decodeString(LocaleIdentifierArchiveKey));
}
