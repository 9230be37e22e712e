#include "TSQuickLookThumbnailView.h"

#include "PrintInfo.h"
#include "TSViewDataSource.h"

#include <QPainter>

TSQuickLookThumbnailView::TSQuickLookThumbnailView(TSViewDataSource* source)
{
    setHasRowHeader(false);
    setDataSource(source);
    setMode(1);
    // The page geometry follows print() only once this view exists.
    layout();
}

TSQuickLookThumbnailView::~TSQuickLookThumbnailView() = default;

TSRectF TSQuickLookThumbnailView::rectForPage(int) const
{
    const PrintInfo* info = dataSource() ? dataSource()->printInfo() : nullptr;
    const QSizeF paper = info ? info->scaledPaperSize() : PrintInfo().scaledPaperSize();
    return {0.0f, 0.0f, float(paper.width()), float(paper.height())};
}

void TSQuickLookThumbnailView::drawRect(QPainter& painter, TSRectF rect)
{
    // The page moves 5 points up and left, as the preview has always shown it.
    painter.save();
    painter.translate(-5.0, -5.0);
    TSView::drawRect(painter, rect);
    painter.restore();
}
