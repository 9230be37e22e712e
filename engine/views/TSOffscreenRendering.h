#pragma once

#include <QByteArray>
#include <QSizeF>
#include <functional>

class QPainter;

// Drawings turned into the data of the clipboard's picture forms: a one-page PDF of exactly
// the drawing's size in points, EPS made from that PDF, and TIFF at one pixel per point on a
// transparent background. The drawing callback paints with one unit per point from (0, 0).
class TSOffscreenRendering {
public:
    using Drawing = std::function<void(QPainter&)>;
    // Empty for an empty size.
    static QByteArray pdf(const QSizeF& size, const Drawing& draw);
    static QByteArray eps(const QSizeF& size, const Drawing& draw);
    static QByteArray tiff(const QSizeF& size, const Drawing& draw);
};
