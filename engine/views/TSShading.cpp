/*
 * Fills paths with two-colour gradients by sampling a colour function into the stops of a
 * QLinearGradient. The two public fills only pick a function and an order of colours;
 * customHorizontalFill does the work for both. It packs the colours and their differences into
 * twelve floats, which is the layout both colour functions index, so the packing and the functions
 * must change together.
 */
#include "TSShading.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

void linearShadedColor(const float* parameters, const float* in, float* out)
{
    for (int k = 0; k < 4; ++k)
        out[k] = parameters[k] + in[0] * parameters[8 + k];
}

void bilinearShadedColor(const float* parameters, const float* in, float* out)
{
    // u climbs from 0 to 1 at the middle and falls back: t = 0.25 and t = 0.75 both give 0.5, t =
    // 0.5 gives 1.
    const float t = in[0];
    const float u = t <= 0.5f ? 2.0f * t : 2.0f - 2.0f * t;
    for (int k = 0; k < 4; ++k)
        out[k] = parameters[k] + u * parameters[8 + k];
}

void TSShading::linearGradientFill(QPainter& painter, const QPainterPath& path, const QColor& start,
                                   const QColor& end, int gradientType)
{
    customHorizontalFill(painter, path, linearShadedColor, start, end, gradientType);
}

void TSShading::bilinearGradientFill(QPainter& painter, const QPainterPath& path, const QColor& outer,
                                     const QColor& inner, int gradientType)
{
    // The colours go in swapped, because the function puts its first colour at both ends and that
    // is the inner one here.
    customHorizontalFill(painter, path, bilinearShadedColor, inner, outer, gradientType);
}

void TSShading::customHorizontalFill(QPainter& painter, const QPainterPath& path, TSShadingFunction function,
                           const QColor& first, const QColor& second, int gradientType)
{
    const QRectF box = path.boundingRect();
    // A box without width or height counts as empty, so a path that is one straight horizontal or
    // vertical line is not filled.
    if (box.isEmpty() || !function)
        return;
    float parameters[12];
    const QColor a = first.toRgb(), b = second.toRgb();
    const float one[4] = {float(a.redF()), float(a.greenF()), float(a.blueF()), float(a.alphaF())};
    const float two[4] = {float(b.redF()), float(b.greenF()), float(b.blueF()), float(b.alphaF())};
    for (int k = 0; k < 4; ++k) {
        parameters[k] = one[k];
        parameters[4 + k] = two[k];
        parameters[8 + k] = two[k] - one[k];
    }
    const QPointF from = box.topLeft();
    const QPointF to = gradientType == 0 ? box.bottomLeft() : box.topRight();
    QLinearGradient gradient(from, to);
    gradient.setSpread(QGradient::PadSpread);
    // The function is sampled: one stop per device pixel along the axis is as smooth as the
    // device shows, up to a bound that no banding survives.
    const qreal length = gradientType == 0 ? box.height() : box.width();
    // The root of the determinant is the mean scale of the transform and ignores rotation. A
    // length of 100 at scale 2 gives 200 steps and so 201 samples; the lower bound of 2 keeps a
    // sample at t = 0.5.
    const qreal scale = std::sqrt(std::abs(painter.transform().determinant()));
    const int stops = std::clamp(int(std::ceil(length * (scale > 0 ? scale : 1.0))), 2, 256);
    QGradientStops samples;
    samples.reserve(stops + 1);
    for (int i = 0; i <= stops; ++i) {
        const float t = float(i) / float(stops);
        float colour[4];
        function(parameters, &t, colour);
        // A function passed in may overshoot, and QColor::fromRgbF takes its components from 0 to
        // 1.
        auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
        samples.append({qreal(t), QColor::fromRgbF(unit(colour[0]), unit(colour[1]), unit(colour[2]), unit(colour[3]))});
    }
    gradient.setStops(samples);
    painter.save();
    painter.fillPath(path, gradient);
    painter.restore();
}
