#pragma once

#include <QPoint>
#include <QPointer>
#include <QToolButton>
#include <functional>

#include <QAction>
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

    // The titled item with a submenu that stands for the button in a toolbar showing labels
    // only; the button keeps it.
    QAction* menuFormRepresentation() const { return m_menuForm; }
    void setMenuFormRepresentation(QAction* item);
    // The button's style; with labels only a press opens the menu form's submenu, where
    // there is one, in place of the pop-up and the action.
    void setDisplayStyle(Qt::ToolButtonStyle style);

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
    void updateMenu();

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_menuForm;
    bool m_alwaysOpen = false;
    QPoint m_menuOffset;
    Validator m_validator;
};
