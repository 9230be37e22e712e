#pragma once

#include "TSExpression.h"

class TSExprRangeReference;
class TSExprReference;

// One axis of an archived reference: where the target was, whether "$" fixed it, and how far
// it lay from the cell that owned the formula.
struct TSArchivedAxis {
    std::int32_t index = 0;
    bool fixed = false;
    std::int32_t offset = 0;
};

// The position-independent form of a cell reference: a plain value that neither observes nor
// is observed, never evaluated, and shared freely between cells and pasteboard cells.
class TSExprArchivedReference : public TSExpression {
public:
    TSExprArchivedReference() = default;
    explicit TSExprArchivedReference(const TSExprReference* reference);
    // A reference into the owner's own sheet along the two axes.
    TSExprArchivedReference(const TSArchivedAxis& column, const TSArchivedAxis& row) : m_column(column), m_row(row) {}

    const QString& sheetName() const { return m_sheetName; }
    void setSheetName(const QString& name) { m_sheetName = name; }
    std::int32_t columnIndex() const { return m_column.index; }
    bool isFixedColumn() const { return m_column.fixed; }
    std::int32_t columnOffset() const { return m_column.offset; }
    std::int32_t rowIndex() const { return m_row.index; }
    bool isFixedRow() const { return m_row.fixed; }
    std::int32_t rowOffset() const { return m_row.offset; }
    const TSArchivedAxis& columnAxis() const { return m_column; }
    const TSArchivedAxis& rowAxis() const { return m_row; }

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QString m_sheetName;
    TSArchivedAxis m_column;
    TSArchivedAxis m_row;
};

// The position-independent form of a range: both corners archived like single references,
// offsets taken against the range's owning cell.
class TSExprArchivedRangeReference : public TSExpression {
public:
    TSExprArchivedRangeReference() = default;
    explicit TSExprArchivedRangeReference(const TSExprRangeReference* range);

    const QString& sheetName() const { return m_sheetName; }
    void setSheetName(const QString& name) { m_sheetName = name; }
    std::int32_t fromColumnIndex() const { return m_fromColumn.index; }
    bool isFromFixedColumn() const { return m_fromColumn.fixed; }
    std::int32_t fromColumnOffset() const { return m_fromColumn.offset; }
    std::int32_t fromRowIndex() const { return m_fromRow.index; }
    bool isFromFixedRow() const { return m_fromRow.fixed; }
    std::int32_t fromRowOffset() const { return m_fromRow.offset; }
    std::int32_t toColumnIndex() const { return m_toColumn.index; }
    bool isToFixedColumn() const { return m_toColumn.fixed; }
    std::int32_t toColumnOffset() const { return m_toColumn.offset; }
    std::int32_t toRowIndex() const { return m_toRow.index; }
    bool isToFixedRow() const { return m_toRow.fixed; }
    std::int32_t toRowOffset() const { return m_toRow.offset; }
    const TSArchivedAxis& fromColumnAxis() const { return m_fromColumn; }
    const TSArchivedAxis& fromRowAxis() const { return m_fromRow; }
    const TSArchivedAxis& toColumnAxis() const { return m_toColumn; }
    const TSArchivedAxis& toRowAxis() const { return m_toRow; }

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QString m_sheetName;
    TSArchivedAxis m_fromColumn;
    TSArchivedAxis m_fromRow;
    TSArchivedAxis m_toColumn;
    TSArchivedAxis m_toRow;
};
