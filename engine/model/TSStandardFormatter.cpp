#include "TSStandardFormatter.h"

#include "TSDateSerial.h"
#include "TSDecimalDigits.h"
#include "TSICUSupport.h"

#include <QDateTime>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <unicode/dcfmtsym.h>

// The general format shows up to nine fraction digits, fewer as the integer part grows,
// none from ten integer digits on, and "0.#####E00" from 1e11 on; ties round to even.
//
// ICU builds one formatter per fraction-digit count and one for the exponent form. Because
// ICU is too slow for whole sheets of numbers, the common case (Latin digits) formats by
// hand from the shortest round-trip digits, which is exactly what ICU rounds: the built
// formatter checks that both agree on a few probes and keeps ICU alone when they do not.

namespace {
constexpr double ScientificThreshold = 1e11;
constexpr int MaxFractionDigits = 9;
constexpr int ScientificDigits = 6;

// The number of fraction digits for a magnitude below the threshold (0 to 9).
int fractionDigitsFor(double magnitude)
{
    int n = MaxFractionDigits;
    for (double y = magnitude; y >= 10 && n > 0; y /= 10)
        --n;
    return n;
}

class TextBuffer {
public:
    void append(char16_t c) { m_text[m_size++] = c; }
    void append(const QString& s)
    {
        for (QChar c : s)
            m_text[m_size++] = c.unicode();
    }
    void appendDigits(const char* digits, int count)
    {
        for (int i = 0; i < count; ++i)
            m_text[m_size++] = char16_t(digits[i]);
    }
    void appendZeros(int count)
    {
        for (int i = 0; i < count; ++i)
            m_text[m_size++] = u'0';
    }
    QString text() const { return QString(reinterpret_cast<const QChar*>(m_text), m_size); }

private:
    // Room for the longest text: sign, 11 integer digits, separator and 9 fraction digits, or
    // a mantissa of 6 digits with an exponent of up to 3 digits; symbols are at most 8 long.
    char16_t m_text[96];
    int m_size = 0;
};
}

struct TSStandardFormatter::Engine {
    // ICU formatters, by number of fraction digits, and the exponent form.
    std::unique_ptr<TSICUNumberFormat> plain[MaxFractionDigits + 1];
    // By number of mantissa fraction digits; the last one is the usual form.
    std::unique_ptr<TSICUNumberFormat> scientific[ScientificDigits];
    // The hand-made path, when the locale writes Latin digits and agrees with ICU.
    bool fast = false;
    QString decimalSeparator, minusSign, nan, infinity;

    // `most` caps the fraction digits (of the mantissa in exponent form).
    QString icuText(double value, int most) const
    {
        if (value == 0)
            return plain[0]->format(0.0);
        const double magnitude = std::fabs(value);
        if (magnitude >= ScientificThreshold)
            return scientific[std::min(most, ScientificDigits - 1)]->format(value);
        return plain[std::min(most, fractionDigitsFor(magnitude))]->format(value);
    }

    QString fastText(double value, int most) const
    {
        if (std::isnan(value))
            return nan;
        TextBuffer out;
        if (value == 0) {
            out.append(u'0');
            return out.text();
        }
        if (std::signbit(value))
            out.append(minusSign);
        const double magnitude = std::fabs(value);
        if (std::isinf(magnitude)) {
            out.append(infinity);
            return out.text();
        }
        if (magnitude < ScientificThreshold && magnitude == std::trunc(magnitude)) {
            // A whole number shows its integer digits, nothing to round: the common case of a
            // sheet, and the shortest-digits search is most of the cost of a number's text.
            char digits[24];
            const auto r = std::to_chars(digits, digits + sizeof digits, std::uint64_t(magnitude));
            out.appendDigits(digits, int(r.ptr - digits));
            return out.text();
        }
        TSDecimalDigits d = TSDecimalDigits::shortest(magnitude);
        if (magnitude >= ScientificThreshold) {
            d.round(1 + std::min(most, ScientificDigits - 1));
            out.appendDigits(d.digits, 1);
            if (d.count > 1) {
                out.append(decimalSeparator);
                out.appendDigits(d.digits + 1, d.count - 1);
            }
            out.append(u'E');
            const int exponent = d.point - 1;
            if (exponent < 0)
                out.append(minusSign);
            char digits[8];
            const auto r = std::to_chars(digits, digits + sizeof digits, std::abs(exponent));
            out.appendZeros(2 - int(r.ptr - digits));
            out.appendDigits(digits, int(r.ptr - digits));
            return out.text();
        }
        d.round(d.point + std::min(most, fractionDigitsFor(magnitude)));
        if (d.point <= 0) {
            out.append(u'0');
        } else {
            const int integerDigits = std::min(d.point, d.count);
            out.appendDigits(d.digits, integerDigits);
            out.appendZeros(d.point - integerDigits);
        }
        if (d.count > d.point) {
            out.append(decimalSeparator);
            if (d.point < 0)
                out.appendZeros(-d.point);
            const int first = std::max(d.point, 0);
            out.appendDigits(d.digits + first, d.count - first);
        }
        return out.text();
    }

