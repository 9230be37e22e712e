#pragma once

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <vector>

// Keeps labels apart: each new label is pushed step by step along its own direction past
// every earlier label that it meets, taking the earlier labels in placement order and
// looking at each once. A grid of buckets finds the labels a rectangle can meet, so a
// placement costs about the number of its neighbours, not of all labels placed before.
class CKLabelPlacer {
public:
    explicit CKLabelPlacer(double cellSize = 16.0);

    void clear();
    // Moves rect by step while it overlaps an earlier label; answers the number of steps.
    int push(QRectF& rect, const QPointF& step) const;
    void add(const QRectF& rect);

    // Overlap of two rectangles with area (touching edges do not overlap).
    static bool intersects(const QRectF& a, const QRectF& b);
    // The point lies in the rectangle, its far edges excluded.
    static bool containsPoint(const QRectF& r, const QPointF& p);
    // inner is not empty and lies wholly inside outer.
    static bool containsRect(const QRectF& outer, const QRectF& inner);

private:
    static quint64 cellKey(qint64 cx, qint64 cy) { return (quint64(cx) << 32) ^ quint64(quint32(cy)); }
    // The first label from index `from` on that overlaps rect; -1 when none.
    int firstOverlap(const QRectF& rect, int from) const;
    template <typename F>
    void forEachCell(const QRectF& rect, F&& f) const;

    double m_cellSize;
    std::vector<QRectF> m_placed;
    QHash<quint64, std::vector<int>> m_cells;
};
