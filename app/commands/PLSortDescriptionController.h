#pragma once

#include <QWidget>

class PLSortController;
class QAbstractItemModel;
class QComboBox;
class QToolButton;

// One key row of the sort dialog: the column (or row) that orders, ascending or descending,
// and the buttons that add a row below it or remove it.
class PLSortDescriptionController : public QWidget {
    Q_OBJECT
public:
    explicit PLSortDescriptionController(QWidget* parent = nullptr);

    void setSortController(PLSortController* controller) { m_sortController = controller; }
    void setRemoveEnabled(bool enabled);
    // The names the key pop-up offers (shared by every row of the dialog).
    void setKeys(QAbstractItemModel* keys);
    // -1 without a key.
    int selectedKeyIndex() const;
    void setSelectedKeyIndex(int index);
    bool isAscending() const;

    QComboBox* keyPopUp() const { return m_keyPopUp; }
    QComboBox* orderPopUp() const { return m_orderPopUp; }
    QToolButton* removeButton() const { return m_removeButton; }
    QToolButton* addButton() const { return m_addButton; }

private:
    PLSortController* m_sortController = nullptr;
    QComboBox* m_keyPopUp;
    QComboBox* m_orderPopUp;
    QToolButton* m_removeButton;
    QToolButton* m_addButton;
};
