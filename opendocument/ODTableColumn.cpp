#include "ODTableColumn.h"

#include "ODAutomaticStyles.h"
#include "ODCellStyle.h"
#include "ODColumnStyle.h"

ODTableColumn::ODTableColumn()
    : ODObject(QStringLiteral("table:table-column"))
{
    setStyle(ODColumnStyle::defaultStyle());
    setAttribute(QStringLiteral("Default"), QStringLiteral("table:default-cell-style-name"));
}

ODTableColumn::~ODTableColumn() = default;

void ODTableColumn::setStyle(const Ref<ODColumnStyle>& style)
{
    m_style = style ? style : ODColumnStyle::defaultStyle();
    setAttribute(m_style->styleName(), QStringLiteral("table:style-name"));
}

void ODTableColumn::setWidth(float points)
{
    m_style->setWidth(points);
}

void ODTableColumn::setBreakBefore(bool pageBreak)
{
    m_style->setBreakBefore(pageBreak);
}

void ODTableColumn::setColumnsRepeated(int count)
{
    setRepeatAttribute(count, QStringLiteral("table:number-columns-repeated"));
}

void ODTableColumn::setCollapsed(bool collapsed)
{
    if (collapsed)
        setAttribute(QStringLiteral("collapse"), QStringLiteral("table:visibility"));
    else
        removeAttributeForName(QStringLiteral("table:visibility"));
}

void ODTableColumn::setDefaultCellStyle(const Ref<ODCellStyle>& style)
{
    m_defaultCellStyle = style;
    setAttribute(style ? style->styleName() : QStringLiteral("Default"), QStringLiteral("table:default-cell-style-name"));
}

void ODTableColumn::compileAutomaticStyles(ODAutomaticStyles* automaticStyles)
{
    setStyle(automaticStyles->addStyleOfClass(m_style));
    if (m_defaultCellStyle)
        setDefaultCellStyle(automaticStyles->addStyleOfClass(m_defaultCellStyle));
}
