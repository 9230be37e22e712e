#pragma once

#include "CKTypes.h"
#include "KeyedArchiver.h"
#include "Observable.h"
#include "RefCounted.h"

#include <QString>
#include <QStringList>
#include <vector>

// The grid of numbers a chart view draws: columns are categories, rows are series. Each
// column may carry a label; the grid has an optional title. Entries and labels may be
// missing (nothing / a null QString). Observers of "values" and "labels" hear of changes
// made through setValue() and setLabel().
//
// The grid always holds exactly size().rows × size().columns entries: rows handed over by
// setData() or read from an archive are padded with missing entries or cut to the size,
// and every accessor answers "missing" (or ignores the call) outside the grid.
class CKChartData : public RefCounted, public Observable, public Codable {
public:
    using Row = std::vector<CKValue>;

    CKChartData();
    explicit CKChartData(_CKSize size);
    ~CKChartData() override;

    static ObservationKey valuesKey();
    static ObservationKey labelsKey();

    _CKSize size() const { return m_size; }
    // A different size makes a grid of zeros; every earlier value is lost. Labels and
    // title stay. Negative components count as 0; a grid of more than maxEntries entries
    // raises "NSRangeException".
    void setSize(_CKSize size);
    static constexpr std::int64_t maxEntries = std::int64_t(1) << 24;

    // The rows, each made to hold size().columns entries (missing rows are added).
    std::vector<Row> data() const;
    void setData(const std::vector<Row>& rows);

    const QStringList& columnLabels() const { return m_columnLabels; }
    void setColumnLabel(const QStringList& labels);

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // A null QString when the column has no label.
    QString labelForColumn(int column) const;
    // Ignored outside 0 … columns − 1; a null label clears the column's label.
    void setLabel(const QString& label, int column);

    // Nothing when missing or outside the grid.
    CKValue valueAtColumn(int column, int row) const;
    // Outside the grid raises "NSRangeException".
    void setValue(CKValue value, int column, int row);

    double sumForRow(int row, bool absolute) const;
    double sumForColumn(int column, bool absolute) const;
    double sumForDataAbsolute(bool absolute) const;
    // The least (greatest) of 0 and every present value.
    double minimumValue() const;
    double maximumValue() const;

    // Codable: "size.columns", "size.rows" and "data"; title and labels are not archived.
    QString archiveClassName() const override { return QStringLiteral("CKChartData"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    bool contains(int column, int row) const;
    std::size_t indexOf(int column, int row) const { return std::size_t(row) * std::size_t(m_size.columns) + std::size_t(column); }

    QString m_title;
    _CKSize m_size;
    QStringList m_columnLabels;
    std::vector<CKValue> m_values; // row by row, m_size.rows × m_size.columns
};
