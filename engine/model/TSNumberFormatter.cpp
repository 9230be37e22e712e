/*
 * Turns numbers into text from a handful of settings that are compiled into an ICU pattern and
 * format. Changing a setting rebuilds the format at once through createFormatter, which also
 * decides whether a faster hand-written path may stand in for ICU and hands observers new
 * attributes for negative values. stringWithDouble then tries the zero text, the hand-written text
 * and the ICU format, in that order. The settings travel through dictionaries, keyed archives and
 * key-value access, and the built format is derived from them again rather than stored.
 */
#include "TSNumberFormatter.h"

#include "TSDateSerial.h"
#include "TSDecimalDigits.h"
#include "TSICUSupport.h"
#include "TSPlatformLookups.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <cmath>
#include <unicode/dcfmtsym.h>
#include <unordered_map>

namespace {
// Keys of the dictionary form. They are spelled differently from the archive keys below, and the
// two sets are not interchangeable.
const QString DecimalsKey = QStringLiteral("Decimals");
const QString ThousandsSeparatorKey = QStringLiteral("ThousandsSeparator");
const QString NegativeFormatKey = QStringLiteral("NegativeFormat");
const QString ZeroFormatKey = QStringLiteral("ZeroFormat");
const QString PrefixKey = QStringLiteral("Prefix");
const QString SuffixKey = QStringLiteral("Suffix");

const QString DecimalPlacesArchiveKey = QStringLiteral("decimalPlaces");
const QString ThousandsSeparatorArchiveKey = QStringLiteral("thousandsSeparator");
const QString NegativeFormatArchiveKey = QStringLiteral("negativeFormat");
// Read by initWithCoder but not written by encodeWithCoder, which stores the negative format as an
// integer.
const QString NegativeInRedArchiveKey = QStringLiteral("negativeInRed");
const QString ZeroFormatArchiveKey = QStringLiteral("zeroFormat");
const QString PrefixArchiveKey = QStringLiteral("prefix");
const QString SuffixArchiveKey = QStringLiteral("suffix");

QString optionalString(const QVariant& value)
{
    // Keeps an absent text apart from an empty one: a null string is left out when the settings
    // are written, an empty one is stored.
    return value.isNull() ? QString() : value.toString();
}
}

TSNumberFormatter::TSNumberFormatter()
    : TSNumberFormatter(0, false, 0, 0, QString(), QString())
{
}

TSNumberFormatter::TSNumberFormatter(int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat,
    const QString& prefix, const QString& suffix)
    : TSNumberFormatter(Unbuilt(), decimals, thousandsSeparator, negativeFormat, zeroFormat, prefix, suffix)
{
    // Virtual calls made during construction resolve to this class, so a subclass's own pattern or
    // style would be ignored here. That is why subclasses go through the Unbuilt constructor
    // instead.
    createFormatter();
}

// Stores the settings and leaves the format null. Until createFormatter runs, currentFormatter
// builds a new format for each call that needs one.
TSNumberFormatter::TSNumberFormatter(Unbuilt, int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat,
    const QString& prefix, const QString& suffix)
    : m_decimals(decimals)
    , m_thousandsSeparator(thousandsSeparator)
    , m_negativeFormat(negativeFormat)
    , m_zeroFormat(zeroFormat)
    , m_prefix(prefix)
    , m_suffix(suffix)
{
}

// A plain number or percent format without grouping, prefix, suffix or a negative form of its
// own, in a locale of Latin digits, is written by hand from the shortest round-trip digits
// (which ICU rounds, half up here): ICU is too slow for whole columns of such numbers. The
// built format checks that both agree on a few probes and keeps ICU alone when they do not.
// Magnitudes from 1e15 on go to ICU: past 2^53 a whole number's own digits and its shortest
// ones part.
struct TSNumberFormatter::HandWritten {
    // createFormatter takes the hand-written path only for 0 to this many decimals.
    static constexpr int MostDecimals = 15;
    static constexpr int MostIntegerDigits = 20;
    int decimals = 0;
    // 2 for a percent, whose digits are those of the value times 100.
    int scale = 0;
    QString decimalSeparator;
    QString percent;

