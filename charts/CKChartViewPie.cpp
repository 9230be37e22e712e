// Layout and drawing of the pie kind: slices, value labels and the label fit.
#include "CKChartView.h"

#include "CKChartData.h"
#include "CKColorScheme.h"
#include "CKLabelPlacer.h"
#include "CKNumberFormatter.h"
#include "CKShadow.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr float degreesPerRadian = 57.29578f;

// A pie without a positive, finite total has no proportions to show.
bool hasProportions(double total)
{
    return total > 0 && std::isfinite(total);
}

// Walks the categories' label directions: each label points to the middle of its slice,
// starting from the rotation at 12 o'clock and turning clockwise on a flipped screen.
class LabelAngles {
public:
    explicit LabelAngles(int rotation) : m_theta(rotation + 270.0) {}

    // The mid-angle of the next slice, of `sweep` degrees; then turns past it.
    double next(double sweep)
    {
        if (m_theta > 360)
            m_theta -= 360;
        double mid = m_theta + sweep / 2;
        if (mid > 360)
            mid -= 360;
        m_theta += sweep;
        return mid;
    }

    static QPointF direction(double degrees)
    {
        const float radians = float(degrees) / degreesPerRadian;
        return QPointF(std::cos(radians), std::sin(radians));
    }

private:
    double m_theta;
};

// The label rectangle for one category: centred on its anchor at distance `distance`
// from the centre, pushed outward until the anchor is no longer inside it.
QRectF initialLabelRect(const QPointF& centre, double distance, const QPointF& direction, const QSizeF& size)
{
    const QPointF anchor = centre + distance * direction;
    QRectF rect(anchor.x() - size.width() / 2, anchor.y() - size.height() / 2, size.width(), size.height());
    while (CKLabelPlacer::containsPoint(rect, anchor))
        rect.translate(direction);
    return rect;
}
} // namespace

QString CKChartView::pieLabelFormat() const
{
    return m_showValuesAsPercentages ? m_valueFormat + QStringLiteral("'%'") : m_valueFormat;
}

QString CKChartView::pieLabelText(int category, double total) const
{
    const double sum = m_dataSource->sumForColumn(category, true);
    return m_formatter->stringFromNumber(m_showValuesAsPercentages ? sum * 100 / total : sum);
}

void CKChartView::layoutPieChart()
{
    if (!m_dataSource || m_dataSource->size().rows < 1 || m_dataSource->size().columns < 1) {
        m_bezierPaths.clear();
        return;
    }
    const CKChartData& data = *m_dataSource;
    const int columns = data.size().columns;
    const QRectF plot = m_chartBounds;
    const double total = data.sumForDataAbsolute(true);

    m_radius = std::max(2.0, (plot.width() > plot.height() ? plot.height() / 2 : plot.width() / 2) - 10);
    if (m_showValues) {
        m_formatter->setFormat(pieLabelFormat());
        m_radius -= 5;
    }
    m_pieChartValueOffsets.clear();
    if (m_showValues && hasProportions(total)) {
        const QRectF area = plot.adjusted(2, 2, -2, -2);
        const QPointF centre = area.center();
        std::vector<QSizeF> sizes(static_cast<std::size_t>(columns));
        std::vector<double> sweeps(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            sizes[std::size_t(i)] = m_valueAttributes.sizeOfString(pieLabelText(i, total));
            sweeps[std::size_t(i)] = data.sumForColumn(i, true) * 100 / total * 3.6;
        }
        // When a label does not fit, the pie shrinks by one unit and all labels are
        // placed again; each pass is linear thanks to the placer's buckets.
        CKLabelPlacer placer;
        QList<int> offsets;
        bool fits = false;
        while (!fits) {
            fits = true;
            placer.clear();
            offsets.clear();
            LabelAngles angles(m_pieChartRotation);
            const double distance = m_radius + 6;
            for (int i = 0; i < columns; ++i) {
                const QPointF direction = LabelAngles::direction(angles.next(sweeps[std::size_t(i)]));
                QRectF rect = initialLabelRect(centre, distance, direction, sizes[std::size_t(i)]);
                const int steps = placer.push(rect, direction);
                if (!CKLabelPlacer::containsRect(area, rect) && m_radius > 2) {
                    m_radius -= 1;
                    fits = false;
                    break;
                }
                placer.add(rect);
                offsets.append(steps);
            }
        }
        m_pieChartValueOffsets = offsets;
    }

    // Slices follow each other clockwise from 12 o'clock plus the rotation, in a frame
    // whose y axis points up.
    QList<QList<QPainterPath>> slices;
    double alpha = 90.0 - m_pieChartRotation;
    if (alpha < 0)
        alpha += 360;
    const QRectF circle(-m_radius, -m_radius, 2 * m_radius, 2 * m_radius);
    for (int j = 0; j < columns; ++j) {
        QPainterPath path;
        if (hasProportions(total)) {
            const double sum = data.sumForColumn(j, true);
            const double sweep = columns == 1 ? 359.99 : (sum > 0 ? sum * 360 / total : 0.0);
            double start = alpha - sweep;
            if (start < 0)
                start += 360;
            // Qt's arc angles turn the other way round in this y-up frame. The sweep is
            // used as it is, so that a slice holding the whole total is a full disc.
            path.moveTo(0, 0);
            path.arcTo(circle, -start, -sweep);
            path.closeSubpath();
            alpha = start;
        }
        slices.append({path});
    }
    m_bezierPaths = slices;
}

