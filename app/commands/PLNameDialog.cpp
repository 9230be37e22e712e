/*
 * Asks for one name in a text field and ends with one of three codes, which the caller compares
 * with ReturnCode before it reads the text. An empty name is not refused here, so that check is
 * the caller's.
 */
#include "PLNameDialog.h"

#include "PLLocalizedFormat.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PLNameDialog::PLNameDialog(QWidget* parent, const QString& name, bool showsDefaultName)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PLNameDialog"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Name")));
    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(PLLocalizedString(QStringLiteral("&Name:")));
    m_field = new QLineEdit(name);
    m_field->setObjectName(QStringLiteral("nameTextField"));
    m_field->setMinimumWidth(260);
    // The old name starts out selected, so typing replaces it at once.
    m_field->selectAll();
    m_prompt->setBuddy(m_field);
    layout->addWidget(m_prompt);
    layout->addWidget(m_field);

    // The default-name button stands apart from the box, which would show it again.
    auto* row = new QHBoxLayout;
    m_defaultName = new QPushButton(PLLocalizedString(QStringLiteral("&Default Name")));
    m_defaultName->setObjectName(QStringLiteral("defaultNameButton"));
    // In a QDialog an auto-default push button takes over Return when it gets the focus; switching
    // that off here and on Cancel leaves Return with OK.
    m_defaultName->setAutoDefault(false);
    m_defaultName->setVisible(showsDefaultName);
    row->addWidget(m_defaultName);
    row->addStretch();
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("okButton"));
    row->addWidget(buttons);
    layout->addLayout(row);
    // Return in the field means OK: the dialog learns its default button once the button is in it.
    m_ok->setDefault(true);
    // The codes are passed to done directly because accept and reject cover just two results.
    // Cancel is 0, the code Qt also gives for Escape, so both ways out look alike to the caller.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(Ok); });
    connect(m_defaultName, &QPushButton::clicked, this, [this] { done(DefaultName); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(Cancel); });
    m_field->setFocus();
}

QString PLNameDialog::name() const
{
    return m_field->text();
}

void PLNameDialog::setName(const QString& name)
{
    m_field->setText(name);
    m_field->selectAll();
}

void PLNameDialog::setPrompt(const QString& prompt)
{
    m_prompt->setText(prompt);
}
