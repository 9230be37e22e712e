#include "ODTableCell.h"

#include "ODAutomaticStyles.h"
#include "ODCellStyle.h"
#include "ODDataStyle.h"
#include "ODStylesList.h"

#include <QDateTime>

#include <cmath>

namespace {

const QString StyleNameAttribute = QStringLiteral("table:style-name");
const QString ValueTypeAttribute = QStringLiteral("office:value-type");
const QString ValueAttribute = QStringLiteral("office:value");

Ref<ODXMLElement> spaces(qsizetype count)
{
    auto element = makeRef<ODXMLElement>(QStringLiteral("text:s"));
    if (count > 1)
        element->setAttribute(QStringLiteral("text:c"), QString::number(count));
    return element;
}

// Readers collapse runs of white space, drop it at the start and end of a paragraph and
// read tabs as spaces; only what they would keep stays plain text.
Ref<ODXMLElement> paragraph(const QString& line)
{
    auto p = makeRef<ODXMLElement>(QStringLiteral("text:p"));
    const qsizetype n = line.size();
    const bool plain = !line.contains(QLatin1Char('\t')) && !line.contains(QLatin1String("  "))
        && !line.startsWith(QLatin1Char(' ')) && !line.endsWith(QLatin1Char(' '));
    if (plain) {
        if (n > 0)
            p->addChild(makeRef<ODXMLText>(line));
        return p;
    }
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        if (end > start)
            p->addChild(makeRef<ODXMLText>(line.mid(start, end - start)));
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line[i];
        if (c == QLatin1Char('\t')) {
            flush(i);
            p->addChild(makeRef<ODXMLElement>(QStringLiteral("text:tab")));
            start = ++i;
        } else if (c == QLatin1Char(' ')) {
            qsizetype end = i;
            while (end < n && line[end] == QLatin1Char(' '))
                ++end;
            const qsizetype count = end - i;
            if (count >= 2 || i == 0 || end == n) {
                flush(i);
                p->addChild(spaces(count));
                start = end;
            }
            i = end;
        } else {
            ++i;
        }
    }
    flush(n);
    return p;
}

} // namespace

ODTableCell::ODTableCell()
    : ODTableCell(QStringLiteral("table:table-cell"))
{
}

ODTableCell::ODTableCell(const QString& rootName)
    : ODObject(rootName)
{
    // Style, value type and value.
    root()->reserveAttributes(3);
    // The provisional name of the default style, which is made when first needed.
    setAttribute(QStringLiteral("ce"), StyleNameAttribute);
}

ODTableCell::~ODTableCell() = default;

ODCellStyle* ODTableCell::style()
{
    if (!m_style)
        setStyle(ODCellStyle::defaultStyle());
    return m_style.get();
}

void ODTableCell::setStyle(const Ref<ODCellStyle>& style)
{
    m_unstyled = false;
    m_style = style ? style : ODCellStyle::defaultStyle();
    setAttribute(m_style->styleName(), StyleNameAttribute);
}

void ODTableCell::clearStyle()
{
    m_unstyled = true;
    m_style = nullptr;
    removeAttributeForName(StyleNameAttribute);
}

void ODTableCell::setValue(const QString& type, const QString& valueAttribute, const QString& value)
{
    setAttribute(type, ValueTypeAttribute);
    setAttribute(value, valueAttribute);
}

void ODTableCell::setDouble(double value)
{
    setValue(QStringLiteral("float"), ValueAttribute, stringFromDouble(value));
}

void ODTableCell::setPercentage(double value)
{
    setValue(QStringLiteral("percentage"), ValueAttribute, stringFromDouble(value));
}

void ODTableCell::setCurrency(double value)
{
    setValue(QStringLiteral("currency"), ValueAttribute, stringFromDouble(value));
}

void ODTableCell::setDate(const QDateTime& date)
{
    setValue(QStringLiteral("date"), QStringLiteral("office:date-value"), stringFromDate(date));
}

void ODTableCell::setTime(const QDateTime& duration)
{
    setValue(QStringLiteral("time"), QStringLiteral("office:time-value"), stringFromTime(duration));
}

void ODTableCell::setString(const QString& text)
{
    setAttribute(QStringLiteral("string"), ValueTypeAttribute);
    // The empty text is one empty paragraph: readers take a cell without any for an empty one.
    if (text.isEmpty())
        root()->addChild(makeRef<ODXMLElement>(QStringLiteral("text:p")));
    else
        setText(text);
}

