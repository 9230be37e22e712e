#pragma once

#include "Observable.h"
#include "RefCounted.h"
#include "TSGeometryStamp.h"
#include "TSRowCells.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>

class TSCell;
class TSColumn;
class TSSheet;
class TSStyle;

// One row of a sheet. It owns its cells, keyed by their column's hashId.
// The count comes after the observer list, so that the index fills the room it leaves.
class TSRow : public Observable, public RefCounted {
public:
    TSRow();
    explicit TSRow(float height);
    // A row with the other's shown height (0 when hidden) and automatic-height flag.
    explicit TSRow(const TSRow* other);
    ~TSRow() override;

    static QString stringForIndex(int index);

    int index() const { return m_index; }
    void setIndex(int index);
    // Null unless the row was given a name of its own.
    const QString& name() const;
    void setName(const QString& name);

    float height() const { return m_hidden ? 0.0f : m_height; }
    float realHeight() const { return m_height; }
    void setHeight(float height)
    {
        m_height = height;
        geometryChanged();
    }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden)
    {
        m_hidden = hidden;
        geometryChanged();
    }
    bool isPageBreak() const { return m_pageBreak; }
    void setPageBreak(bool pageBreak)
    {
        m_pageBreak = pageBreak;
        geometryChanged();
    }
    bool isAutomaticHeight() const { return m_automaticHeight; }
    void setAutomaticHeight(bool automatic) { m_automaticHeight = automatic; }
    TSStyle* style() const { return m_style.get(); }
    void setStyle(TSStyle* style);
    TSSheet* sheet() const { return m_sheet.get(); }
    void setSheet(TSSheet* sheet);

    bool hasCells() const { return !m_cells.isEmpty(); }
    int cellCount() const { return int(m_cells.size()); }
    TSCell* cellAtColumn(const TSColumn* column) const;
    TSCell* cellAtColumnWithId(std::int64_t hashId) const;
    void setCell(TSCell* cell, TSColumn* column);
    bool holdsCellAtColumn(const TSColumn* column) const;
    // Adds a constant kept as its parts where the row holds nothing, as setCell adds a cell;
    // false, with nothing done, where it holds something. For a sheet without indexed
    // ranges: none is told of a cell that was never made.
    bool keepParts(TSColumn* column, std::unique_ptr<TSRowCells::Parts, TSRowCells::Parts::Deleter> parts);
    void removeCellAtColumn(TSColumn* column);
    // The cell object of a cell kept as its parts was made: the references that read the
    // parts bind to it.
    void announceCellMade();
    // Takes the cell out silently; only for closing a sheet.
    void closeCellAtColumn(TSColumn* column);
    // Detaches every cell's formula and takes all cells out silently, in time linear in
    // their number; only for closing a sheet.
    void closeCells();
    const TSRowCells& cells() const { return m_cells; }
    // A cell of the row changed its style or lock.
    void cellDidChange() { m_cells.dropSummary(); }
    // Keeps the row's plain number and text cells that nothing else holds as their parts
    // (TSRowCells).
    void compactCells() { m_cells.compact(); }
    // Room for `count` cells, so that a row filled by a reader grows in one step.
    void reserveCells(qsizetype count) { m_cells.reserve(count); }

    // The column of the last cell added or removed (the value of "cellAdded"/"cellRemoved").
    TSColumn* currentColumn() const { return m_currentColumn; }
    TSColumn* cellAdded() const { return m_currentColumn; }
    TSColumn* cellRemoved() const { return m_currentColumn; }

    void copyAttributesFromRow(const TSRow* other);

    void addNameObserver(Observer* observer) { addObserver(observer, ObservationKey::name_()); }
    void removeNameObserver(Observer* observer) { removeObserver(observer, ObservationKey::name_()); }
    // Announced with "name" while the row has no index: for an observer that cares only
    // whether the row left the sheet, and would otherwise be told of every renumbering (the
    // first row of many ranges).
    static ObservationKey unplacedKey();

    QString description() const;

private:
    template <typename F>
    void announceName(F&& change);

    int m_index = 0;
    float m_height = 0.0f;
    bool m_hidden = false;
    bool m_pageBreak = false;
    bool m_automaticHeight = true;
    TSRowCells m_cells{this};
    Ref<TSStyle> m_style;
    // Moves the geometry stamp and tells the sheet which row it was, so that its size index
    // can follow the change in place.
    void geometryChanged();

    Ref<TSSheet> m_sheet;
    TSColumn* m_currentColumn = nullptr;
    // Aside: few rows have a name, and a text in place would take every row an allocation
    // size up.
    std::unique_ptr<QString> m_name;
};
