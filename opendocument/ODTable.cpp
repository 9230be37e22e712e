#include "ODTable.h"

#include "ODAutomaticStyles.h"
#include "ODCellStyle.h"
#include "ODMasterPageStyle.h"
#include "ODMasterStyles.h"
#include "ODPageLayoutStyle.h"
#include "ODStyles.h"
#include "ODTableColumn.h"
#include "ODTableRow.h"
#include "ODTableRowSource.h"
#include "ODTableStyle.h"

#include <utility>

ODTable::ODTable(const QString& name)
    : ODObject(QStringLiteral("table:table"))
{
    setName(name);
    setStyle(ODTableStyle::defaultStyle());
}

ODTable::~ODTable() = default;

void ODTable::setName(const QString& name)
{
    setAttribute(name, QStringLiteral("table:name"));
}

void ODTable::setStyle(const Ref<ODTableStyle>& style)
{
    m_style = style ? style : ODTableStyle::defaultStyle();
    setAttribute(m_style->styleName(), QStringLiteral("table:style-name"));
}

ODTableColumn* ODTable::addColumn()
{
    auto column = makeRef<ODTableColumn>();
    addColumn(column);
    return column.get();
}

void ODTable::addColumn(const Ref<ODTableColumn>& column)
{
    if (!column)
        return;
    m_columns.push_back(column);
    root()->addChild(Ref<ODXMLNode>(column->root()));
}

ODTableRow* ODTable::addRow()
{
    auto row = makeRef<ODTableRow>();
    addRow(row);
    return row.get();
}

void ODTable::addRow(const Ref<ODTableRow>& row)
{
    if (!row)
        return;
    m_rows.push_back(row);
    root()->addChild(Ref<ODXMLNode>(row->root()));
}

void ODTable::compileStyles(ODStyles* styles)
{
    ODMasterPageStyle* masterPage = m_style->masterPageStyle();
    if (masterPage) {
        Ref<ODPageLayoutStyle> layout(masterPage->pageLayoutStyle());
        if (layout)
            masterPage->setPageLayoutStyle(styles->automaticStyles()->addStyleOfClass(layout));
        m_style->setMasterPageStyle(styles->masterStyles()->addStyleOfClass(Ref<ODMasterPageStyle>(masterPage)));
    }
    for (const Ref<ODTableRow>& row : m_rows)
        row->compileStyles(styles->styles());
    if (m_rowSource) {
        m_sourceStyles = m_rowSource->stylesInOrder();
        for (const Ref<ODStyle>& style : m_sourceStyles)
            if (auto* cellStyle = dynamic_cast<ODCellStyle*>(style.get()))
                cellStyle->compileDataStyle(styles->styles());
    }
}

void ODTable::compileAutomaticStyles(ODAutomaticStyles* automaticStyles)
{
    for (const Ref<ODTableColumn>& column : m_columns)
        column->compileAutomaticStyles(automaticStyles);
    for (const Ref<ODTableRow>& row : m_rows)
        row->compileAutomaticStyles(automaticStyles);
    for (const Ref<ODStyle>& style : std::exchange(m_sourceStyles, {}))
        automaticStyles->addStyle(style);
    setStyle(automaticStyles->addStyleOfClass(m_style));
}

void ODTable::setRowSource(std::unique_ptr<ODTableRowSource> source)
{
    m_rowSource = std::move(source);
}

bool ODTable::appendNextRow(QByteArray* out, ODAutomaticStyles* automaticStyles)
{
    const Ref<ODTableRow> row = m_rowSource ? m_rowSource->nextRow() : nullptr;
    if (!row)
        return false;
    // Its styles are in the list already: the row takes their final names.
    row->compileAutomaticStyles(automaticStyles);
    row->root()->appendTo(out);
    return true;
}
