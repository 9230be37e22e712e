// Layout of the plot rectangle and of the series shapes of the axis chart kinds.
#include "CKChartView.h"

#include "CKChartData.h"
#include "CKNumberFormatter.h"
#include "CKValueScale.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {
constexpr int maxAxisSteps = 1000;

// The geometry every axis kind layout starts from.
struct SeriesFrame {
    const CKChartData& data;
    int columns;
    int rows;
    double inset;  // room for the outer vertical gridlines
    QRectF plot;
    double step;   // distance of category points
    CKValueRange range;
    CKValueScale scale;
    double pointX(int c) const { return plot.x() + inset / 2 + c * step; }
};

// Nothing without a grid of at least one row and one column.
std::optional<SeriesFrame> seriesFrame(const CKChartView& view, bool snap)
{
    const CKChartData* data = view.dataSource();
    if (!data || data->size().rows < 1 || data->size().columns < 1)
        return std::nullopt;
    const QRectF plot = view.chartBounds();
    const int columns = data->size().columns;
    const double inset = view.isShowXGridlines() ? 4.0 : 0.0;
    const CKValueRange range = CKValueRange::forData(*data, view.chartType(), view.axisMinimum(), view.axisMaximum());
    return SeriesFrame{*data,
                       columns,
                       data->size().rows,
                       inset,
                       plot,
                       (plot.width() - inset) / std::max(1, columns - 1),
                       range,
                       CKValueScale(plot, range, view.isFlipped(), snap)};
}

// The closed bar from (x0, y0) up to y1 and across to x1.
QPainterPath rectanglePath(double x0, double y0, double x1, double y1)
{
    QPainterPath path;
    path.moveTo(x0, y0);
    path.lineTo(x0, y1);
    path.lineTo(x1, y1);
    path.lineTo(x1, y0);
    path.closeSubpath();
    return path;
}

// The fill and outline of one area series: the fill reaches down (or up) to the base line.
QList<QPainterPath> areaPaths(const SeriesFrame& f, const std::vector<CKValue>& values)
{
    const CKValueScale& scale = f.scale;
    QPainterPath fill;
    fill.setFillRule(Qt::WindingFill); // areas crossing the base line fill both lobes
    QPainterPath outline;
    bool placed = false;
    double lastX = 0.0;
    for (int c = 0; c < f.columns; ++c) {
        const CKValue& v = values[std::size_t(c)];
        if (!v)
            continue;
        const QPointF point(f.pointX(c), scale.yForValue(*v));
        if (!placed) {
            fill.moveTo(point.x(), scale.baseLine());
            fill.lineTo(point);
            outline.moveTo(point);
            placed = true;
        } else {
            outline.lineTo(point);
            fill.lineTo(point);
        }
        lastX = point.x();
        if (f.columns == 1) {
            lastX = point.x() + f.step;
            outline.lineTo(lastX, point.y());
            fill.lineTo(lastX, point.y());
        }
    }
    if (placed) {
        fill.lineTo(lastX, scale.baseLine());
        fill.closeSubpath();
    }
    return {fill, outline};
}
} // namespace

int CKChartView::boundedAxisSteps() const
{
    return std::min(m_axisSteps, maxAxisSteps);
}

void CKChartView::layoutChart()
{
    layoutShapes();
    redisplay();
}

void CKChartView::layoutShapes()
{
    layoutAxis();
    switch (m_chartType) {
    case CKPieChart: layoutPieChart(); break;
    case CKLineChart: layoutLineChart(); break;
    case CKAreaChart: layoutAreaChart(); break;
    case CKStackedAreaChart: layoutStackedAreaChart(); break;
    case CKColumnChart: layoutColumnChart(); break;
    case CKStackedColumnChart: layoutStackedColumnChart(); break;
    default: break;
    }
}

void CKChartView::layoutAxis()
{
    if (!m_dataSource)
        return;
    const CKChartData& data = *m_dataSource;
    double x = 0.0, y = 0.0, w = m_frameSize.width(), h = m_frameSize.height();

    if (m_chartType != CKPieChart) {
        m_valueLabelWidth = 0.0;
        m_categoryLabelHeight = 0.0;
        if (m_showValueLabels) {
            const CKValueRange range = valueRange();
            const int steps = boundedAxisSteps();
            const double step = (range.maximum - range.minimum) / m_axisSteps;
            m_formatter->setFormat(m_valueLabelFormat);
            double value = range.minimum;
            for (int i = 0; i <= steps; ++i) {
                const QSizeF size = m_valueLabelAttributes.sizeOfString(m_formatter->stringFromNumber(value));
                m_valueLabelWidth = std::max(m_valueLabelWidth, size.width());
                // Half of the top label reaches above the plot, half of the bottom one
                // below it unless the category labels make room there anyway.
                if (i == steps) {
                    if (m_flipped)
                        y += size.height() / 2;
                    h -= size.height() / 2;
                } else if (i == 0 && !m_showCategoryLabels) {
                    if (!m_flipped)
                        y += size.height() / 2;
                    h -= size.height() / 2;
                }
                value += step;
            }
            if (m_showZeroValueLabel) {
                const QSizeF size = m_valueLabelAttributes.sizeOfString(m_formatter->stringFromNumber(0.0));
                m_valueLabelWidth = std::max(m_valueLabelWidth, size.width());
            }
        }
        const double labelColumn = m_valueLabelWidth > 0 ? m_valueLabelWidth + 9 : 2;
        x += labelColumn;
        w -= labelColumn;

        if (m_showCategoryLabels) {
            const int columns = data.size().columns;
            for (int c = 0; c < columns; ++c) {
                const QString label = data.labelForColumn(c);
                const QSizeF size = label.isNull() ? QSizeF(0, 0) : m_categoryLabelAttributes.sizeOfString(label);
                m_categoryLabelHeight = std::max(m_categoryLabelHeight, size.height());
                if (CKIsColumnKind(m_chartType))
                    continue;
                // Point kinds centre the first and last labels on the plot's edges.
                if (c == 0 && size.width() / 2 + 1 > x) {
                    const double d = size.width() / 2 + 1 - x;
                    x += d;
                    w -= d;
                }
                if (c == columns - 1 && c != 0)
                    w -= size.width() / 2 + 4;
            }
        }
        const double labelRow = m_categoryLabelHeight > 0 ? m_categoryLabelHeight + 7 : 0;
        h -= labelRow;
        if (!m_flipped)
            y += labelRow;
    }

    if (m_showTitle && !data.title().isEmpty()) {
        const double t = m_titleAttributes.sizeOfString(data.title()).height();
        const double farEdge = y + h;
        y = t + 6;
        h = farEdge - y;
    }
    m_chartBounds = QRectF(x, y, w, h);
}

