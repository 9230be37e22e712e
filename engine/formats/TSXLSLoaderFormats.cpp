// Excel number-format codes as engine formatters.

#include "TSXLSLoader.h"

#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSDatePattern.h"
#include "TSICUSupport.h"
#include "TSLocale.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSStandardFormatter.h"
#include "TSTextFormatter.h"
#include "TSXLSFormat.h"

#include <QRegularExpression>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

namespace {

// The en_US patterns of the date formatter's styles: date styles 0 to 4, time styles 0 to 2.
struct StylePattern {
    int dateStyle;
    int timeStyle;
    // The key of the search in dateFormatterForString, which compares it whole and
    // case-sensitively.
    QString pattern;
};

// Built on the first call and kept for the rest of the run. The list holds at most 14 entries:
// five date styles by three time styles, less the pair of none and none.
const std::vector<StylePattern>& americanStylePatterns()
{
    static const std::vector<StylePattern> patterns = [] {
        // Engine style codes to ICU's: none, short, medium, long, full.
        static constexpr icu::DateFormat::EStyle Icu[] = {icu::DateFormat::kNone, icu::DateFormat::kShort,
                                                          icu::DateFormat::kMedium, icu::DateFormat::kLong,
                                                          icu::DateFormat::kFull};
        std::vector<StylePattern> list;
        const icu::Locale locale("en_US");
        for (int date = 0; date <= 4; ++date) {
            for (int time = 0; time <= 2; ++time) {
                if (date == 0 && time == 0)
                    continue;
                std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(Icu[date], Icu[time], locale));
                // The cast gives null both for a failed creation and for a format of another
                // class, so either way the pair of styles is left out of the list.
                auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
                if (!simple)
                    continue;
                icu::UnicodeString pattern;
                simple->toPattern(pattern);
                list.push_back({date, time, toQString(pattern)});
            }
        }
        return list;
    }();
    return patterns;
}

// A bracketed section that only colours or localises the code: [Red], [Cyan], [Color12],
// [$-409], [$-F800] and conditions such as [>=100]. Elapsed times ([h], [mm]) and currency
// symbols ([$€-407]) are not among them.
bool isDecorationTag(const QString& content)
{
    // The locale form needs the hyphen straight after the dollar sign: [$-409] matches, while
    // [$€-407] has a symbol in between and stays in the code for numberFormatterForCode.
    static const QRegularExpression decoration(QStringLiteral(
        "^(black|blue|cyan|green|magenta|red|white|yellow|color\\s*\\d+|\\$-[0-9a-f]+|[<>=].*)$"),
        QRegularExpression::CaseInsensitiveOption);
    return decoration.match(content).hasMatch();
}

// The code without its decoration tags; `keepRed` leaves [Red], which the number formats read.
QString withoutDecorationTags(const QString& code, bool keepRed)
{
    QString result;
    result.reserve(code.size());
    qsizetype i = 0;
    while (i < code.size()) {
        if (code[i] == u'"') {
            // Quoted text is literal, brackets included.
            const qsizetype end = code.indexOf(u'"', i + 1);
            // An unmatched quote takes the rest of the code with it, so no tag behind it is
            // removed.
            const qsizetype stop = end < 0 ? code.size() : end + 1;
            result += code.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (code[i] == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            // Without a closing bracket, indexOf gives -1 and the bracket is copied below like any
            // other character.
            if (end > i) {
                const QString content = code.mid(i + 1, end - i - 1);
                if (isDecorationTag(content) && !(keepRed && content.compare(QLatin1String("red"), Qt::CaseInsensitive) == 0)) {
                    i = end + 1;
                    continue;
                }
            }
        }
        // For a bracket that is no decoration only the "[" is copied here; its content follows one
        // character at a time, so [h] comes through whole.
        result += code[i];
        ++i;
    }
    return result;
}

// The code with every double-quoted text taken out; an unmatched quote stays.
QString withoutQuotedText(QString code)
{
    qsizetype open = code.indexOf(u'"');
    while (open >= 0) {
        const qsizetype close = code.indexOf(u'"', open + 1);
        if (close < 0)
            break;
        code.remove(open, close - open + 1);
        // The search resumes at the same index because the removal has moved the following text
        // there. The code 0" days" becomes 0, so the letters of the unit cannot make it a date
        // code.
        open = code.indexOf(u'"', open);
    }
    return code;
}

// The first section of a code of several (positive; negative; zero; text): up to the first
// ";" that no quotes, brackets or backslash hide.
QString firstSection(const QString& code)
{
    bool quoted = false;
    bool bracketed = false;
    // Quotes are tested first, so brackets and backslashes within quoted text count as text. A
    // backslash skips the character after it, which keeps an escaped ";" from ending the section.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\')
            ++i;
        else if (c == u'[')
            bracketed = true;
        else if (c == u']')
            bracketed = false;
        else if (c == u';' && !bracketed)
            return code.left(i);
    }
    return code;
}

