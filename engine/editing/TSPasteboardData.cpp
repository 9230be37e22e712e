/*
 * Holds a rectangular block of copied cells with its columns, rows and defaults, and converts it
 * to and from clipboard bytes. Writing passes the block to the keyed archiver, which calls
 * encodeWithCoder. Reading restricts the classes that may be created, decodes through
 * initWithCoder and then checks the shape with isWellFormed, so a caller gets either a consistent
 * block or null. The column, row and cell lists have to agree with the two corner points.
 */
#include "TSPasteboardData.h"

#include "Exception.h"
#include "TSPasteboardCell.h"
#include "TSPasteboardColumn.h"
#include "TSPasteboardMergedCell.h"
#include "TSPasteboardRow.h"
#include "TSPointCoder.h"
#include "TSStyle.h"

#include <QDebug>
#include <cmath>

namespace {

// What a clipboard block is made of: the block's classes, formula nodes and functions,
// styles with their formats, border lines, fonts and colours.
bool isBlockClass(const QString& name)
{
    // These names match no prefix below and are compared whole. A new class that blocks are to
    // contain must fit one of the rules here, or the filter turns it down when the block is read.
    static const QStringList exact{QStringLiteral("TSStyle"), QStringLiteral("TSPatternedLine"), QStringLiteral("TSLine"),
                                   QStringLiteral("NSFont"), QStringLiteral("NSColor")};
    if (name.startsWith(QLatin1String("TSPasteboard")) || name.startsWith(QLatin1String("TSExpr"))
        || name.startsWith(QLatin1String("TSFunc")))
        return true;
    // Both ends must match: "TSDateFormatter" would pass, "TSSheet" does not.
    if (name.startsWith(QLatin1String("TS")) && name.endsWith(QLatin1String("Formatter")))
        return true;
    return exact.contains(name);
}

// A size a sheet can carry: finite, not negative, not absurd.
bool isSaneSize(float size)
{
    // Zero and 1.0e6 themselves are accepted; NaN and infinities are not.
    return std::isfinite(size) && size >= 0.0f && size <= 1.0e6f;
}

template <typename T>
QList<Ref<T>> typedArray(KeyedUnarchiver& coder, const QString& key)
{
    QList<Ref<T>> items;
    const QList<Codable*> objects = coder.decodeObjectArray(key);
    items.reserve(objects.size());
    for (Codable* object : objects) {
        // A null element also gives null from the cast, so it throws like an element of the wrong
        // type, and the whole block is refused rather than shortened.
        T* item = dynamic_cast<T*>(object);
        if (!item)
            throw Exception(KeyedUnarchiver::ExceptionName, QStringLiteral("an element of '%1' has the wrong kind").arg(key));
        items.append(Ref<T>(item));
    }
    return items;
}

} // namespace

TSPasteboardData::TSPasteboardData() = default;

TSPasteboardData::TSPasteboardData(_TSPoint from, _TSPoint to, TSStyle* defaultStyle, TSPasteboardColumn* defaultColumn,
                                   TSPasteboardRow* defaultRow, QList<Ref<TSPasteboardColumn>> columns,
                                   QList<Ref<TSPasteboardRow>> rows, QList<Ref<TSPasteboardCell>> cells, int mode,
                                   const QString& sheetname)
    : m_from(from)
    , m_to(to)
    , m_defaultStyle(defaultStyle)
    , m_defaultColumn(defaultColumn)
    , m_defaultRow(defaultRow)
    , m_columns(std::move(columns))
    , m_rows(std::move(rows))
    , m_cells(std::move(cells))
    , m_mode(mode)
    , m_sheetname(sheetname)
{
}

TSPasteboardData::~TSPasteboardData() = default;

void TSPasteboardData::setDefaultStyle(TSStyle* style)
{
    m_defaultStyle = style;
}

void TSPasteboardData::setDefaultColumn(TSPasteboardColumn* column)
{
    m_defaultColumn = column;
}

void TSPasteboardData::setDefaultRow(TSPasteboardRow* row)
{
    m_defaultRow = row;
}

