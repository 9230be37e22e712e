#include "ODSpreadsheetContent.h"

#include "ODAutomaticStyles.h"
#include "ODCellStyle.h"
#include "ODFontFace.h"
#include "ODFontFaceDecls.h"
#include "ODTable.h"

#include <QDate>
#include <QFont>

ODSpreadsheetContent::ODSpreadsheetContent()
    : ODContent(makeRef<ODXMLElement>(QStringLiteral("office:spreadsheet")))
{
    setFontFaceDecls(makeRef<ODFontFaceDecls>());
    setAutomaticStyles(makeRef<ODAutomaticStyles>());
}

ODSpreadsheetContent::~ODSpreadsheetContent() = default;

void ODSpreadsheetContent::insertBeforeBody(ODXMLElement* element)
{
    insertElementBeforeElement(Ref<ODXMLNode>(element), elementWithName(QStringLiteral("office:body")));
}

void ODSpreadsheetContent::setFontFaceDecls(const Ref<ODFontFaceDecls>& fontFaceDecls)
{
    m_fontFaceDecls = fontFaceDecls;
    if (fontFaceDecls)
        insertBeforeBody(fontFaceDecls->root());
}

void ODSpreadsheetContent::setAutomaticStyles(const Ref<ODAutomaticStyles>& automaticStyles)
{
    m_automaticStyles = automaticStyles;
    if (automaticStyles)
        insertBeforeBody(automaticStyles->root());
}

void ODSpreadsheetContent::setNullDate(const QDate& date)
{
    ODXMLElement* body = bodyElement();
    if (body->childCount() > 0) {
        if (auto* first = dynamic_cast<ODXMLElement*>(body->childAt(0));
            first && first->name() == QLatin1String("table:calculation-settings"))
            body->removeChildAt(0);
    }
    if (!date.isValid() || date == QDate(1899, 12, 30))
        return;
    auto settings = makeRef<ODXMLElement>(QStringLiteral("table:calculation-settings"));
    auto nullDate = makeRef<ODXMLElement>(QStringLiteral("table:null-date"));
    nullDate->setAttribute(QStringLiteral("table:date-value"), date.toString(Qt::ISODate));
    settings->addChild(nullDate);
    body->insertChild(settings, 0);
}

ODTable* ODSpreadsheetContent::addTable()
{
    auto table = makeRef<ODTable>(QStringLiteral("Sheet%1").arg(m_tables.size() + 1));
    addTable(table);
    return table.get();
}

void ODSpreadsheetContent::addTable(const Ref<ODTable>& table)
{
    if (!table)
        return;
    m_tables.push_back(table);
    bodyElement()->addChild(Ref<ODXMLNode>(table->root()));
}

void ODSpreadsheetContent::compileStyles(ODStyles* styles)
{
    for (const Ref<ODTable>& table : m_tables)
        table->compileStyles(styles);
}

void ODSpreadsheetContent::compileContent()
{
    // Styles that were offered their font face once are not offered again: the answer
    // would be the same face.
    std::size_t offered = 0;
    for (const Ref<ODTable>& table : m_tables) {
        table->compileAutomaticStyles(m_automaticStyles.get());
        const std::vector<Ref<ODStyle>>& styles = m_automaticStyles->styles();
        for (; offered < styles.size(); ++offered) {
            auto* cellStyle = dynamic_cast<ODCellStyle*>(styles[offered].get());
            if (cellStyle && cellStyle->font())
                m_fontFaceDecls->addFontFace(makeRef<ODFontFace>(cellStyle->font()->family()));
        }
    }
}

std::vector<std::pair<const ODXMLElement*, ODXMLDocumentWriter::Filler>> ODSpreadsheetContent::streamedElements()
{
    std::vector<std::pair<const ODXMLElement*, ODXMLDocumentWriter::Filler>> streamed;
    for (const Ref<ODTable>& table : m_tables) {
        if (!table->rowSource())
            continue;
        ODAutomaticStyles* automaticStyles = m_automaticStyles.get();
        streamed.emplace_back(table->root(), [table, automaticStyles](QByteArray* out) {
            return table->appendNextRow(out, automaticStyles);
        });
    }
    return streamed;
}
