#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>

struct FontConversion;
class QFontDialog;

// The application's one font panel: a font dialog without buttons in a tool window that
// stays above the documents. It shows the first font of the selection (PLFontManager) and
// reports each choice as the change it stands for, so that every selected cell keeps what
// the user did not touch: a new family leaves each cell its size, a new size its family.
class PLFontPanel : public QObject {
    Q_OBJECT
public:
    static PLFontPanel& shared();

    QFontDialog* panel();
    bool isVisible() const;
    // Hides a visible panel, else brings it to the front.
    void toggle();
    QString toggleTitle() const;

    // Shows a font without reporting it (the selection changed).
    void showFont(const QFont& font);

    // What turns `before` into `after`: the family, the size and the traits that differ.
    static FontConversion conversionBetween(const QFont& before, const QFont& after);

signals:
    // The user chose a font in the panel.
    void fontChanged(const FontConversion& conversion);

private:
    PLFontPanel() = default;
    void chosen(const QFont& font);

    QPointer<QFontDialog> m_panel;
    QFont m_shown;
    bool m_showing = false;
};