// Expects a code without quoted text and without decoration tags other than [Red]. One date or
// time letter is enough unless a marker of a number code is present: [h]:mm is a date code, while
// a code with [Red], a currency tag or ,##0 is not.
bool isDateCode(const QString& stripped)
{
    static const QString letters = QStringLiteral("dmyhsDMYH");
    bool hasLetter = false;
    for (const QChar c : stripped)
        if (letters.contains(c)) {
            hasLetter = true;
            break;
        }
    if (!hasLetter)
        return false;
    const QString upper = stripped.toUpper();
    for (const char* marker : {"[RED]", "[$", "_-*", "_(*", "_($", "_-[$", "_([$", ",##0"})
        if (upper.contains(QLatin1String(marker)))
            return false;
    return true;
}

// Falls back from the given locale to the default locale and then to a point, so the result is
// never empty.
QString decimalSeparator(const QVariantMap& locale)
{
    const QString separator = locale.value(NSDecimalSeparator).toString();
    if (!separator.isEmpty())
        return separator;
    const QString fallback = TSLocale::defaultLocale().value(NSDecimalSeparator).toString();
    return fallback.isEmpty() ? QStringLiteral(".") : fallback;
}

// Rewrites the code step by step into an ICU date pattern, then prefers a standard style over a
// custom pattern. The replacements depend on their order, since each works on what the earlier
// ones left.
Ref<TSFormatter> dateFormatterForCode(const QString& code, const QVariantMap& locale)
{
    QString p = withoutDecorationTags(code, false).toLower();
    const QString decimal = decimalSeparator(locale);
    // Elapsed hours go to capitals first. In a 24-hour code the replacement of "hh" below would
    // otherwise shorten [hh] to [H].
    p.replace(QLatin1String("[hh]"), QLatin1String("[HH]"));
    p.replace(QLatin1String("[h]"), QLatin1String("[H]"));
    // Must be read before the marker becomes "a", and the marker must be gone before the month
    // steps, which would turn its letters m into M.
    const bool twelveHour = p.contains(QLatin1String("am/pm"));
    p.replace(QLatin1String("am/pm"), QLatin1String("a"));
    if (!twelveHour) {
        // ICU reads h as the 12-hour and H as the 24-hour clock. Two letters are replaced before
        // one, so h:mm and hh:mm both give H:mm.
        p.replace(QLatin1String("hh"), QLatin1String("H"));
        p.replace(QLatin1String("h"), QLatin1String("H"));
    }
    // Excel writes months and minutes both as m. An m next to a colon is a minute and is parked as
    // x while the others become M, then it is put back: m/d/yyyy H:mm goes through M/d/yyyy H:xx
    // to M/d/yyyy H:mm. Longer runs come before shorter ones, or dddd would end as EEEd.
    static const std::pair<const char*, const char*> Steps[] = {
        {":mm", ":xx"}, {":m", ":x"}, {"mm:", "xx:"}, {"m:", "x:"},
        {"nnnn", "EEEE"}, {"dddd", "EEEE"}, {"ddd", "EEE"},
        {"mmmm", "MMMM"}, {"mmm", "MMM"}, {"mm", "MM"}, {"m", "M"},
        {":xx", ":mm"}, {":x", ":m"}, {"xx:", "mm:"}, {"x:", "m:"},
    };
    for (const auto& [from, to] : Steps)
        p.replace(QLatin1String(from), QLatin1String(to));
    // The longest fraction goes first, as ".0" would also match the start of ".000" and leave two
    // zeros behind. With a comma as separator, ss.0 becomes ss,S.
    p.replace(QLatin1String(".000"), decimal + QLatin1String("SSS"));
    p.replace(QLatin1String(".00"), decimal + QLatin1String("SS"));
    p.replace(QLatin1String(".0"), decimal + QLatin1String("S"));
    p.remove(u'\\');
    p.remove(QLatin1String(";@"));
    // ICU marks literal text with single quotes where Excel uses double ones.
    p.replace(u'"', u'\'');

    if (Ref<TSFormatter> standard = TSXLSLoader::dateFormatterForString(p))
        return standard;
    // Starts from the short date style's own pattern, so the order of its parts is kept, and sets
    // the day, month and year to the given numbers. The three results are added rather than joined
    // with ||, so that all three replacements run. When none changes anything, the style itself is
    // returned.
    auto shortDateWith = [](int day, int month, int year) -> Ref<TSFormatter> {
        Ref<TSDateFormatter> shortDate = TSDateFormatter::formatterWithDateStyle(1, 0);
        QString pattern = shortDate->formatString();
        const int changed = replaceDayBy(pattern, day) + replaceMonthBy(pattern, month) + replaceYearBy(pattern, year);
        if (changed > 0)
            return TSCustomDateFormatter::formatterWithFormatString(pattern);
        return shortDate;
    };
    // This and the next two comparisons use the code as it was passed in, not the rewritten
    // pattern.
    if (code == QLatin1String("mm/dd/yy"))
        return shortDateWith(2, 2, 2);
    if (code == QLatin1String("m/d/yyyy"))
        return shortDateWith(1, 1, 4);
    if (code == QLatin1String("m/d")) {
        const QString ordering = locale.value(NSDateTimeOrdering).toString();
        QString separator = locale.value(TSDateSeparator).toString();
        if (separator.isEmpty())
            separator = QStringLiteral("/");
        const qsizetype month = ordering.indexOf(u'M');
        const qsizetype day = ordering.indexOf(u'D');
        // An ordering that starts with MD gives M/d and one that starts with DM gives d/M. Without
        // an M in the ordering, as with an empty locale, the day comes first.
        const bool monthFirst = month >= 0 && (day < 0 || month < day);
        return TSCustomDateFormatter::formatterWithFormatString(monthFirst ? QLatin1String("M") + separator + QLatin1String("d")
                                                                           : QLatin1String("d") + separator + QLatin1String("M"));
    }
    return TSCustomDateFormatter::formatterWithFormatString(p);
}

