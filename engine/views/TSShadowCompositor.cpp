/*
 * Renders a drawing into an offscreen layer, derives a blurred and tinted copy of its alpha, and
 * paints that copy and then the layer. draw works in device pixels from the mapped bounds up to
 * the layer and returns to device-independent units for the final images. blurAlpha runs three box
 * passes whose widths come from boxesForGauss, each pass made of boxLine calls over the rows and
 * then the columns.
 */
#include "TSShadowCompositor.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Box widths whose three passes approximate a Gaussian of deviation sigma.
std::array<int, 3> boxesForGauss(qreal sigma)
{
    // The widths must be odd so that each box centres on a sample. Sigma 5 gives an ideal of
    // 10.05, hence lower 9 and upper 11; m rounds from 1.5 to 2, and the passes are 9, 9 and 11
    // wide.
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal mIdeal = (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int m = int(std::round(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i)
        sizes[i] = i < m ? lower : upper;
    return sizes;
}

// One running-sum pass of half-width r over a line of n samples, `stride` apart.
void boxLine(const uchar* in, uchar* out, int n, int stride, int r)
{
    if (r <= 0) {
        for (int i = 0; i < n; ++i)
            out[i * stride] = in[i * stride];
        return;
    }
    // The input is still read behind the position being written, so in and out must not be the
    // same memory.
    const int width = 2 * r + 1;
    int sum = 0;
    // Outside the line counts as no coverage.
    for (int i = 0; i <= std::min(r, n - 1); ++i)
        sum += in[i * stride];
    for (int i = 0; i < n; ++i) {
        // The divisor stays the full width near the ends too, so coverage fades there. Adding half
        // the width rounds to nearest.
        out[i * stride] = uchar((sum + width / 2) / width);
        const int add = i + r + 1, drop = i - r;
        if (add < n)
            sum += in[add * stride];
        if (drop >= 0)
            sum -= in[drop * stride];
    }
}

} // namespace

void TSShadowCompositor::blurAlpha(QImage& alpha, qreal blurRadius)
{
    const qreal sigma = blurRadius / 2.0;
    if (sigma < 0.3 || alpha.isNull())
        return;
    const int w = alpha.width(), h = alpha.height();
    const qsizetype bpl = alpha.bytesPerLine();
    std::vector<uchar> scratch(size_t(bpl) * size_t(h));
    uchar* image = alpha.bits();
    // Rows go from the image to scratch and columns from scratch back, so the result of each pass
    // ends up in the image. For columns the stride is the bytes per line, as a sample is one byte.
    for (int box : boxesForGauss(sigma)) {
        const int r = (box - 1) / 2;
        for (int y = 0; y < h; ++y)
            boxLine(image + y * bpl, scratch.data() + y * bpl, w, 1, r);
        for (int x = 0; x < w; ++x)
            boxLine(scratch.data() + x, image + x, h, int(bpl), r);
    }
}

void TSShadowCompositor::draw(QPainter& painter, const QRectF& bounds, const Shadow& shadow,
                              const std::function<void(QPainter&)>& draw)
{
    QPaintDevice* device = painter.device();
    if (!device || bounds.isEmpty())
        return;
    const qreal dpr = device->devicePixelRatioF();
    const QTransform world = painter.combinedTransform();
    const qreal blur = std::max<qreal>(0, shadow.blurRadius) * dpr;
    // Sigma is half the blur, so three deviations are 1.5 times it: a blur of 20 device pixels
    // gives a pad of 31.
    const QPointF offset = shadow.offset * dpr;
    // How far the blur reaches: three deviations.
    const int pad = int(std::ceil(blur * 1.5)) + 1;

    // The layer covers the content on the device, and of the content only what can reach
    // the device through blur and offset.
    QRectF pixels = world.mapRect(bounds);
    pixels = QRectF(pixels.topLeft() * dpr, pixels.size() * dpr);
    // The device area grows by pad and offset on all sides, because content just outside it can
    // still cast a shadow into it.
    const QRectF reach = QRectF(0, 0, device->width() * dpr, device->height() * dpr)
                             .adjusted(-pad - std::abs(offset.x()), -pad - std::abs(offset.y()),
                                       pad + std::abs(offset.x()), pad + std::abs(offset.y()));
    const QRect area = (pixels & reach).toAlignedRect();
    if (area.isEmpty())
        return;
    qreal scale = 1.0;
    const qreal total = qreal(area.width() + 2 * pad) * qreal(area.height() + 2 * pad);
    // The root spreads the reduction over both sides: 64 million pixels give 0.5, half the width
    // and half the height.
    if (total > MaximumLayerPixels)
        scale = std::sqrt(MaximumLayerPixels / total);

    const QSize layerSize(std::max(1, qCeil(area.width() * scale)) + 2 * int(std::ceil(pad * scale)),
                          std::max(1, qCeil(area.height() * scale)) + 2 * int(std::ceil(pad * scale)));
    const int margin = int(std::ceil(pad * scale));
    QImage layer(layerSize, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is read. Only render hints and
        // transform carry over, so the callback must set its own pen, brush and font.
        QPainter into(&layer);
        into.setRenderHints(painter.renderHints());
        // The factors apply from left to right: to device pixels, area corner to the origin,
        // shrink, then shift by the margin. With area.x() 100, scale 0.5 and margin 16, device
        // pixel 120 lands at 26.
        QTransform toLayer = world * QTransform::fromScale(dpr, dpr)
                             * QTransform::fromTranslate(-area.x(), -area.y())
                             * QTransform::fromScale(scale, scale) * QTransform::fromTranslate(margin, margin);
        into.setTransform(toLayer);
        draw(into);
    }

    // The shadow: the layer's coverage, blurred, in the shadow colour.
    QImage coverage = layer.convertToFormat(QImage::Format_Alpha8);
    // The blur shrinks with the layer, so it looks the same once the layer is enlarged again.
    blurAlpha(coverage, blur * scale);
    QImage tinted(layerSize, QImage::Format_ARGB32_Premultiplied);
    const QRgb colour = shadow.color.rgba();
    const int ca = qAlpha(colour), cr = qRed(colour), cg = qGreen(colour), cb = qBlue(colour);
    for (int y = 0; y < layerSize.height(); ++y) {
        const uchar* in = coverage.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < layerSize.width(); ++x) {
            const int a = (in[x] * ca + 127) / 255;
            // The format is premultiplied, so each channel is scaled by a and never exceeds it.
            // Coverage 128 with alpha 85 gives a = 43.
            out[x] = qRgba((cr * a + 127) / 255, (cg * a + 127) / 255, (cb * a + 127) / 255, a);
        }
    }

    painter.save();
    // The layer already contains the painter's transform, which must not be applied a second time.
    painter.resetTransform();
    const QRectF target(QPointF(area.x() - margin / scale, area.y() - margin / scale) / dpr,
                        QSizeF(layerSize) / scale / dpr);
    // At full scale and a whole-pixel offset the pixels map one to one and need no smoothing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0 || offset != offset.toPoint());
    painter.drawImage(target.translated(offset / dpr), tinted);
    painter.drawImage(target, layer);
    painter.restore();
}
