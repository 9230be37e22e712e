#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QButtonGroup;
class QColorDialog;
class QWidget;

// The application's one colour panel: a colour dialog that stays open beside the documents,
// with a switch below it that says whether a chosen colour is for text or for background.
class PLColorPanel : public QObject {
    Q_OBJECT
public:
    static PLColorPanel& shared();

    QColorDialog* panel();
    bool isVisible() const;
    // Hides a visible panel, else brings it to the front.
    void toggle();
    // The colour item's title for what it will do.
    QString toggleTitle() const;

    // The inspectors' colour wells turn the switch on while they are active.
    void setAccessoryViewEnabled(bool enabled);
    bool isAccessoryViewEnabled() const;
    // The switch's first segment: text colour; the other: background.
    bool isTextColor() const;
    void setTextColor(bool text);

signals:
    void colorChanged(const QColor& color);

private:
    PLColorPanel() = default;

    QPointer<QColorDialog> m_panel;
    QPointer<QWidget> m_accessory;
    QButtonGroup* m_segments = nullptr;
};
