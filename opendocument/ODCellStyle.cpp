#include "ODCellStyle.h"

#include "ODStylesList.h"

#include "ODDataStyle.h"
#include "ODStyleParagraphProperties.h"
#include "ODStyleTextProperties.h"

#include <QColor>
#include <QFont>

ODCellStyle::ODCellStyle(const QString& name)
    : ODStyle(name, QStringLiteral("table-cell"))
{
    // Name, family, parent and data style.
    root()->reserveAttributes(4);
    setAttribute(QStringLiteral("Default"), QStringLiteral("style:parent-style-name"));
}

ODCellStyle::~ODCellStyle() = default;

Ref<ODCellStyle> ODCellStyle::defaultStyle()
{
    return makeRef<ODCellStyle>(QStringLiteral("ce"));
}

QString ODCellStyle::propertiesName() const
{
    return QStringLiteral("style:table-cell-properties");
}

ODStyleTextProperties* ODCellStyle::textProperties()
{
    if (!m_textProperties)
        setTextProperties(makeRef<ODStyleTextProperties>());
    return m_textProperties.get();
}

void ODCellStyle::setTextProperties(const Ref<ODStyleTextProperties>& properties)
{
    m_textProperties = properties;
    if (properties)
        root()->addChild(Ref<ODXMLNode>(properties->root()));
}

ODStyleParagraphProperties* ODCellStyle::paragraphProperties()
{
    if (!m_paragraphProperties)
        setParagraphProperties(makeRef<ODStyleParagraphProperties>());
    return m_paragraphProperties.get();
}

void ODCellStyle::setParagraphProperties(const Ref<ODStyleParagraphProperties>& properties)
{
    m_paragraphProperties = properties;
    if (!properties)
        return;
    const int textIndex = m_textProperties ? root()->indexOfChild(m_textProperties->root()) : -1;
    if (textIndex >= 0)
        root()->insertChild(Ref<ODXMLNode>(properties->root()), textIndex);
    else
        root()->addChild(Ref<ODXMLNode>(properties->root()));
}

void ODCellStyle::insertPropertiesElement(const Ref<ODXMLElement>& element)
{
    root()->insertChild(element, 0);
}

void ODCellStyle::compileDataStyle(ODStylesList* styles)
{
    if (m_dataStyle)
        setDataStyle(styles->addStyleOfClass(m_dataStyle));
}

void ODCellStyle::setDataStyle(const Ref<ODDataStyle>& dataStyle)
{
    m_dataStyle = dataStyle;
    if (dataStyle)
        setAttribute(dataStyle->styleName(), QStringLiteral("style:data-style-name"));
}

void ODCellStyle::setFont(const QFont* font)
{
    if (!font) {
        m_font.reset();
        return;
    }
    m_font = std::make_unique<QFont>(*font);
    textProperties()->setFontName(font->family());
    // A font given in pixels has no point size, and a size of 0 or less is no size.
    if (font->pointSizeF() > 0)
        textProperties()->setFontSize(float(font->pointSizeF()));
}

void ODCellStyle::setWrapOption(bool wrap)
{
    setProperty(wrap ? QStringLiteral("wrap") : QStringLiteral("no-wrap"), QStringLiteral("fo:wrap-option"));
}

void ODCellStyle::setTextAlign(int alignment)
{
    paragraphProperties()->setTextAlign(alignment);
}

void ODCellStyle::setVerticalAlign(int alignment)
{
    static const char* const values[] = {"top", "middle", "bottom"};
    if (alignment >= 1 && alignment <= 3)
        setProperty(QLatin1String(values[alignment - 1]), QStringLiteral("style:vertical-align"));
    else if (ODXMLElement* cellProperties = elementWithName(propertiesName()))
        cellProperties->removeAttribute(u"style:vertical-align");
}

void ODCellStyle::setPaddingLeft(float points)
{
    setProperty(stringFromWidth(points), QStringLiteral("fo:padding-left"));
}

void ODCellStyle::setPaddingRight(float points)
{
    setProperty(stringFromWidth(points), QStringLiteral("fo:padding-right"));
}

void ODCellStyle::setPaddingTop(float points)
{
    setProperty(stringFromWidth(points), QStringLiteral("fo:padding-top"));
}

void ODCellStyle::setPaddingBottom(float points)
{
    setProperty(stringFromWidth(points), QStringLiteral("fo:padding-bottom"));
}

void ODCellStyle::setFontWeight(unsigned weight)
{
    textProperties()->setFontWeight(weight);
}

void ODCellStyle::setFontStyle(unsigned style)
{
    textProperties()->setFontStyle(style);
}

void ODCellStyle::setColor(const QColor& color)
{
    textProperties()->setColor(color);
}

void ODCellStyle::setBackgroundColor(const QColor& color)
{
    setProperty(stringFromColor(color), QStringLiteral("fo:background-color"));
}

QString ODCellStyle::borderText(float width, bool isDouble, const QColor& color)
{
    return stringFromWidth(width) + (isDouble ? QLatin1String(" double ") : QLatin1String(" solid "))
        + stringFromColor(color);
}

void ODCellStyle::setBorder(float width, bool isDouble, const QColor& color)
{
    setProperty(borderText(width, isDouble, color), QStringLiteral("fo:border"));
}

void ODCellStyle::setBorderTop(float width, bool isDouble, const QColor& color)
{
    setProperty(borderText(width, isDouble, color), QStringLiteral("fo:border-top"));
}

void ODCellStyle::setBorderBottom(float width, bool isDouble, const QColor& color)
{
    setProperty(borderText(width, isDouble, color), QStringLiteral("fo:border-bottom"));
}

void ODCellStyle::setBorderLeft(float width, bool isDouble, const QColor& color)
{
    setProperty(borderText(width, isDouble, color), QStringLiteral("fo:border-left"));
}

void ODCellStyle::setBorderRight(float width, bool isDouble, const QColor& color)
{
    setProperty(borderText(width, isDouble, color), QStringLiteral("fo:border-right"));
}