    // Null when the value is for ICU.
    QString text(double value) const
    {
        const double magnitude = std::fabs(value);
        // NaN and infinities fail the finite test and go to ICU together with the large
        // magnitudes.
        if (!std::isfinite(magnitude) || magnitude >= 1e15)
            return QString();
        // The digits read as a fraction times ten to the power of point: 1234.5 is "12345" with
        // point 4, and 0.00125 is "125" with point -2.
        TSDecimalDigits d = TSDecimalDigits::shortest(magnitude);
        // A percent moves the point instead of multiplying, which avoids a binary rounding error:
        // 0.125 becomes "125" with point 2, or 12.5. Zero has no digits, and moving its point
        // could only add integer zeros.
        if (d.count > 0)
            d.point += scale;
        // Keeps the digits up to the last decimal shown. 1.005 at two decimals keeps 1 + 2 = 3
        // digits of "1005" and gives 1.01, although the binary value lies slightly below the tie.
        // Rounding has to precede the integer part, since a carry can change it: 9.9999 becomes
        // 10.00.
        d.round(d.point + decimals, true);
        if (d.point > MostIntegerDigits)
            return QString();
        QString out;
        out.reserve(4 + std::max(d.point, 1) + decimals + percent.size());
        // The sign bit is tested rather than value < 0, so negative zero and negatives that round
        // to zero keep their minus: -0.00125 at two decimals gives -0.00.
        if (std::signbit(value))
            out.append(u'-');
        if (d.point <= 0) {
            out.append(u'0');
        } else {
            // Shortest digits carry no trailing zeros, so a whole number may need them added: 1200
            // is "12" with point 4, written as "12" and then "00".
            const int integerDigits = std::min(d.point, d.count);
            out.append(QLatin1StringView(d.digits, integerDigits));
            out.append(QString(d.point - integerDigits, u'0'));
        }
        if (decimals > 0) {
            out.append(decimalSeparator);
            int written = 0;
            // Zeros between the separator and the first digit. 0.00125 at four decimals was
            // rounded to "13" with point -2, so two zeros come first and the result is 0.0013.
            for (; written < -d.point && written < decimals; ++written)
                out.append(u'0');
            // Continues after the digits used for the integer part, or at the first digit when
            // there were none.
            const int first = std::max(d.point, 0);
            for (int k = first; k < d.count && written < decimals; ++k, ++written)
                out.append(QChar(char16_t(d.digits[k])));
            // Pads to the fixed number of decimals: 1.5 at three decimals gives 1.500.
            for (; written < decimals; ++written)
                out.append(u'0');
        }
        out.append(percent);
        return out;
    }
};

TSNumberFormatter::~TSNumberFormatter() = default;

bool TSNumberFormatter::defaultThousandsSeparator()
{
    const QVariant currencyFormat = userDefaultValue(QStringLiteral("NSPositiveCurrencyFormatString"));
    const QVariant separator = userDefaultValue(QStringLiteral("NSThousandsSeparator"));
    // The empty check matters because every string contains the empty one, which would otherwise
    // count as grouping.
    if (currencyFormat.typeId() == QMetaType::QString && separator.typeId() == QMetaType::QString)
        return !separator.toString().isEmpty() && currencyFormat.toString().contains(separator.toString());
    // Without those settings: as the current locale's currency pattern groups.
    std::unique_ptr<icu::DecimalFormat> currency = createDecimalFormat(resolvedLocale(QString()), UNUM_CURRENCY);
    if (!currency)
        return false;
    icu::UnicodeString pattern;
    currency->toPattern(pattern);
    // An ICU pattern marks grouping with a comma in every locale, including those that display
    // another separator.
    return pattern.indexOf(char16_t(u',')) >= 0;
}

Ref<TSNumberFormatter> TSNumberFormatter::formatter()
{
    return makeRef<TSNumberFormatter>(2, defaultThousandsSeparator(), 0, 0, QString(), QString());
}

