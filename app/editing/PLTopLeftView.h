#pragma once

#include "TSZeroCellHeaderView.h"

// The corner where the headers meet: a click selects every cell of the sheet.
class PLTopLeftView : public TSZeroCellHeaderView {
    Q_OBJECT
public:
    using TSZeroCellHeaderView::TSZeroCellHeaderView;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
