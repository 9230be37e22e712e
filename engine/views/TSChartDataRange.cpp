/*
 * Builds the cell range a chart draws and carries it through an archive. Encoding writes the sheet
 * and a position-independent copy of the range under two keys; decoding reads both back and sets
 * this object up from them. The unarchiver gets an empty object from a factory registered during
 * static initialisation, then fills it through initWithCoder.
 */
#include "TSChartDataRange.h"

#include "TSColumn.h"
#include "TSExprArchivedReference.h"
#include "TSExpressionArchiver.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <QDebug>

namespace {
const QString KeySheet = QStringLiteral("sheet");
const QString KeyArchivedRangeReference = QStringLiteral("archivedRangeReference");
} // namespace

TSChartDataRange::TSChartDataRange(TSSheet* sheet, int fromColumnIndex, int fromRowIndex, int toColumnIndex, int toRowIndex)
    : TSExprRangeReference(sheet, fromColumnIndex, false, fromRowIndex, false, toColumnIndex, false, toRowIndex, false)
{
}

Ref<TSChartDataRange> TSChartDataRange::chartDataRangeWithRangeReference(const TSExprRangeReference* range)
{
    // A range lacking any of its four corner objects gives null, so callers must check for it; the
    // test also guards the index() calls that follow.
    if (!range || !range->fromColumn() || !range->toColumn() || !range->fromRow() || !range->toRow())
        return nullptr;
    return makeRef<TSChartDataRange>(range->sheet(), range->fromColumn()->index(), range->fromRow()->index(),
                                     range->toColumn()->index(), range->toRow()->index());
}

TSChartDataRange* TSChartDataRange::makeForDecoding()
{
    return new TSChartDataRange;
}

QStringList TSChartDataRange::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSChartDataRange")} + TSExprRangeReference::archiveClassChain();
}

void TSChartDataRange::encodeWithCoder(KeyedArchiver& coder) const
{
    // The sheet's own archive brings the rest of the graph; the cells stay out of it.
    coder.encodeObject(dynamic_cast<const Codable*>(sheet()), KeySheet);
    Ref<TSExpression> archived = TSExpressionArchiver::archivedExpression(const_cast<TSChartDataRange*>(this));
    coder.encodeObject(archived.get(), KeyArchivedRangeReference);
    m_archived = archived;
}

void TSChartDataRange::initWithCoder(KeyedUnarchiver& coder)
{
    TSSheet* decodedSheet = coder.decodeObjectOfClass<TSSheet>(KeySheet);
    auto* archived = coder.decodeObjectOfClass<TSExprArchivedRangeReference>(KeyArchivedRangeReference);
    // Without both parts nothing is set up, and the range stays as makeForDecoding left it.
    if (!decodedSheet || !archived) {
        qWarning("TSChartDataRange: the archive names no sheet or no range");
        return;
    }
    const int lastColumn = decodedSheet->maxColumns(), lastRow = decodedSheet->maxRows();
    // Brings a stored index into the decoded sheet: with a last index of 10, 14 becomes 10 and -1
    // becomes 0. The inner max keeps the upper bound from falling below 0, which std::clamp
    // requires.
    auto inside = [](int index, int last) { return std::clamp(index, 0, std::max(last, 0)); };
    setUpRange(decodedSheet, inside(archived->fromColumnIndex(), lastColumn), archived->isFromFixedColumn(),
               inside(archived->fromRowIndex(), lastRow), archived->isFromFixedRow(),
               inside(archived->toColumnIndex(), lastColumn), archived->isToFixedColumn(),
               inside(archived->toRowIndex(), lastRow), archived->isToFixedRow());
    setSheetReference(true);
}

namespace {
// Initialising this constant performs the registration; its value is not read here.
const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSChartDataRange"), []() -> Codable* {
        return TSChartDataRange::makeForDecoding();
    });
    return true;
}();
} // namespace
