// Drawing of backgrounds, title, axes and the series of the axis chart kinds.
#include "CKChartView.h"

#include "CKChartData.h"
#include "CKColorScheme.h"
#include "CKNumberFormatter.h"
#include "CKShadow.h"
#include "CKValueScale.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

double CKChartView::DrawContext::snap(double v) const
{
    return screen ? CKValueScale::snapped(v) : v;
}

namespace {
// Shape outlines keep butt caps and sharp joins, the way the shapes were designed.
QPen shapePen(const QColor& color, double width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10.0);
    return pen;
}
} // namespace

void CKChartView::drawRect(QPainter& painter, const QRectF&)
{
    const bool screen = painter.device() && painter.device()->devType() == QInternal::Widget;
    if (screen != m_layoutForScreen) {
        m_layoutForScreen = screen;
        layoutShapes();
    }
    painter.save();
    if (!m_flipped) {
        painter.translate(0, m_frameSize.height());
        painter.scale(1, -1);
    }
    DrawContext context{&painter, screen};
    const QRectF all = bounds();
    const bool pie = m_chartType == CKPieChart;
    if (m_backgroundColor.isValid())
        painter.fillRect(all, m_backgroundColor);
    else if (!pie)
        painter.fillRect(all, Qt::white);
    if (m_chartBackgroundColor.isValid())
        painter.fillRect(pie && !m_backgroundColor.isValid() ? all : m_chartBounds, m_chartBackgroundColor);

    switch (m_chartType) {
    case CKPieChart: drawPieChart(context); break;
    case CKLineChart:
    case CKAreaChart:
    case CKStackedAreaChart:
    case CKColumnChart:
    case CKStackedColumnChart: drawSeriesChart(context); break;
    default: break;
    }
    painter.restore();
}

void CKChartView::drawTitle(DrawContext& context)
{
    if (!m_showTitle || !m_dataSource || m_dataSource->title().isEmpty())
        return;
    const QString& title = m_dataSource->title();
    const QSizeF size = m_titleAttributes.sizeOfString(title);
    const QRectF all = bounds();
    const QPointF origin(all.x() + all.width() * 0.5 - size.width() / 2, m_chartBounds.y() - (size.height() + 3));
    m_titleAttributes.drawString(*context.painter, title, origin, m_flipped);
}

void CKChartView::drawSeriesChart(DrawContext& context)
{
    // A detached grid leaves its shapes behind, but there is no axis to draw them on.
    if (m_bezierPaths.isEmpty() || !m_dataSource)
        return;
    QPainter& painter = *context.painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawAxes(context);
    painter.setClipRect(m_chartBounds, Qt::IntersectClip);
    const QColor shadow = m_chartType == CKLineChart ? CKColorScheme::lightGray() : CKColorScheme::gray();
    CKShadow(shadow, 2.0).drawWithShadow(painter, m_chartBounds, [this](QPainter& p) {
        if (m_chartType == CKLineChart)
            drawLineSeries(p);
        else if (m_chartType == CKAreaChart || m_chartType == CKStackedAreaChart)
            drawAreaSeries(p);
        else
            drawColumnSeries(p);
    });
    painter.restore();
}

void CKChartView::drawLineSeries(QPainter& painter) const
{
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < m_bezierPaths.size(); ++i) {
        for (const QPainterPath& path : m_bezierPaths.at(i)) {
            // A white edge on both sides of the coloured line.
            painter.setPen(shapePen(Qt::white, 5));
            painter.drawPath(path);
            painter.setPen(shapePen(colorForSeries(i), 3));
            painter.drawPath(path);
        }
    }
}

void CKChartView::drawAreaSeries(QPainter& painter) const
{
    const int n = int(m_bezierPaths.size());
    for (int k = 0; k < n; ++k) {
        const int i = m_drawAreaCategoriesHighToLow ? n - 1 - k : k;
        const QList<QPainterPath>& pair = m_bezierPaths.at(i);
        if (pair.size() < 2)
            continue;
        painter.fillPath(pair.at(0), colorForSeries(i));
        painter.strokePath(pair.at(1), shapePen(Qt::white, 2));
    }
}

