/*
 * Builds one line of the sort dialog: a key list, an order list and the remove and add buttons.
 * The row decides nothing about its neighbours; clicks go to the PLSortController set with
 * setSortController, which inserts or removes rows and reads the choices back through
 * selectedKeyIndex and isAscending.
 */
#include "PLSortDescriptionController.h"

#include "PLLocalizedFormat.h"
#include "PLSortController.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QToolButton>

PLSortDescriptionController::PLSortDescriptionController(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_keyPopUp = new QComboBox(this);
    m_keyPopUp->setObjectName(QStringLiteral("keyPopUp"));
    // Row keys of whole columns may be many: the width is not measured over them all.
    m_keyPopUp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the width comes from this count of characters instead of the names.
    m_keyPopUp->setMinimumContentsLength(8);
    // Nor is every item laid out when the list opens: a list that drops below the button,
    // as the style's pop-up over the button does not, measures only the items it shows.
    if (auto* list = qobject_cast<QListView*>(m_keyPopUp->view()))
        list->setUniformItemSizes(true);
    m_keyPopUp->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_orderPopUp = new QComboBox(this);
    m_orderPopUp->setObjectName(QStringLiteral("orderPopUp"));
    // The item data, 0 or 1, carries the order, so isAscending does not depend on the translated
    // text.
    m_orderPopUp->addItem(PLLocalizedString(QStringLiteral("Ascending")), 0);
    m_orderPopUp->addItem(PLLocalizedString(QStringLiteral("Descending")), 1);
    m_removeButton = new QToolButton(this);
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    m_removeButton->setText(QStringLiteral("\u2212"));
    m_removeButton->setToolTip(PLLocalizedString(QStringLiteral("Remove this sort key")));
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setToolTip(PLLocalizedString(QStringLiteral("Add a sort key below this one")));
    layout->addWidget(m_keyPopUp, 1);
    layout->addWidget(m_orderPopUp);
    layout->addWidget(m_removeButton);
    layout->addWidget(m_addButton);
    connect(m_addButton, &QToolButton::clicked, this, [this] {
        if (m_sortController)
            m_sortController->addSortDescription(this);
    });
    // The controller takes this row out of the dialog during the click and deletes it later, once
    // control is back in the event loop.
    connect(m_removeButton, &QToolButton::clicked, this, [this] {
        if (m_sortController)
            m_sortController->removeSortDescription(this);
    });
}

void PLSortDescriptionController::setRemoveEnabled(bool enabled)
{
    m_removeButton->setEnabled(enabled);
}

// The combo box does not own the model. A non-empty model makes its first item current, so setKeys
// comes before setSelectedKeyIndex.
void PLSortDescriptionController::setKeys(QAbstractItemModel* keys)
{
    if (m_keyPopUp->model() != keys)
        m_keyPopUp->setModel(keys);
}

int PLSortDescriptionController::selectedKeyIndex() const
{
    return m_keyPopUp->currentIndex();
}

void PLSortDescriptionController::setSelectedKeyIndex(int index)
{
    // An index of -1 clears the choice, which selectedKeyIndex then returns as -1.
    m_keyPopUp->setCurrentIndex(index);
}

bool PLSortDescriptionController::isAscending() const
{
    return m_orderPopUp->currentData().toInt() == 0;
}
