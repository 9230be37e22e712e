#include "CKChartData.h"

#include "CKArchiveForms.h"
#include "Exception.h"
#include "ObjectVariant.h"

#include <algorithm>
#include <cmath>

CKChartData::CKChartData() = default;

CKChartData::CKChartData(_CKSize size)
{
    setSize(size);
}

CKChartData::~CKChartData() = default;

ObservationKey CKChartData::valuesKey()
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("values"));
    return key;
}

ObservationKey CKChartData::labelsKey()
{
    static const ObservationKey key = ObservationKey::named(QStringLiteral("labels"));
    return key;
}

void CKChartData::setSize(_CKSize size)
{
    size.columns = std::max(size.columns, 0);
    size.rows = std::max(size.rows, 0);
    if (size == m_size)
        return;
    if (std::int64_t(size.columns) * size.rows > maxEntries)
        throw Exception(Exception::RangeError,
                        QStringLiteral("CKChartData - grid of %1 × %2 is too large").arg(size.columns).arg(size.rows));
    m_size = size;
    m_values.assign(std::size_t(size.columns) * std::size_t(size.rows), CKValue(0.0));
}

std::vector<CKChartData::Row> CKChartData::data() const
{
    std::vector<Row> rows(std::size_t(m_size.rows));
    for (int r = 0; r < m_size.rows; ++r) {
        auto first = m_values.begin() + std::ptrdiff_t(indexOf(0, r));
        rows[std::size_t(r)].assign(first, first + m_size.columns);
    }
    return rows;
}

void CKChartData::setData(const std::vector<Row>& rows)
{
    // Rows that do not match the size are padded with missing entries or cut, so that
    // no reader of the grid ever looks outside it.
    std::fill(m_values.begin(), m_values.end(), CKValue());
    const std::size_t rowCount = std::min(rows.size(), std::size_t(m_size.rows));
    for (std::size_t r = 0; r < rowCount; ++r) {
        const Row& row = rows[r];
        const std::size_t n = std::min(row.size(), std::size_t(m_size.columns));
        std::copy_n(row.begin(), n, m_values.begin() + std::ptrdiff_t(indexOf(0, int(r))));
    }
}

void CKChartData::setColumnLabel(const QStringList& labels)
{
    m_columnLabels = labels;
}

QString CKChartData::labelForColumn(int column) const
{
    if (column < 0 || column >= m_columnLabels.size())
        return QString();
    return m_columnLabels.at(column);
}

void CKChartData::setLabel(const QString& label, int column)
{
    if (column < 0 || column >= m_size.columns)
        return;
    const QString old = labelForColumn(column);
    // A null label is the missing marker, which differs from every text, even "".
    const bool changed = old.isNull() || label.isNull() || old != label;
    if (!changed)
        return;
    QStringList labels = m_columnLabels;
    while (labels.size() <= column)
        labels.append(QString());
    labels[column] = label;
    setColumnLabel(labels);
    willChangeValueForKey(labelsKey());
    didChangeValueForKey(labelsKey());
}

bool CKChartData::contains(int column, int row) const
{
    return column >= 0 && row >= 0 && column < m_size.columns && row < m_size.rows;
}

CKValue CKChartData::valueAtColumn(int column, int row) const
{
    if (!contains(column, row))
        return CKValue();
    return m_values[indexOf(column, row)];
}

void CKChartData::setValue(CKValue value, int column, int row)
{
    if (!contains(column, row))
        throw Exception(Exception::RangeError,
                        QStringLiteral("CKChartData - index (%1, %2) beyond grid of %3 × %4")
                            .arg(column).arg(row).arg(m_size.columns).arg(m_size.rows));
    CKValue& entry = m_values[indexOf(column, row)];
    if (entry == value)
        return;
    entry = value;
    willChangeValueForKey(valuesKey());
    didChangeValueForKey(valuesKey());
}

namespace {
inline double term(double v, bool absolute) { return absolute ? std::fabs(v) : v; }
}

double CKChartData::sumForRow(int row, bool absolute) const
{
    double sum = 0.0;
    if (row < 0 || row >= m_size.rows)
        return sum;
    for (int c = 0; c < m_size.columns; ++c)
        if (const CKValue& v = m_values[indexOf(c, row)])
            sum += term(*v, absolute);
    return sum;
}

double CKChartData::sumForColumn(int column, bool absolute) const
{
    double sum = 0.0;
    if (column < 0 || column >= m_size.columns)
        return sum;
    for (int r = 0; r < m_size.rows; ++r)
        if (const CKValue& v = m_values[indexOf(column, r)])
            sum += term(*v, absolute);
    return sum;
}

double CKChartData::sumForDataAbsolute(bool absolute) const
{
    double sum = 0.0;
    for (const CKValue& v : m_values)
        if (v)
            sum += term(*v, absolute);
    return sum;
}

double CKChartData::minimumValue() const
{
    double least = 0.0;
    for (const CKValue& v : m_values)
        if (v && *v < least)
            least = *v;
    return least;
}

double CKChartData::maximumValue() const
{
    double greatest = 0.0;
    for (const CKValue& v : m_values)
        if (v && *v > greatest)
            greatest = *v;
    return greatest;
}

// --- archive

namespace {
const QString columnsKey = QStringLiteral("size.columns");
const QString rowsKey = QStringLiteral("size.rows");
const QString dataKey = QStringLiteral("data");

} // namespace

void CKChartData::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeInt32(m_size.columns, columnsKey);
    coder.encodeInt32(m_size.rows, rowsKey);
    const QVariant null = objectVariant(ArchivedNull::shared());
    QVariantList rows;
    rows.reserve(m_size.rows);
    for (int r = 0; r < m_size.rows; ++r) {
        QVariantList row;
        row.reserve(m_size.columns);
        for (int c = 0; c < m_size.columns; ++c) {
            const CKValue& v = m_values[indexOf(c, r)];
            row.append(v ? QVariant(*v) : null);
        }
        rows.append(QVariant(row));
    }
    coder.encodePropertyList(rows, dataKey);
}

void CKChartData::initWithCoder(KeyedUnarchiver& coder)
{
    // The title and the labels are not archived; the owner rebuilds them.
    try {
        setSize(_CKSize{coder.decodeInt32(columnsKey), coder.decodeInt32(rowsKey)});
    } catch (const Exception& e) {
        throw Exception(KeyedUnarchiver::ExceptionName, e.reason());
    }
    const QVariantList archived = coder.decodePropertyList(dataKey).toList();
    std::vector<Row> rows(std::min(std::size_t(archived.size()), std::size_t(m_size.rows)));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QVariantList entries = archived.at(qsizetype(r)).toList();
        const std::size_t n = std::min(std::size_t(entries.size()), std::size_t(m_size.columns));
        rows[r].reserve(n);
        for (std::size_t c = 0; c < n; ++c)
            rows[r].push_back(numberFromArchive(entries.at(qsizetype(c))));
    }
    // Rows of another length than the size are padded or cut.
    setData(rows);
}
