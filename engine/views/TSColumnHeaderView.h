#pragma once

#include "TSHeaderView.h"

// The column letters above a sheet view, zoomed and scrolled with it horizontally.
class TSColumnHeaderView : public TSHeaderView {
    Q_OBJECT
public:
    explicit TSColumnHeaderView(QWidget* parent = nullptr);
    float thickness() const override { return 15.0f; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
