/*
 * Reduces a live reference or range to plain numbers and carries those numbers through a keyed
 * archive. The constructors read the target's lines, sheet and owning cell once and keep no
 * pointer to them, so the result outlives all three. Each axis is stored both as an absolute index
 * and as an offset from the owner, which leaves the choice between the two to whoever rebuilds a
 * live reference. Encoding and decoding use the same keys, and both classes are registered by name
 * at load time so that an unarchiver can create them.
 */
#include "TSExprArchivedReference.h"

#include "TSCell.h"
#include "TSColumn.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSRow.h"
#include "TSSheet.h"

namespace {

// A missing line (a deleted corner) archives as -1, which no sheet holds.
template <typename Line>
std::int32_t lineIndex(const Line* line)
{
    return line ? line->index() : -1;
}

// The owning cell's position; a reference without one counts from the origin.
_TSPoint ownerPoint(const TSCell* cell)
{
    // Checked before point() is asked, so a cell not yet placed in a row and column also counts
    // from the origin. The offset then equals the index: 7 - 0 = 7.
    if (!cell || !cell->column() || !cell->row())
        return {0, 0};
    return cell->point();
}

// Keeps both forms of the position. A target in column 5 seen from an owner in column 2 gives
// index 5 and offset 3; seen from column 8 the offset is -3. The fixed flag does not alter either
// number.
TSArchivedAxis axis(std::int32_t index, bool fixed, std::int32_t ownerIndex)
{
    return {index, fixed, index - ownerIndex};
}

QString namedSheet(const TSExprReferenceBase* reference)
{
    // Only a reference marked as a sheet reference records a name. The null string returned
    // otherwise is what the unarchiver tests with isNull() to stay on the target cell's own sheet.
    if (!reference->isSheetReference() || !reference->sheet())
        return {};
    return reference->sheet()->name();
}

// The caller supplies the three keys because all axes of a reference go into one coder, where each
// needs keys of its own.
void encodeAxis(KeyedArchiver& coder, const TSArchivedAxis& axis, const QString& index, const QString& fixed,
                const QString& offset)
{
    coder.encodeInt32(axis.index, index);
    coder.encodeBool(axis.fixed, fixed);
    coder.encodeInt32(axis.offset, offset);
}

// Braced initialisers are evaluated left to right and fill the struct in declaration order, so
// index, fixed and offset must keep their order here.
TSArchivedAxis decodeAxis(KeyedUnarchiver& coder, const QString& index, const QString& fixed, const QString& offset)
{
    return {coder.decodeInt32(index), coder.decodeBool(fixed), coder.decodeInt32(offset)};
}

QString decodeSheetName(KeyedUnarchiver& coder)
{
    return coder.decodeString(QStringLiteral("sheetName"));
}

const QString archivedText = QStringLiteral("TODO!");

} // namespace

// --- Single reference

TSExprArchivedReference::TSExprArchivedReference(const TSExprReference* reference)
{
    // One owner position serves both axes, so the two offsets together describe a single
    // displacement from the cell.
    const _TSPoint owner = ownerPoint(reference->cell());
    m_sheetName = namedSheet(reference);
    m_column = axis(lineIndex(reference->column()), reference->isFixedColumn(), owner.column);
    m_row = axis(lineIndex(reference->row()), reference->isFixedRow(), owner.row);
}

QString TSExprArchivedReference::descriptionWithLocale(const QVariantMap&) const
{
    return archivedText;
}

QStringList TSExprArchivedReference::archiveClassChain() const
{
    // The head of the chain is the same string the class is registered under at the end of the
    // file; the two have to change together.
    return QStringList{QStringLiteral("TSExprArchivedReference")} + TSExpression::archiveClassChain();
}

void TSExprArchivedReference::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeString(m_sheetName, QStringLiteral("sheetName"));
    encodeAxis(coder, m_column, QStringLiteral("columnIndex"), QStringLiteral("fixedColumn"),
               QStringLiteral("columnOffset"));
    encodeAxis(coder, m_row, QStringLiteral("rowIndex"), QStringLiteral("fixedRow"), QStringLiteral("rowOffset"));
}