void CKChartView::drawPieChart(DrawContext& context)
{
    if (m_bezierPaths.isEmpty() || !m_dataSource)
        return;
    QPainter& painter = *context.painter;
    drawTitle(context);

    const CKChartData& data = *m_dataSource;
    const int columns = data.size().columns;
    const double total = data.sumForDataAbsolute(true);
    const bool labels = m_showValues && hasProportions(total);
    const QPointF centre = m_chartBounds.center();
    auto offsetOf = [this](int i) { return i < m_pieChartValueOffsets.size() ? m_pieChartValueOffsets.at(i) : 0; };
    auto sweepOf = [&](int i) { return data.sumForColumn(i, true) * 100 / total * 3.6; };

    painter.save();
    painter.translate(centre);
    if (m_flipped)
        painter.scale(1, -1);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (labels) {
        // Leader lines from the centre; the slices drawn next hide the part inside the pie.
        QPen pen(CKColorScheme::gray(), 1.0, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        LabelAngles angles(m_pieChartRotation);
        for (int i = 0; i < columns; ++i) {
            const double length = m_radius + 5 + offsetOf(i);
            const QPointF direction = LabelAngles::direction(angles.next(sweepOf(i)));
            painter.drawLine(QPointF(0, 0), QPointF(length * direction.x(), -length * direction.y()));
        }
    }
    const double margin = 8.0;
    const QRectF shadowArea(-m_radius - margin, -m_radius - margin, 2 * (m_radius + margin), 2 * (m_radius + margin));
    CKShadow(CKColorScheme::gray(), 2.0).drawWithShadow(painter, shadowArea, [this](QPainter& p) {
        QPen pen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin);
        p.setPen(pen);
        for (int i = 0; i < m_bezierPaths.size(); ++i) {
            for (const QPainterPath& slice : m_bezierPaths.at(i)) {
                if (slice.isEmpty())
                    continue;
                p.setBrush(colorForSeries(i));
                p.drawPath(slice);
            }
        }
    });
    painter.restore();

    if (!labels)
        return;
    m_formatter->setFormat(pieLabelFormat());
    painter.save();
    painter.translate(centre);
    painter.setRenderHint(QPainter::Antialiasing, true);
    LabelAngles angles(m_pieChartRotation);
    const double distance = m_radius + 6;
    for (int i = 0; i < columns; ++i) {
        const QString text = pieLabelText(i, total);
        const QPointF direction = LabelAngles::direction(angles.next(sweepOf(i)));
        QRectF rect = initialLabelRect(QPointF(0, 0), distance, direction, m_valueAttributes.sizeOfString(text));
        for (int k = offsetOf(i); k > 0; --k)
            rect.translate(direction);
        m_valueAttributes.drawString(painter, text, rect.topLeft(), m_flipped);
    }
    painter.restore();
}
