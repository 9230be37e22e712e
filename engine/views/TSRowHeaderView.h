#pragma once

#include "TSHeaderView.h"

// The row numbers (or the rows' own names) left of a sheet view. Its width is 40 points, or
// what the widest label needs.
class TSRowHeaderView : public TSHeaderView {
    Q_OBJECT
public:
    explicit TSRowHeaderView(QWidget* parent = nullptr);
    // The width in points is m_width; the screen draws it screenScale times wider.
    float thickness() const override { return m_width * screenScale(); }
    void setScreenScale(float scale) override;
    // Measures every row name anew: the larger of 40 and the widest label plus 2.
    void calcWidth();
    // One row's name changed: the widest label follows it, measuring all names again only
    // when the widest one became narrower.
    void rowNameChanged(int row);

private:
    void applyWidth();
    // A label's width in points, with the margin of 2.
    float labelWidth(const QString& label) const;

    float m_width = 40.0f;
    float m_screenScaleLaidOut = 1.0f;
    float m_widestName = 0.0f;
    int m_widestRow = -1;
};
