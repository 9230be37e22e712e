#pragma once

#include <charconv>

// The shortest decimal that reads back as a double: digits d1..dk with the decimal point
// `point` places after d1's left edge (value = 0.d1..dk × 10^point). These are the digits ICU
// rounds, so that a format written by hand from them shows what ICU would.
struct TSDecimalDigits {
    char digits[24];
    int count = 0;
    int point = 0;

    // The digits of a finite magnitude (at least 0).
    static TSDecimalDigits shortest(double magnitude)
    {
        TSDecimalDigits out;
        char text[40];
        const auto result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
        const char* p = text;
        for (; p < result.ptr && *p != 'e'; ++p)
            if (*p != '.')
                out.digits[out.count++] = *p;
        int exponent = 0;
        if (p < result.ptr)
            std::from_chars(p[1] == '+' ? p + 2 : p + 1, result.ptr, exponent);
        while (out.count > 0 && out.digits[out.count - 1] == '0')
            --out.count;
        out.point = exponent + 1;
        return out;
    }

    // Keeps the first `keep` digits, rounding half to even (or half up) on the digits that go.
    void round(int keep, bool halfUp = false)
    {
        if (keep >= count)
            return;
        bool up = false;
        if (keep >= 0) {
            const char next = digits[keep];
            if (next > '5')
                up = true;
            else if (next == '5')
                up = halfUp || keep + 1 < count || (keep > 0 && (digits[keep - 1] - '0') % 2 == 1);
        }
        count = keep < 0 ? 0 : keep;
        if (up) {
            int i = count - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                // Carried past the first digit (or rounded up from nothing): a single 1.
                digits[0] = '1';
                count = 1;
                ++point;
            }
        }
        while (count > 0 && digits[count - 1] == '0')
            --count;
        if (count == 0)
            point = 0;
    }
};