Ref<TSNumberFormatter> TSNumberFormatter::formatterWithDecimals(int decimals, bool thousandsSeparator, int negativeFormat)
{
    return makeRef<TSNumberFormatter>(decimals, thousandsSeparator, negativeFormat, 0, QString(), QString());
}

Ref<TSFormatter> TSNumberFormatter::subclassWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    Ref<TSNumberFormatter> formatter = makeRef<TSNumberFormatter>();
    // Replaces the default settings and the format that the default constructor has just built.
    formatter->initWithDictionaryRepresentation(dictionary);
    return formatter;
}

QString TSNumberFormatter::stringWithDoubleDecimals(double value, int decimals, bool thousandsSeparators, const QString& localeIdentifier)
{
    // One formatter per setting and thread, kept: no formatter is reconfigured per value,
    // and none is shared between threads.
    struct Key {
        int decimals;
        bool grouping;
        QString locale;
        bool operator==(const Key& o) const
        {
            return decimals == o.decimals && grouping == o.grouping && sameText(locale, o.locale);
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return qHashMulti(0, k.decimals, k.grouping, k.locale); }
    };
    thread_local std::unordered_map<Key, Ref<TSNumberFormatter>, KeyHash> formatters;
    Key key{decimals, thousandsSeparators, localeIdentifier};
    auto it = formatters.find(key);
    if (it == formatters.end()) {
        // A simple bound on the cache: the whole map is dropped when full, rather than tracking
        // which entries were used last. The iterator is no longer valid after this, but emplace
        // assigns it anew below.
        if (formatters.size() >= 64)
            formatters.clear();
        Ref<TSNumberFormatter> formatter = makeRef<TSNumberFormatter>(decimals, thousandsSeparators, 0, 0, QString(), QString());
        // The constructor takes no locale, so it is set before the formatter is stored under a key
        // that includes it.
        formatter->setLocaleIdentifier(localeIdentifier);
        it = formatters.emplace(key, formatter).first;
    }
    // The date offset and locale map are placeholders, since stringWithDouble does not use them.
    return it->second->stringWithDouble(value, 0.0, QVariantMap());
}

void TSNumberFormatter::initWithDictionaryRepresentation(const QVariantMap& dictionary)
{
    TSFormatter::initWithDictionaryRepresentation(dictionary);
    // A missing key gives an invalid variant, which reads as 0 or false. A missing prefix or
    // suffix instead leaves the present text alone.
    m_decimals = dictionary.value(DecimalsKey).toInt();
    m_thousandsSeparator = dictionary.value(ThousandsSeparatorKey).toBool();
    m_negativeFormat = dictionary.value(NegativeFormatKey).toInt();
    m_zeroFormat = dictionary.value(ZeroFormatKey).toInt();
    if (dictionary.contains(PrefixKey))
        m_prefix = optionalString(dictionary.value(PrefixKey));
    if (dictionary.contains(SuffixKey))
        m_suffix = optionalString(dictionary.value(SuffixKey));
    // Runs last, because the pattern is built from all the fields set above.
    createFormatter();
}

QVariantMap TSNumberFormatter::dictionaryRepresentation() const
{
    QVariantMap dictionary = TSFormatter::dictionaryRepresentation();
    dictionary.insert(DecimalsKey, m_decimals);
    dictionary.insert(ThousandsSeparatorKey, m_thousandsSeparator);
    dictionary.insert(NegativeFormatKey, m_negativeFormat);
    dictionary.insert(ZeroFormatKey, m_zeroFormat);
    // Only a null text is omitted. An empty one is written, so reading the dictionary back
    // restores the same state.
    if (!m_prefix.isNull())
        dictionary.insert(PrefixKey, m_prefix);
    if (!m_suffix.isNull())
        dictionary.insert(SuffixKey, m_suffix);
    return dictionary;
}

int TSNumberFormatter::formatterStyle() const
{
    // buildDecimalFormatter passes this to ICU as the style to start from, before the pattern is
    // applied.
    return UNUM_DECIMAL;
}

