/*
 * Asks in which forms the selection should be copied, starting from the choices stored last time.
 * The caller reads pasteboardTypes and textFormat for the result; the stored choices change only
 * when the dialog is accepted through Copy. The check boxes drive the rest: each toggle decides
 * anew whether Copy is available, and the text box also governs its four formats.
 */
#include "PLCopyFormsDialog.h"

#include "PLLocalizedFormat.h"
#include "TSPasteboard.h"
#include "UserDefaults.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Ticked only when the stored number is exactly 1; any other value leaves the box off.
QCheckBox* checkBox(QWidget* parent, QVBoxLayout* layout, const char* title, const QString& key)
{
    auto* box = new QCheckBox(PLLocalizedString(QString::fromUtf8(title)), parent);
    box->setChecked(UserDefaults::standard().integerForKey(key) == 1);
    layout->addWidget(box);
    return box;
}

} // namespace

PLCopyFormsDialog::PLCopyFormsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PLCopySpecial"));
    setWindowTitle(PLLocalizedString(QStringLiteral("Copy Special")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(PLLocalizedString(QStringLiteral("Copy the selection as:")), this));

    m_textType = checkBox(this, layout, "&Text", TextTypeDefault);
    auto* formats = new QVBoxLayout;
    formats->setContentsMargins(24, 0, 0, 0);
    m_textFormatMatrix = new QButtonGroup(this);
    const char* titles[] = {"Tab-separated &values", "Tab-separated &formulas", "HT&ML source", "&LaTeX source"};
    // The position in the titles is also the button's id, which is stored in the defaults and from
    // which textFormat computes its code. Reordering the titles would change what a stored choice
    // means.
    for (int tag = 0; tag < 4; ++tag) {
        auto* button = new QRadioButton(PLLocalizedString(QString::fromUtf8(titles[tag])), this);
        m_textFormatMatrix->addButton(button, tag);
        m_formatButtons.append(button);
        formats->addWidget(button);
    }
    layout->addLayout(formats);
    // A stored number outside 0 to 3 has no button, so the first format is chosen and one is
    // always checked at the start.
    const int tag = int(UserDefaults::standard().integerForKey(TextFormatDefault));
    (m_textFormatMatrix->button(tag) ? m_textFormatMatrix->button(tag) : m_textFormatMatrix->button(0))->setChecked(true);

    m_HTMLType = checkBox(this, layout, "&HTML", HTMLTypeDefault);
    m_PDFType = checkBox(this, layout, "&PDF", PDFTypeDefault);
    m_postScriptType = checkBox(this, layout, "P&ostScript", PostScriptTypeDefault);
    m_TIFFType = checkBox(this, layout, "T&IFF", TIFFTypeDefault);

    auto* buttons = new QDialogButtonBox(this);
    m_copyButton = buttons->addButton(PLLocalizedString(QStringLiteral("&Copy")), QDialogButtonBox::AcceptRole);
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    buttons->addButton(QDialogButtonBox::Cancel);
    m_copyButton->setDefault(true);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] { copy(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the boxes got their stored values, so filling them triggers nothing; the
    // call below then sets the initial state of the Copy button and the formats once.
    for (QCheckBox* box : {m_textType, m_HTMLType, m_PDFType, m_postScriptType, m_TIFFType})
        connect(box, &QCheckBox::toggled, this, [this, box] { changeTypes(box); });
    changeTypes(m_textType);
}

// The order follows the table, not the order of clicking: text comes first, TIFF last.
QStringList PLCopyFormsDialog::pasteboardTypes() const
{
    QStringList types;
    const std::pair<QCheckBox*, QString> boxes[] = {
        {m_textType, TSPasteboard::StringType},   {m_HTMLType, TSPasteboard::HTMLType},
        {m_PDFType, TSPasteboard::PDFType},       {m_postScriptType, TSPasteboard::PostScriptType},
        {m_TIFFType, TSPasteboard::TIFFType},
    };
    for (const auto& [box, type] : boxes) {
        if (box->isChecked())
            types << type;
    }
    return types;
}

// 0 means no text is wanted; otherwise the code is the button's id plus one, so "HTML source" with
// id 2 gives 3.
int PLCopyFormsDialog::textFormat() const
{
    if (!m_textType->isChecked())
        return 0;
    const int tag = m_textFormatMatrix->checkedId();
    return tag >= 0 && tag <= 3 ? tag + 1 : 0;
}

// With no type ticked there is nothing to copy and the button is off. Disabled format buttons keep
// their choice, which returns when text is ticked again.
void PLCopyFormsDialog::changeTypes(QAbstractButton* sender)
{
    m_copyButton->setEnabled(!pasteboardTypes().isEmpty());
    if (sender == m_textType) {
        for (QAbstractButton* button : m_formatButtons)
            button->setEnabled(m_textType->isChecked());
    }
}

void PLCopyFormsDialog::copy()
{
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setValue(TextTypeDefault, m_textType->isChecked() ? 1 : 0);
    // Stores the id from 0 to 3, not textFormat's code, because the constructor looks the button
    // up by it. No checked button, -1, is stored as 0. The format is kept even while text is off.
    defaults.setValue(TextFormatDefault, std::max(0, m_textFormatMatrix->checkedId()));
    defaults.setValue(HTMLTypeDefault, m_HTMLType->isChecked() ? 1 : 0);
    defaults.setValue(PDFTypeDefault, m_PDFType->isChecked() ? 1 : 0);
    defaults.setValue(PostScriptTypeDefault, m_postScriptType->isChecked() ? 1 : 0);
    defaults.setValue(TIFFTypeDefault, m_TIFFType->isChecked() ? 1 : 0);
    accept();
}
