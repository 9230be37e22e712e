#include "CKLabelPlacer.h"

#include <cmath>
#include <limits>

CKLabelPlacer::CKLabelPlacer(double cellSize) : m_cellSize(cellSize) {}

void CKLabelPlacer::clear()
{
    m_placed.clear();
    m_cells.clear();
}

bool CKLabelPlacer::intersects(const QRectF& a, const QRectF& b)
{
    if (!(a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0))
        return false;
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

bool CKLabelPlacer::containsPoint(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

bool CKLabelPlacer::containsRect(const QRectF& outer, const QRectF& inner)
{
    if (!(inner.width() > 0 && inner.height() > 0))
        return false;
    return outer.left() <= inner.left() && inner.right() <= outer.right() && outer.top() <= inner.top()
        && inner.bottom() <= outer.bottom();
}

template <typename F>
void CKLabelPlacer::forEachCell(const QRectF& rect, F&& f) const
{
    if (!(rect.width() > 0 && rect.height() > 0))
        return;
    const qint64 x0 = qint64(std::floor(rect.left() / m_cellSize));
    const qint64 x1 = qint64(std::floor(rect.right() / m_cellSize));
    const qint64 y0 = qint64(std::floor(rect.top() / m_cellSize));
    const qint64 y1 = qint64(std::floor(rect.bottom() / m_cellSize));
    for (qint64 cx = x0; cx <= x1; ++cx)
        for (qint64 cy = y0; cy <= y1; ++cy)
            f(cellKey(cx, cy));
}

void CKLabelPlacer::add(const QRectF& rect)
{
    const int index = int(m_placed.size());
    m_placed.push_back(rect);
    // Labels far outside any sensible view (or not finite) cannot be bucketed; nothing
    // placed near the pie can meet them, and pushes past them cannot happen either.
    const double limit = 1e9;
    if (!(std::fabs(rect.left()) < limit && std::fabs(rect.right()) < limit && std::fabs(rect.top()) < limit
          && std::fabs(rect.bottom()) < limit))
        return;
    forEachCell(rect, [&](quint64 key) { m_cells[key].push_back(index); });
}

int CKLabelPlacer::firstOverlap(const QRectF& rect, int from) const
{
    int first = std::numeric_limits<int>::max();
    forEachCell(rect, [&](quint64 key) {
        const auto it = m_cells.constFind(key);
        if (it == m_cells.constEnd())
            return;
        for (int index : *it)
            if (index >= from && index < first && intersects(rect, m_placed[std::size_t(index)]))
                first = index;
    });
    return first == std::numeric_limits<int>::max() ? -1 : first;
}

int CKLabelPlacer::push(QRectF& rect, const QPointF& step) const
{
    int steps = 0;
    int from = 0;
    while (from < int(m_placed.size())) {
        const int index = firstOverlap(rect, from);
        if (index < 0)
            break;
        const QRectF& other = m_placed[std::size_t(index)];
        while (intersects(rect, other)) {
            rect.translate(step);
            ++steps;
        }
        from = index + 1;
    }
    return steps;
}
