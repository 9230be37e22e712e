#include "TSClipView.h"

#include "TSView.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

TSClipView::TSClipView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_bounds.width = float(width());
    m_bounds.height = float(height());
}

float TSClipView::snap(float value)
{
    return std::floor(value + 0.5f);
}

namespace {

// Whole pixels rather than whole units: at 1.333 pixels a point (96 dpi), or at a zoom, a
// whole unit is not a whole pixel. A value already on a pixel is kept as it is, so that an
// origin on a column's edge still finds that column.
float onPixel(float value, float scale)
{
    const double pixels = double(value) * scale;
    const double whole = std::floor(pixels + 0.5);
    if (std::abs(pixels - whole) < 1e-3)
        return value;
    return float(whole / scale);
}

} // namespace

void TSClipView::setDocumentView(QWidget* view)
{
    if (view == m_document)
        return;
    if (m_document && m_document->parentWidget() == this)
        m_document->hide();
    m_document = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void TSClipView::setDrawingOrigin(TSPointF origin)
{
    const TSPointF snapped{onPixel(origin.x, m_scale), onPixel(origin.y, m_scale)};
    const bool moved = !(snapped == m_drawingOrigin);
    m_drawingOrigin = snapped;
    if (moved && m_document)
        m_document->update();
}

void TSClipView::setFirstRow(int row)
{
    m_firstRow = std::max(row, 0);
    // Where it shows rows above the new limit, it moves down to it.
    setBoundsOrigin(m_bounds.origin());
}

void TSClipView::setBoundsOrigin(TSPointF origin)
{
    if (m_firstRow > 0)
        if (const auto* view = qobject_cast<const TSView*>(m_document.data()))
            origin.y = std::max(origin.y, view->yPointForRow(m_firstRow));
    m_bounds.x = origin.x;
    m_bounds.y = origin.y;
    setDrawingOrigin(origin);
    emit boundsChanged();
}

void TSClipView::setBoundsSize(TSSizeF size)
{
    m_bounds.width = size.width;
    m_bounds.height = size.height;
    // The reported origin is the one the drawing holds.
    m_bounds.x = m_drawingOrigin.x;
    m_bounds.y = m_drawingOrigin.y;
    m_scale = size.width > 0.0f ? float(width()) / size.width : 1.0f;
    if (!(m_scale > 0.0f))
        m_scale = 1.0f;
    if (m_document)
        m_document->update();
    emit boundsChanged();
}

void TSClipView::setScale(float scale)
{
    if (!(scale > 0.0f))
        return;
    m_scale = scale;
    m_bounds.width = float(width()) / scale;
    m_bounds.height = float(height()) / scale;
    setDrawingOrigin(m_bounds.origin());
    if (m_document)
        m_document->update();
    emit boundsChanged();
}

void TSClipView::setBounds(TSRectF bounds)
{
    setBoundsSize({bounds.width, bounds.height});
    setBoundsOrigin(bounds.origin());
}

void TSClipView::scrollToPoint(TSPointF point)
{
    setBoundsOrigin(point);
}

void TSClipView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The zoom stays: the bounds take the new frame at the same scale.
    m_bounds.width = float(width()) / m_scale;
    m_bounds.height = float(height()) / m_scale;
    if (m_document)
        m_document->setGeometry(rect());
    emit boundsChanged();
}

TSPointF TSClipView::mapToDocument(const QPointF& p) const
{
    return {m_drawingOrigin.x + float(p.x()) / m_scale, m_drawingOrigin.y + float(p.y()) / m_scale};
}

TSRectF TSClipView::mapToDocument(const QRectF& r) const
{
    const TSPointF origin = mapToDocument(r.topLeft());
    return {origin.x, origin.y, float(r.width()) / m_scale, float(r.height()) / m_scale};
}

QRectF TSClipView::mapFromDocument(const TSRectF& r) const
{
    return QRectF((double(r.x) - m_drawingOrigin.x) * m_scale, (double(r.y) - m_drawingOrigin.y) * m_scale,
                  double(r.width) * m_scale, double(r.height) * m_scale);
}
