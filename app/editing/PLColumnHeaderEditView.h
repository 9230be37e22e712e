#pragma once

#include "TSColumnHeaderView.h"

// The column header of an edit view: a press selects whole columns and a drag extends them;
// over a column's right edge it shows the resize cursor and a press resizes that column.
class PLColumnHeaderEditView : public TSColumnHeaderView {
    Q_OBJECT
public:
    explicit PLColumnHeaderEditView(QWidget* parent = nullptr);

    void setScaleFactor(float factor) override;
    // While a column is resized the whole header keeps the resize cursor.
    bool resizeMode() const { return m_resizeMode; }
    void setResizeMode(bool resizeMode);
    // The column whose right edge lies under a point of this widget, or -1; always -1 on a
    // locked sheet.
    int columnAtEdge(const QPointF& local) const;
    // Sets the cursor for the pointer at a point of this widget.
    void updateCursor(const QPointF& local);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // On a column's edge: the column as wide as its widest cell.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_resizeMode = false;
    QPointF m_pointer{-1.0, -1.0};
};