// Mirrors encodeWithCoder key for key. A key renamed on one side only would leave its field
// unread. It fills an object made by the default constructor.
void TSExprArchivedReference::initWithCoder(KeyedUnarchiver& coder)
{
    m_sheetName = decodeSheetName(coder);
    m_column = decodeAxis(coder, QStringLiteral("columnIndex"), QStringLiteral("fixedColumn"),
                          QStringLiteral("columnOffset"));
    m_row = decodeAxis(coder, QStringLiteral("rowIndex"), QStringLiteral("fixedRow"), QStringLiteral("rowOffset"));
}

// --- Range

TSExprArchivedRangeReference::TSExprArchivedRangeReference(const TSExprRangeReference* range)
{
    const _TSPoint owner = ownerPoint(range->cell());
    m_sheetName = namedSheet(range);
    // Each corner keeps its own fixed flags, so a range may have one corner fixed and the other
    // relative. From an owner in column 4, a range over columns 1 to 3 archives the offsets -3 and
    // -1.
    m_fromColumn = axis(lineIndex(range->fromColumn()), range->isFromFixedColumn(), owner.column);
    m_fromRow = axis(lineIndex(range->fromRow()), range->isFromFixedRow(), owner.row);
    m_toColumn = axis(lineIndex(range->toColumn()), range->isToFixedColumn(), owner.column);
    m_toRow = axis(lineIndex(range->toRow()), range->isToFixedRow(), owner.row);
}

QString TSExprArchivedRangeReference::descriptionWithLocale(const QVariantMap&) const
{
    return archivedText;
}

QStringList TSExprArchivedRangeReference::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprArchivedRangeReference")} + TSExpression::archiveClassChain();
}

void TSExprArchivedRangeReference::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeString(m_sheetName, QStringLiteral("sheetName"));
    encodeAxis(coder, m_fromColumn, QStringLiteral("fromColumnIndex"), QStringLiteral("fromFixedColumn"),
               QStringLiteral("fromColumnOffset"));
    encodeAxis(coder, m_fromRow, QStringLiteral("fromRowIndex"), QStringLiteral("fromFixedRow"),
               QStringLiteral("fromRowOffset"));
    encodeAxis(coder, m_toColumn, QStringLiteral("toColumnIndex"), QStringLiteral("toFixedColumn"),
               QStringLiteral("toColumnOffset"));
    encodeAxis(coder, m_toRow, QStringLiteral("toRowIndex"), QStringLiteral("toFixedRow"),
               QStringLiteral("toRowOffset"));
}

void TSExprArchivedRangeReference::initWithCoder(KeyedUnarchiver& coder)
{
    // A range has one sheet name for both corners, stored under the same key that a single
    // reference uses.
    m_sheetName = decodeSheetName(coder);
    m_fromColumn = decodeAxis(coder, QStringLiteral("fromColumnIndex"), QStringLiteral("fromFixedColumn"),
                              QStringLiteral("fromColumnOffset"));
    m_fromRow = decodeAxis(coder, QStringLiteral("fromRowIndex"), QStringLiteral("fromFixedRow"),
                           QStringLiteral("fromRowOffset"));
    m_toColumn = decodeAxis(coder, QStringLiteral("toColumnIndex"), QStringLiteral("toFixedColumn"),
                            QStringLiteral("toColumnOffset"));
    m_toRow = decodeAxis(coder, QStringLiteral("toRowIndex"), QStringLiteral("toFixedRow"),
                         QStringLiteral("toRowOffset"));
}

namespace {
// The constant exists only so that its initialiser runs the registrations during static
// initialisation; registerClass therefore has to work that early. Each factory returns a bare new
// object, which is filled afterwards by initWithCoder.
const bool archivedReferencesRegistered = [] {
    KeyedUnarchiver::registerClass(QStringLiteral("TSExprArchivedReference"),
                                   []() -> Codable* { return new TSExprArchivedReference; });
    KeyedUnarchiver::registerClass(QStringLiteral("TSExprArchivedRangeReference"),
                                   []() -> Codable* { return new TSExprArchivedRangeReference; });
    return true;
}();
} // namespace
