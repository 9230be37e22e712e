#pragma once

#include "TSView.h"

// The first page of a sheet (or of a selection of its print range) as printed, for the
// preview the package carries.
class TSQuickLookThumbnailView : public TSView {
    Q_OBJECT
public:
    explicit TSQuickLookThumbnailView(TSViewDataSource* source);
    ~TSQuickLookThumbnailView() override;

    bool print() const override { return true; }
    bool regardPageMargins() const override { return false; }
    // Device pixels per point of the picture drawn: what stays a pixel wide is drawn to it.
    float scaleFactor() const override { return m_scale; }
    void setScaleFactor(float scale) { m_scale = scale; }

    // The whole paper, for any page.
    TSRectF rectForPage(int page) const;
    void drawRect(QPainter& painter, TSRectF rect) override;

private:
    float m_scale = 1.0f;
};