// The prefix and suffix of a number code: its quoted texts before the first digit
// placeholder, and the first one after it within the positive section.
void numberAffixes(const QString& code, QString* prefix, QString* suffix)
{
    // These positions are taken in the whole code, quoted text included. Both outputs stay as the
    // caller set them when no quoted text qualifies.
    const qsizetype firstHash = code.indexOf(u'#');
    const qsizetype firstZero = code.indexOf(u'0');
    const qsizetype firstSection = code.indexOf(u';');
    const qsizetype accountingDash = code.indexOf(QLatin1String("\"-\"??"));
    bool havePrefix = false;
    qsizetype open = code.indexOf(u'"');
    while (open >= 0) {
        if (open == accountingDash)
            return;
        const qsizetype close = code.indexOf(u'"', open + 1);
        if (close < 0)
            return;
        QString text = code.mid(open + 1, close - open - 1);
        // Spaces just before the quote belong to the text: 0 "kg" gives the suffix " kg", with its
        // space.
        for (qsizetype i = open - 1; i >= 0 && code[i] == u' '; --i)
            text.prepend(u' ');
        const bool beforeDigits = (firstHash >= 0 && open < firstHash) || (firstZero >= 0 && open < firstZero);
        if (beforeDigits) {
            // A second quoted text before the digits ends the scan: the first one stays the prefix
            // and no suffix is looked for.
            if (havePrefix)
                return;
            *prefix = text;
            havePrefix = true;
        } else if (firstSection < 0 || open < firstSection) {
            *suffix = text;
            return;
        }
        // Goes on behind the closing quote, which would otherwise be taken for the next opening
        // one.
        open = code.indexOf(u'"', close + 1);
    }
}