void TSNumberFormatter::createFormatter()
{
    m_formatter = buildFormatter();
    // The previous hand-written texts belong to the old settings and would otherwise win over the
    // new format in stringWithDouble.
    m_handWritten = nullptr;
    const TSFormatterKind k = kind();
    // The mask ignores the red bit, which changes only the attributes and not the text. Any other
    // bit rules the fast path out: 33 leaves 32, the parentheses. The zero format needs no check,
    // as stringWithDouble handles it first.
    if (m_formatter && (k == TSFormatterKind::Number || k == TSFormatterKind::Percent) && !m_thousandsSeparator
        && (m_negativeFormat & ~NegativeRed) == 0 && m_prefix.isEmpty() && m_suffix.isEmpty() && m_decimals >= 0
        && m_decimals <= HandWritten::MostDecimals) {
        const icu::DecimalFormatSymbols& symbols = *m_formatter->decimalFormat().getDecimalFormatSymbols();
        auto hand = std::make_unique<HandWritten>();
        hand->decimals = m_decimals;
        hand->scale = k == TSFormatterKind::Percent ? 2 : 0;
        hand->decimalSeparator = toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
        if (k == TSFormatterKind::Percent)
            hand->percent = toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kPercentSymbol));
        // The probes cover signed zeros, ties, values that round to zero, carries into the integer
        // part and the largest whole number below the 1e15 limit. One mismatch is enough to leave
        // every value to ICU.
        static const double probes[] = {0.0, -0.0, 0.5, -0.5, 0.125, -0.00125, 1.005, 0.0049999, 2.5e-7, -2.5e-7,
            1234567.891, -98765.4321, 0.995, 9.9999, 123456789012.0, 999999999999999.0};
        // The hand-written digits are plain ASCII, so a locale with other digits has to stay with
        // ICU.
        bool agrees = hasLatinDigitSymbols(symbols);
        for (const double probe : probes)
            agrees = agrees && hand->text(probe) == m_formatter->format(probe);
        if (agrees)
            m_handWritten = std::move(hand);
    }
    QVariantMap attributes;
    if (m_negativeFormat & NegativeRed)
        attributes.insert(QStringLiteral("NSColor"), QColor(Qt::red));
    // Also called with an empty map, so that clearing the red bit removes the earlier colour. It
    // comes after the new format is in place, so an observer that asks for text in response gets
    // the new one.
    setTextAttributesForNegativeValues(attributes);
}

void TSNumberFormatter::invalidateFormatter()
{
    // Both have to go together: stringWithDouble tries the hand-written texts first and would keep
    // showing the old settings. Until the next createFormatter, text comes from transient formats.
    m_formatter.reset();
    m_handWritten = nullptr;
}

ObservationKey TSNumberFormatter::textAttributesForNegativeValuesKey()
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("textAttributesForNegativeValues"));
    return key;
}

void TSNumberFormatter::setTextAttributesForNegativeValues(const QVariantMap& attributes)
{
    // Every rebuilt format hands over new attributes: observers learn that the format changed.
    changeValueForKey(textAttributesForNegativeValuesKey(), [&] { m_textAttributesForNegativeValues = attributes; });
}

void TSNumberFormatter::settingChanged()
{
    createFormatter();
}

void TSNumberFormatter::setDecimals(int decimals)
{
    // An equal value returns early, which spares a rebuild and a notification to observers. The
    // other setters do the same.
    if (decimals == m_decimals)
        return;
    m_decimals = decimals;
    settingChanged();
}

void TSNumberFormatter::setThousandsSeparator(bool thousandsSeparator)
{
    if (thousandsSeparator == m_thousandsSeparator)
        return;
    m_thousandsSeparator = thousandsSeparator;
    settingChanged();
}

void TSNumberFormatter::setNegativeFormat(int negativeFormat)
{
    if (negativeFormat == m_negativeFormat)
        return;
    m_negativeFormat = negativeFormat;
    settingChanged();
}

void TSNumberFormatter::setZeroFormat(int zeroFormat)
{
    if (zeroFormat == m_zeroFormat)
        return;
    m_zeroFormat = zeroFormat;
    settingChanged();
}

