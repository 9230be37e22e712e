#include "TSAppleScriptCell.h"

#include "TSCell.h"
#include "TSCellAddress.h"
#include "TSSheet.h"
#include "TSStyle.h"

TSAppleScriptCell::TSAppleScriptCell(TSSheet* sheet, int columnIndex, int rowIndex)
    : m_sheet(sheet), m_columnIndex(columnIndex), m_rowIndex(rowIndex)
{
}

TSAppleScriptCell::~TSAppleScriptCell() = default;

void TSAppleScriptCell::setSheet(TSSheet* sheet)
{
    m_sheet = sheet;
}

TSCell* TSAppleScriptCell::cell() const
{
    return m_sheet ? m_sheet->cellAtColumnIndex(m_columnIndex, m_rowIndex) : nullptr;
}

QString TSAppleScriptCell::stringValue() const
{
    const TSCell* c = cell();
    return c ? c->stringValue() : QString();
}

QString TSAppleScriptCell::content() const
{
    const TSCell* c = cell();
    return c ? c->content() : QString();
}

void TSAppleScriptCell::setContent(const QString& text)
{
    if (m_sheet)
        m_sheet->setCellContent(text, m_columnIndex, m_rowIndex);
}

float TSAppleScriptCell::width() const
{
    if (const TSCell* c = cell())
        return c->width();
    return m_sheet ? m_sheet->columnWidthAtIndex(m_columnIndex) : 0.0f;
}

float TSAppleScriptCell::height() const
{
    if (const TSCell* c = cell())
        return c->height();
    return m_sheet ? m_sheet->rowHeightAtIndex(m_rowIndex) : 0.0f;
}

QColor TSAppleScriptCell::backgroundColor() const
{
    const TSStyle* style = m_sheet ? m_sheet->styleAtColumnIndex(m_columnIndex, m_rowIndex) : nullptr;
    return style ? style->backgroundColor() : QColor();
}

void TSAppleScriptCell::setBackgroundColor(const QColor& color)
{
    if (m_sheet)
        m_sheet->setCellBackgroundColor(color, m_columnIndex, m_rowIndex);
}

QColor TSAppleScriptCell::fontColor() const
{
    const TSStyle* style = m_sheet ? m_sheet->styleAtColumnIndex(m_columnIndex, m_rowIndex) : nullptr;
    return style ? style->fontColor() : QColor();
}

void TSAppleScriptCell::setFontColor(const QColor& color)
{
    if (m_sheet)
        m_sheet->setCellFontColor(color, m_columnIndex, m_rowIndex);
}

QString TSAppleScriptCell::id() const
{
    return TSCellAddress(m_columnIndex, m_rowIndex).description();
}

TSScriptingObjectPath TSAppleScriptCell::scriptingObjectPath() const
{
    TSScriptingObjectPath path;
    path.form = TSScriptingObjectPath::UniqueID;
    path.containerClass = QStringLiteral("TSSheet");
    if (m_sheet)
        path.container = std::make_shared<const TSScriptingObjectPath>(m_sheet->scriptingObjectPath());
    path.key = QStringLiteral("cells");
    path.value = id();
    return path;
}

TSScriptingCells::TSScriptingCells(TSSheet* sheet)
    : m_sheet(sheet),
      m_rows(sheet ? qsizetype(sheet->maxRows()) + 1 : 0),
      m_columns(sheet ? qsizetype(sheet->maxColumns()) + 1 : 0)
{
}

Ref<TSAppleScriptCell> TSScriptingCells::at(qsizetype i) const
{
    if (i < 0 || i >= size())
        return nullptr;
    return makeRef<TSAppleScriptCell>(m_sheet.get(), int(i % m_columns), int(i / m_columns));
}
