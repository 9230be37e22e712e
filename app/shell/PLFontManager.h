#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>

// The application's one font manager: the fonts of the current selection, as the font panel
// and the font items show them, and whether fonts can be chosen at all. The document sets
// them on every inspector update.
class PLFontManager : public QObject {
    Q_OBJECT
public:
    static PLFontManager& shared();

    // No font selected; then each font in order, every one after the first marked as one
    // of several.
    void setSelectedFont(const QFont& font, bool isMultiple);
    void clearSelectedFonts();
    const QList<QFont>& selectedFonts() const { return m_fonts; }
    bool isMultiple() const { return m_multiple; }
    // The text colour shown beside the fonts.
    void setSelectedColor(const QColor& color) { m_color = color; }
    QColor selectedColor() const { return m_color; }
    // Whether the font panel and the font items may change anything now.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

signals:
    void enabledChanged(bool enabled);

private:
    PLFontManager() = default;
    QList<QFont> m_fonts;
    bool m_multiple = false;
    QColor m_color = Qt::black;
    bool m_enabled = false;
};
