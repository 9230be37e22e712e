#pragma once

#include <cstdint>

// The "no position" index value.
inline constexpr int NSNotFound = 2147483647;

// One cell position, 0-based; -1 in a component names a whole row or column.
struct _TSPoint {
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator==(const _TSPoint&, const _TSPoint&) = default;
};

// A rectangle of positions; both corners belong to it.
struct _TSPointRange {
    _TSPoint from;
    _TSPoint to;
    friend bool operator==(const _TSPointRange&, const _TSPointRange&) = default;
};

// A count of columns and rows.
struct _TSSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const _TSSize&, const _TSSize&) = default;
};

extern const _TSSize TSZeroSize;

inline constexpr _TSPoint TSNotFoundPoint{NSNotFound, NSNotFound};
inline constexpr _TSPointRange TSNotFoundRange{{NSNotFound, NSNotFound}, {NSNotFound, NSNotFound}};
