#pragma once

#include <QPoint>
#include <QPointer>
#include <QToolButton>
#include <functional>

#include <QMenu>

// A toolbar button that carries a menu besides its action (the chart kinds, the toolbar's
// functions). By default a click runs the action and a press held for about half a second
// opens the menu; with `alwaysOpenPopUpMenu` every press opens it at once. A press in the
// small triangle at the bottom-right corner always opens the menu.
class PLToolbarItem : public QToolButton {
    Q_OBJECT
public:
    explicit PLToolbarItem(QWidget* parent = nullptr);

    QMenu* popUpMenu() const { return m_menu; }
    void setPopUpMenu(QMenu* menu);
    bool alwaysOpenPopUpMenu() const { return m_alwaysOpen; }
    void setAlwaysOpenPopUpMenu(bool always);
    // Added to the button's corner where the menu opens.
    QPoint menuOffset() const { return m_menuOffset; }
    void setMenuOffset(QPoint offset) { m_menuOffset = offset; }

    // 35 × 32, or 27 × 24 in a toolbar of small size.
    void setSmallSize(bool small);
    static QSize itemSize(bool small);

    // Enabled exactly when the validator answers yes; without one the item is disabled.
    using Validator = std::function<bool(const PLToolbarItem* item)>;
    void setValidator(Validator validator) { m_validator = std::move(validator); }
    void validate();

    // The press zone of the corner triangle, in the button's coordinates.
    QRect triangleZone() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    QPointer<QMenu> m_menu;
    bool m_alwaysOpen = false;
    QPoint m_menuOffset;
    Validator m_validator;
};
