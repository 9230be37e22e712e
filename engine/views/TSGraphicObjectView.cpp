/*
 * Renders one graphic on its own by moving its frame to the origin and handing
 * TSOffscreenRendering the size and a drawing callback. The three formats differ only in the
 * renderer called, and all draw through drawRect.
 */
#include "TSGraphicObjectView.h"

#include "TSGraphicObject.h"
#include "TSOffscreenRendering.h"

#include <QPainter>

TSGraphicObjectView::TSGraphicObjectView(TSGraphicObject* graphic) : m_graphic(graphic) {}

TSGraphicObjectView::~TSGraphicObjectView() = default;

void TSGraphicObjectView::setGraphicObject(TSGraphicObject* graphic)
{
    m_graphic = graphic;
}

QRectF TSGraphicObjectView::frame() const
{
    // A frame at (40, 30) sized 200 by 100 gives (0, 0, 200, 100); without a graphic the rectangle
    // is empty.
    return m_graphic ? QRectF(QPointF(0, 0), m_graphic->frame().size()) : QRectF();
}

void TSGraphicObjectView::drawRect(QPainter& painter, const QRectF& rect)
{
    if (m_graphic)
        m_graphic->drawGraphicInRect(painter, rect);
}

QByteArray TSGraphicObjectView::dataWithPDF()
{
    const QRectF r = frame();
    return TSOffscreenRendering::pdf(r.size(), [&](QPainter& painter) { drawRect(painter, r); });
}

QByteArray TSGraphicObjectView::dataWithEPS()
{
    const QRectF r = frame();
    return TSOffscreenRendering::eps(r.size(), [&](QPainter& painter) { drawRect(painter, r); });
}

QByteArray TSGraphicObjectView::dataWithTIFF()
{
    const QRectF r = frame();
    return TSOffscreenRendering::tiff(r.size(), [&](QPainter& painter) { drawRect(painter, r); });
}
