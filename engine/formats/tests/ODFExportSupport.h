#pragma once

// Reading back an exported package in tests: its members as XML trees, the cells of a table
// with repeated rows and cells expanded, and the automatic styles by name.

#include "TSXMLElement.h"
#include "TSXMLLoader.h"
#include "ZIPArchive.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace odftest {

inline Ref<TSXMLDocument> readMember(const QString& path, const QString& member)
{
    Ref<ZIPArchive> archive = ZIPArchive::archiveForReading(path);
    QByteArray data;
    if (!archive || !archive->readEntry(member, &data))
        return nullptr;
    return TSXMLLoader::parseData(data);
}

inline int repeatCount(const TSXMLElement* element, const QString& attribute)
{
    const QString text = element->valueForAttribute(attribute);
    return text.isEmpty() ? 1 : text.toInt();
}

// One table of content.xml: its column elements and its cells, one per position.
struct Table {
    QList<const TSXMLElement*> columns;
    QList<const TSXMLElement*> rows;
    QList<QList<const TSXMLElement*>> cells;
    // Elements as written, before expansion.
    int writtenRows = 0;
    int writtenCells = 0;

    const TSXMLElement* cell(int column, int row) const
    {
        if (row < 0 || row >= cells.size() || column < 0 || column >= cells[row].size())
            return nullptr;
        return cells[row][column];
    }
};

inline QList<TSXMLElement*> tableElements(const TSXMLDocument* content)
{
    const TSXMLElement* root = content ? content->rootElement() : nullptr;
    const TSXMLElement* body = root ? root->elementWithName(QStringLiteral("office:body")) : nullptr;
    const TSXMLElement* spreadsheet = body ? body->elementWithName(QStringLiteral("office:spreadsheet")) : nullptr;
    return spreadsheet ? spreadsheet->elementsWithName(QStringLiteral("table:table")) : QList<TSXMLElement*>{};
}

inline Table readTable(const TSXMLElement* element)
{
    Table table;
    for (const TSXMLElement* column : element->elementsWithName(QStringLiteral("table:table-column")))
        for (int i = repeatCount(column, QStringLiteral("table:number-columns-repeated")); i > 0; --i)
            table.columns.append(column);
    for (const TSXMLElement* row : element->elementsWithName(QStringLiteral("table:table-row"))) {
        ++table.writtenRows;
        QList<const TSXMLElement*> cells;
        for (const Ref<TSXMLNode>& node : row->elements()) {
            auto* cell = dynamic_cast<const TSXMLElement*>(node.get());
            if (!cell)
                continue;
            ++table.writtenCells;
            for (int i = repeatCount(cell, QStringLiteral("table:number-columns-repeated")); i > 0; --i)
                cells.append(cell);
        }
        for (int i = repeatCount(row, QStringLiteral("table:number-rows-repeated")); i > 0; --i) {
            table.rows.append(row);
            table.cells.append(cells);
        }
    }
    return table;
}

// The styles of one "office:automatic-styles" (or "office:styles") by their names.
inline QHash<QString, const TSXMLElement*> stylesByName(const TSXMLDocument* document, const QString& listName)
{
    QHash<QString, const TSXMLElement*> styles;
    const TSXMLElement* root = document ? document->rootElement() : nullptr;
    const TSXMLElement* list = root ? root->elementWithName(listName) : nullptr;
    if (!list)
        return styles;
    for (const Ref<TSXMLNode>& node : list->elements())
        if (auto* style = dynamic_cast<const TSXMLElement*>(node.get()))
            styles.insert(style->valueForAttribute(QStringLiteral("style:name")), style);
    return styles;
}

// An attribute of one properties child of a style ("style:table-cell-properties").
inline QString property(const TSXMLElement* style, const QString& properties, const QString& attribute)
{
    const TSXMLElement* element = style ? style->elementWithName(properties) : nullptr;
    return element ? element->valueForAttribute(attribute) : QString();
}

// The text of a cell's paragraphs, joined by line feeds.
inline QString cellText(const TSXMLElement* cell)
{
    QStringList lines;
    if (cell)
        for (const TSXMLElement* p : cell->elementsWithName(QStringLiteral("text:p")))
            lines.append(p->character());
    return lines.join(u'\n');
}

} // namespace odftest