void TSNumberFormatter::setPrefix(const QString& prefix)
{
    if (sameText(prefix, m_prefix))
        return;
    m_prefix = prefix;
    settingChanged();
}

void TSNumberFormatter::setSuffix(const QString& suffix)
{
    if (sameText(suffix, m_suffix))
        return;
    m_suffix = suffix;
    settingChanged();
}

QString TSNumberFormatter::quotedLiteral(const QString& text)
{
    QString doubled = text;
    // Inside pattern quotes, two apostrophes stand for one: o'clock becomes 'o''clock'. Quoting
    // also keeps characters such as # or ; from being read as pattern syntax.
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// Builds the positive and negative forms side by side. With grouping, two decimals, parentheses
// and the prefix $, the result is '$'#,##0.00;'($'#,##0.00')'.
QString TSNumberFormatter::buildPattern(const QString& classToken, const QString& literalBeforeSuffix) const
{
    const bool parentheses = m_negativeFormat & NegativeParentheses;
    QString positive;
    QString negative;

    if (parentheses) {
        if (!m_prefix.isEmpty()) {
            positive += quotedLiteral(m_prefix);
            // The parenthesis and the prefix share one quoted literal. Two adjacent literals would
            // put two apostrophes next to each other, which the pattern reads as an apostrophe to
            // display. The closing parenthesis is joined to the suffix for the same reason.
            negative += quotedLiteral(u'(' + m_prefix);
        } else {
            negative += quotedLiteral(QStringLiteral("("));
        }
    } else if (!m_prefix.isEmpty()) {
        positive += quotedLiteral(m_prefix);
        negative += quotedLiteral(m_prefix);
    }

    QString digits = m_thousandsSeparator ? QStringLiteral("#,##0") : QStringLiteral("0");
    // Each 0 is a required digit, so decimals are padded and not trimmed. Zero or negative
    // decimals add no fraction part.
    if (m_decimals > 0)
        digits += u'.' + QString(m_decimals, u'0');
    positive += digits + classToken;
    negative += digits + classToken;

    // Joined before quoting, so that literal text and suffix form a single literal.
    const QString back = literalBeforeSuffix + m_suffix;
    if (parentheses) {
        if (!back.isEmpty())
            positive += quotedLiteral(back);
        negative += quotedLiteral(back + u')');
    } else if (!back.isEmpty()) {
        positive += quotedLiteral(back);
        negative += quotedLiteral(back);
    }

    // Without the minus sign, negatives take an explicit form of their own: blanking the
    // minus symbol would also drop the minus of negative exponents.
    if (positive == negative && !(m_negativeFormat & NegativeNoMinus))
        return positive;
    return positive + u';' + negative;
}

std::unique_ptr<TSICUNumberFormat> TSNumberFormatter::buildDecimalFormatter(const QString& pattern, bool decimalsHalfUp, bool exponentSymbol) const
{
    // Callers have to expect null: stringWithDouble then shows "Error!" and formatString returns a
    // null string.
    if (m_decimals > MaxDecimals)
        return nullptr;
    std::unique_ptr<icu::DecimalFormat> format = createDecimalFormat(resolvedLocale(m_localeIdentifier), UNumberFormatStyle(formatterStyle()), pattern);
    if (!format)
        return nullptr;
    // ICU rounds ties to even by default, which would turn 0.125 into 0.12 at two decimals; half
    // up gives 0.13. Negative decimals are treated as 0.
    if (decimalsHalfUp) {
        format->setMaximumFractionDigits(std::max(m_decimals, 0));
        format->setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
    }
    // ICU exposes its symbols as const, so a copy is changed and then set back as a whole.
    icu::DecimalFormatSymbols symbols(*format->getDecimalFormatSymbols());
    // Some locales use another minus character. The fixed "-" also matches what the hand-written
    // path writes.
    symbols.setSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol, icu::UnicodeString(u"-"));
    if (exponentSymbol)
        symbols.setSymbol(icu::DecimalFormatSymbols::kExponentialSymbol, icu::UnicodeString(u"E"));
    format->setDecimalFormatSymbols(symbols);
    return TSICUNumberFormat::adopt(std::move(format), pattern);
}