namespace {
using Shapes = QList<QList<QPainterPath>>;

Shapes lineShapes(const SeriesFrame& f)
{
    Shapes shapes;
    for (int r = 0; r < f.rows; ++r) {
        QPainterPath path;
        bool placed = false;
        for (int c = 0; c < f.columns; ++c) {
            const CKValue v = f.data.valueAtColumn(c, r);
            if (!v)
                continue;
            const QPointF point(f.pointX(c), f.scale.yForValue(*v));
            if (placed)
                path.lineTo(point);
            else
                path.moveTo(point);
            placed = true;
            // A single category spans the plot as a horizontal line.
            if (f.columns == 1)
                path.lineTo(point.x() + f.step, point.y());
        }
        shapes.append({path});
    }
    return shapes;
}

Shapes areaShapes(const SeriesFrame& f)
{
    Shapes shapes;
    std::vector<CKValue> values(static_cast<std::size_t>(f.columns));
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c)
            values[std::size_t(c)] = f.data.valueAtColumn(c, r);
        shapes.append(areaPaths(f, values));
    }
    return shapes;
}

Shapes stackedAreaShapes(const SeriesFrame& f)
{
    Shapes shapes;
    // Running totals per category over series 0 … r; a category has a point once any of
    // those series has a value there. The top series comes first.
    std::vector<CKValue> totals(static_cast<std::size_t>(f.columns));
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c) {
            if (const CKValue v = f.data.valueAtColumn(c, r))
                totals[std::size_t(c)] = totals[std::size_t(c)].value_or(0.0) + *v;
        }
        shapes.prepend(areaPaths(f, totals));
    }
    return shapes;
}

Shapes columnShapes(const SeriesFrame& f)
{
    Shapes shapes;
    // Each category holds its bars with half a bar of room at both sides.
    const double bar = (f.plot.width() - f.inset) / (double(f.rows + 1) * f.columns);
    for (int c = 0; c < f.columns; ++c) {
        QList<QPainterPath> group;
        for (int r = 0; r < f.rows; ++r) {
            QPainterPath path;
            const CKValue v = f.data.valueAtColumn(c, r);
            if (v && *v >= f.range.minimum) {
                const double x0 = f.plot.x() + f.inset / 2 + bar / 2 + (double(c) * (f.rows + 1) + r) * bar;
                path = rectanglePath(x0, f.scale.baseLine(), x0 + bar, f.scale.yForValue(*v));
            }
            group.prepend(path);
        }
        shapes.append(group);
    }
    return shapes;
}

Shapes stackedColumnShapes(const SeriesFrame& f)
{
    Shapes shapes;
    const double bar = (f.plot.width() - f.inset) / (2.0 * f.columns);
    for (int c = 0; c < f.columns; ++c) {
        QList<QPainterPath> group;
        double positive = 0.0;
        double negative = 0.0;
        const double x0 = f.plot.x() + f.inset / 2 + bar / 2 + 2.0 * c * bar;
        for (int r = 0; r < f.rows; ++r) {
            QPainterPath path;
            if (const CKValue v = f.data.valueAtColumn(c, r)) {
                double& total = *v < 0 ? negative : positive;
                const double start = total;
                double end = start + *v;
                if (r == 0 && f.range.minimum > 0)
                    end -= f.range.minimum;
                total = end;
                path = rectanglePath(x0, f.scale.yForTotal(start), x0 + bar, f.scale.yForTotal(end));
            }
            group.prepend(path);
        }
        shapes.append(group);
    }
    return shapes;
}

Shapes layoutSeries(const CKChartView& view, bool snap, Shapes (*build)(const SeriesFrame&))
{
    const std::optional<SeriesFrame> frame = seriesFrame(view, snap);
    return frame ? build(*frame) : Shapes();
}
} // namespace

void CKChartView::layoutLineChart() { m_bezierPaths = layoutSeries(*this, m_layoutForScreen, lineShapes); }
void CKChartView::layoutAreaChart() { m_bezierPaths = layoutSeries(*this, m_layoutForScreen, areaShapes); }
void CKChartView::layoutStackedAreaChart() { m_bezierPaths = layoutSeries(*this, m_layoutForScreen, stackedAreaShapes); }
void CKChartView::layoutColumnChart() { m_bezierPaths = layoutSeries(*this, m_layoutForScreen, columnShapes); }
void CKChartView::layoutStackedColumnChart() { m_bezierPaths = layoutSeries(*this, m_layoutForScreen, stackedColumnShapes); }
