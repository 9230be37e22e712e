#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// View geometry is computed in single precision, in unzoomed points with y growing
// downwards; these values turn into Qt's double types only where something is painted.
struct TSPointF {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const TSPointF&, const TSPointF&) = default;
    QPointF toQt() const { return QPointF(x, y); }
    static TSPointF fromQt(const QPointF& p) { return {float(p.x()), float(p.y())}; }
};

// A size, or a page position (page column as width, page row as height).
struct TSSizeF {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const TSSizeF&, const TSSizeF&) = default;
    QSizeF toQt() const { return QSizeF(width, height); }
    static TSSizeF fromQt(const QSizeF& s) { return {float(s.width()), float(s.height())}; }
};

struct TSRectF {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const TSRectF&, const TSRectF&) = default;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool isEmpty() const { return !(width > 0.0f) || !(height > 0.0f); }
    TSPointF origin() const { return {x, y}; }
    TSRectF insetBy(float dx, float dy) const { return {x + dx, y + dy, width - 2.0f * dx, height - 2.0f * dy}; }
    bool intersects(const TSRectF& other) const
    {
        return !isEmpty() && !other.isEmpty() && x < other.right() && other.x < right() && y < other.bottom()
            && other.y < bottom();
    }
    TSRectF united(const TSRectF& other) const;
    QRectF toQt() const { return QRectF(x, y, width, height); }
    static TSRectF fromQt(const QRectF& r)
    {
        return {float(r.x()), float(r.y()), float(r.width()), float(r.height())};
    }
};

// The page index "no page": the float value of NSNotFound.
inline constexpr float TSNoPage = 2147483648.0f;
