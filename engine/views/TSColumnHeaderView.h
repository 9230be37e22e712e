#pragma once

#include "TSHeaderView.h"

// The column letters (or the columns' own names) above a sheet view, 15 points high.
class TSColumnHeaderView : public TSHeaderView {
    Q_OBJECT
public:
    static constexpr float Height = 15.0f;

    explicit TSColumnHeaderView(QWidget* parent = nullptr);
    float thickness() const override { return Height * screenScale(); }
};
