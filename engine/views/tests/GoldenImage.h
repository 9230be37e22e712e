#pragma once

// Comparison of renderings with committed ones: text rasterisation may move a few glyph
// edges between font versions, so only a small share of clearly different pixels is allowed.

#include <QImage>
#include <cstdlib>

inline double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    const QImage p = a.convertToFormat(QImage::Format_ARGB32);
    const QImage q = b.convertToFormat(QImage::Format_ARGB32);
    qint64 differing = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb u = p.pixel(x, y), v = q.pixel(x, y);
            if (std::abs(qRed(u) - qRed(v)) > 48 || std::abs(qGreen(u) - qGreen(v)) > 48 || std::abs(qBlue(u) - qBlue(v)) > 48)
                ++differing;
        }
    return double(differing) / (double(p.width()) * p.height());
}
