#pragma once

#include "TSNumericResult.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>

inline std::ostream& operator<<(std::ostream& out, TSNumericError error)
{
    switch (error) {
    case TSNumericError::None:
        return out << "no error";
    case TSNumericError::ValueRange:
        return out << "#NUM!";
    case TSNumericError::DivisionNull:
        return out << "#DIV/0!";
    }
    return out;
}

inline void PrintTo(const TSNumericResult& result, std::ostream* out)
{
    if (result.isError()) {
        *out << result.error;
    } else {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", result.value);
        *out << text;
    }
}

// The value printed with as many significant digits as `expected` shows, so that a
// result can be checked against a number as it is written down.
inline std::string printedLike(double value, const std::string& expected)
{
    int digits = 0;
    bool leading = true;
    for (char c : expected) {
        if (c == 'e' || c == 'E')
            break;
        if (!std::isdigit(static_cast<unsigned char>(c)))
            continue;
        if (c != '0')
            leading = false;
        if (!leading)
            ++digits;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", digits > 0 ? digits : 1, value);
    return text;
}

// A table row: what the call gave, and the value as written down or the error.
struct TSExpectedResult {
    const char* label;
    TSNumericResult actual;
    const char* value;  // nullptr when an error is expected
    TSNumericError error = TSNumericError::None;
};

inline void expectResults(std::initializer_list<TSExpectedResult> rows)
{
    for (const TSExpectedResult& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.value == nullptr) {
            EXPECT_EQ(row.actual.error, row.error);
            continue;
        }
        ASSERT_FALSE(row.actual.isError()) << row.actual.error;
        EXPECT_EQ(printedLike(row.actual.value, row.value), row.value);
    }
}

inline TSExpectedResult fails(const char* label, TSNumericResult actual, TSNumericError error)
{
    return {label, actual, nullptr, error};
}
