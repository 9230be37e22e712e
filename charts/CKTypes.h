#pragma once

#include <cstdint>
#include <optional>

// The extent of a chart grid: categories (columns) and series (rows).
struct _CKSize {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    friend bool operator==(const _CKSize&, const _CKSize&) = default;
};

// One entry of a chart grid: a number, or nothing for a missing value.
using CKValue = std::optional<double>;

// The chart kinds a view lays out and draws; other codes draw only the backgrounds.
enum CKChartType : int {
    CKPieChart = 1,
    CKLineChart = 2,
    CKAreaChart = 4,
    CKStackedAreaChart = 5,
    CKColumnChart = 8,
    CKStackedColumnChart = 9,
};

// Column kinds give each category a slot; kinds 2 to 7 put categories on points.
inline bool CKIsColumnKind(int chartType) { return (chartType & 8) != 0; }
inline bool CKIsPointKind(int chartType) { return (chartType & 6) != 0; }
