/*
 * Shows the manager's first selected font in a dialog beside the documents and turns each choice
 * into a FontConversion holding just what differs from the font before it. The dialog is built on
 * first use and follows the manager's enabled state. m_shown is the font the next choice is
 * compared with, so it is updated both when a font is shown and when one is chosen.
 */
#include "PLFontPanel.h"

#include "FontConversion.h"
#include "PLFontManager.h"
#include "PLLocalizedFormat.h"

#include <QFontDialog>

PLFontPanel& PLFontPanel::shared()
{
    static auto* panel = new PLFontPanel;
    return *panel;
}

QFontDialog* PLFontPanel::panel()
{
    if (m_panel)
        return m_panel;
    m_panel = new QFontDialog();
    m_panel->setObjectName(QStringLiteral("fontPanel"));
    m_panel->setWindowTitle(PLLocalizedString(QStringLiteral("Fonts")));
    // A panel beside the documents, not a dialog that waits for OK: every choice applies.
    m_panel->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_panel->setWindowFlags(Qt::Tool);
    m_panel->setModal(false);
    PLFontManager& manager = PLFontManager::shared();
    m_panel->setEnabled(manager.isEnabled());
    connect(&manager, &PLFontManager::enabledChanged, m_panel, [this](bool enabled) { m_panel->setEnabled(enabled); });
    if (!manager.selectedFonts().isEmpty())
        showFont(manager.selectedFonts().first());
    connect(m_panel, &QFontDialog::currentFontChanged, this, &PLFontPanel::chosen);
    return m_panel;
}

bool PLFontPanel::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

void PLFontPanel::toggle()
{
    QFontDialog* dialog = panel();
    if (dialog->isVisible()) {
        dialog->hide();
        return;
    }
    const QList<QFont>& fonts = PLFontManager::shared().selectedFonts();
    if (!fonts.isEmpty())
        showFont(fonts.first());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

QString PLFontPanel::toggleTitle() const
{
    return PLLocalizedString(isVisible() ? QStringLiteral("Hide Fonts") : QStringLiteral("Show Fonts"));
}

void PLFontPanel::showFont(const QFont& font)
{
    m_shown = font;
    if (!m_panel || m_panel->currentFont() == font)
        return;
    m_showing = true;
    m_panel->setCurrentFont(font);
    m_showing = false;
}

void PLFontPanel::chosen(const QFont& font)
{
    // Setting the shown font makes the dialog announce it: an echo, not a choice.
    if (m_showing)
        return;
    // The comparison needs the old m_shown, so it comes before the assignment.
    const FontConversion conversion = conversionBetween(m_shown, font);
    m_shown = font;
    emit fontChanged(conversion);
}

// Unchanged properties stay unset, so a choice says nothing about them. Going from bold 12 point
// to regular 14 point in one family gives pointSize 14 and Bold in removeTraits, with family and
// addTraits untouched.
FontConversion PLFontPanel::conversionBetween(const QFont& before, const QFont& after)
{
    FontConversion conversion;
    if (after.family() != before.family())
        conversion.family = after.family();
    // pointSizeF() is -1 for a font sized in pixels, which is no size to pass on.
    if (after.pointSizeF() > 0.0 && after.pointSizeF() != before.pointSizeF())
        conversion.pointSize = after.pointSizeF();
    if (after.bold() != before.bold())
        (after.bold() ? conversion.addTraits : conversion.removeTraits) |= FontConversion::Bold;
    if (after.italic() != before.italic())
        (after.italic() ? conversion.addTraits : conversion.removeTraits) |= FontConversion::Italic;
    return conversion;
}
