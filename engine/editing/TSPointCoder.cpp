/*
 * Turns points and ranges into short strings for the keyed archive and parses them back. Both
 * parsers go through scanInts, which calls scanInt once per number while a shared position moves
 * along the text. A failure at any number discards the whole result, so no half-read point leaves
 * here.
 */
#include "TSPointCoder.h"

#include "KeyedArchiver.h"

#include <limits>
#include <optional>

namespace {

// Reads an optionally signed decimal integer at `pos`, moving past it; none when no digit
// follows or the value does not fit an int.
std::optional<int> scanInt(QStringView text, qsizetype& pos)
{
    qsizetype i = pos;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype digits = i;
    qint64 value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i].unicode() - u'0');
        // The limit is one above the int maximum because the sign is applied later: 2147483648
        // must survive for -2147483648 to be read. Checking at each digit also keeps the qint64
        // from overflowing on a long run of digits.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
        ++i;
    }
    if (i == digits)
        return std::nullopt;
    if (negative)
        value = -value;
    // Turns away 2147483648 without a minus sign, which the loop let through.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    pos = i;
    return int(value);
}

// `count` integers, each but the last followed by one skipped character.
bool scanInts(QStringView text, int* out, int count)
{
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= text.size())
                return false;
            // The separator is skipped unread, so the dash in 2,3-5,7 is not taken as a sign and
            // the third number is 5; in 2,3--1,7 the second dash is, giving -1.
            ++pos;
        }
        const std::optional<int> value = scanInt(text, pos);
        if (!value)
            return false;
        out[i] = *value;
    }
    // Text after the last number is ignored, so 4,5,6 reads as the point (4,5).
    return true;
}

} // namespace

QString TSPointCoder::stringFromPoint(_TSPoint point)
{
    return QStringLiteral("%1,%2").arg(point.column).arg(point.row);
}

_TSPoint TSPointCoder::pointFromString(QStringView text)
{
    int values[2];
    if (!scanInts(text, values, 2))
        return TSNotFoundPoint;
    return {values[0], values[1]};
}

QString TSPointCoder::stringFromPointRange(_TSPointRange range)
{
    return QStringLiteral("%1,%2-%3,%4").arg(range.from.column).arg(range.from.row).arg(range.to.column).arg(range.to.row);
}

_TSPointRange TSPointCoder::pointRangeFromString(QStringView text)
{
    int values[4];
    if (!scanInts(text, values, 4))
        return TSNotFoundRange;
    return {{values[0], values[1]}, {values[2], values[3]}};
}

void TSPointCoder::encodeTSPoint(KeyedArchiver& coder, _TSPoint point, const QString& key)
{
    coder.encodeString(stringFromPoint(point), key);
}

_TSPoint TSPointCoder::decodeTSPoint(KeyedUnarchiver& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return TSNotFoundPoint;
    return pointFromString(coder.decodeString(key));
}

void TSPointCoder::encodePointRange(KeyedArchiver& coder, _TSPointRange range, const QString& key)
{
    coder.encodeString(stringFromPointRange(range), key);
}

_TSPointRange TSPointCoder::decodePointRange(KeyedUnarchiver& coder, const QString& key)
{
    if (!coder.containsValueForKey(key))
        return TSNotFoundRange;
    return pointRangeFromString(coder.decodeString(key));
}