// `stripped` decides the kind, so a quoted percent sign does not make a percentage; `code` still
// has its quoted texts, from which the affixes are read. Percent is tested before currency, and
// currency before plain numbers.
Ref<TSFormatter> numberFormatterForCode(const QString& code, const QString& stripped)
{
    int decimals = 0;
    if (code.contains(QLatin1String(".0"))) {
        const qsizetype point = code.indexOf(u'.');
        // Counts the zeros directly behind the first point: 0.00 gives 2 and 0.0# gives 1.
        for (qsizetype i = point + 1; i < code.size() && code[i] == u'0'; ++i)
            ++decimals;
    }
    const bool thousands = code.contains(u',');
    // [Red] alone gives 17, an escaped parenthesis alone 48 and both together 49. So
    // #,##0_);[Red]\(#,##0\) ends with 49, no decimals and a thousands separator.
    int negativeFormat = code.toUpper().contains(QLatin1String("[RED]")) ? 17 : 0;
    if (code.contains(QLatin1String("\\(")))
        negativeFormat = negativeFormat == 17 ? 49 : 48;

    if (stripped.contains(u'%'))
        return makeRef<TSPercentFormatter>(decimals, false, 0, 0);
    if (stripped.contains(QLatin1String("[$"))) {
        auto currency = makeRef<TSCurrencyFormatter>(decimals, thousands, negativeFormat, 0);
        // The symbol runs from behind "[$" to the first hyphen or closing bracket: [$€-407] gives
        // €, and [$USD] gives USD. An empty symbol is not set on the formatter.
        const qsizetype start = code.indexOf(QLatin1String("[$")) + 2;
        qsizetype end = code.size();
        for (qsizetype i = start; i < code.size(); ++i)
            if (code[i] == u'-' || code[i] == u']') {
                end = i;
                break;
            }
        const QString symbol = code.mid(start, end - start);
        if (!symbol.isEmpty())
            currency->setCurrencySymbol(symbol);
        return currency;
    }
    if (stripped.contains(u'#') || stripped.contains(u'0')) {
        QString prefix;
        QString suffix;
        numberAffixes(code, &prefix, &suffix);
        // Padding at the end of the positive section becomes one trailing space, so 0_ ;-0 gets
        // the suffix " ".
        if (code.contains(QLatin1String("_ ;")) || code.contains(QLatin1String("_-;"))) {
            if (!suffix.endsWith(u' '))
                suffix += u' ';
        }
        // With parentheses for negative numbers the trailing space is dropped again: 0_ ;\(0\) has
        // format 48 and ends without a suffix.
        if (suffix.endsWith(u' ') && (negativeFormat == 48 || negativeFormat == 49))
            suffix.chop(1);
        // An empty affix is passed as a null string, also when chopping has just emptied it.
        return makeRef<TSNumberFormatter>(decimals, thousands, negativeFormat, 0, prefix.isEmpty() ? QString() : prefix,
                                          suffix.isEmpty() ? QString() : suffix);
    }
    // A code without digit placeholders, such as General, ends here.
    return Ref<TSFormatter>(TSStandardFormatter::formatter());
}

} // namespace