void ODTableCell::setError(const QString& text)
{
    setAttribute(QStringLiteral("string"), ValueTypeAttribute);
    setAttribute(QString(), QStringLiteral("office:string-value"));
    setAttribute(QStringLiteral("error"), QStringLiteral("calcext:value-type"));
    setText(text);
}

void ODTableCell::setFormula(const QString& formula, double resultDouble)
{
    setAttribute(formula, QStringLiteral("table:formula"));
    setDouble(resultDouble);
}

void ODTableCell::setFormula(const QString& formula)
{
    setAttribute(formula, QStringLiteral("table:formula"));
}

void ODTableCell::setBoolean(bool value)
{
    setValue(QStringLiteral("boolean"), QStringLiteral("office:boolean-value"), stringFromBool(value));
}

void ODTableCell::setDuration(double seconds)
{
    const bool negative = seconds < 0;
    // To the millisecond, as dates are kept.
    const long long milliseconds = std::llround(std::fabs(seconds) * 1000.0);
    const long long total = milliseconds / 1000;
    const QString text = QString::asprintf("%sPT%lldH%dM%d", negative ? "-" : "", total / 3600,
                                           int(total / 60 % 60), int(total % 60))
        + stringFromMilliseconds(int(milliseconds % 1000)) + u'S';
    setValue(QStringLiteral("time"), QStringLiteral("office:time-value"), text);
}

void ODTableCell::setColumnsRepeated(int count)
{
    setRepeatAttribute(count, QStringLiteral("table:number-columns-repeated"));
}

void ODTableCell::setSpan(const QString& attribute, int count)
{
    if (count > 0)
        setAttribute(stringFromInt(count), attribute);
    else
        removeAttributeForName(attribute);
}

void ODTableCell::setColumnsSpanned(int columns)
{
    setSpan(QStringLiteral("table:number-columns-spanned"), columns);
}

void ODTableCell::setRowsSpanned(int rows)
{
    setSpan(QStringLiteral("table:number-rows-spanned"), rows);
}

void ODTableCell::setText(const QString& text)
{
    if (text.isEmpty())
        return;
    // Line feeds open paragraphs; a carriage return, alone or before a line feed, ends a
    // line the same way.
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
            continue;
        const QString line = (start == 0 && i == n) ? text : text.mid(start, i - start);
        root()->addChild(paragraph(line));
        if (i + 1 < n && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
}

void ODTableCell::setWrapOption(bool wrap) { style()->setWrapOption(wrap); }
void ODTableCell::setTextAlign(int alignment) { style()->setTextAlign(alignment); }
void ODTableCell::setVerticalAlign(int alignment) { style()->setVerticalAlign(alignment); }
void ODTableCell::setPaddingLeft(float points) { style()->setPaddingLeft(points); }
void ODTableCell::setPaddingRight(float points) { style()->setPaddingRight(points); }
void ODTableCell::setPaddingTop(float points) { style()->setPaddingTop(points); }
void ODTableCell::setPaddingBottom(float points) { style()->setPaddingBottom(points); }
void ODTableCell::setFont(const QFont* font) { style()->setFont(font); }
void ODTableCell::setFontWeight(unsigned weight) { style()->setFontWeight(weight); }
void ODTableCell::setFontStyle(unsigned fontStyle) { style()->setFontStyle(fontStyle); }
void ODTableCell::setColor(const QColor& color) { style()->setColor(color); }
void ODTableCell::setBackgroundColor(const QColor& color) { style()->setBackgroundColor(color); }

void ODTableCell::setBorder(float width, bool isDouble, const QColor& color)
{
    style()->setBorder(width, isDouble, color);
}

void ODTableCell::setBorderTop(float width, bool isDouble, const QColor& color)
{
    style()->setBorderTop(width, isDouble, color);
}

void ODTableCell::setBorderBottom(float width, bool isDouble, const QColor& color)
{
    style()->setBorderBottom(width, isDouble, color);
}

void ODTableCell::setBorderLeft(float width, bool isDouble, const QColor& color)
{
    style()->setBorderLeft(width, isDouble, color);
}

void ODTableCell::setBorderRight(float width, bool isDouble, const QColor& color)
{
    style()->setBorderRight(width, isDouble, color);
}

void ODTableCell::compileStyles(ODStylesList* styles)
{
    if (m_style)
        m_style->compileDataStyle(styles);
}

void ODTableCell::compileAutomaticStyles(ODAutomaticStyles* automaticStyles)
{
    if (m_unstyled)
        return;
    setStyle(automaticStyles->addStyleOfClass(Ref<ODCellStyle>(style())));
}
