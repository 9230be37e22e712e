#pragma once

#include "RefCounted.h"

#include <QDialog>
#include <QList>

class PLSortDescriptionController;
class PLSortKeyModel;
class QButtonGroup;
class QLabel;
class QVBoxLayout;
class TSSelection;
class TSSortDescriptor;

// The sort dialog: rows by some of their columns, or columns by some of their rows, as an
// ordered list of keys each ascending or descending; the first key decides, later ones
// break ties. Sort ends it with 1, Cancel with 0.
class PLSortController : public QDialog {
    Q_OBJECT
public:
    explicit PLSortController(QWidget* parent = nullptr);
    ~PLSortController() override;

    // Picks the direction from the selection's shape and offers its columns (rows) as keys,
    // up to the last one the sheet holds cells in (at least the first); none leaves the
    // direction and offers no key.
    void setSelection(TSSelection* selection);
    TSSelection* selection() const { return m_selection.get(); }
    // The names offered in every key row: `count` rows (columns) from `first`; rows keep
    // their key's position, clamped to the new list's end.
    void setKeys(bool rows, int first, int count);
    int keyCount() const;

    // Rows (keys are columns) or columns (keys are rows).
    bool sortRows() const;
    // One per key row, in order, on the sheet's columns (rows).
    QList<TSSortDescriptor> sortDescriptors() const;

    // From a row's buttons: a new row right below `row`, or `row` gone.
    void addSortDescription(PLSortDescriptionController* row);
    void removeSortDescription(PLSortDescriptionController* row);

    QButtonGroup* sortMatrix() const { return m_sortMatrix; }
    QLabel* orderByText() const { return m_orderByText; }
    const QList<PLSortDescriptionController*>& descriptionControllers() const { return m_descriptionControllers; }

private:
    void buildKeys();
    PLSortDescriptionController* newRow();

    QButtonGroup* m_sortMatrix;
    QLabel* m_orderByText;
    QVBoxLayout* m_descriptionView;
    QList<PLSortDescriptionController*> m_descriptionControllers;
    PLSortKeyModel* m_keyModel;
    Ref<TSSelection> m_selection;
};
