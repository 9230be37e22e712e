#pragma once

#include <QColor>

class QPainter;
class QPainterPath;

// The colour functions of a two-colour shading. `parameters` holds the first colour's red,
// green, blue and alpha, the second colour's, then the differences second minus first; `in`
// is the one input t in [0, 1] and `out` receives red, green, blue and alpha.
using TSShadingFunction = void (*)(const float* parameters, const float* in, float* out);
// The first colour at t = 0, the second at t = 1.
void linearShadedColor(const float* parameters, const float* in, float* out);
// The first colour at both ends, the second in the middle.
void bilinearShadedColor(const float* parameters, const float* in, float* out);

// Fills a path with a smooth two-colour gradient spanning its bounding box: along y from
// its top for gradient type 0, along x from its left for any other type. The fill is
// clipped to the path and composites over what is drawn already.
class TSShading {
public:
    static void linearGradientFill(QPainter& painter, const QPainterPath& path, const QColor& start,
                                   const QColor& end, int gradientType = 0);
    // The inner colour at both edges, the outer along the middle.
    static void bilinearGradientFill(QPainter& painter, const QPainterPath& path, const QColor& outer,
                                     const QColor& inner, int gradientType = 0);
    static void customHorizontalFill(QPainter& painter, const QPainterPath& path, TSShadingFunction function,
                           const QColor& first, const QColor& second, int gradientType = 0);
};
