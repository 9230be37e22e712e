// The style phase of ODLoader: cell styles, the table, column and row style elements, page
// layouts and master pages, and the data styles that become formatters.

#include "ODLoader.h"

#include "TSColor.h"
#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSFontSubstitution.h"
#include "TSLoaderProtocol.h"
#include "TSNumberFormatter.h"
#include "TSPatternedLine.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"
#include "TSStyle.h"
#include "TSTextFormatter.h"
#include "TSXMLElement.h"

#include <QDebug>
#include <QLocale>

namespace {

// A null element reads as one without attributes, so callers pass on the result of elementWithName
// unchecked. Several of them tell an absent attribute from an empty one with isNull, so a null
// string must stay null on its way through here.
QString attribute(const TSXMLElement* element, const char* name)
{
    return element ? element->valueForAttribute(QString::fromLatin1(name)) : QString();
}

// Other kinds of node, such as text between the tags, are filtered out, which is what makes the
// downcast valid. The pointers are borrowed from the tree, and a null element gives an empty list.
QList<TSXMLElement*> childElements(const TSXMLElement* element)
{
    QList<TSXMLElement*> children;
    if (!element)
        return children;
    for (const Ref<TSXMLNode>& child : element->elements())
        if (child->kind() == TSXMLNode::Element)
            children.append(static_cast<TSXMLElement*>(child.get()));
    return children;
}

// "de_CH" from the element's language and country, empty unless both are given.
QString localeOf(const TSXMLElement* element)
{
    const QString language = attribute(element, "number:language");
    const QString country = attribute(element, "number:country");
    // Fewer than two characters count as not given, so "de" without a country gives no locale at
    // all rather than a language alone.
    if (language.size() < 2 || country.size() < 2)
        return QString();
    return language + u'_' + country;
}

// A missing attribute counts as the short form.
bool isLong(const TSXMLElement* element)
{
    return attribute(element, "number:style") == QLatin1String("long");
}

// The negative format of a style: red when it has its own text properties (the colour of
// its negative part).
int negativeFormatOf(const TSXMLElement* element)
{
    // Only the presence of the text properties is tested; the colour they name is not read.
    return element->elementWithName(QStringLiteral("style:text-properties")) ? TSNumberFormatter::NegativeRed : 0;
}

bool hasLetterOrDigit(const QString& text)
{
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

// Adds fixed text to a date pattern. Letters in a pattern stand for fields, so text with a letter
// or digit goes between single quotes, with quotes inside it doubled: "o'clock" becomes
// 'o''clock'.
void appendLiteral(QString& pattern, const QString& text)
{
    if (text.isEmpty())
        return;
    // Separators such as ". " or ":" mean themselves in a pattern and need no quotes.
    if (!hasLetterOrDigit(text)) {
        pattern += text;
        return;
    }
    QString quoted = text;
    quoted.replace(u'\'', QLatin1String("''"));
    // Two quoted runs side by side would put two quotes together, which a pattern reads as one
    // literal quote. The closing quote is taken off and the run continued instead: 'a' followed by
    // the text b gives 'ab', not 'a''b'.
    if (pattern.endsWith(u'\'')) {
        pattern.chop(1);
        pattern += quoted + u'\'';
    } else {
        pattern += u'\'' + quoted + u'\'';
    }
}

// Writes the seconds and their fraction, one S per decimal place: a long field with two places in
// the locale "de_DE" gives "ss,SS".
void appendSeconds(QString& pattern, const TSXMLElement* seconds, const QString& locale)
{
    pattern += isLong(seconds) ? QLatin1String("ss") : QLatin1String("s");
    const int places = ODLoader::intFromString(attribute(seconds, "number:decimal-places"), 0);
    if (places <= 0)
        return;
    // The decimal sign becomes part of the pattern here, so it has to come from the style's own
    // locale; the default QLocale serves only a style that names none.
    pattern += (locale.isEmpty() ? QLocale() : QLocale(locale)).decimalPoint();
    if (places <= 4)
        pattern += QString(places, u'S');
}

// Appends the fields that date and time styles write alike; false for other children.
bool appendTimeField(QString& pattern, const TSXMLElement* child, const QString& locale)
{
    // Months are not handled here, so "m" and "mm" from this function are minutes; parseDateStyle
    // writes months with a capital M.
    const QString& name = child->name();
    if (name == QLatin1String("number:minutes"))
        pattern += isLong(child) ? QLatin1String("mm") : QLatin1String("m");
    else if (name == QLatin1String("number:seconds"))
        appendSeconds(pattern, child, locale);
    else if (name == QLatin1String("number:am-pm"))
        pattern += u'a';
    else if (name == QLatin1String("number:text"))
        appendLiteral(pattern, child->character());
    else
        return false;
    // Reached only when one of the branches above took the child, even if it added nothing, as an
    // empty text does.
    return true;
}

// The date or time style codes of a style that follows its locale's own formats.
int languageDateStyle(const QSet<QString>& fields)
{
    // Day, month and year must all be there for a date style: the three alone give 1, with the day
    // of the week 4, and month and year without a day give 0.
    const bool dayMonthYear = fields.contains(QStringLiteral("number:day")) && fields.contains(QStringLiteral("number:month"))
        && fields.contains(QStringLiteral("number:year"));
    if (dayMonthYear && fields.contains(QStringLiteral("number:day-of-week")))
        return 4;
    return dayMonthYear ? 1 : 0;
}

// Hours and minutes are the least that makes a time style: they give 1, with seconds 2, while
// minutes and seconds alone give 0.
int languageTimeStyle(const QSet<QString>& fields)
{
    if (!fields.contains(QStringLiteral("number:hours")) || !fields.contains(QStringLiteral("number:minutes")))
        return 0;
    return fields.contains(QStringLiteral("number:seconds")) ? 2 : 1;
}

// Order and repetition are lost in the set, which is enough for styles that leave the arrangement
// of their fields to the locale.
QSet<QString> childNames(const TSXMLElement* element)
{
    QSet<QString> names;
    for (const TSXMLElement* child : childElements(element))
        names.insert(child->name());
    return names;
}

// The hours of a style: an am-pm field in the style puts them on the 12-hour clock.
QString hoursPattern(const TSXMLElement* hours, bool twelveHour)
{
    // Pattern letters differ by clock: small h counts the hours of a half day and goes with the
    // "a" field, capital H counts those of the whole day.
    if (twelveHour)
        return isLong(hours) ? QStringLiteral("hh") : QStringLiteral("h");
    return isLong(hours) ? QStringLiteral("HH") : QStringLiteral("H");
}

// Asked before the children are walked, because the am-pm field usually follows the hours whose
// letter depends on it.
bool hasAmPm(const TSXMLElement* element)
{
    return element->elementWithName(QStringLiteral("number:am-pm")) != nullptr;
}

// Enters a formatter under its data style's name, in the style's locale when it has one.
void storeFormat(QHash<QString, Ref<TSFormatter>>& formatters, const TSXMLElement* element, const Ref<TSFormatter>& format,
                 const QString& locale)
{
    if (!locale.isEmpty())
        format->setLocaleIdentifier(locale);
    // A later style of the same name replaces the earlier one. The content's automatic styles are
    // parsed after those of "styles.xml", so theirs is the one that stays.
    formatters.insert(attribute(element, "style:name"), format);
}

} // namespace

// Fills the tables that the rest of the load looks styles up in. The named styles of "styles.xml"
// must come first, since the content's automatic styles name them as parents and use their data
// styles.
void ODLoader::parseStyles(TSXMLElement* automaticStyles)
{
    if (m_stylesRoot)
        parseStyleContainer(m_stylesRoot->elementWithName(QStringLiteral("office:styles")), true);
    parseStyleContainer(automaticStyles, false);
    // Page layouts and master pages are read from "styles.xml" alone, so without it both tables
    // stay as they are.
    if (!m_stylesRoot)
        return;
    // From this container only the page layouts are taken. The tables keep plain pointers to the
    // elements, so the tree of "styles.xml" has to live as long as they are used.
    if (TSXMLElement* automatic = m_stylesRoot->elementWithName(QStringLiteral("office:automatic-styles")))
        for (TSXMLElement* layout : automatic->elementsWithName(QStringLiteral("style:page-layout")))
            m_pageLayoutStyles.insert(attribute(layout, "style:name"), layout);
    if (TSXMLElement* master = m_stylesRoot->elementWithName(QStringLiteral("office:master-styles")))
        for (TSXMLElement* page : master->elementsWithName(QStringLiteral("style:master-page")))
            m_masterPageStyles.insert(attribute(page, "style:name"), page);
}

// Runs over the container once for each kind of style, in the order of the table below. A null
// container, as from a file without that section, adds nothing.
void ODLoader::parseStyleContainer(TSXMLElement* container, bool withDefaultStyles)
{
    if (!container)
        return;
    // Kind by kind, so that data styles exist before the cell styles that name them.
    using Parse = void (ODLoader::*)(TSXMLElement*);
    // The order of these entries matters: parseStyle looks its data style up at once, so
    // "style:style" has to stay last. A new kind of data style belongs before it.
    const std::pair<const char*, Parse> kinds[] = {
        {"style:default-style", &ODLoader::parseDefaultStyle},
        {"number:date-style", &ODLoader::parseDateStyle},
        {"number:time-style", &ODLoader::parseTimeStyle},
        {"number:number-style", &ODLoader::parseNumberStyle},
        {"number:percentage-style", &ODLoader::parsePercentStyle},
        {"number:currency-style", &ODLoader::parseCurrencyStyle},
        {"number:text-style", &ODLoader::parseTextStyle},
        {"style:style", &ODLoader::parseStyle},
    };
    // Collected once and walked for every kind. Within a kind the children keep their order in the
    // file, which decides which parents are already known to parseStyle.
    const QList<TSXMLElement*> children = childElements(container);
    for (const auto& [kind, parse] : kinds) {
        // The caller asks for default styles only with "office:styles", so the automatic styles
        // cannot replace the "Standard" formatter.
        if (!withDefaultStyles && parse == &ODLoader::parseDefaultStyle)
            continue;
        const QString name = QString::fromLatin1(kind);
        for (TSXMLElement* child : children)
            if (child->name() == name)
                (this->*parse)(child);
    }
}

// Of a default style only the decimal places are used. They make the formatter "Standard", entered
// in the same table as the data styles and so found by that name like any of them.
void ODLoader::parseDefaultStyle(TSXMLElement* element)
{
    const TSXMLElement* properties = element->elementWithName(QStringLiteral("style:table-cell-properties"));
    // The properties may be null here; attribute then gives a null string and 2 is handed on as
    // the default.
    const int decimals = intFromString(attribute(properties, "style:decimal-places"), 2);
    m_formatters.insert(QStringLiteral("Standard"), TSNumberFormatter::formatterWithDecimals(decimals, false));
}

// Sorts a style by its family: cell styles become finished TSStyle objects right away, other
// families are kept as elements to be read when a table, column or row names them.
void ODLoader::parseStyle(TSXMLElement* element)
{
    const QString name = attribute(element, "style:name");
    // Without a name nothing could refer to the style.
    if (name.isNull())
        return;
    if (attribute(element, "style:family") != QLatin1String("table-cell")) {
        m_styles.insert(name, element);
        return;
    }
    // A cell style starts from its parent and changes only what it states itself. The parent is
    // looked up among the styles entered so far; when there is none, the default style is the
    // base.
    Ref<TSStyle> style = m_cellStyles.value(attribute(element, "style:parent-style-name"));
    if (!style)
        style = TSStyle::defaultStyle();
    // An unknown or missing data style leaves the format inherited from the parent in place.
    if (TSFormatter* format = m_formatters.value(attribute(element, "style:data-style-name")).get())
        style = style->convertStyleToFormat(format);
    m_cellStyles.insert(name, applyCellProperties(style, name, element));
}

// Applies the cell, paragraph and text properties in turn to the style inherited from the parent.
// The convert methods are const and hand back the changed style, so each result must be assigned
// or the change is lost. An attribute that is absent leaves the inherited value. The name serves
// only to note unlocked styles.
Ref<TSStyle> ODLoader::applyCellProperties(Ref<TSStyle> style, const QString& name, TSXMLElement* element)
{
    if (const TSXMLElement* cell = element->elementWithName(QStringLiteral("style:table-cell-properties"))) {
        // Other values, "bottom" and "automatic" among them, keep the inherited alignment.
        const QString vertical = attribute(cell, "style:vertical-align");
        if (vertical == QLatin1String("top"))
            style = style->convertStyleToVerticalAlignment(TSStyle::Top);
        else if (vertical == QLatin1String("middle"))
            style = style->convertStyleToVerticalAlignment(TSStyle::Middle);

        // The file's padding includes the margin the cell painter adds by itself.
        const struct {
            const char* attribute;
            float margin;
            Ref<TSStyle> (TSStyle::*convert)(float) const;
        } paddings[] = {
            {"fo:padding-left", 1.0f, &TSStyle::convertStyleToLeftInset},
            {"fo:padding-right", 1.0f, &TSStyle::convertStyleToRightInset},
            {"fo:padding-top", 0.3f, &TSStyle::convertStyleToTopInset},
            {"fo:padding-bottom", 0.4f, &TSStyle::convertStyleToBottomInset},
        };
        for (const auto& padding : paddings) {
            const QString text = attribute(cell, padding.attribute);
            if (text.isNull())
                continue;
            // A left padding that reads as 3 gives an inset of 2. One of 0.5 would give -0.5; a
            // negative inset is not set and the inherited one stays.
            const float inset = floatFromString(text) - padding.margin;
            if (inset >= 0.0f)
                style = ((*style).*padding.convert)(inset);
        }

        const QString wrap = attribute(cell, "fo:wrap-option");
        if (!wrap.isNull()) {
            // Any value but "wrap" means no line break, and the style is converted only when that
            // differs from what it inherited.
            const bool lineBreak = wrap == QLatin1String("wrap");
            if (lineBreak != style->isAutomaticLineBreak())
                style = style->convertStyleToAutomaticLineBreak(lineBreak);
        }
        // "transparent" and unreadable colours come back invalid and so leave the inherited
        // background.
        const QColor background = colorForString(attribute(cell, "fo:background-color"));
        if (background.isValid())
            style = style->convertStyleToBackgroundColor(background);

        // The attribute for all four sides comes first. When it is present, even as "none", the
        // attributes of the single sides are not read.
        const QString border = attribute(cell, "fo:border");
        if (!border.isNull()) {
            if (TSLine* line = lineFromString(border))
                style = style->convertStyleToLeftLine(line)
                            ->convertStyleToRightLine(line)
                            ->convertStyleToBottomLine(line)
                            ->convertStyleToTopLine(line);
        } else {
            // Each side is read and converted by itself, so a cell may have a line at the bottom
            // only. A side that is absent or "none" gives a null line and is passed over.
            const std::pair<const char*, Ref<TSStyle> (TSStyle::*)(TSLine*) const> sides[] = {
                {"fo:border-left", &TSStyle::convertStyleToLeftLine},
                {"fo:border-right", &TSStyle::convertStyleToRightLine},
                {"fo:border-bottom", &TSStyle::convertStyleToBottomLine},
                {"fo:border-top", &TSStyle::convertStyleToTopLine},
            };
            for (const auto& [side, convert] : sides)
                if (TSLine* line = lineFromString(attribute(cell, side)))
                    style = ((*style).*convert)(line);
        }
        // The lock is kept apart from the TSStyle, as a set of style names, so it has to be noted
        // here while the name is at hand.
        if (attribute(cell, "style:cell-protect") == QLatin1String("none"))
            m_unlocked.insert(name);
    }

    if (const TSXMLElement* paragraph = element->elementWithName(QStringLiteral("style:paragraph-properties"))) {
        const QString align = attribute(paragraph, "fo:text-align");
        // "start" and "end" are taken as left and right whatever the direction of the text. Values
        // not listed keep the inherited alignment.
        if (align == QLatin1String("start") || align == QLatin1String("left"))
            style = style->convertStyleToHorizontalAlignment(TSStyle::Left);
        else if (align == QLatin1String("end") || align == QLatin1String("right"))
            style = style->convertStyleToHorizontalAlignment(TSStyle::Right);
        else if (align == QLatin1String("center"))
            style = style->convertStyleToHorizontalAlignment(TSStyle::Center);
        else if (align == QLatin1String("justify"))
            style = style->convertStyleToHorizontalAlignment(TSStyle::Justified);
    }

    if (const TSXMLElement* text = element->elementWithName(QStringLiteral("style:text-properties"))) {
        QString family = attribute(text, "style:font-name");
        const QString sizeText = attribute(text, "fo:font-size");
        // The font is rebuilt only when the style states a size or a family; the one it leaves out
        // comes from the inherited font.
        if (!sizeText.isNull() || !family.isNull()) {
            const qreal size = sizeText.isNull() ? style->font().pointSizeF() : qreal(floatFromString(sizeText));
            family = family.isEmpty() ? style->font().family() : shownFontFamily(family);
            // QFont accepts only point sizes above zero, and pointSizeF gives -1 for a font that
            // was sized in pixels.
            if ((family != style->font().family() || size != style->font().pointSizeF()) && size > 0) {
                // This font carries nothing but family and size, so bold and italic have to be
                // applied after it, as the steps below do.
                QFont font(family);
                font.setPointSizeF(size);
                style = style->convertStyleToFont(font);
            }
        }
        if (attribute(text, "fo:font-weight") == QLatin1String("bold")) {
            // Starting from a copy of the style's font keeps the family and size set above.
            QFont font = style->font();
            font.setBold(true);
            style = style->convertStyleToFont(font);
        }
        if (attribute(text, "fo:font-style") == QLatin1String("italic")) {
            QFont font = style->font();
            font.setItalic(true);
            style = style->convertStyleToFont(font);
        }
        const QColor color = colorForString(attribute(text, "fo:color"));
        if (color.isValid()) {
            style = style->convertStyleToFontColor(color);
        } else if (!style->isBackgroundSharedClearColor()) {
            // Text of no colour of its own on a dark fill shows white.
            const QColor fill = style->backgroundColor();
            // The mean of the three channels decides, without weighting them: #203040 gives about
            // 0.19 and turns the text white, #ffff00 gives about 0.67 and does not. The fill was
            // set from the cell properties above, so this has to come after them.
            if ((fill.redF() + fill.greenF() + fill.blueF()) / 3.0 < 0.5)
                style = style->convertStyleToFontColor(Qt::white);
        }
    }
    return style;
}

QString ODLoader::shownFontFamily(const QString& family)
{
    const TSFontSubstitution::Choice shown = TSFontSubstitution::familyFor(family);
    // The delegate is tested before the family is noted, so a family counts as warned about only
    // when the message had a receiver.
    if (!shown.fits && m_delegate && !m_warnedFonts.contains(family)) {
        m_warnedFonts.insert(family);
        m_delegate->openDocumentWarning(
            TSLoaderProtocol::warningWithReason(QStringLiteral("The font '%1' is not available.").arg(family),
                                                QStringLiteral("Using font '%1' instead.").arg(shown.family)));
    }
    // The substitute is used whether or not a warning went out.
    return shown.family;
}

// --- Data styles

void ODLoader::parseNumberStyle(TSXMLElement* element)
{
    // A "number:number" child makes a plain number format, otherwise a "number:scientific-number"
    // a scientific one. With neither, no formatter is entered and cell styles naming this one keep
    // their inherited format.
    const QString name = attribute(element, "style:name");
    const QString locale = localeOf(element);
    const QList<TSXMLElement*> children = childElements(element);
    const TSXMLElement* number = element->elementWithName(QStringLiteral("number:number"));
    if (number) {
        Ref<TSNumberFormatter> format = TSNumberFormatter::formatterWithDecimals(
            intFromString(attribute(number, "number:decimal-places"), 0),
            boolFromString(attribute(number, "number:grouping"), false), negativeFormatOf(element));
        if (!locale.isEmpty())
            format->setLocaleIdentifier(locale);
        // Text before the number is gathered as prefix and text after it as suffix: the children
        // "ca. ", number, " kg" give the prefix "ca. " and the suffix " kg". Several texts on one
        // side are joined in their order.
        QString prefix, suffix;
        bool after = false;
        for (const TSXMLElement* child : children) {
            // Compared by address, so the switch happens at the very element whose decimals and
            // grouping were read above.
            if (child == number) {
                after = true;
                continue;
            }
            if (child->name() != QLatin1String("number:text"))
                continue;
            const QString text = child->character();
            // A text that is just a minus sign goes into neither prefix nor suffix.
            if (text.isEmpty() || text == QLatin1String("-"))
                continue;
            (after ? suffix : prefix) += text;
        }
        if (!prefix.isEmpty())
            format->setPrefix(prefix);
        if (!suffix.isEmpty())
            format->setSuffix(suffix);
        m_formatters.insert(name, format);
        return;
    }
    if (const TSXMLElement* scientific = element->elementWithName(QStringLiteral("number:scientific-number"))) {
        // Here 2 is the default for the decimal places, where a plain number has 0.
        auto format = makeRef<TSScientificFormatter>(intFromString(attribute(scientific, "number:decimal-places"), 2),
                                                     boolFromString(attribute(scientific, "number:grouping"), false),
                                                     negativeFormatOf(element), 0);
        if (!locale.isEmpty())
            format->setLocaleIdentifier(locale);
        m_formatters.insert(name, format);
    }
}

// The style's text children, such as the percent sign, are not read. Without a "number:number"
// child nothing is entered.
void ODLoader::parsePercentStyle(TSXMLElement* element)
{
    const TSXMLElement* number = element->elementWithName(QStringLiteral("number:number"));
    if (!number)
        return;
    m_formatters.insert(attribute(element, "style:name"),
                        makeRef<TSPercentFormatter>(intFromString(attribute(number, "number:decimal-places"), 0),
                                                    boolFromString(attribute(number, "number:grouping"), false),
                                                    negativeFormatOf(element), 0));
}

// Collects its parts in one walk over the children and always enters a formatter; a style without
// a "number:number" child gets two decimals and no grouping.
void ODLoader::parseCurrencyStyle(TSXMLElement* element)
{
    const QString locale = localeOf(element);
    int decimals = 2;
    bool grouping = false;
    int negative = 0;
    QString symbol;
    for (const TSXMLElement* child : childElements(element)) {
        const QString& name = child->name();
        if (name == QLatin1String("number:number")) {
            decimals = intFromString(attribute(child, "number:decimal-places"), 2);
            grouping = boolFromString(attribute(child, "number:grouping"), false);
        } else if (name == QLatin1String("style:text-properties")) {
            ++negative;
        } else if (name == QLatin1String("number:currency-symbol")) {
            // When the symbol's language and country are those of the style, as with "de_DE" on
            // both, the symbol is left unset and the formatter gets only the locale. The text of
            // the symbol counts only when the two differ or the style has no locale.
            if (!locale.isEmpty() && localeOf(child) == locale) {
                symbol = QString();
                continue;
            }
            const QString text = child->character();
            if (!text.isEmpty())
                symbol = text == QLatin1String("CCC") ? QStringLiteral("EUR") : text;
        }
    }
    auto format = makeRef<TSCurrencyFormatter>(decimals, grouping, negative, 0);
    if (!symbol.isEmpty())
        format->setCurrencySymbol(symbol);
    if (!locale.isEmpty())
        format->setLocaleIdentifier(locale);
    m_formatters.insert(attribute(element, "style:name"), format);
}

void ODLoader::parseTextStyle(TSXMLElement* element)
{
    const QString locale = localeOf(element);
    Ref<TSFormatter> format;
    if (locale.isEmpty()) {
        format = Ref<TSFormatter>(TSTextFormatter::formatter());
    } else {
        // A locale is set on an object made for this style alone, never on the one that
        // formatter() hands out.
        format = makeRef<TSTextFormatter>();
        format->setLocaleIdentifier(locale);
    }
    m_formatters.insert(attribute(element, "style:name"), format);
}

// A style that follows its language only needs to know which fields it has. Any other is spelled
// out child by child as a pattern: long day, ". ", long textual month, " ", long year give "dd.
// MMMM yyyy".
void ODLoader::parseDateStyle(TSXMLElement* element)
{
    const QString locale = localeOf(element);
    Ref<TSFormatter> format;
    if (attribute(element, "number:format-source") == QLatin1String("language")) {
        const QSet<QString> fields = childNames(element);
        format = makeRef<TSDateFormatter>(languageDateStyle(fields), languageTimeStyle(fields));
    } else {
        QString pattern;
        const bool twelveHour = hasAmPm(element);
        for (const TSXMLElement* child : childElements(element)) {
            const QString& name = child->name();
            const bool full = isLong(child);
            if (name == QLatin1String("number:day"))
                pattern += full ? "dd" : "d";
            else if (name == QLatin1String("number:day-of-week"))
                pattern += full ? "EEEE" : "EEE";
            else if (name == QLatin1String("number:week-of-year"))
                pattern += full ? "ww" : "w";
            else if (name == QLatin1String("number:month")) {
                // Three or four M stand for the month's name, one or two for its number.
                if (attribute(child, "number:textual") == QLatin1String("true"))
                    pattern += full ? "MMMM" : "MMM";
                else
                    pattern += full ? "MM" : "M";
            } else if (name == QLatin1String("number:year"))
                pattern += full ? "yyyy" : "yy";
            else if (name == QLatin1String("number:quarter"))
                pattern += full ? "QQ" : "Q";
            else if (name == QLatin1String("number:hours"))
                pattern += hoursPattern(child, twelveHour);
            else
                appendTimeField(pattern, child, locale);
        }
        // A style whose children gave no pattern is not entered, so cell styles that name it keep
        // their inherited format.
        if (pattern.isEmpty())
            return;
        format = makeRef<TSCustomDateFormatter>(pattern);
    }
    storeFormat(m_formatters, element, format, locale);
}

void ODLoader::parseTimeStyle(TSXMLElement* element)
{
    const QString locale = localeOf(element);
    // False means that the hours are a duration and may run past 24 instead of starting again at
    // 0.
    const bool truncate = boolFromString(attribute(element, "number:truncate-on-overflow"), true);
    Ref<TSFormatter> format;
    if (attribute(element, "number:format-source") == QLatin1String("language")) {
        // The 0 leaves out the date part, whatever fields the style lists.
        format = makeRef<TSDateFormatter>(0, languageTimeStyle(childNames(element)));
    } else {
        QString pattern;
        const bool twelveHour = hasAmPm(element);
        for (const TSXMLElement* child : childElements(element)) {
            if (child->name() == QLatin1String("number:hours")) {
                const QString hours = hoursPattern(child, twelveHour);
                // Brackets mark hours that go on counting: long hours, ":" and long minutes give
                // "[HH]:mm" without truncation and "HH:mm" with it. Only the hours are treated
                // this way.
                pattern += truncate ? hours : u'[' + hours + u']';
            } else {
                appendTimeField(pattern, child, locale);
            }
        }
        if (pattern.isEmpty())
            return;
        format = makeRef<TSCustomDateFormatter>(pattern);
    }
    storeFormat(m_formatters, element, format, locale);
}

// --- Conversions

QColor ODLoader::colorForString(const QString& text)
{
    // An absent attribute arrives as a null string and passes quietly. An empty one is not null
    // and ends in the warning below.
    if (text.isNull() || text == QLatin1String("transparent"))
        return QColor();
    // Characters after the seventh are ignored.
    if (text.startsWith(u'#') && text.size() >= 7) {
        bool ok[3] = {};
        const int red = QStringView(text).mid(1, 2).toInt(&ok[0], 16);
        const int green = QStringView(text).mid(3, 2).toInt(&ok[1], 16);
        const int blue = QStringView(text).mid(5, 2).toInt(&ok[2], 16);
        // toInt accepts a sign, so "-1" would read as a number; the tests against zero refuse it.
        // "#ff8000" reads as 255, 128 and 0, which gives the channels 1.0, about 0.5 and 0.0.
        if (ok[0] && ok[1] && ok[2] && red >= 0 && green >= 0 && blue >= 0)
            return QColor::fromRgbF(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
    }
    qWarning().noquote() << QStringLiteral("colorForString:%1 unsupported color!").arg(text);
    return QColor();
}

// Null tells the caller that there is no line to set, for an absent border as well as for "none".
TSLine* ODLoader::lineFromString(const QString& text)
{
    if (text.isNull() || text == QLatin1String("none"))
        return nullptr;
    int lineStyle;
    // Tested first, so a double line gets its style whatever its width.
    if (text.contains(QLatin1String("double"))) {
        lineStyle = 13;
    } else {
        const float width = floatFromString(text.section(u' ', 0, 0));
        // The limits belong to the heavier style: a width that reads as 2 gives 12, 0.5 gives 11,
        // and anything below 0.5 gives 6.
        lineStyle = width >= 2.0f ? 12 : width >= 0.5f ? 11 : 6;
    }
    QColor color(Qt::black);
    // The colour is found by its "#" and not by its place among the words. The seven characters
    // from there are "#rrggbb"; without them, or when they cannot be read, the line is black.
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0) {
        const QColor read = colorForString(text.mid(hash, 7));
        if (read.isValid())
            color = read;
    }
    return TSPatternedLine::patternedLineForLineStyle(lineStyle, color);
}
