#pragma once

#include "TSColumnHeaderView.h"

// The column header of an edit view: a press selects whole columns and a drag extends them.
class PLColumnHeaderEditView : public TSColumnHeaderView {
    Q_OBJECT
public:
    using TSColumnHeaderView::TSColumnHeaderView;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
