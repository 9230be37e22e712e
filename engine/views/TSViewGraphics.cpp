// The graphics layer of the sheet view, drawn over the cells.

#include "TSView.h"

#include "TSClipView.h"
#include "TSGraphicObject.h"
#include "TSGraphicView.h"
#include "TSViewDataSource.h"

#include <QPainter>

// What a floating graphic asks of the view, in the graphics' own types.
class TSView::GraphicView final : public TSGraphicView {
public:
    explicit GraphicView(TSView& view) : m_view(view) {}

    QRectF pageRectForPage(const QSizeF& page, QPointF* offset) const override
    {
        TSPointF start;
        const TSRectF r = m_view.pageRectForPage(TSSizeF::fromQt(page), &start);
        if (offset)
            *offset = start.toQt();
        return r.toQt();
    }
    bool clip() const override { return m_view.clip(); }
    double scaleFactor() const override { return m_view.scaleFactor(); }
    void setNeedsDisplayInRect(const QRectF& rect) override
    {
        // The graphic has already added what its outline and shadow need.
        m_view.displayWidgetRect(m_view.widgetRectFor(TSRectF::fromQt(rect)).toAlignedRect());
    }
    QSizeF handleScale() const override
    {
        const TSClipView* clip = m_view.enclosingClipView();
        const double scale = clip ? clip->scale() : 1.0;
        return {scale, scale};
    }

private:
    TSView& m_view;
};

TSGraphicView& TSView::graphicView() const
{
    if (!m_graphicView)
        m_graphicView = std::make_unique<GraphicView>(const_cast<TSView&>(*this));
    return *m_graphicView;
}

void TSView::drawGraphics(QPainter& painter, const TSRectF& rect)
{
    // A copy: a graphic that draws may not change the list under the loop, but its owner may.
    const QList<Ref<TSGraphicObject>> graphics = m_dataSource->graphicObjects();
    if (graphics.isEmpty())
        return;
    const TSGraphicView& view = graphicView();
    const QRectF dirty = rect.toQt();
    const double zoom = scaleFactor();
    for (const Ref<TSGraphicObject>& graphic : graphics) {
        if (!graphic || !graphic->isVisible())
            continue;
        // The outline and the shadow reach beyond the frame: a redraw of that margin alone
        // must draw them again too.
        const qreal margin = graphic->displayMargin(zoom, false);
        if (!graphic->frameInView(view).adjusted(-margin, -margin, margin, margin).intersects(dirty))
            continue;
        graphic->drawContentInView(painter, view);
    }
}
