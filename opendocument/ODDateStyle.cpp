#include "ODDateStyle.h"

#include "ODTimeStyle.h"

namespace {

enum class Extra { None, Truncate, Fraction };

struct Rule {
    QLatin1String text;
    QLatin1String element;
    bool longStyle;
    bool textual;
    Extra extra;
};

// Longer fields first: the first rule that matches at a position wins.
const Rule Rules[] = {
    {QLatin1String("dd"), QLatin1String("number:day"), true, false, Extra::None},
    {QLatin1String("d"), QLatin1String("number:day"), false, false, Extra::None},
    {QLatin1String("MMMMM"), QLatin1String("number:month"), false, true, Extra::None},
    {QLatin1String("MMMM"), QLatin1String("number:month"), true, true, Extra::None},
    {QLatin1String("MMM"), QLatin1String("number:month"), false, true, Extra::None},
    {QLatin1String("MM"), QLatin1String("number:month"), true, false, Extra::None},
    {QLatin1String("M"), QLatin1String("number:month"), false, false, Extra::None},
    {QLatin1String("yyyy"), QLatin1String("number:year"), true, false, Extra::None},
    {QLatin1String("yy"), QLatin1String("number:year"), false, false, Extra::None},
    {QLatin1String("QQ"), QLatin1String("number:quarter"), true, false, Extra::None},
    {QLatin1String("Q"), QLatin1String("number:quarter"), false, false, Extra::None},
    {QLatin1String("[HH]"), QLatin1String("number:hours"), true, false, Extra::Truncate},
    {QLatin1String("[H]"), QLatin1String("number:hours"), false, false, Extra::Truncate},
    {QLatin1String("HH"), QLatin1String("number:hours"), true, false, Extra::None},
    {QLatin1String("H"), QLatin1String("number:hours"), false, false, Extra::None},
    // Hours on a 12-hour or a 1-based clock: an hours field, which an am-pm field beside it
    // turns to the 12-hour clock.
    {QLatin1String("hh"), QLatin1String("number:hours"), true, false, Extra::None},
    {QLatin1String("h"), QLatin1String("number:hours"), false, false, Extra::None},
    {QLatin1String("KK"), QLatin1String("number:hours"), true, false, Extra::None},
    {QLatin1String("K"), QLatin1String("number:hours"), false, false, Extra::None},
    {QLatin1String("kk"), QLatin1String("number:hours"), true, false, Extra::None},
    {QLatin1String("k"), QLatin1String("number:hours"), false, false, Extra::None},
    {QLatin1String("mm"), QLatin1String("number:minutes"), true, false, Extra::None},
    {QLatin1String("m"), QLatin1String("number:minutes"), false, false, Extra::None},
    {QLatin1String("ss"), QLatin1String("number:seconds"), true, false, Extra::Fraction},
    {QLatin1String("s"), QLatin1String("number:seconds"), false, false, Extra::Fraction},
    {QLatin1String("EEEE"), QLatin1String("number:day-of-week"), true, false, Extra::None},
    {QLatin1String("EEE"), QLatin1String("number:day-of-week"), false, false, Extra::None},
    {QLatin1String("ww"), QLatin1String("number:week-of-year"), true, false, Extra::None},
    {QLatin1String("w"), QLatin1String("number:week-of-year"), false, false, Extra::None},
    {QLatin1String("a"), QLatin1String("number:am-pm"), false, false, Extra::None},
};

const QLatin1String PatternLetters("adEhHkKmMQswy[]");

} // namespace

ODDateStyle::ODDateStyle()
    : ODDateStyle(QStringLiteral("number:date-style"))
{
}

ODDateStyle::ODDateStyle(const QString& rootName)
    : ODDataStyle(rootName)
{
}

Ref<ODDateStyle> ODDateStyle::styleWithFormatString(const QString& pattern)
{
    bool isDate = false;
    for (QChar c : QLatin1String("dEMQyw"))
        isDate = isDate || pattern.contains(c);
    Ref<ODDateStyle> style = isDate ? makeRef<ODDateStyle>() : Ref<ODDateStyle>(makeRef<ODTimeStyle>());
    style->setFormatString(pattern);
    return style;
}

void ODDateStyle::appendText(const QString& text)
{
    auto element = makeRef<ODXMLElement>(QStringLiteral("number:text"));
    element->addChild(makeRef<ODXMLText>(text));
    root()->addChild(element);
}

void ODDateStyle::setFormatString(const QString& pattern)
{
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QStringView rest = QStringView(pattern).mid(i);
        const Rule* rule = nullptr;
        for (const Rule& candidate : Rules) {
            if (rest.startsWith(candidate.text)) {
                rule = &candidate;
                break;
            }
        }
        if (rule) {
            i += rule->text.size();
            auto element = makeRef<ODXMLElement>(QString(rule->element));
            if (rule->longStyle)
                element->setAttribute(QStringLiteral("number:style"), QStringLiteral("long"));
            if (rule->textual)
                element->setAttribute(QStringLiteral("number:textual"), QStringLiteral("true"));
            if (rule->extra == Extra::Truncate)
                setAttribute(QStringLiteral("false"), QStringLiteral("number:truncate-on-overflow"));
            if (rule->extra == Extra::Fraction && i + 1 < n
                && (pattern[i] == QLatin1Char(',') || pattern[i] == QLatin1Char('.'))
                && pattern[i + 1] == QLatin1Char('S')) {
                i += 1;
                int places = 0;
                while (i < n && pattern[i] == QLatin1Char('S')) {
                    ++places;
                    ++i;
                }
                element->setAttribute(QStringLiteral("number:decimal-places"), stringFromInt(places));
            }
            root()->addChild(element);
            continue;
        }

        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text; an empty quote gives nothing and its closing apostrophe opens anew.
            ++i;
            qsizetype end = pattern.indexOf(QLatin1Char('\''), i);
            if (end < 0)
                end = n;
            if (end > i) {
                appendText(pattern.mid(i, end - i));
                i = end < n ? end + 1 : end;
            }
            continue;
        }
        if (!PatternLetters.contains(c)) {
            qsizetype end = i;
            while (end < n && !PatternLetters.contains(pattern[end]))
                ++end;
            appendText(pattern.mid(i, end - i));
            i = end;
            continue;
        }
        // A pattern letter no field takes (a lone "y", "E" or "EE"): nothing to show
        // for it, but a stray bracket is shown as written.
        if (c == QLatin1Char('[') || c == QLatin1Char(']'))
            appendText(QString(c));
        ++i;
    }
}

void ODDateStyle::setAutomaticOrder(bool automaticOrder)
{
    if (automaticOrder)
        setAttribute(QStringLiteral("true"), QStringLiteral("number:automatic-order"));
    else
        removeAttributeForName(QStringLiteral("number:automatic-order"));
}

void ODDateStyle::setFormatSource(unsigned source)
{
    if (source == 1)
        setAttribute(QStringLiteral("language"), QStringLiteral("number:format-source"));
    else
        removeAttributeForName(QStringLiteral("number:format-source"));
}
