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
    float scaleFactor() const override { return 1.0f; }

    // The whole paper, for any page.
    TSRectF rectForPage(int page) const;
    void drawRect(QPainter& painter, TSRectF rect) override;
};
