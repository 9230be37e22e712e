/*
 * Offers five check boxes that start from the stored defaults and are read back through the is…
 * methods once the dialog is accepted. selectContent keeps the boxes consistent with Formulas,
 * both at the start and on every toggle of it. Cancel goes straight to reject, so the defaults
 * change only through paste.
 */
#include "PLPasteChoicesDialog.h"

#include "PLLocalizedFormat.h"
#include "UserDefaults.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The box is made without a parent; adding it to the dialog's installed layout gives it one. Any
// stored number but 0 opens it checked.
QCheckBox* box(QVBoxLayout* layout, const char* title, const char* name, const QString& key)
{
    auto* button = new QCheckBox(PLLocalizedString(QString::fromUtf8(title)));
    button->setObjectName(QString::fromLatin1(name));
    button->setChecked(UserDefaults::standard().integerForKey(key) != 0);
    layout->addWidget(button);
    return button;
}

} // namespace

PLPasteChoicesDialog::PLPasteChoicesDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PLPasteSpecial"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Paste Special")));
    auto* layout = new QVBoxLayout(this);
    m_content = box(layout, "&Formulas", "pasteContentButton", ContentDefault);
    m_values = box(layout, "&Values", "pasteValuesButton", ValuesDefault);
    m_comment = box(layout, "&Comments", "pasteCommentButton", CommentDefault);
    m_style = box(layout, "&Styles", "pasteStyleButton", StyleDefault);
    m_keepReferences = box(layout, "&Keep references", "keepReferencesButton", KeepReferencesDefault);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    QPushButton* pasteButton = buttons->addButton(PLLocalizedString(QStringLiteral("&Paste")), QDialogButtonBox::AcceptRole);
    pasteButton->setDefault(true);
    pasteButton->setObjectName(QStringLiteral("pasteButton"));
    layout->addWidget(buttons);
    connect(m_content, &QCheckBox::toggled, this, [this] { selectContent(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { paste(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The stored state was set before the signal was connected, so the rule has to be applied once
    // by hand. Stored Formulas 1 and Values 0 open with Values checked and greyed.
    selectContent();
}

bool PLPasteChoicesDialog::isPasteContent() const
{
    return m_content->isChecked();
}

bool PLPasteChoicesDialog::isPasteValues() const
{
    return m_values->isChecked();
}

bool PLPasteChoicesDialog::isPasteComment() const
{
    return m_comment->isChecked();
}

bool PLPasteChoicesDialog::isPasteStyle() const
{
    return m_style->isChecked();
}

bool PLPasteChoicesDialog::isKeepReferences() const
{
    // The box keeps its check mark while disabled, so the mark alone does not count.
    return isPasteContent() && m_keepReferences->isChecked();
}

void PLPasteChoicesDialog::selectContent()
{
    const bool content = m_content->isChecked();
    // Unchecking Formulas does not restore the earlier state of Values: it stays checked and can
    // be changed again.
    if (content)
        m_values->setChecked(true);
    m_values->setEnabled(!content);
    m_keepReferences->setEnabled(content);
}

void PLPasteChoicesDialog::paste()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setValue(ContentDefault, qint64(m_content->isChecked()));
    defaults.setValue(ValuesDefault, qint64(m_values->isChecked()));
    defaults.setValue(CommentDefault, qint64(m_comment->isChecked()));
    defaults.setValue(StyleDefault, qint64(m_style->isChecked()));
    // The raw check mark is stored, not isKeepReferences(), so the preference survives a paste
    // without formulas.
    defaults.setValue(KeepReferencesDefault, qint64(m_keepReferences->isChecked()));
    accept();
}
