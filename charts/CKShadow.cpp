#include "CKShadow.h"

#include <QImage>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Mask resolution in pixels per unit: the device's, but at most 4, since a blurred shadow
// needs no more (a 1200 dpi PDF would otherwise ask for huge masks).
constexpr double maxMaskScale = 4.0;
constexpr int maxMaskSide = 8192;

std::vector<float> gaussianKernel(double sigma)
{
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<float> kernel(std::size_t(2 * radius + 1));
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
        kernel[std::size_t(i + radius)] = float(w);
        sum += w;
    }
    for (float& w : kernel)
        w = float(w / sum);
    return kernel;
}

// Separable Gaussian blur of an alpha plane.
void blur(std::vector<float>& alpha, int width, int height, double sigma)
{
    if (sigma <= 0.0)
        return;
    const std::vector<float> kernel = gaussianKernel(sigma);
    const int radius = int(kernel.size() / 2);
    std::vector<float> tmp(alpha.size());
    for (int y = 0; y < height; ++y) {
        const float* row = alpha.data() + std::size_t(y) * std::size_t(width);
        float* out = tmp.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            float acc = 0.0f;
            const int k0 = std::max(-radius, -x);
            const int k1 = std::min(radius, width - 1 - x);
            for (int k = k0; k <= k1; ++k)
                acc += kernel[std::size_t(k + radius)] * row[x + k];
            out[x] = acc;
        }
    }
    for (int y = 0; y < height; ++y) {
        const int k0 = std::max(-radius, -y);
        const int k1 = std::min(radius, height - 1 - y);
        float* out = alpha.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            float acc = 0.0f;
            for (int k = k0; k <= k1; ++k)
                acc += kernel[std::size_t(k + radius)] * tmp[std::size_t(y + k) * std::size_t(width) + std::size_t(x)];
            out[x] = acc;
        }
    }
}
} // namespace

void CKShadow::drawWithShadow(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& paint) const
{
    if (m_blurRadius <= 0.0 || m_color.alpha() == 0) {
        paint(painter);
        return;
    }
    const QTransform device = painter.deviceTransform();
    // What the device adds after the painter's own transforms: a widget's place in its window
    // and the pixel ratio. Drawing in device pixels has to undo it, not reset it.
    bool invertible = false;
    const QTransform inverse = painter.combinedTransform().inverted(&invertible);
    if (!invertible) {
        paint(painter);
        return;
    }
    const QTransform base = inverse * device;
    const double deviceScale = std::sqrt(std::fabs(device.determinant()));
    // On screens and images the mask lies on the device's own pixels, so the shadow is a
    // plain blit; finer devices (print) get a coarser mask that is scaled into place.
    const bool onDevicePixels = deviceScale <= maxMaskScale;
    const double scale = onDevicePixels ? deviceScale : maxMaskScale;

    QRect maskRect;
    QTransform maskTransform;
    if (onDevicePixels) {
        maskRect = device.mapRect(area.normalized()).toAlignedRect();
        if (const QPaintDevice* target = painter.device())
            maskRect &= base.mapRect(QRectF(0, 0, target->width(), target->height())).toAlignedRect().adjusted(-16, -16, 16, 16);
        maskTransform = device * QTransform::fromTranslate(-maskRect.x(), -maskRect.y());
    } else {
        const QRectF rect = area.normalized();
        maskRect = QRect(0, 0, int(std::ceil(rect.width() * scale)), int(std::ceil(rect.height() * scale)));
        maskTransform = QTransform::fromTranslate(-rect.x(), -rect.y()) * QTransform::fromScale(scale, scale);
    }
    if (maskRect.isEmpty() || maskRect.width() > maxMaskSide || maskRect.height() > maxMaskSide) {
        paint(painter);
        return;
    }

    const int width = maskRect.width();
    const int height = maskRect.height();
    // Qt paints fastest into premultiplied ARGB; only the alpha channel is used.
    QImage mask(width, height, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing, painter.testRenderHint(QPainter::Antialiasing));
        maskPainter.setTransform(maskTransform);
        paint(maskPainter);
    }
    std::vector<float> alpha(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        float* out = alpha.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = float(qAlpha(line[x])) * (1.0f / 255.0f);
    }
    // A blur radius of r spreads the shadow like a Gaussian of deviation r / 2.
    blur(alpha, width, height, m_blurRadius * scale / 2.0);

    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    const float r = float(m_color.redF()), g = float(m_color.greenF()), b = float(m_color.blueF());
    const float a = float(m_color.alphaF()) * 255.0f;
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        const float* in = alpha.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            const float cover = std::clamp(in[x], 0.0f, 1.0f) * a;
            line[x] = qRgba(int(r * cover + 0.5f), int(g * cover + 0.5f), int(b * cover + 0.5f), int(cover + 0.5f));
        }
    }
    painter.save();
    if (onDevicePixels) {
        // The clip stays as it was set, in device coordinates.
        painter.resetTransform();
        painter.setWorldTransform(QTransform::fromTranslate(maskRect.x(), maskRect.y()) * base.inverted());
        painter.drawImage(QPointF(0, 0), shadow);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QRectF rect = area.normalized();
        painter.drawImage(QRectF(rect.x(), rect.y(), width / scale, height / scale), shadow);
    }
    painter.restore();
    paint(painter);
}