std::unique_ptr<TSICUNumberFormat> TSNumberFormatter::buildFormatter() const
{
    // This pattern has no exponent, so the exponent symbol is left as the locale has it.
    return buildDecimalFormatter(buildPattern(QString(), QString()), true, false);
}

const TSICUNumberFormat* TSNumberFormatter::currentFormatter(std::unique_ptr<TSICUNumberFormat>& transient) const
{
    if (m_formatter)
        return m_formatter.get();
    // The caller's pointer owns this format and has to outlive the use of the returned raw
    // pointer. The member stays null, so the next call builds again.
    transient = buildFormatter();
    return transient.get();
}

QString TSNumberFormatter::zeroText(double value) const
{
    // The empty literal is not null, which is how callers tell "show nothing" from "format
    // normally". Negative zero also compares equal to 0, whereas 0.001 does not and still shows as
    // 0.00 at two decimals.
    return m_zeroFormat == ZeroEmpty && value == 0 ? QStringLiteral("") : QString();
}

QString TSNumberFormatter::stringWithDouble(double value, double, const QVariantMap&) const
{
    const QString zero = zeroText(value);
    if (!zero.isNull())
        return zero;
    // A null text means that this value is outside the hand-written range, and the ICU format
    // takes over.
    if (m_handWritten)
        if (QString text = m_handWritten->text(value); !text.isNull())
            return text;
    std::unique_ptr<TSICUNumberFormat> transient;
    const TSICUNumberFormat* format = currentFormatter(transient);
    return format ? format->format(value) : QStringLiteral("Error!");
}

QString TSNumberFormatter::stringWithDate(const QDateTime& date, double dateOffset, const QVariantMap& locale) const
{
    // An invalid date gives a null string rather than the text of some number.
    if (!date.isValid())
        return QString();
    return stringWithDouble(doubleValueWithDateOffset(date, dateOffset), dateOffset, locale);
}

QString TSNumberFormatter::formatString() const
{
    std::unique_ptr<TSICUNumberFormat> transient;
    const TSICUNumberFormat* format = currentFormatter(transient);
    return format ? format->pattern() : QString();
}

bool TSNumberFormatter::isEqual(const TSFormatter* other) const
{
    // The base comparison has to come first, as the cast below relies on it having accepted the
    // other formatter.
    if (!TSFormatter::isEqual(other))
        return false;
    const auto* o = static_cast<const TSNumberFormatter*>(other);
    return m_decimals == o->m_decimals && m_thousandsSeparator == o->m_thousandsSeparator
        && m_negativeFormat == o->m_negativeFormat && m_zeroFormat == o->m_zeroFormat
        && sameText(m_prefix, o->m_prefix) && sameText(m_suffix, o->m_suffix);
}

std::size_t TSNumberFormatter::hash() const
{
    // Uses the same settings as isEqual. A setting added to one belongs in the other, or equal
    // formatters could hash differently.
    return qHashMulti(TSFormatter::hash(), m_decimals, m_thousandsSeparator, m_negativeFormat, m_zeroFormat, m_prefix, m_suffix);
}

QVariant TSNumberFormatter::valueForKey(const QString& key) const
{
    if (key == QLatin1String("decimals"))
        return m_decimals;
    if (key == QLatin1String("thousandsSeparator"))
        return m_thousandsSeparator;
    if (key == QLatin1String("negativeFormat"))
        return m_negativeFormat;
    if (key == QLatin1String("zeroFormat"))
        return m_zeroFormat;
    // An absent text is reported as a null variant, and setValueForKey turns that back into a null
    // string.
    if (key == QLatin1String("prefix"))
        return m_prefix.isNull() ? QVariant() : QVariant(m_prefix);
    if (key == QLatin1String("suffix"))
        return m_suffix.isNull() ? QVariant() : QVariant(m_suffix);
    return TSFormatter::valueForKey(key);
}

