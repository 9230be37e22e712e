#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// What a floating graphic asks of the view it is drawn in: where its page lies, whether
// drawing is clipped to pages, the zoom, and where to redraw. The sheet view answers it;
// print and off-screen views and tests answer it too.
class TSGraphicView {
public:
    virtual ~TSGraphicView() = default;
    // The rectangle of the page (width = page column, height = page row) in view
    // coordinates; `offset`, when given, receives where positions on that page start.
    virtual QRectF pageRectForPage(const QSizeF& page, QPointF* offset) const = 0;
    // Page layout: drawing is clipped to each graphic's page.
    virtual bool clip() const = 0;
    virtual double scaleFactor() const = 0;
    virtual void setNeedsDisplayInRect(const QRectF& rect) = 0;
    // How many device pixels one view unit takes across and down where handles are drawn
    // (the enclosing scroll view's content size over the visible size); 1 when unzoomed.
    virtual QSizeF handleScale() const { return {1.0, 1.0}; }
};
