#pragma once

// Text dumps for the case folders of the readers' and writers' tests: what a workbook holds
// (every cell's content, value and shown text; the sizes of its columns and rows) and what an
// exported OpenDocument package writes (every cell's formula, value type, value and text).
// One line per item, so that a changed line names the fault.

#include "TSCell.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprBoolean.h"
#include "TSExprDate.h"
#include "TSExprError.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSRow.h"
#include "TSSheet.h"

#include "ODFExportSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace formatstest {

// A cell whose content is worked out, as against a value written as it is (an error value
// alone is a value; a call of a function Plenar lacks is a formula).
inline bool isFormula(const TSCell* cell)
{
    const Ref<TSExpression> node = cell ? cell->contentNode() : nullptr;
    const TSExpression* e = node.get();
    if (!e || dynamic_cast<const TSExprNumber*>(e) || dynamic_cast<const TSExprDate*>(e) || dynamic_cast<const TSExprString*>(e)
        || dynamic_cast<const TSExprBoolean*>(e))
        return false;
    if (const auto* percent = dynamic_cast<const TSExprPercent*>(e))
        return !dynamic_cast<const TSExprNumber*>(percent->expression());
    return !(dynamic_cast<const TSExprError*>(e) && !dynamic_cast<const TSExprFuncNotAvailable*>(e));
}

inline QString cellName(int column, int row)
{
    return TSColumn::stringForIndex(column) + TSRow::stringForIndex(row);
}

// Line ends and tabs inside a text are shown as escapes, so that one item stays one line.
inline QString oneLine(QString text)
{
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\t', QStringLiteral("\\t"));
    return text;
}

// "n:2.5" (dates as their serial numbers), "t:abc", "b:1", "e:#N/A!" or "-" for a cell
// without value.
inline QString valueText(const TSCell* cell)
{
    const TSCellValue& value = cell->object();
    switch (value.kind()) {
    case TSCellValue::Kind::Number:
    case TSCellValue::Kind::Date:
        return QStringLiteral("n:") + QString::number(cell->doubleValue(), 'g', 15);
    case TSCellValue::Kind::String:
        return QStringLiteral("t:") + oneLine(value.stringValue());
    case TSCellValue::Kind::Boolean:
        return QStringLiteral("b:") + QString::number(value.booleanValue() ? 1 : 0);
    case TSCellValue::Kind::Error:
        return QStringLiteral("e:") + cell->stringValue();
    case TSCellValue::Kind::Empty:
        break;
    }
    return QStringLiteral("-");
}

// Per sheet "sheet <name>", then one line per cell that holds something:
// "A1 <content as the editor shows it> | <value> | <shown text>".
inline QStringList dumpCells(const TSDocument* document)
{
    QStringList lines;
    for (const Ref<TSSheet>& sheet : document->sheets()) {
        lines.append(QStringLiteral("sheet ") + sheet->name());
        const _TSPoint used = sheet->usedColumnsRows();
        for (int r = 0; r <= used.row; ++r)
            for (int c = 0; c <= used.column; ++c) {
                const TSCell* cell = sheet->cellAtColumnIndex(c, r);
                const QString content = sheet->cellContentAtColumnIndex(c, r);
                if (!cell || (content.isEmpty() && cell->object().isEmpty()))
                    continue;
                lines.append(QStringLiteral("%1 %2 | %3 | %4")
                                 .arg(cellName(c, r), oneLine(content), valueText(cell),
                                      oneLine(sheet->cellStringValueAtColumnIndex(c, r))));
            }
    }
    return lines;
}

// Per sheet "sheet <name>", then "column A 64.01" for each column the sheet holds and
// "row 1 12.84" for each row, in points (at most `limit` of each).
inline QStringList dumpSizes(const TSDocument* document, int limit = 30)
{
    QStringList lines;
    for (const Ref<TSSheet>& sheet : document->sheets()) {
        lines.append(QStringLiteral("sheet ") + sheet->name());
        const int columns = int(std::min<qsizetype>(sheet->columns().size(), limit));
        for (int c = 0; c < columns; ++c)
            lines.append(QStringLiteral("column %1 %2")
                             .arg(TSColumn::stringForIndex(c))
                             .arg(double(sheet->columnWidthAtIndex(c)), 0, 'g', 6));
        const int rows = int(std::min<qsizetype>(sheet->rows().size(), limit));
        for (int r = 0; r < rows; ++r)
            lines.append(QStringLiteral("row %1 %2")
                             .arg(TSRow::stringForIndex(r))
                             .arg(double(sheet->rowHeightAtIndex(r)), 0, 'g', 6));
    }
    return lines;
}

// Per table "table <name>", then one line per cell that carries a formula or a value:
// "A1 <formula> | <value type>[/<extended type>] <value> | <text>".
inline QStringList dumpPackageCells(const QString& path)
{
    QStringList lines;
    const Ref<TSXMLDocument> content = odftest::readMember(path, QStringLiteral("content.xml"));
    for (const TSXMLElement* element : odftest::tableElements(content.get())) {
        lines.append(QStringLiteral("table ") + element->valueForAttribute(QStringLiteral("table:name")));
        const odftest::Table table = odftest::readTable(element);
        for (int r = 0; r < table.cells.size(); ++r)
            for (int c = 0; c < table.cells[r].size(); ++c) {
                const TSXMLElement* cell = table.cell(c, r);
                const QString formula = cell->valueForAttribute(QStringLiteral("table:formula"));
                const QString type = cell->valueForAttribute(QStringLiteral("office:value-type"));
                if (formula.isEmpty() && type.isEmpty())
                    continue;
                QString value;
                for (const char* attribute : {"office:value", "office:date-value", "office:time-value",
                                              "office:boolean-value", "office:string-value"}) {
                    const QString text = cell->valueForAttribute(QString::fromLatin1(attribute));
                    if (!text.isNull()) {
                        value = text;
                        break;
                    }
                }
                QString kind = type;
                const QString extended = cell->valueForAttribute(QStringLiteral("calcext:value-type"));
                if (!extended.isEmpty() && extended != type)
                    kind += u'/' + extended;
                lines.append(QStringLiteral("%1 %2 | %3 %4 | %5")
                                 .arg(cellName(c, r), oneLine(formula), kind, oneLine(value),
                                      oneLine(odftest::cellText(cell))));
            }
    }
    return lines;
}

inline QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

inline bool writeLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    return true;
}

} // namespace formatstest
