#pragma once

#include "TSHeaderView.h"

// The row numbers left of a sheet view, zoomed and scrolled with it vertically.
class TSRowHeaderView : public TSHeaderView {
    Q_OBJECT
public:
    explicit TSRowHeaderView(QWidget* parent = nullptr);
    float thickness() const override { return m_width; }
    // The larger of 40 and the widest row name plus 2.
    void calcWidth();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_width = 40.0f;
};
