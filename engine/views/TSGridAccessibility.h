#pragma once

#include "TSAccessibilityElement.h"
#include "TSTypes.h"

#include <memory>
#include <unordered_map>

class TSAccessibilityCell;
class TSAccessibilityColumn;
class TSAccessibilityRow;
class TSHeaderAccessibility;

// A sheet view's grid as a table of rows and columns that follows the cursor. Row and column
// nodes are made by index when a client asks for them, so a sheet of a million rows costs
// nothing until then; the view owns this object and tells it of data-source, size, text and
// selection changes.
class TSGridAccessibility final : public TSAccessibilityElement {
public:
    explicit TSGridAccessibility(TSView* view);
    ~TSGridAccessibility() override;

    Kind kind() const override { return Kind::Table; }

    int rowCount() const;
    int columnCount() const;
    // Null outside the data source.
    TSAccessibilityRow* accessibilityRow(int row);
    TSAccessibilityColumn* accessibilityColumn(int column);
    TSAccessibilityRow* existingRow(int row) const;
    TSAccessibilityColumn* existingColumn(int column) const;
    TSAccessibilityCell* accessibilityCell(int column, int row);
    int existingRowCount() const { return int(m_rows.size()); }
    int existingColumnCount() const { return int(m_columns.size()); }
    TSHeaderAccessibility& rowHeaders() const { return *m_rowHeaders; }
    TSHeaderAccessibility& columnHeaders() const { return *m_columnHeaders; }

    // The selected span of rows (columns), whole lines counting from 0; empty for an empty
    // selection.
    std::pair<int, int> selectedRowSpan() const;
    std::pair<int, int> selectedColumnSpan() const;

    // Selects the whole row (column) on a client's behalf, without a focus notice, and
    // scrolls it into view.
    void selectRow(int row);
    void selectColumn(int column);
    // Position or Size of a row's band in the row header; of a column's band from the top of
    // the column header, `depth` device pixels down.
    QVariant rowBand(int row, const QString& key) const;
    QVariant columnBand(int column, double depth, const QString& key) const;

    // Whether a client has asked for the table: until then nothing is announced.
    bool isInUse() const { return m_inUse; }
    void markInUse() { m_inUse = true; }

    // The data source or the sheet's size changed: every node made so far goes, with notice.
    void clearAccessibilityObjects();
    // The display text at a position changed.
    void updateAccessibilityObjectForCell(int column, int row);
    // The cursor may have moved: announced later, on the main thread.
    void selectionChanged();
    void focusedUIElementChangedNotification();
    _TSPoint lastCurrent() const { return m_lastCurrent; }

    QStringList attributeNames() const override;
    QVariant attributeValue(const QString& name) const override;
    bool isAttributeSettable(const QString& name) const override;
    TSAccessibilityElement* hitTest(QPointF screenPoint) override;
    TSAccessibilityElement* focusedElement() override;
    int childCount() const override;
    TSAccessibilityElement* childAt(int index) override;
    int indexOfChild(const TSAccessibilityElement* child) const override;
    QWidget* widget() const override;

private:
    TSAccessibilityElementList rowList(int from, int to);
    TSAccessibilityElementList columnList(int from, int to);

    std::unordered_map<int, std::unique_ptr<TSAccessibilityRow>> m_rows;
    std::unordered_map<int, std::unique_ptr<TSAccessibilityColumn>> m_columns;
    std::unique_ptr<TSHeaderAccessibility> m_rowHeaders;
    std::unique_ptr<TSHeaderAccessibility> m_columnHeaders;
    _TSPoint m_lastCurrent{0, 0};
    bool m_inUse = false;
};
