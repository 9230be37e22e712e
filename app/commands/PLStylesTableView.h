#pragma once

#include <QPointer>
#include <QTableView>

class PLDocument;
class PLStylesTableModel;
class QMenu;

// The styles drawer's table: a row per named style. Choosing a row applies its style to the
// selected cells; the row under the pointer shows a marker in its right-hand column, and a
// click on the marker or a context click on a row opens the row's menu (Redefine, Rename,
// Delete, Style for new Documents). The keyboard stays with the sheet.
class PLStylesTableView : public QTableView {
    Q_OBJECT
public:
    explicit PLStylesTableView(PLDocument* document, QWidget* parent = nullptr);
    ~PLStylesTableView() override;

    PLStylesTableModel* stylesModel() const { return m_model; }
    void reload();
    // The selected row, -1 for none.
    int selectedRow() const;
    // Selects the row without applying its style (the inspector refresh follows the cell).
    void showRow(int row);
    // Starts editing the selected row's name with the whole text selected.
    void editSelectedName();

    int highlightRow() const { return m_highlightRow; }
    int highlightColumn() const { return m_highlightColumn; }
    int popUpRow() const { return m_popUpRow; }
    void mouseOverRow(int row, int column);
    // The row menu for a row, validated for it; null for no row.
    QMenu* menuForRow(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void validateMenu();
    void selectionDidChange();

    QPointer<PLDocument> m_document;
    PLStylesTableModel* m_model;
    QMenu* m_menu = nullptr;
    int m_popUpRow = -1;
    int m_highlightRow = -1;
    int m_highlightColumn = -1;
    bool m_showingRow = false;
};
