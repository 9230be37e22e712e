#include "TSTextScanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// QChar::isDigit() would also accept digits of other scripts, which the subtraction of '0' and the
// narrowing to char in the scan methods cannot handle.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The value of "[-]digits[.digits][e[-]digits]", whatever the process locale says.
double toDouble(QByteArrayView text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // The text must not be empty, since its first character is read unchecked. The sign is put
    // back at the end, so the code between decides on magnitude alone.
    const bool negative = *begin == '-';
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(negative ? begin + 1 : begin, end, value);
    // On this error from_chars leaves value at 0.0, so overflow and underflow have to be told
    // apart here.
    if (result.ec == std::errc::result_out_of_range) {
        const QByteArray number = text.toByteArray();
        // Too large or too small for a double: the decimal exponent of the first significant
        // digit tells which.
        const qsizetype e = number.indexOf('e');
        const QByteArray mantissa = e < 0 ? number : number.left(e);
        const qsizetype point = mantissa.indexOf('.');
        const qsizetype integerEnd = point < 0 ? mantissa.size() : point;
        qsizetype first = 0;
        while (first < mantissa.size() && !(mantissa[first] >= '1' && mantissa[first] <= '9'))
            ++first;
        // In "123.4" the first significant digit is at 0 and the integer part ends at 3, giving 2;
        // in "0.001" they are 4 and 1, giving -3. A leading minus shifts both positions and
        // cancels out.
        const double leading = first < integerEnd ? double(integerEnd - first - 1) : double(integerEnd - first);
        const double exponent = e < 0 ? 0.0 : number.mid(e + 1).toDouble();
        value = leading + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

} // namespace

TSTextScanner::TSTextScanner(QStringView text, QChar decimalSeparator)
    : m_text(text)
    , m_decimalSeparator(decimalSeparator)
{
}

void TSTextScanner::skipBlanks()
{
    while (m_position < m_text.size() && m_text[m_position].isSpace())
        ++m_position;
}

bool TSTextScanner::isAtEnd() const
{
    qsizetype i = m_position;
    while (i < m_text.size() && m_text[i].isSpace())
        ++i;
    return i >= m_text.size();
}

bool TSTextScanner::scanInt(int* value)
{
    const qsizetype start = m_position;
    skipBlanks();
    qsizetype i = m_position;
    bool negative = false;
    if (i < m_text.size() && (m_text[i] == u'-' || m_text[i] == u'+')) {
        negative = m_text[i] == u'-';
        ++i;
    }
    constexpr long long Limit = std::numeric_limits<int>::max();
    long long number = 0;
    const qsizetype digitsStart = i;
    while (i < m_text.size() && isAsciiDigit(m_text[i])) {
        // Capped at one past the int maximum, so a long run of digits cannot overflow the
        // accumulator, while "2147483648" still counts as too large: it sets m_overflowed and
        // stores 2147483647.
        number = std::min(Limit + 1, number * 10 + (m_text[i].unicode() - u'0'));
        ++i;
    }
    if (i == digitsStart) {
        m_position = start;
        return false;
    }
    m_position = i;
    const long long signedNumber = negative ? -number : number;
    // Later reads do not clear the flag, and this read still succeeds with the clamped value.
    if (signedNumber > Limit || signedNumber < -Limit - 1)
        m_overflowed = true;
    *value = int(std::clamp(signedNumber, -Limit - 1, Limit));
    return true;
}

bool TSTextScanner::scanDouble(double* value)
{
    const qsizetype start = m_position;
    skipBlanks();
    qsizetype i = m_position;
    // Typed numbers are short: their characters stay on the stack.
    QVarLengthArray<char, 64> number;
    auto appendDigits = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            number.append(char(m_text[k].unicode()));
    };
    // A plus sign is skipped but not collected, because from_chars does not accept one.
    if (i < m_text.size() && (m_text[i] == u'-' || m_text[i] == u'+')) {
        if (m_text[i] == u'-')
            number.append('-');
        ++i;
    }
    const qsizetype integerStart = i;
    while (i < m_text.size() && isAsciiDigit(m_text[i]))
        ++i;
    qsizetype digits = i - integerStart;
    appendDigits(integerStart, i);
    if (i < m_text.size() && m_text[i] == m_decimalSeparator) {
        const qsizetype fractionStart = i + 1;
        qsizetype j = fractionStart;
        while (j < m_text.size() && isAsciiDigit(m_text[j]))
            ++j;
        // "5." and ".5" are both taken, separator included; a lone separator is not, and the read
        // then fails for want of digits.
        if (digits > 0 || j > fractionStart) {
            number.append('.');
            appendDigits(fractionStart, j);
            digits += j - fractionStart;
            i = j;
        }
    }
    if (digits == 0) {
        m_position = start;
        return false;
    }
    if (i < m_text.size() && (m_text[i] == u'e' || m_text[i] == u'E')) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < m_text.size() && (m_text[j] == u'-' || m_text[j] == u'+')) {
            negativeExponent = m_text[j] == u'-';
            ++j;
        }
        const qsizetype exponentDigits = j;
        while (j < m_text.size() && isAsciiDigit(m_text[j]))
            ++j;
        if (j > exponentDigits) {
            number.append('e');
            if (negativeExponent)
                number.append('-');
            appendDigits(exponentDigits, j);
            i = j;
        }
    }
    m_position = i;
    *value = toDouble(QByteArrayView(number.constData(), number.size()));
    return true;
}

double TSTextScanner::valueOfCollected(QByteArrayView number)
{
    return toDouble(number);
}

bool TSTextScanner::scanString(QStringView literal)
{
    if (literal.isEmpty())
        return false;
    const qsizetype start = m_position;
    skipBlanks();
    // With blanks already skipped, a literal that itself begins with white space cannot match.
    if (m_text.mid(m_position).startsWith(literal)) {
        m_position += literal.size();
        return true;
    }
    m_position = start;
    return false;
}

QStringView TSTextScanner::scanDigits()
{
    const qsizetype start = m_position;
    while (m_position < m_text.size() && isAsciiDigit(m_text[m_position]))
        ++m_position;
    return m_text.mid(start, m_position - start);
}
