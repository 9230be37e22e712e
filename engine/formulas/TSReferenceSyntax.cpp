#include "TSReferenceSyntax.h"

#include <QString>
#include <algorithm>
#include <limits>

namespace {

// Blanks around a reference do not count; blanks inside one ("A1 1") make it no reference.
QString normalized(QStringView text)
{
    return text.trimmed().toString().toUpper();
}

bool isLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One corner from position i: "$", one or two letters, "$", digits. Moves i past it.
bool readCorner(const QString& text, qsizetype& i, TSReferencePosition* position)
{
    const qsizetype length = text.size();
    TSReferencePosition corner;
    if (i < length && text[i] == u'$') {
        corner.fixedColumn = true;
        ++i;
    }
    int column = -1;
    int letters = 0;
    while (i < length && isLetter(text[i])) {
        if (++letters > 2)
            return false;
        column = (column + 1) * 26 + (text[i].unicode() - u'A');
        ++i;
    }
    if (letters == 0)
        return false;
    if (i < length && text[i] == u'$') {
        corner.fixedRow = true;
        ++i;
    }
    // Rows past the int range cannot be on any sheet: they saturate and fail the limits.
    constexpr long long Saturated = std::numeric_limits<int>::max();
    long long number = 0;
    qsizetype digits = 0;
    while (i < length && isDigit(text[i])) {
        number = std::min(Saturated, number * 10 + (text[i].unicode() - u'0'));
        ++digits;
        ++i;
    }
    if (digits == 0)
        return false;
    corner.column = column;
    corner.row = int(number) - 1;
    *position = corner;
    return true;
}

} // namespace

namespace TSReferenceSyntax {

bool isReference(QStringView givenText)
{
    const QString text = normalized(givenText);
    const qsizetype length = text.size();
    if (length < 2)
        return false;
    qsizetype i = 0;
    if (text[i] == u'$')
        ++i;
    int letters = 0;
    while (i < length && isLetter(text[i])) {
        if (++letters > 2)
            return false;
        ++i;
    }
    if (letters == 0)
        return false;
    if (i < length && text[i] == u'$')
        ++i;
    qsizetype digits = 0;
    while (i < length && isDigit(text[i])) {
        ++digits;
        ++i;
    }
    if (digits == 0)
        return false;
    if (i == length)
        return true;
    return i + 1 == length && text[i] != u'$';
}

bool readCell(QStringView givenText, TSReferencePosition* position)
{
    const QString text = normalized(givenText);
    qsizetype i = 0;
    TSReferencePosition cell;
    if (!readCorner(text, i, &cell) || i != text.size())
        return false;
    *position = cell;
    return true;
}

bool readRange(QStringView text, TSReferencePosition* from, TSReferencePosition* to)
{
    qsizetype separator = text.indexOf(u':');
    qsizetype length = 1;
    if (separator < 0) {
        separator = text.indexOf(u"..");
        length = 2;
    }
    TSReferencePosition first, second;
    if (separator < 0 || !readCell(text.left(separator), &first) || !readCell(text.mid(separator + length), &second))
        return false;
    *from = first;
    *to = second;
    return true;
}

} // namespace TSReferenceSyntax
