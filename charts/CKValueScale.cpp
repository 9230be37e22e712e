#include "CKValueScale.h"

#include "CKChartData.h"

#include <algorithm>
#include <cmath>

namespace {
// Stacked areas: the least run of consecutive series within a category (its areas
// start and end at any series), the greatest running sum from series 0.
void stackedAreaRange(const CKChartData& data, double& least, double& greatest)
{
    const _CKSize size = data.size();
    least = 0.0;
    greatest = 0.0;
    for (int c = 0; c < size.columns; ++c) {
        double run = 0.0; // least sum of a run ending at the current series
        double total = 0.0;
        for (int r = 0; r < size.rows; ++r) {
            const double v = data.valueAtColumn(c, r).value_or(0.0);
            run = std::min(v, run + v);
            least = std::min(least, run);
            total += v;
            greatest = std::max(greatest, total);
        }
    }
}

void stackedColumnRange(const CKChartData& data, double& least, double& greatest)
{
    const _CKSize size = data.size();
    least = 0.0;
    greatest = 0.0;
    for (int c = 0; c < size.columns; ++c) {
        double negative = 0.0;
        double positive = 0.0;
        for (int r = 0; r < size.rows; ++r) {
            const CKValue v = data.valueAtColumn(c, r);
            if (!v)
                continue;
            if (*v < 0)
                negative += *v;
            else
                positive += *v;
        }
        least = std::min(least, negative);
        greatest = std::max(greatest, positive);
    }
}
} // namespace

CKValueRange CKValueRange::forData(const CKChartData& data, int chartType, CKValue axisMinimum, CKValue axisMaximum)
{
    double least = 0.0;
    double greatest = 0.0;
    if (!axisMinimum || !axisMaximum) {
        if (chartType == CKStackedAreaChart) {
            stackedAreaRange(data, least, greatest);
        } else if (chartType == CKStackedColumnChart) {
            stackedColumnRange(data, least, greatest);
        } else {
            least = data.minimumValue();
            greatest = data.maximumValue();
        }
    }
    CKValueRange range;
    range.minimum = axisMinimum ? *axisMinimum : least;
    range.maximum = axisMaximum ? *axisMaximum : greatest;
    return range;
}

CKValueScale::CKValueScale(const QRectF& plot, const CKValueRange& range, bool flipped, bool snap)
    : m_snap(snap)
{
    const double span = range.span();
    const double usable = plot.height() - 4.0;
    const double up = flipped ? -1.0 : 1.0; // upward on the screen
    m_base = flipped ? plot.y() + plot.height() - 2.0 : plot.y() + 2.0;
    if (range.minimum < 0)
        m_base += up * usable * std::fabs(range.minimum) / span;
    if (snap)
        m_base = snapped(m_base);
    m_unit = up * usable / span;
    m_shift = range.minimum > 0 ? range.minimum : 0.0;
}

double CKValueScale::snapped(double v)
{
    return std::trunc(v) + 0.5;
}

double CKValueScale::yForValue(double v) const
{
    return yForTotal(v - m_shift);
}

double CKValueScale::yForTotal(double total) const
{
    const double y = m_base + m_unit * total;
    return m_snap ? snapped(y) : y;
}
