#include "TSLocale.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/ures.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace {

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// What the platform knows of one locale, with its date patterns already in calendar notation.
struct PlatformSettings {
    QString shortDateFormat;
    QString shortDateTimeFormat;
    QString timeFormat;
    QString decimalSeparator;
    QString groupingSeparator;
    QString minusSign;
    QString negativePrefix;
    QString negativeSuffix;
};

QString datePattern(icu::DateFormat* format)
{
    icu::UnicodeString pattern;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format))
        simple->toPattern(pattern);
    return TSLocale::convertFormatterString(toQString(pattern));
}

// True when ICU holds data for the locale itself or one of its parents; an unknown
// language would otherwise silently give the data of ICU's default locale.
bool platformKnows(const icu::Locale& locale)
{
    if (locale.isBogus() || *locale.getName() == '\0')
        return false;
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* bundle = ures_open(nullptr, locale.getName(), &status);
    if (bundle)
        ures_close(bundle);
    return U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
}

// The settings of a locale; none when it names no locale the platform knows and fallback
// data is not wanted.
std::optional<PlatformSettings> platformSettings(const icu::Locale& locale, bool withFallback)
{
    if (locale.isBogus() || (!withFallback && !platformKnows(locale)))
        return std::nullopt;
    PlatformSettings settings;
    std::unique_ptr<icu::DateFormat> shortDate(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    std::unique_ptr<icu::DateFormat> shortDateTime(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kShort, icu::DateFormat::kShort, locale));
    std::unique_ptr<icu::DateFormat> mediumTime(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    settings.shortDateFormat = datePattern(shortDate.get());
    settings.shortDateTimeFormat = datePattern(shortDateTime.get());
    settings.timeFormat = datePattern(mediumTime.get());

    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(locale, status);
    if (U_SUCCESS(status)) {
        settings.decimalSeparator = toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
        settings.groupingSeparator = toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
        settings.minusSign = toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    }
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> number(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
    if (auto* decimal = dynamic_cast<icu::DecimalFormat*>(number.get()); decimal && U_SUCCESS(status)) {
        icu::UnicodeString prefix, suffix;
        settings.negativePrefix = toQString(decimal->getNegativePrefix(prefix));
        settings.negativeSuffix = toQString(decimal->getNegativeSuffix(suffix));
    }
    return settings;
}

void insertUnlessEmpty(QVariantMap& dictionary, const QString& key, const QString& value)
{
    if (!value.isEmpty())
        dictionary.insert(key, value);
}

// The ordering, separators and formats of a platform locale; keys without a value are left out.
void storeFormats(QVariantMap& dictionary, const PlatformSettings& settings)
{
    QString dateSeparator, timeSeparator, ordering;
    const QString shortDate = settings.shortDateFormat.isEmpty()
        ? QString()
        : TSLocale::convertDateFormatString(settings.shortDateFormat, &dateSeparator, nullptr, &ordering);
    const QString shortDateTime = settings.shortDateTimeFormat.isEmpty()
        ? QString()
        : TSLocale::convertDateFormatString(settings.shortDateTimeFormat, nullptr, &timeSeparator, nullptr);
    const QString time = TSLocale::convertTimeFormatString(settings.timeFormat);

    insertUnlessEmpty(dictionary, NSDateTimeOrdering, ordering);
    dictionary.insert(TSDateSeparator, dateSeparator.isEmpty() ? QStringLiteral("/") : dateSeparator);
    dictionary.insert(TSTimeSeparator, timeSeparator.isEmpty() ? QStringLiteral(":") : timeSeparator);
    insertUnlessEmpty(dictionary, TSMillisecondSeparator, settings.decimalSeparator);
    insertUnlessEmpty(dictionary, NSShortDateFormatString, shortDate);
    insertUnlessEmpty(dictionary, NSShortTimeDateFormatString, shortDateTime);
    insertUnlessEmpty(dictionary, NSTimeFormatString, time);
    insertUnlessEmpty(dictionary, NSDecimalSeparator, settings.decimalSeparator);
    insertUnlessEmpty(dictionary, NSThousandsSeparator, settings.groupingSeparator);
}

void storeNumberSigns(QVariantMap& dictionary, const PlatformSettings& settings)
{
    insertUnlessEmpty(dictionary, TSMinusSign, settings.minusSign);
    insertUnlessEmpty(dictionary, TSNegativePrefix, settings.negativePrefix);
    dictionary.insert(TSNegativeSuffix, settings.negativeSuffix);
}

void storeFixedNumberSigns(QVariantMap& dictionary)
{
    dictionary.insert(TSMinusSign, QStringLiteral("-"));
    dictionary.insert(TSNegativePrefix, QStringLiteral("-"));
    dictionary.insert(TSNegativeSuffix, QStringLiteral(""));
}

QVariantMap fixedLocale(const QString& type, const QString& argumentSeparator)
{
    QVariantMap dictionary;
    dictionary.insert(TSLocaleType, type);
    dictionary.insert(NSDateTimeOrdering, QStringLiteral("MDYH"));
    dictionary.insert(TSDateSeparator, QStringLiteral("/"));
    dictionary.insert(TSTimeSeparator, QStringLiteral(":"));
    dictionary.insert(TSMillisecondSeparator, QStringLiteral("."));
    dictionary.insert(NSShortDateFormatString, QStringLiteral("%m/%d/%Y"));
    dictionary.insert(NSShortTimeDateFormatString, QStringLiteral("%m/%d/%Y %H:%M:%S"));
    dictionary.insert(NSTimeFormatString, QStringLiteral("[#]:%M:%S"));
    dictionary.insert(NSDecimalSeparator, QStringLiteral("."));
    dictionary.insert(NSThousandsSeparator, QStringLiteral(","));
    storeFixedNumberSigns(dictionary);
    dictionary.insert(TSTwoDigitsYear, 29);
    dictionary.insert(TSArgumentSeparator, argumentSeparator);
    dictionary.insert(TSLocalizeFunctions, QStringLiteral("NO"));
    return dictionary;
}

// The dictionaries made from the process locale. They can be made again for tests, so each
// slot is an atomic pointer into storage that is never freed: readers take no lock and
// references handed out earlier stay valid.
struct SystemLocales {
    std::mutex mutex;
    QString identifierForTesting;
    std::atomic<const QVariantMap*> defaultLocale{nullptr};
    std::atomic<const QVariantMap*> appleWorksLocale{nullptr};
    std::atomic<const QVariantMap*> universalAccessLocale{nullptr};
    std::vector<std::unique_ptr<const QVariantMap>> storage;

    template <typename Make>
    const QVariantMap& get(std::atomic<const QVariantMap*>& slot, Make make)
    {
        if (const QVariantMap* made = slot.load(std::memory_order_acquire))
            return *made;
        std::lock_guard lock(mutex);
        const QVariantMap* made = slot.load(std::memory_order_relaxed);
        if (!made) {
            storage.push_back(std::make_unique<const QVariantMap>(make()));
            made = storage.back().get();
            slot.store(made, std::memory_order_release);
        }
        return *made;
    }

    // Called with the mutex held.
    icu::Locale systemLocale() const
    {
        if (identifierForTesting.isEmpty())
            return icu::Locale::getDefault();
        return icu::Locale(identifierForTesting.toUtf8().constData());
    }
};

SystemLocales& systemLocales()
{
    static SystemLocales locales;
    return locales;
}

// The formats of the system locale under the given type, with its number signs or the
// fixed ones. A system locale without data of its own takes ICU's fallback data. Only the makers of SystemLocales call this, with the mutex held.
QVariantMap systemDictionary(const QString& type, bool platformNumberSigns, const QString& localizeFunctions)
{
    const std::optional<PlatformSettings> settings = platformSettings(systemLocales().systemLocale(), true);
    QVariantMap dictionary;
    dictionary.insert(TSLocaleType, type);
    storeFormats(dictionary, settings.value_or(PlatformSettings{}));
    if (!platformNumberSigns)
        storeFixedNumberSigns(dictionary);
    else if (settings)
        storeNumberSigns(dictionary, *settings);
    dictionary.insert(TSTwoDigitsYear, 29);
    dictionary.insert(TSArgumentSeparator, QStringLiteral(";"));
    dictionary.insert(TSLocalizeFunctions, localizeFunctions);
    return dictionary;
}

struct IdentifierLocales {
    std::shared_mutex mutex;
    std::map<QString, QVariantMap> dictionaries;
};

IdentifierLocales& identifierLocales()
{
    static IdentifierLocales locales;
    return locales;
}

std::atomic<bool> localizeFunctionsFlag{false};

struct LocalizeFunctionsObservers {
    std::mutex mutex;
    std::vector<void (*)()> observers;
};

LocalizeFunctionsObservers& localizeFunctionsObservers()
{
    static LocalizeFunctionsObservers observers;
    return observers;
}

// The calendar-notation directive for a run of one ICU pattern letter; empty when the
// letter has none, so that the run stays literal text.
QString directiveForPatternRun(QChar letter, qsizetype count)
{
    switch (letter.unicode()) {
    case 'y':
        return QStringLiteral("%Y");
    case 'M':
    case 'L':
        return count == 1 ? QStringLiteral("%1m")
            : count == 2  ? QStringLiteral("%m")
            : count == 3  ? QStringLiteral("%b")
                          : QStringLiteral("%B");
    case 'd':
        return count == 1 ? QStringLiteral("%e") : QStringLiteral("%d");
    case 'H':
    case 'k':
        return count == 1 ? QStringLiteral("%1H") : QStringLiteral("%H");
    case 'h':
    case 'K':
        return count == 1 ? QStringLiteral("%1I") : QStringLiteral("%I");
    case 'm':
        return QStringLiteral("%M");
    case 's':
        return QStringLiteral("%S");
    case 'S':
        return QStringLiteral("%F");
    case 'a':
    case 'b':
    case 'B':
        return QStringLiteral("%p");
    case 'E':
        return count <= 3 ? QStringLiteral("%a") : QStringLiteral("%A");
    default:
        return {};
    }
}

void appendLiteral(QString& result, QChar c)
{
    if (c == u'%')
        result += u"%%";
    else
        result += c;
}

bool isPatternLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

const QVariantMap& TSLocale::defaultLocale()
{
    SystemLocales& locales = systemLocales();
    return locales.get(locales.defaultLocale,
                       [] { return systemDictionary(TSDefaultLocaleType, true, QStringLiteral("YES")); });
}

const QVariantMap& TSLocale::internalLocale()
{
    static const QVariantMap dictionary = fixedLocale(TSInternalLocaleType, QStringLiteral(";"));
    return dictionary;
}

const QVariantMap& TSLocale::excelLocale()
{
    static const QVariantMap dictionary = fixedLocale(TSExcelLocaleType, QStringLiteral(","));
    return dictionary;
}

const QVariantMap& TSLocale::openDocumentLocale()
{
    static const QVariantMap dictionary = fixedLocale(TSOpenDocumentLocaleType, QStringLiteral(";"));
    return dictionary;
}

const QVariantMap& TSLocale::appleWorksLocale()
{
    SystemLocales& locales = systemLocales();
    return locales.get(locales.appleWorksLocale,
                       [] { return systemDictionary(TSAppleWorksLocaleType, false, QStringLiteral("NO")); });
}

const QVariantMap& TSLocale::universalAccessLocale()
{
    // Made outside the maker below: the maker runs with the mutex held.
    const QVariantMap& base = defaultLocale();
    SystemLocales& locales = systemLocales();
    return locales.get(locales.universalAccessLocale, [&base] {
        QVariantMap dictionary = base;
        dictionary.insert(TSLocaleType, TSUniversalAccessLocaleType);
        return dictionary;
    });
}

const QVariantMap& TSLocale::localeWithLocaleIdentifier(const QString& identifier)
{
    IdentifierLocales& locales = identifierLocales();
    {
        std::shared_lock lock(locales.mutex);
        if (auto found = locales.dictionaries.find(identifier); found != locales.dictionaries.end())
            return found->second;
    }
    const QVariantMap& base = defaultLocale();
    std::unique_lock lock(locales.mutex);
    if (auto found = locales.dictionaries.find(identifier); found != locales.dictionaries.end())
        return found->second;

    QVariantMap dictionary = base;
    const icu::Locale locale(identifier.toUtf8().constData());
    if (const auto settings = platformSettings(locale, false)) {
        dictionary.insert(TSLocaleType, identifier);
        // The identifier's own values replace every platform-derived key of the copy.
        for (const QString& key : {NSDateTimeOrdering, TSMillisecondSeparator, NSShortDateFormatString,
                                   NSShortTimeDateFormatString, NSTimeFormatString, NSDecimalSeparator,
                                   NSThousandsSeparator, TSMinusSign, TSNegativePrefix, TSNegativeSuffix})
            dictionary.remove(key);
        storeFormats(dictionary, *settings);
        storeNumberSigns(dictionary, *settings);
    }
    return locales.dictionaries.emplace(identifier, std::move(dictionary)).first->second;
}

bool TSLocale::localizeFunctions()
{
    return localizeFunctionsFlag.load(std::memory_order_acquire);
}

void TSLocale::setLocalizeFunctions(bool localize)
{
    localizeFunctionsFlag.store(localize, std::memory_order_release);
    std::vector<void (*)()> observers;
    {
        LocalizeFunctionsObservers& registry = localizeFunctionsObservers();
        std::lock_guard lock(registry.mutex);
        observers = registry.observers;
    }
    for (auto observer : observers)
        observer();
}

void TSLocale::addLocalizeFunctionsObserver(void (*observer)())
{
    if (!observer)
        return;
    LocalizeFunctionsObservers& registry = localizeFunctionsObservers();
    std::lock_guard lock(registry.mutex);
    if (std::find(registry.observers.begin(), registry.observers.end(), observer) == registry.observers.end())
        registry.observers.push_back(observer);
}

QString TSLocale::convertDateFormatString(const QString& format, QString* separator, QString* timeSeparator,
                                          QString* ordering)
{
    QString result;
    QString fieldOrder;
    QString time;           // the time separator found after the hours
    QString secondsSuffix;  // that separator followed by the seconds directive
    const qsizetype length = format.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar ch = format.at(i);
        if (ch != u'%') {
            result += ch;
            if (separator && separator->isEmpty() && (ch == u'-' || ch == u'.' || ch == u'/'))
                *separator = ch;
            ++i;
            continue;
        }
        result += u'%';
        if (i + 1 >= length)
            break;
        QChar c = format.at(i + 1);
        i += 2;
        if (c == u'1') {  // "drop the leading zero": the engine always writes it
            if (i >= length)
                break;
            c = format.at(i);
            ++i;
        }
        if (c == u'e')
            c = u'd';
        else if (c == u'y')
            c = u'Y';
        if (ordering) {
            if (c == u'm' || c == u'b')
                fieldOrder += u'M';
            else if (c == u'd')
                fieldOrder += u'D';
            else
                fieldOrder += c;
        }
        result += c;
        if ((c == u'H' || c == u'I') && i < length && time.isEmpty()) {
            time = format.at(i);
            secondsSuffix = time + QStringLiteral("%S");
            if (timeSeparator && timeSeparator->isEmpty())
                *timeSeparator = time;
        } else if (c == u'M' && !secondsSuffix.isEmpty()
                   && !QStringView(format).mid(i).startsWith(secondsSuffix)) {
            result += secondsSuffix;
        }
    }
    if (ordering) {
        fieldOrder += u'H';
        if (ordering->isEmpty())
            *ordering = fieldOrder;
    }
    return result;
}

QString TSLocale::convertTimeFormatString(const QString& format)
{
    QString result = format;
    result.replace(QStringLiteral("%1H"), QStringLiteral("[#]"));
    result.replace(QStringLiteral("%H"), QStringLiteral("[##]"));
    result.replace(QStringLiteral("%1I"), QStringLiteral("[*]"));
    result.replace(QStringLiteral("%I"), QStringLiteral("[**]"));
    return result;
}

QString TSLocale::convertFormatterString(const QString& pattern)
{
    QString result;
    const qsizetype length = pattern.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // '' is one apostrophe; otherwise the text up to the closing quote is literal.
            if (i + 1 < length && pattern.at(i + 1) == u'\'') {
                result += u'\'';
                i += 2;
                continue;
            }
            ++i;
            while (i < length) {
                if (pattern.at(i) == u'\'') {
                    if (i + 1 < length && pattern.at(i + 1) == u'\'') {
                        result += u'\'';
                        i += 2;
                        continue;
                    }
                    break;
                }
                appendLiteral(result, pattern.at(i));
                ++i;
            }
            ++i;  // past the closing quote
            continue;
        }
        if (isPatternLetter(c)) {
            qsizetype run = 1;
            while (i + run < length && pattern.at(i + run) == c)
                ++run;
            const QString directive = directiveForPatternRun(c, run);
            if (directive.isEmpty())
                result += pattern.mid(i, run);
            else
                result += directive;
            i += run;
            continue;
        }
        appendLiteral(result, c);
        ++i;
    }
    return result;
}

void TSLocale::setSystemLocaleIdentifierForTesting(const QString& identifier)
{
    SystemLocales& locales = systemLocales();
    std::lock_guard lock(locales.mutex);
    locales.identifierForTesting = identifier;
    locales.defaultLocale.store(nullptr, std::memory_order_release);
    locales.appleWorksLocale.store(nullptr, std::memory_order_release);
    locales.universalAccessLocale.store(nullptr, std::memory_order_release);
}
