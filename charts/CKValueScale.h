#pragma once

#include "CKTypes.h"

#include <QRectF>

class CKChartData;

// The value range of a chart's value axis: the axis overrides, or else what the chart
// kind needs to show all of its values (always including 0).
struct CKValueRange {
    double minimum = 0.0;
    double maximum = 0.0;

    static CKValueRange forData(const CKChartData& data, int chartType, CKValue axisMinimum, CKValue axisMaximum);
    // maximum − minimum, or 1 for the empty range 0 … 0, so that scales stay finite.
    double span() const { return (minimum == 0.0 && maximum == 0.0) ? 1.0 : maximum - minimum; }
};

// Maps values to y coordinates inside a plot rectangle, with 2 units of margin at both
// ends; 0 sits on the base line when the range reaches below 0.
class CKValueScale {
public:
    CKValueScale(const QRectF& plot, const CKValueRange& range, bool flipped, bool snap);

    static double snapped(double v);

    double baseLine() const { return m_base; }
    // The y of a value; values are measured from the minimum when that is above 0.
    double yForValue(double v) const;
    // The y of a stacked total, measured from the base line without the minimum shift.
    double yForTotal(double total) const;

private:
    double m_base = 0.0;
    double m_unit = 0.0; // signed screen distance per value unit, upward
    double m_shift = 0.0;
    bool m_snap = false;
};
