#pragma once

// The formula errors that a numeric computation can end in. The function nodes raise
// the matching error singleton: ValueRange is "#NUM!", DivisionNull is "#DIV/0!".
enum class TSNumericError {
    None,
    ValueRange,
    DivisionNull,
};

// A number or the error that takes its place. A value that merely overflowed or is not a
// number (an infinite annuity factor, a logarithm of a negative ratio) is a value, not an
// error: the functions hand such values on as they come out.
struct TSNumericResult {
    double value = 0.0;
    TSNumericError error = TSNumericError::None;

    constexpr TSNumericResult(double v = 0.0) : value(v) { }
    constexpr TSNumericResult(TSNumericError e) : error(e) { }

    constexpr bool isError() const { return error != TSNumericError::None; }
};
