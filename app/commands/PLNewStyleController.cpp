/*
 * Builds the dialog and keeps its OK button in step with the name field: every change of the text
 * runs through validateName, which decides whether the button is enabled. The style is only held
 * and described here, in a view that starts hidden behind the Attributes button. Nothing here
 * makes a library entry; styleName and style hand the result to the caller.
 */
#include "PLNewStyleController.h"

#include "PLLocalizedFormat.h"
#include "TSStyle.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sums the style up in one line, such as "Helvetica 12 pt, Bold, Borders". Only traits that are
// present join the list, so an absent one leaves no stray comma. A null style gives an empty text.
QString describe(const TSStyle* style)
{
    if (!style)
        return QString();
    const QFont font = style->font();
    QStringList parts{QStringLiteral("%1 %2 pt").arg(font.family()).arg(font.pointSizeF())};
    if (font.bold())
        parts << PLLocalizedString(QStringLiteral("Bold"));
    if (font.italic())
        parts << PLLocalizedString(QStringLiteral("Italic"));
    if (style->hasLines())
        parts << PLLocalizedString(QStringLiteral("Borders"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

PLNewStyleController::PLNewStyleController(QWidget* parent, TSStyle* style, Validator validator)
    : QDialog(parent), m_style(style), m_validator(std::move(validator))
{
    setWindowTitle(PLLocalizedString(QStringLiteral("New Style")));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("styleName"));
    form->addRow(PLLocalizedString(QStringLiteral("Name:")), m_name);
    layout->addLayout(form);

    m_attributesButton = new QPushButton(PLLocalizedString(QStringLiteral("Attributes")), this);
    m_attributesButton->setObjectName(QStringLiteral("attributesButton"));
    m_attributesButton->setCheckable(true);
    m_attributesButton->setFlat(true);
    layout->addWidget(m_attributesButton, 0, Qt::AlignLeft);
    m_attributesView = new QWidget(this);
    auto* attributesLayout = new QHBoxLayout(m_attributesView);
    attributesLayout->setContentsMargins(0, 0, 0, 0);
    m_attributesText = new QLabel(describe(style), m_attributesView);
    m_attributesText->setWordWrap(true);
    attributesLayout->addWidget(m_attributesText);
    m_attributesView->setVisible(false);
    layout->addWidget(m_attributesView);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(PLLocalizedString(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    m_ok = buttons->addButton(PLLocalizedString(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    // textChanged has not fired yet, so the button's first state is worked out from the empty name
    // the field starts with.
    m_ok->setEnabled(validateName(QString()));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_ok->isEnabled())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_attributesButton, &QPushButton::clicked, this, [this] { toggleAttributes(); });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) { m_ok->setEnabled(validateName(text)); });
}

PLNewStyleController::~PLNewStyleController() = default;

QString PLNewStyleController::styleName() const
{
    return m_name->text();
}

// isHidden reads the view's own flag, so the switch also works before the dialog is on screen,
// when isVisible would be false either way. The button is set to match because this can be called
// without a click.
void PLNewStyleController::toggleAttributes()
{
    // The window keeps its top edge and grows or shrinks by the view's height.
    const bool show = m_attributesView->isHidden();
    const int height = m_attributesView->sizeHint().height();
    m_attributesView->setVisible(show);
    m_attributesButton->setChecked(show);
    // The view is switched first so that the minimum height already takes it into account. A
    // dialog 140 high with a view of 20 becomes 160, then 140 again.
    resize(width(), std::max(minimumSizeHint().height(), this->height() + (show ? height : -height)));
}
