/*
 * Copies a merged cell's column and row spans beside what the base class copies, and carries them
 * through the keyed archive. Default construction leaves both spans 0, which suits the shared
 * covered-slot object as well as the unarchiver, whose new object gets its spans from
 * initWithCoder.
 */
#include "TSPasteboardMergedCell.h"

#include "TSColumn.h"
#include "TSMergedCell.h"
#include "TSRow.h"

TSPasteboardMergedCell::TSPasteboardMergedCell() = default;

TSPasteboardMergedCell::TSPasteboardMergedCell(TSMergedCell* cell)
    : TSPasteboardCell(cell)
    , m_columns(cell->numberOfColumns())
    , m_rows(cell->numberOfRows())
{
}

TSPasteboardMergedCell::~TSPasteboardMergedCell() = default;

TSPasteboardMergedCell* TSPasteboardMergedCell::emptyPasteboardMergedCell()
{
    // Built on the first call and handed to every caller after that. The retain holds a reference
    // that is not given back here, so Refs taken and dropped elsewhere do not destroy the shared
    // object.
    static TSPasteboardMergedCell* const empty = [] {
        auto* cell = new TSPasteboardMergedCell;
        cell->retain();
        return cell;
    }();
    return empty;
}

Ref<TSPasteboardMergedCell> TSPasteboardMergedCell::pasteboardMergedCellWithMergedCell(TSMergedCell* cell)
{
    return makeRef<TSPasteboardMergedCell>(cell);
}

QStringList TSPasteboardMergedCell::archiveClassChain() const
{
    return {archiveClassName(), QStringLiteral("TSPasteboardCell"), QStringLiteral("NSObject")};
}

void TSPasteboardMergedCell::encodeWithCoder(KeyedArchiver& coder) const
{
    TSPasteboardCell::encodeWithCoder(coder);
    coder.encodeInt32(m_columns, QStringLiteral("columns"));
    coder.encodeInt32(m_rows, QStringLiteral("rows"));
}

void TSPasteboardMergedCell::initWithCoder(KeyedUnarchiver& coder)
{
    TSPasteboardCell::initWithCoder(coder);
    m_columns = coder.decodeInt32(QStringLiteral("columns"));
    m_rows = coder.decodeInt32(QStringLiteral("rows"));
}

[[maybe_unused]] static const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSPasteboardMergedCell"), []() -> Codable* { return new TSPasteboardMergedCell; });
    return true;
}();
