#pragma once

#include <QString>
#include <QWidget>

// A small floating label that follows the pointer: the reference a click would insert, or a
// live measure while something is resized. It is a window of its own above the document
// windows that never takes the keyboard or the mouse.
class PLToolTip : public QWidget {
    Q_OBJECT
public:
    PLToolTip();
    ~PLToolTip() override;

    const QString& string() const { return m_string; }
    // Sizes the window to the text (plus 8 by 2 pixels); a null text shrinks it to 1 by 1.
    void setString(const QString& text);
    // With its top left corner at the screen point.
    void show(const QString& text, QPoint at);
    // Just above and right of the pointer.
    void showAtMouseLocation(const QString& text, QPoint mouse);
    void moveToMouseLocation(QPoint mouse);
    void hide();
    static QPoint originForMouse(QPoint mouse, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_string;
};
