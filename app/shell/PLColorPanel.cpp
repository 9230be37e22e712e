/*
 * Builds one colour dialog on first need and keeps it for later calls, with a two-button switch
 * added below it. Methods that must reach the switch call panel() first, while the questions about
 * state answer without building anything. Colours picked in the dialog leave through the
 * colorChanged signal, and a receiver asks isTextColor() which kind is meant.
 */
#include "PLColorPanel.h"

#include "PLLocalizedFormat.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QToolButton>

PLColorPanel& PLColorPanel::shared()
{
    // Created at the first call and never deleted, so no destructor runs after the application
    // object has gone.
    static PLColorPanel* panel = new PLColorPanel;
    return *panel;
}

QColorDialog* PLColorPanel::panel()
{
    // The guarded pointer turns null if the dialog is destroyed, and the next call then builds a
    // new one.
    if (m_panel)
        return m_panel;
    m_panel = new QColorDialog();
    m_panel->setObjectName(QStringLiteral("colorPanel"));
    m_panel->setWindowTitle(PLLocalizedString(QStringLiteral("Colors")));
    // The accessory only fits into the dialog Qt draws itself.
    m_panel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    // A tool window: it stays above the document windows while the user picks.
    m_panel->setWindowFlags(Qt::Tool);
    m_panel->setModal(false);
    m_accessory = new QWidget(m_panel);
    auto* row = new QHBoxLayout(m_accessory);
    row->setContentsMargins(0, 0, 0, 0);
    m_segments = new QButtonGroup(m_accessory);
    const char* titles[] = {"Text", "Background"};
    for (int segment = 0; segment < 2; ++segment) {
        auto* button = new QToolButton(m_accessory);
        button->setText(PLLocalizedString(QString::fromLatin1(titles[segment])));
        button->setCheckable(true);
        // The id is the segment's meaning: 0 is text, 1 is background. isTextColor() and
        // setTextColor() rely on these numbers, so the order of the titles must match.
        m_segments->addButton(button, segment);
        row->addWidget(button);
    }
    row->addStretch();
    m_segments->button(0)->setChecked(true);
    if (QLayout* layout = m_panel->layout())
        layout->addWidget(m_accessory);
    connect(m_panel, &QColorDialog::currentColorChanged, this, &PLColorPanel::colorChanged);
    return m_panel;
}

bool PLColorPanel::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

void PLColorPanel::toggle()
{
    QColorDialog* dialog = panel();
    if (dialog->isVisible()) {
        dialog->hide();
        return;
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QString PLColorPanel::toggleTitle() const
{
    return PLLocalizedString(isVisible() ? QStringLiteral("Hide Colors") : QStringLiteral("Show Colors"));
}

void PLColorPanel::setAccessoryViewEnabled(bool enabled)
{
    // Builds the dialog if need be; without it m_accessory would still be null here.
    panel();
    m_accessory->setEnabled(enabled);
}

bool PLColorPanel::isAccessoryViewEnabled() const
{
    return m_accessory && m_accessory->isEnabled();
}

bool PLColorPanel::isTextColor() const
{
    // Before the switch exists the answer is text, which agrees with the button checked when it is
    // built.
    return !m_segments || m_segments->checkedId() == 0;
}

void PLColorPanel::setTextColor(bool text)
{
    panel();
    m_segments->button(text ? 0 : 1)->setChecked(true);
}
