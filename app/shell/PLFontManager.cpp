/*
 * Keeps the selected fonts in a list that a single font replaces and a further one extends, and
 * signals the enabled state only when it really changes.
 */
#include "PLFontManager.h"

PLFontManager& PLFontManager::shared()
{
    static auto* manager = new PLFontManager;
    return *manager;
}

void PLFontManager::setSelectedFont(const QFont& font, bool isMultiple)
{
    if (!isMultiple)
        m_fonts.clear();
    m_fonts.append(font);
    m_multiple = isMultiple;
}

void PLFontManager::clearSelectedFonts()
{
    m_fonts.clear();
    m_multiple = false;
}

void PLFontManager::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged(enabled);
}
