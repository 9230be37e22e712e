/*
 * Runs a dialog that turns a cell selection into an ordered list of sort keys. setSelection picks
 * the direction, buildKeys works out which sheet columns or rows can be keys, and setKeys loads
 * that run into one PLSortKeyModel shared by the key rows. The rows call back to
 * addSortDescription and removeSortDescription, which keep m_descriptionControllers and the layout
 * in the same order. sortDescriptors reads the rows and turns list positions back into sheet
 * indexes.
 */
#include "PLSortController.h"

#include "PLLocalizedFormat.h"
#include "PLSortDescriptionController.h"
#include "PLSortKeyModel.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSelection.h"
#include "TSSortDescriptor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

PLSortController::PLSortController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PLSort"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Sort")));
    auto* layout = new QVBoxLayout(this);
    // The window grows and shrinks with its key rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* directions = new QHBoxLayout;
    m_sortMatrix = new QButtonGroup(this);
    m_sortMatrix->setObjectName(QStringLiteral("sortMatrix"));
    const char* titles[] = {"Sort &rows", "Sort &columns"};
    // The loop index becomes the button id, 0 for sorting rows and 1 for columns; sortRows and
    // setSelection rely on these ids.
    for (int tag = 0; tag < 2; ++tag) {
        auto* button = new QRadioButton(PLLocalizedString(QString::fromUtf8(titles[tag])), this);
        m_sortMatrix->addButton(button, tag);
        directions->addWidget(button);
    }
    // Checked before idToggled is connected, so buildKeys does not run while m_keyModel is still
    // unset.
    m_sortMatrix->button(0)->setChecked(true);
    directions->addStretch();
    layout->addLayout(directions);
    m_orderByText = new QLabel(this);
    m_orderByText->setObjectName(QStringLiteral("orderByText"));
    layout->addWidget(m_orderByText);
    m_descriptionView = new QVBoxLayout;
    layout->addLayout(m_descriptionView);
    m_keyModel = new PLSortKeyModel(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* sortButton = buttons->addButton(PLLocalizedString(QStringLiteral("&Sort")), QDialogButtonBox::AcceptRole);
    sortButton->setObjectName(QStringLiteral("sortButton"));
    sortButton->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A change of direction toggles two buttons, one off and one on; the test on checked makes it
    // rebuild the keys once.
    connect(m_sortMatrix, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            buildKeys();
    });

    PLSortDescriptionController* first = newRow();
    // The dialog keeps at least one key row, so a row that stands alone has its remove button
    // disabled.
    first->setRemoveEnabled(false);
    m_descriptionControllers.append(first);
    m_descriptionView->addWidget(first);
    // The key is what a user picks first.
    first->keyPopUp()->setFocus();
}

PLSortController::~PLSortController() = default;

// The dialog owns the row, but the caller has to list it and lay it out. The rows share one model,
// so a single setLines call updates them together.
PLSortDescriptionController* PLSortController::newRow()
{
    auto* row = new PLSortDescriptionController(this);
    row->setSortController(this);
    row->setKeys(m_keyModel);
    return row;
}

void PLSortController::setSelection(TSSelection* selection)
{
    m_selection = Ref<TSSelection>(selection);
    if (selection) {
        const _TSPoint from = selection->from();
        // Whole columns, or a single row: its columns are what moves.
        const bool columns = (from.column >= 0 && from.row < 0) || (from.row >= 0 && from.row == selection->to().row);
        // Checking a button rebuilds the keys; the same button again changes nothing.
        QSignalBlocker blocker(m_sortMatrix);
        m_sortMatrix->button(columns ? 1 : 0)->setChecked(true);
    }
    // Needed here because the blocked signal did not do it; for a null selection it also empties
    // the key list.
    buildKeys();
}

bool PLSortController::sortRows() const
{
    return m_sortMatrix->checkedId() == 0;
}

