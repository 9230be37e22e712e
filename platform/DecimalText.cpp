#include "DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The shortest digits that read back as a finite, non-zero magnitude, and the power of ten
// of the first one.
struct Digits {
    char digits[32];
    int count = 0;
    int exponent = 0;

    explicit Digits(double magnitude)
    {
        char text[64];
        const char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
        const char* e = static_cast<const char*>(std::memchr(text, 'e', std::size_t(end - text)));
        for (const char* p = text; p < e; ++p)
            if (*p != '.')
                digits[count++] = *p;
        std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    }

    // Digits before the decimal point.
    int point() const { return exponent + 1; }

    // Rounds half to even to at most `places` digits after the point; trailing zeros go.
    void round(int places)
    {
        const int keep = point() + places;
        if (keep < count) {
            if (keep < 0) {
                count = 0;
            } else {
                const char next = digits[keep];
                bool restNonZero = false;
                for (int i = keep + 1; i < count && !restNonZero; ++i)
                    restNonZero = digits[i] != '0';
                const bool lastOdd = keep > 0 && (digits[keep - 1] - '0') % 2 == 1;
                const bool up = next > '5' || (next == '5' && (restNonZero || lastOdd));
                count = keep;
                if (up) {
                    int i = count - 1;
                    while (i >= 0 && digits[i] == '9')
                        digits[i--] = '0';
                    if (i >= 0) {
                        ++digits[i];
                    } else {
                        std::memmove(digits + 1, digits, std::size_t(count));
                        digits[0] = '1';
                        ++count;
                        ++exponent;
                    }
                }
            }
        }
        while (count > 0 && digits[count - 1] == '0')
            --count;
    }

    // The digits with `point` of them before the decimal point, padded with zeros.
    void appendPlain(std::string& out, int point) const
    {
        if (point <= 0) {
            out += "0.";
            out.append(std::size_t(-point), '0');
            out.append(digits, std::size_t(count));
        } else if (point >= count) {
            out.append(digits, std::size_t(count));
            out.append(std::size_t(point - count), '0');
        } else {
            out.append(digits, std::size_t(point));
            out += '.';
            out.append(digits + point, std::size_t(count - point));
        }
    }
};

// The text of a value: the special ones as they are, any other as its sign and the digits
// `write` puts after it.
template <typename Write>
QString written(double value, Write&& write)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    Digits d(std::fabs(value));
    std::string out;
    if (value < 0)
        out += '-';
    if (!write(d, out))
        return QStringLiteral("0");
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace

namespace DecimalText {

QString shortest(double value)
{
    return written(value, [](const Digits& d, std::string& out) {
        if (d.count - d.point() <= MaximumFractionDigits) {
            d.appendPlain(out, d.point());
            return true;
        }
        out += d.digits[0];
        if (d.count > 1) {
            out += '.';
            out.append(d.digits + 1, std::size_t(d.count - 1));
        }
        out += 'E';
        out += std::to_string(d.exponent);
        return true;
    });
}

QString mantissa(double value, int exponent)
{
    return written(value, [exponent](const Digits& d, std::string& out) {
        // A power of ten beyond any double's digits leaves the plain text of the digits.
        d.appendPlain(out, int(std::clamp<long long>((long long)(d.exponent) - exponent + 1, -400, 400)));
        return true;
    });
}

QString rounded(double value, int places)
{
    return written(value, [places](Digits& d, std::string& out) {
        d.round(places);
        if (d.count == 0)
            return false;
        d.appendPlain(out, d.point());
        return true;
    });
}

} // namespace DecimalText
