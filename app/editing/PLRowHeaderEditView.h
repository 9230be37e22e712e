#pragma once

#include "TSRowHeaderView.h"

// The row header of an edit view: a press selects whole rows and a drag extends them;
// over a row's bottom edge it shows the resize cursor and a press resizes that row.
class PLRowHeaderEditView : public TSRowHeaderView {
    Q_OBJECT
public:
    explicit PLRowHeaderEditView(QWidget* parent = nullptr);

    void setScaleFactor(float factor) override;
    // While a row is resized the whole header keeps the resize cursor.
    bool resizeMode() const { return m_resizeMode; }
    void setResizeMode(bool resizeMode);
    // The row whose bottom edge lies under a point of this widget, or -1; always -1 on a
    // locked sheet.
    int rowAtEdge(const QPointF& local) const;
    // Sets the cursor for the pointer at a point of this widget.
    void updateCursor(const QPointF& local);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_resizeMode = false;
    QPointF m_pointer{-1.0, -1.0};
};