void PLSortController::buildKeys()
{
    QString label;
    int first = 0;
    int count = 0;
    if (TSSelection* selection = m_selection.get()) {
        // Whole lines reach the sheet's last row (column), but the sort stops at its cells.
        const _TSPoint extent = selection->sortExtent();
        if (sortRows()) {
            label = PLLocalizedString(QStringLiteral("By the following columns:"));
            first = std::max(selection->from().column, 0);
            // Both ends count: columns 2 to 5 give 5 - 2 + 1 = 4 keys. A negative start is raised
            // to 0 first.
            count = extent.column - first + 1;
        } else {
            label = PLLocalizedString(QStringLiteral("By the following rows:"));
            first = std::max(selection->from().row, 0);
            count = extent.row - first + 1;
        }
    }
    m_orderByText->setText(label);
    setKeys(!sortRows(), first, count);
}

void PLSortController::setKeys(bool rows, int first, int count)
{
    if (rows == m_keyModel->rows() && first == m_keyModel->first() && count == m_keyModel->rowCount())
        return;
    // Read before setLines, whose model reset makes the combo boxes lose their current item.
    QList<int> positions;
    for (const PLSortDescriptionController* row : std::as_const(m_descriptionControllers))
        positions.append(row->selectedKeyIndex());
    m_keyModel->setLines(rows, first, count);
    const int last = count - 1;
    for (qsizetype i = 0; i < m_descriptionControllers.size(); ++i) {
        // A row without a key takes the first, as a new list selects it.
        const int position = positions[i] < 0 ? 0 : std::min(positions[i], last);
        // Position 5 in a list cut to 3 keys becomes 2; an empty list has last at -1 and leaves
        // the row without a key.
        m_descriptionControllers[i]->setSelectedKeyIndex(last < 0 ? -1 : position);
    }
}

int PLSortController::keyCount() const
{
    return m_keyModel->rowCount();
}

void PLSortController::addSortDescription(PLSortDescriptionController* row)
{
    const qsizetype at = m_descriptionControllers.indexOf(row);
    if (at < 0)
        return;
    PLSortDescriptionController* added = newRow();
    added->setRemoveEnabled(true);
    m_descriptionControllers.insert(at + 1, added);
    // The layout holds nothing but key rows, so list index and layout index agree.
    m_descriptionView->insertWidget(int(at + 1), added);
    if (m_descriptionControllers.size() == 2)
        row->setRemoveEnabled(true);
    const int position = row->selectedKeyIndex();
    const int last = keyCount() - 1;
    // Suggests a neighbouring key: with 4 keys, a row at 1 gives 2, and a row at the last one, 3,
    // also gives 2. With a single key the new row keeps its initial choice.
    if (position >= 0 && position < last)
        added->setSelectedKeyIndex(position + 1);
    else if (position >= 1)
        added->setSelectedKeyIndex(position - 1);
}

void PLSortController::removeSortDescription(PLSortDescriptionController* row)
{
    if (m_descriptionControllers.size() <= 1 || !m_descriptionControllers.removeOne(row))
        return;
    m_descriptionView->removeWidget(row);
    row->hide();
    // The call comes from a click on the row's own button, so the row must outlive that handler.
    row->deleteLater();
    if (m_descriptionControllers.size() == 1)
        m_descriptionControllers.first()->setRemoveEnabled(false);
}

QList<TSSortDescriptor> PLSortController::sortDescriptors() const
{
    QList<TSSortDescriptor> descriptors;
    TSSelection* selection = m_selection.get();
    if (!selection)
        return descriptors;
    // Key positions count from the selection's first column (row).
    const int first = sortRows() ? std::max(selection->from().column, 0) : std::max(selection->from().row, 0);
    for (const PLSortDescriptionController* row : m_descriptionControllers) {
        const int position = row->selectedKeyIndex();
        // A row without a key is left out. With first at 2, position 1 stands for sheet column or
        // row 3.
        if (position >= 0)
            descriptors.append(TSSortDescriptor(first + position, row->isAscending()));
    }
    return descriptors;
}