void CKChartView::drawColumnSeries(QPainter& painter) const
{
    for (const QList<QPainterPath>& category : m_bezierPaths) {
        const int n = int(category.size());
        for (int j = 0; j < n; ++j) {
            const QPainterPath& bar = category.at(j);
            if (bar.isEmpty())
                continue;
            painter.setPen(shapePen(Qt::white, 2));
            painter.setBrush(colorForSeries(n - 1 - j));
            painter.drawPath(bar);
        }
    }
}

void CKChartView::drawAxes(DrawContext& context)
{
    QPainter& painter = *context.painter;
    drawTitle(context);

    CKValueRange range = valueRange();
    if (range.minimum == 0 && range.maximum == 0)
        range.maximum = 1;
    const double span = range.maximum - range.minimum;
    const double x = m_chartBounds.x(), y = m_chartBounds.y(), w = m_chartBounds.width(), h = m_chartBounds.height();
    const int columns = m_dataSource ? m_dataSource->size().columns : 0;
    const int steps = boundedAxisSteps();
    const QPen gridPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap);
    const double e = m_showXGridlines ? 1 : 0;
    const double up = m_flipped ? -1 : 1;

    const double zeroY = m_flipped ? y + h - 2 - (h - 4) * std::fabs(range.minimum) / span
                                   : y + 2 + (h - 4) * std::fabs(range.minimum) / span;
    if (m_showZeroLine && range.minimum <= 0) {
        painter.setPen(gridPen);
        const double zy = context.snap(zeroY);
        painter.drawLine(QPointF(x + e, zy), QPointF(x + w - e, zy));
    }

    const double baseY = m_flipped ? y + h - 2 : y + 2;
    const double gridStep = up * (h - 4) / m_axisSteps;
    if (m_showYGridlines) {
        painter.setPen(gridPen);
        double gy = baseY;
        for (int i = 0; i <= steps; ++i, gy += gridStep) {
            const double sy = context.snap(gy);
            painter.drawLine(QPointF(x + e, sy), QPointF(x + w - e, sy));
        }
    }

    if (m_showValueLabels) {
        m_formatter->setFormat(m_valueLabelFormat);
        double gy = baseY;
        double value = range.minimum;
        auto drawLabel = [&](double v, double atY) {
            const QString text = m_formatter->stringFromNumber(v);
            const QSizeF size = m_valueLabelAttributes.sizeOfString(text);
            m_valueLabelAttributes.drawString(painter, text, QPointF(x - size.width() - 5, atY - size.height() / 2), m_flipped);
        };
        for (int i = 0; i <= steps; ++i, gy += gridStep, value += span / m_axisSteps)
            drawLabel(value, gy);
        if (m_showZeroValueLabel && range.minimum < 0)
            drawLabel(0.0, zeroY);
    }

    const bool pointKind = CKIsPointKind(m_chartType);
    if (m_showXGridlines && columns > 0) {
        painter.setPen(gridPen);
        const double f = m_showYGridlines ? 1 : 0;
        const int lines = pointKind ? columns : columns + 1;
        const double spacing = pointKind ? (w - 4) / (columns - 1) : (w - 4) / columns;
        for (int i = 0; i < lines; ++i) {
            const double gx = context.snap(i == 0 ? x + 2 : x + 2 + i * spacing);
            painter.drawLine(QPointF(gx, y + f), QPointF(gx, y + h - f));
        }
    }

    if (m_showCategoryLabels && columns > 0) {
        const bool g = m_showXGridlines;
        const double usable = w - (g ? 4 : 1);
        double first = x + (g ? 2 : 1);
        const double spacing = pointKind ? usable / std::max(1, columns - 1) : usable / columns;
        if (CKIsColumnKind(m_chartType) || columns == 1)
            first += spacing / 2;
        const QRectF all = bounds();
        const double reference = m_flipped ? all.y() + all.height() - 3 : 3;
        for (int c = 0; c < columns; ++c) {
            const QString label = m_dataSource->labelForColumn(c);
            if (label.isNull())
                continue;
            const QSizeF size = m_categoryLabelAttributes.sizeOfString(label);
            const double lx = first + c * spacing - size.width() / 2;
            const double ly = m_flipped ? reference - m_categoryLabelHeight : reference + m_categoryLabelHeight - size.height();
            m_categoryLabelAttributes.drawString(painter, label, QPointF(lx, ly), m_flipped);
        }
    }
}
