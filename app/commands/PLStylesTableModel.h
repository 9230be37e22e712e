#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class PLDocument;

// The rows of the styles drawer: one per entry of the workbook's library, the name in
// column 0 (in the entry's own colour) and the row menu's marker in column 1. Only a name
// that a rename started may be edited.
class PLStylesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PLStylesTableModel(PLDocument* document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The end of an in-place rename: a name another entry has is refused silently.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void reload();
    // The row whose name may be edited until the edit ends; -1 for none.
    void setEditableRow(int row) { m_editableRow = row; }

private:
    QPointer<PLDocument> m_document;
    int m_editableRow = -1;
};
