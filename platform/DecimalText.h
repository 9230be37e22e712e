#pragma once

#include <QString>

// Numbers as the files and formulas of the program write them: the shortest decimal text
// that reads back as the very same double, with "." as decimal point, "-" as sign and no
// grouping. The digits are written plainly ("0.1", "1234567", "100000000000000000000") unless
// that takes more than MaximumFractionDigits digits after the point; then they carry a power
// of ten ("1.01498312357553E-118", "9.99200722162641E-16"). Zero (also -0) is "0"; NaN and
// the infinities are "NaN", "INF" and "-INF".
namespace DecimalText {

constexpr int MaximumFractionDigits = 20;

QString shortest(double value);

// The same digits as the plain text of value / 10^exponent, however many places that takes:
// the part before the "E" of a number written with that exponent (1500 with exponent 3 is
// "1.5"). Worked out on the digits, so that the text and its exponent read back as the value.
QString mantissa(double value, int exponent);

// The shortest digits rounded half to even to at most `places` digits after the point, written
// plainly, without trailing zeros (0.0625 to 3 places is "0.062"; 1e-21 to 20 places is "0").
QString rounded(double value, int places);

} // namespace DecimalText