void TSNumberFormatter::setValueForKey(const QVariant& value, const QString& key)
{
    // Each key goes through its setter, so a changed value rebuilds the format and notifies
    // observers. A value that cannot be converted to a number reads as 0.
    if (key == QLatin1String("decimals"))
        return setDecimals(value.toInt());
    if (key == QLatin1String("thousandsSeparator"))
        return setThousandsSeparator(value.toBool());
    if (key == QLatin1String("negativeFormat"))
        return setNegativeFormat(value.toInt());
    if (key == QLatin1String("zeroFormat"))
        return setZeroFormat(value.toInt());
    if (key == QLatin1String("prefix"))
        return setPrefix(optionalString(value));
    if (key == QLatin1String("suffix"))
        return setSuffix(optionalString(value));
    TSFormatter::setValueForKey(value, key);
}

QStringList TSNumberFormatter::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSNumberFormatter")} + TSFormatter::archiveClassChain();
}

void TSNumberFormatter::encodeWithCoder(KeyedArchiver& coder) const
{
    TSFormatter::encodeWithCoder(coder);
    coder.encodeInt32(m_decimals, DecimalPlacesArchiveKey);
    coder.encodeBool(m_thousandsSeparator, ThousandsSeparatorArchiveKey);
    coder.encodeInt32(m_negativeFormat, NegativeFormatArchiveKey);
    coder.encodeInt32(m_zeroFormat, ZeroFormatArchiveKey);
    // Leaving the key out is how an absent text is recorded, as initWithCoder then does not touch
    // the field.
    if (!m_prefix.isNull())
        coder.encodeString(m_prefix, PrefixArchiveKey);
    if (!m_suffix.isNull())
        coder.encodeString(m_suffix, SuffixArchiveKey);
}

void TSNumberFormatter::initWithCoder(KeyedUnarchiver& coder)
{
    TSFormatter::initWithCoder(coder);
    m_decimals = coder.containsValueForKey(DecimalPlacesArchiveKey) ? coder.decodeInt32(DecimalPlacesArchiveKey) : 0;
    m_thousandsSeparator = coder.containsValueForKey(ThousandsSeparatorArchiveKey) && coder.decodeBool(ThousandsSeparatorArchiveKey);
    // The boolean form takes precedence when present. True becomes 1 | 16 = 17, red without a
    // minus sign, and false becomes 0, the ordinary minus.
    if (coder.containsValueForKey(NegativeInRedArchiveKey))
        m_negativeFormat = coder.decodeBool(NegativeInRedArchiveKey) ? (NegativeRed | NegativeNoMinus) : 0;
    else if (coder.containsValueForKey(NegativeFormatArchiveKey))
        m_negativeFormat = coder.decodeInt32(NegativeFormatArchiveKey);
    // From here on a missing key keeps the field's present value, unlike the decimals and grouping
    // above, which fall back to 0 and false.
    if (coder.containsValueForKey(ZeroFormatArchiveKey))
        m_zeroFormat = coder.decodeInt32(ZeroFormatArchiveKey);
    if (coder.containsValueForKey(PrefixArchiveKey))
        m_prefix = coder.decodeString(PrefixArchiveKey);
    if (coder.containsValueForKey(SuffixArchiveKey))
        m_suffix = coder.decodeString(SuffixArchiveKey);
    // The archive holds settings only, so the format is built once all of them are read.
    createFormatter();
}

Ref<TSFormatter> TSNumberFormatter::makeEmpty() const
{
    return makeRef<TSNumberFormatter>();
}

void TSNumberFormatter::takeSettings(const TSFormatter& other)
{
    // The fields are copied past the setters, so these assignments cause no rebuild or
    // notification of their own. The built format is not copied: it is tied to its owner's
    // settings and has to be created or dropped separately.
    TSFormatter::takeSettings(other);
    const auto& o = static_cast<const TSNumberFormatter&>(other);
    m_decimals = o.m_decimals;
    m_thousandsSeparator = o.m_thousandsSeparator;
    m_negativeFormat = o.m_negativeFormat;
    m_zeroFormat = o.m_zeroFormat;
    m_prefix = o.m_prefix;
    m_suffix = o.m_suffix;
}