bool TSPasteboardData::isWellFormed() const
{
    // The from corner may be -1 in either direction, the to corner may not.
    if (m_from.column < -1 || m_from.row < -1 || m_to.column < 0 || m_to.row < 0)
        return false;
    // A from of -1 counts as 0 here, so -1 to 0 is in order, while 3 to 2 is refused.
    if (std::max(m_from.column, 0) > m_to.column || std::max(m_from.row, 0) > m_to.row)
        return false;
    // Positions count from 0, so the last column accepted is MaximumColumns - 1.
    if (m_to.column >= MaximumColumns || m_to.row >= MaximumRows)
        return false;
    // Held in 64 bits so that the product below cannot wrap: 70000 by 70000 is 4,900,000,000, too
    // large for 32 bits. A block 3 wide and 2 high needs 3 columns, 2 rows and 6 cells.
    const qint64 w = width();
    const qint64 h = height();
    if (m_columns.size() != w || m_rows.size() != h || m_cells.size() != w * h)
        return false;
    for (const Ref<TSPasteboardColumn>& column : m_columns)
        if (!column || !isSaneSize(column->width()))
            return false;
    for (const Ref<TSPasteboardRow>& row : m_rows)
        if (!row || !isSaneSize(row->height()))
            return false;
    // The defaults are optional, unlike the entries of the lists above, so a null one passes.
    if ((m_defaultColumn && !isSaneSize(m_defaultColumn->width())) || (m_defaultRow && !isSaneSize(m_defaultRow->height())))
        return false;
    for (const Ref<TSPasteboardCell>& cell : m_cells) {
        if (!cell)
            return false;
        if (cell->isMergedCell()) {
            // The cast is unchecked and relies on isMergedCell: any subclass that returns true
            // there must derive from TSPasteboardMergedCell.
            const auto* merged = static_cast<const TSPasteboardMergedCell*>(cell.get());
            const int c = merged->numberOfColumns();
            const int r = merged->numberOfRows();
            // A block spans at least one position each way, and no more than a sheet has.
            if (!merged->isCoveredSlot() && (c < 1 || r < 1 || c > MaximumColumns || r > MaximumRows))
                return false;
        }
    }
    return true;
}

QByteArray TSPasteboardData::archivedData() const
{
    return KeyedArchiver::archivedData(this);
}

Ref<TSPasteboardData> TSPasteboardData::pasteboardDataWithData(const QByteArray& data)
{
    // An empty clipboard is an ordinary case and gives null without a warning; refused data is
    // logged.
    if (data.isEmpty())
        return nullptr;
    try {
        KeyedUnarchiver unarchiver(data);
        // Has to be set before decoding starts, because decoding is what creates the objects.
        unarchiver.setClassFilter(isBlockClass);
        Ref<TSPasteboardData> block(unarchiver.decodeObjectOfClass<TSPasteboardData>(QStringLiteral("root")));
        if (block && block->isWellFormed())
            return block;
        qWarning().noquote() << QStringLiteral("TSPasteboardData: clipboard data is not a well-formed block");
    } catch (const Exception& e) {
        qWarning().noquote() << QStringLiteral("TSPasteboardData: clipboard data refused: %1").arg(e.reason());
    }
    return nullptr;
}

void TSPasteboardData::encodeWithCoder(KeyedArchiver& coder) const
{
    TSPointCoder::encodeTSPoint(coder, m_from, QStringLiteral("zero"));
    TSPointCoder::encodeTSPoint(coder, m_to, QStringLiteral("to"));
    if (m_defaultStyle)
        coder.encodeObject(m_defaultStyle.get(), QStringLiteral("defaultStyle"));
    if (m_defaultColumn)
        coder.encodeObject(m_defaultColumn.get(), QStringLiteral("defaultColumn"));
    if (m_defaultRow)
        coder.encodeObject(m_defaultRow.get(), QStringLiteral("defaultRow"));
    const auto encodeArray = [&coder](const auto& items, const QString& key) {
        // The raw pointers are borrowed. The block's own Refs keep the items alive while the coder
        // runs.
        QList<const Codable*> objects;
        objects.reserve(items.size());
        for (const auto& item : items)
            objects.append(item.get());
        coder.encodeObjectArray(objects, key);
    };
    encodeArray(m_columns, QStringLiteral("columns"));
    encodeArray(m_rows, QStringLiteral("rows"));
    encodeArray(m_cells, QStringLiteral("cells"));
    coder.encodeInt32(m_mode, QStringLiteral("mode"));
    if (!m_sheetname.isNull())
        coder.encodeString(m_sheetname, QStringLiteral("sheetname"));
}

void TSPasteboardData::initWithCoder(KeyedUnarchiver& coder)
{
    // The from corner is stored under the key "zero". Keys must stay the same as in
    // encodeWithCoder, or blocks already written cannot be read.
    m_from = TSPointCoder::decodeTSPoint(coder, QStringLiteral("zero"));
    m_to = TSPointCoder::decodeTSPoint(coder, QStringLiteral("to"));
    m_defaultStyle = coder.decodeObjectOfClass<TSStyle>(QStringLiteral("defaultStyle"));
    m_defaultColumn = coder.decodeObjectOfClass<TSPasteboardColumn>(QStringLiteral("defaultColumn"));
    m_defaultRow = coder.decodeObjectOfClass<TSPasteboardRow>(QStringLiteral("defaultRow"));
    // Only the element types are checked while reading; counts, sizes and nulls in the defaults
    // are left to isWellFormed, which needs all fields filled in.
    m_columns = typedArray<TSPasteboardColumn>(coder, QStringLiteral("columns"));
    m_rows = typedArray<TSPasteboardRow>(coder, QStringLiteral("rows"));
    m_cells = typedArray<TSPasteboardCell>(coder, QStringLiteral("cells"));
    m_mode = coder.decodeInt32(QStringLiteral("mode"));
    m_sheetname = coder.decodeString(QStringLiteral("sheetname"));
}

// Registers the factory that makes an empty block, which initWithCoder then fills. The name must
// equal the class name written in the archive.
[[maybe_unused]] static const bool registered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSPasteboardData"), []() -> Codable* { return new TSPasteboardData; });
    return true;
}();