    QString text(double value, int most = MaxFractionDigits) const
    {
        return fast ? fastText(value, most) : icuText(value, most);
    }
};

namespace {
std::unique_ptr<TSICUNumberFormat> makeGeneralFormat(const icu::Locale& locale, UNumberFormatStyle style, const QString& pattern)
{
    std::unique_ptr<icu::DecimalFormat> format = createDecimalFormat(locale, style, pattern);
    if (!format)
        return nullptr;
    if (style == UNUM_SCIENTIFIC) {
        icu::DecimalFormatSymbols symbols(*format->getDecimalFormatSymbols());
        symbols.setSymbol(icu::DecimalFormatSymbols::kExponentialSymbol, icu::UnicodeString(u"E"));
        format->setDecimalFormatSymbols(symbols);
    }
    format->setGroupingUsed(false);
    return TSICUNumberFormat::adopt(std::move(format), pattern);
}

}

TSStandardFormatter::TSStandardFormatter()
{
    createFormatter();
}

TSStandardFormatter::~TSStandardFormatter() = default;

TSStandardFormatter* TSStandardFormatter::formatter()
{
    static const Ref<TSStandardFormatter> shared = makeRef<TSStandardFormatter>();
    return shared.get();
}

Ref<TSFormatter> TSStandardFormatter::subclassWithDictionaryRepresentation(const QVariantMap&)
{
    return formatter();
}

void TSStandardFormatter::createFormatter()
{
    m_engine.reset();
    const icu::Locale locale = resolvedLocale(m_localeIdentifier);
    auto engine = std::make_unique<Engine>();
    for (int n = 0; n <= MaxFractionDigits; ++n) {
        const QString pattern = n == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(n, u'#');
        engine->plain[n] = makeGeneralFormat(locale, UNUM_DECIMAL, pattern);
        if (!engine->plain[n])
            return;
    }
    for (int n = 0; n < ScientificDigits; ++n) {
        const QString pattern = n == 0 ? QStringLiteral("0E00") : QStringLiteral("0.") + QString(n, u'#') + QStringLiteral("E00");
        engine->scientific[n] = makeGeneralFormat(locale, UNUM_SCIENTIFIC, pattern);
        if (!engine->scientific[n])
            return;
    }

    const icu::DecimalFormatSymbols& symbols = *engine->plain[0]->decimalFormat().getDecimalFormatSymbols();
    engine->decimalSeparator = toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    engine->minusSign = toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    engine->nan = toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kNaNSymbol));
    engine->infinity = toQString(symbols.getSymbol(icu::DecimalFormatSymbols::kInfinitySymbol));
    const bool shortSymbols = engine->decimalSeparator.size() <= 8 && engine->minusSign.size() <= 8
        && engine->infinity.size() <= 8;
    if (shortSymbols && hasLatinDigitSymbols(symbols)) {
        static const double probes[] = {0.0, -0.0, 0.5, -98765432100.0, -1234.56789012345, 1234567890.5, 2.5e-9,
            -2.468013579e11, 9.9999996e11, std::nan(""), -INFINITY, INFINITY};
        engine->fast = true;
        for (double probe : probes)
            for (int most : {MaxFractionDigits, 2, 0})
                if (engine->fastText(probe, most) != engine->icuText(probe, most))
                    engine->fast = false;
    }
    m_engine = std::move(engine);
}

QString TSStandardFormatter::stringWithDouble(double value, double, const QVariantMap&) const
{
    if (!m_engine)
        return QStringLiteral("Error!");
    return m_engine->text(value);
}

QString TSStandardFormatter::stringWithDouble(double value, int mostFractionDigits) const
{
    if (!m_engine)
        return QStringLiteral("Error!");
    return m_engine->text(value, std::clamp(mostFractionDigits, 0, MaxFractionDigits));
}

QString TSStandardFormatter::stringWithDate(const QDateTime& date, double dateOffset, const QVariantMap& locale) const
{
    if (!date.isValid())
        return QString();
    return stringWithDouble(doubleValueWithDateOffset(date, dateOffset), dateOffset, locale);
}

QStringList TSStandardFormatter::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSStandardFormatter")} + TSFormatter::archiveClassChain();
}

Ref<TSFormatter> TSStandardFormatter::makeEmpty() const
{
    return makeRef<TSStandardFormatter>();
}
