#pragma once

#include <QAbstractButton>
#include <QColor>

// An inspector's colour swatch. A click makes it the active well: the colour panel opens on
// its colour and what is picked there comes to this well alone (not to the document) until
// it is clicked again or another well takes over. While any well is active, the panel's
// switch between text and background colour is off. A colour dropped on it is chosen as if
// picked.
class PLColorWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit PLColorWell(QWidget* parent = nullptr);
    ~PLColorWell() override;

    QColor color() const { return m_color; }
    // An invalid colour shows as no colour (a mixed selection).
    void setColor(const QColor& color);
    bool isActive() const { return m_active; }
    // With `exclusive`, every other active well ends first.
    void activate(bool exclusive);
    void deactivate();

    static int activateCount();
    static bool isAnyWellActive() { return activateCount() > 0; }
    QSize sizeHint() const override;

signals:
    // The user picked a colour for this well.
    void colorChosen(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QColor m_color;
    QMetaObject::Connection m_panel;
    bool m_active = false;
};
