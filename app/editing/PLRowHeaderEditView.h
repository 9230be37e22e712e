#pragma once

#include "TSRowHeaderView.h"

// The row header of an edit view: a press selects whole rows and a drag extends them.
class PLRowHeaderEditView : public TSRowHeaderView {
    Q_OBJECT
public:
    using TSRowHeaderView::TSRowHeaderView;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
