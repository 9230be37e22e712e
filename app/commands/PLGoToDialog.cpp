/*
 * Builds the dialog with one reference field, Go To and Cancel; it does not read or check the
 * text, which stays in the field for whoever ran the dialog.
 */
#include "PLGoToDialog.h"

#include "PLLocalizedFormat.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PLGoToDialog::PLGoToDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("selectWindow"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Go To")));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("selectTextField"));
    m_field->setMinimumWidth(220);
    form->addRow(PLLocalizedString(QStringLiteral("&Cell or range:")), m_field);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_go = buttons->addButton(PLLocalizedString(QStringLiteral("&Go To")), QDialogButtonBox::AcceptRole);
    m_go->setObjectName(QStringLiteral("goButton"));
    // Return in the field presses this button, and an empty field is accepted like any other text.
    m_go->setDefault(true);
    layout->addWidget(buttons);
    // The button roles drive these signals, so both buttons need no connection of their own.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
