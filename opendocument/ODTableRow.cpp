#include "ODTableRow.h"

#include "ODAutomaticStyles.h"
#include "ODCellStyle.h"
#include "ODCoveredTableCell.h"
#include "ODRowStyle.h"

ODTableRow::ODTableRow()
    : ODObject(QStringLiteral("table:table-row"))
{
    setStyle(ODRowStyle::defaultStyle());
}

ODTableRow::~ODTableRow() = default;

void ODTableRow::setStyle(const Ref<ODRowStyle>& style)
{
    m_style = style ? style : ODRowStyle::defaultStyle();
    setAttribute(m_style->styleName(), QStringLiteral("table:style-name"));
}

void ODTableRow::setHeight(float points)
{
    m_style->setHeight(points);
}

void ODTableRow::setUseOptimalRowHeight(bool optimal)
{
    m_style->setUseOptimalRowHeight(optimal);
}

void ODTableRow::setBreakBefore(bool pageBreak)
{
    m_style->setBreakBefore(pageBreak);
}

void ODTableRow::setRowsRepeated(int count)
{
    setRepeatAttribute(count, QStringLiteral("table:number-rows-repeated"));
}

void ODTableRow::setCollapsed(bool collapsed)
{
    if (collapsed)
        setAttribute(QStringLiteral("collapse"), QStringLiteral("table:visibility"));
    else
        removeAttributeForName(QStringLiteral("table:visibility"));
}

void ODTableRow::setDefaultCellStyle(const Ref<ODCellStyle>& style)
{
    m_defaultCellStyle = style;
    if (style)
        setAttribute(style->styleName(), QStringLiteral("table:default-cell-style-name"));
    else
        removeAttributeForName(QStringLiteral("table:default-cell-style-name"));
}

ODTableCell* ODTableRow::addCell()
{
    auto cell = makeRef<ODTableCell>();
    addCell(cell);
    return cell.get();
}

ODTableCell* ODTableRow::addCoveredCell()
{
    Ref<ODTableCell> cell = makeRef<ODCoveredTableCell>();
    addCell(cell);
    return cell.get();
}

void ODTableRow::addCell(const Ref<ODTableCell>& cell)
{
    if (!cell)
        return;
    m_cells.push_back(cell);
    root()->addChild(Ref<ODXMLNode>(cell->root()));
}

void ODTableRow::compileStyles(ODStylesList* styles)
{
    for (const Ref<ODTableCell>& cell : m_cells)
        cell->compileStyles(styles);
}

void ODTableRow::compileAutomaticStyles(ODAutomaticStyles* automaticStyles)
{
    setStyle(automaticStyles->addStyleOfClass(m_style));
    if (m_defaultCellStyle)
        setDefaultCellStyle(automaticStyles->addStyleOfClass(m_defaultCellStyle));
    for (const Ref<ODTableCell>& cell : m_cells)
        cell->compileAutomaticStyles(automaticStyles);
}
