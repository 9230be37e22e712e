#pragma once

#include "KeyedArchiver.h"
#include "RefCounted.h"
#include "TSPasteboardCell.h"
#include "TSPasteboardColumn.h"
#include "TSPasteboardRow.h"
#include "TSTypes.h"

#include <QByteArray>
#include <algorithm>
#include <QList>
#include <QString>

class TSStyle;

// The engine's clipboard block: a position-independent copy of a rectangle of a sheet with
// its row and column attributes, merged blocks and the sheet's defaults. `from` may hold -1
// (whole rows, whole columns or the whole sheet); with W and H the spans from max(from, 0)
// to `to`, there are W columns, H rows and W × H cells, row by row.
class TSPasteboardData final : public RefCounted, public Codable {
public:
    static constexpr int CopyMode = 0;
    static constexpr int MoveMode = 1;
    // The archive data on the clipboard, and the custom MIME type that carries it.
    static inline const QString TessarelPasteboardType = QStringLiteral("Tessarel pasteboard type");
    static inline const QString MimeType = QStringLiteral("application/x-plenar-block");
    // The largest block that data from outside is trusted to describe.
    static constexpr int MaximumColumns = 1 << 16;
    static constexpr int MaximumRows = 1 << 24;

    TSPasteboardData();
    TSPasteboardData(_TSPoint from, _TSPoint to, TSStyle* defaultStyle, TSPasteboardColumn* defaultColumn,
                     TSPasteboardRow* defaultRow, QList<Ref<TSPasteboardColumn>> columns, QList<Ref<TSPasteboardRow>> rows,
                     QList<Ref<TSPasteboardCell>> cells, int mode, const QString& sheetname);
    ~TSPasteboardData() override;

    _TSPoint from() const { return m_from; }
    _TSPoint to() const { return m_to; }
    _TSPointRange range() const { return {m_from, m_to}; }
    int width() const { return m_to.column - std::max(m_from.column, 0) + 1; }
    int height() const { return m_to.row - std::max(m_from.row, 0) + 1; }
    TSStyle* defaultStyle() const { return m_defaultStyle.get(); }
    void setDefaultStyle(TSStyle* style);
    TSPasteboardColumn* defaultColumn() const { return m_defaultColumn.get(); }
    void setDefaultColumn(TSPasteboardColumn* column);
    TSPasteboardRow* defaultRow() const { return m_defaultRow.get(); }
    void setDefaultRow(TSPasteboardRow* row);
    const QList<Ref<TSPasteboardColumn>>& columns() const { return m_columns; }
    void setColumns(QList<Ref<TSPasteboardColumn>> columns) { m_columns = std::move(columns); }
    const QList<Ref<TSPasteboardRow>>& rows() const { return m_rows; }
    void setRows(QList<Ref<TSPasteboardRow>> rows) { m_rows = std::move(rows); }
    const QList<Ref<TSPasteboardCell>>& cells() const { return m_cells; }
    void setCells(QList<Ref<TSPasteboardCell>> cells) { m_cells = std::move(cells); }
    // The element for column offset i and row offset j.
    TSPasteboardCell* cellAt(int i, int j) const { return m_cells[qsizetype(j) * width() + i].get(); }
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    const QString& sheetname() const { return m_sheetname; }
    void setSheetname(const QString& name) { m_sheetname = name; }

    // Whether the corners and the three arrays agree (see the class comment) and every
    // size is one a sheet can hold.
    bool isWellFormed() const;

    // The keyed archive that goes on the clipboard.
    QByteArray archivedData() const;
    // The block from clipboard data, which any program may have put there: only the block's
    // own classes, expressions, styles with their formats, lines, fonts and colours are
    // built, and a block that is not well formed is none at all.
    static Ref<TSPasteboardData> pasteboardDataWithData(const QByteArray& data);

    QString archiveClassName() const override { return QStringLiteral("TSPasteboardData"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    _TSPoint m_from{0, 0};
    _TSPoint m_to{-1, -1};
    Ref<TSStyle> m_defaultStyle;
    Ref<TSPasteboardColumn> m_defaultColumn;
    Ref<TSPasteboardRow> m_defaultRow;
    QList<Ref<TSPasteboardColumn>> m_columns;
    QList<Ref<TSPasteboardRow>> m_rows;
    QList<Ref<TSPasteboardCell>> m_cells;
    int m_mode = CopyMode;
    QString m_sheetname;
};