Ref<TSFormatter> TSXLSLoader::dateFormatterForString(const QString& pattern)
{
    for (const StylePattern& style : americanStylePatterns())
        if (style.pattern == pattern)
            if (Ref<TSDateFormatter> formatter = TSDateFormatter::formatterWithDateStyle(style.dateStyle, style.timeStyle))
                return formatter;
    // The null tells dateFormatterForCode to go on to a custom pattern.
    return nullptr;
}

// The kind is settled in a fixed order: empty code, text, date by the whole code, date by the
// first section, then number. The number step takes whatever is left, so it has to come last.
Ref<TSFormatter> TSXLSLoader::formatterForString(const QString& code, const QVariantMap& locale)
{
    if (code.isEmpty())
        return Ref<TSFormatter>(TSStandardFormatter::formatter());
    if (code == QLatin1String("@"))
        return Ref<TSFormatter>(TSTextFormatter::formatter());
    // Colour and locale tags say nothing about the kind of value: [Cyan] holds no date
    // letter and [$-409] names no currency.
    const QString stripped = withoutQuotedText(withoutDecorationTags(code, true));
    if (isDateCode(stripped))
        return dateFormatterForCode(code, locale);
    // A date shows in its code's first section: one whose later sections hold a colour or a
    // number ("m/d/yyyy h:mm;[Red]-m/d/yyyy") is a date code all the same, read from that
    // section alone.
    const QString first = firstSection(code);
    // Only a code of several sections gets this second look. In the example the [Red] of the
    // second section fails the first test, while m/d/yyyy h:mm alone passes and becomes M/d/yyyy
    // H:mm.
    if (first.size() < code.size() && isDateCode(withoutQuotedText(withoutDecorationTags(first, true))))
        return dateFormatterForCode(first, locale);
    return numberFormatterForCode(withoutDecorationTags(code, true), stripped);
}

Ref<TSFormatter> TSXLSLoader::builtInFormatterAtIndex(int index)
{
    const TSXLSFormat::BuiltIn* format = TSXLSFormat::builtInFormatAtIndex(index);
    if (!format)
        return nullptr;
    // Entries below zero in the table count as 0 for the formatters.
    const int decimals = std::max(format->decimals, 0);
    const int negative = std::max(format->negativeFormat, 0);
    const int zero = std::max(format->zeroFormat, 0);
    switch (format->kind) {
    case TSXLSFormat::Kind::Number:
        return makeRef<TSNumberFormatter>(decimals, format->thousandsSeparator, negative, zero, QString(), QString());
    case TSXLSFormat::Kind::Currency:
        return makeRef<TSCurrencyFormatter>(decimals, format->thousandsSeparator, negative, zero);
    case TSXLSFormat::Kind::Percent:
        return makeRef<TSPercentFormatter>(decimals, false, negative, zero);
    case TSXLSFormat::Kind::Scientific:
        return makeRef<TSScientificFormatter>(decimals, false, negative, zero);
    case TSXLSFormat::Kind::Date:
        return TSDateFormatter::formatterWithDateStyle(format->dateStyle, format->timeStyle);
    case TSXLSFormat::Kind::CustomDate: {
        QString pattern = QString::fromUtf8(format->pattern);
        // The empty map makes decimalSeparator use the default locale, and every point in the
        // pattern is replaced by its separator.
        pattern.replace(u'.', decimalSeparator({}));
        return TSCustomDateFormatter::formatterWithFormatString(pattern);
    }
    case TSXLSFormat::Kind::Text:
        return Ref<TSFormatter>(TSTextFormatter::formatter());
    }
    return nullptr;
}
