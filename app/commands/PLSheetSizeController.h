#pragma once

#include "RefCounted.h"
#include "TSTypes.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class TSSheet;

// The sheet size dialog: the sheet's column and row counts (last valid index + 1) in two
// fields with steppers, how many of each are used, and a count in red where it would cut
// off used cells. It changes nothing itself: the document reads the counts when it ends
// with 1 (OK); a field holding no acceptable number keeps it open.
class PLSheetSizeController : public QDialog {
    Q_OBJECT
public:
    // Counts the fields accept; a sheet already larger keeps its own count as the limit.
    static constexpr int MaximumColumns = 16384;
    static constexpr int MaximumRows = 1 << 20;

    explicit PLSheetSizeController(QWidget* parent = nullptr);
    ~PLSheetSizeController() override;

    TSSheet* sheet() const { return m_sheet.get(); }
    // Takes the sheet's counts and used area; null lets the sheet go.
    void setSheet(TSSheet* sheet);
    _TSPoint usedColumnsRows() const { return m_used; }

    int columns() const { return m_columns; }
    void setColumns(int columns);
    int rows() const { return m_rows; }
    void setRows(int rows);
    // Black while the count keeps every used column (row), red otherwise.
    QColor columnsTextColor() const;
    QColor rowsTextColor() const;

    QSpinBox* columnsUsedTextField() const { return m_columnsField; }
    QSpinBox* rowsUsedTextField() const { return m_rowsField; }
    QLabel* textColumnsUsed() const { return m_columnsUsed; }
    QLabel* textRowsUsed() const { return m_rowsUsed; }
    QPushButton* okButton() const { return m_ok; }

    // OK: takes what the fields hold, and ends with 1 only when both hold a count.
    void ok();

private:
    void showColors();

    Ref<TSSheet> m_sheet;
    _TSPoint m_used{-1, -1};
    int m_columns = 1;
    int m_rows = 1;
    QSpinBox* m_columnsField;
    QSpinBox* m_rowsField;
    QLabel* m_columnsUsed;
    QLabel* m_rowsUsed;
    QPushButton* m_ok;
};
