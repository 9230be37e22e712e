/*
 * Remembers case-folded names and the largest number after each stem as names are added, then uses
 * both to turn a taken name into a free one.
 */
#include "TSSheetNames.h"

#include <algorithm>
#include <limits>

namespace {

// The integer value of the leading digits, saturating instead of overflowing.
qint64 leadingNumber(QStringView text)
{
    qint64 n = 0;
    for (QChar c : text) {
        if (!c.isDigit() || c.digitValue() < 0)
            break;
        const int d = c.digitValue();
        // Tested before multiplying, so that n * 10 + d cannot overflow.
        if (n > (std::numeric_limits<qint64>::max() - d) / 10)
            return std::numeric_limits<qint64>::max();
        n = n * 10 + d;
    }
    return n;
}

int firstDigit(const QString& text)
{
    for (int i = 0; i < text.size(); ++i)
        if (text[i].isDigit() && text[i].digitValue() >= 0)
            return i;
    return -1;
}

} // namespace

void TSSheetNames::add(const QString& name)
{
    m_folded.insert(name.toCaseFolded());
    const int p = firstDigit(name);
    if (p <= 0)
        return;
    qint64& largest = m_largest[name.left(p)];
    largest = std::max(largest, leadingNumber(QStringView(name).mid(p)));
}

QString TSSheetNames::validated(const QString& name) const
{
    QString n = name.isEmpty() ? QStringLiteral("Sheet1") : name;
    while (contains(n)) {
        const int p = firstDigit(n);
        if (p < 0) {
            n += u'2';
            continue;
        }
        const QString prefix = n.left(p);
        qint64 number = leadingNumber(QStringView(n).mid(p));
        // Stems are matched by exact case but names are not: with "Sheet1" and "Sheet2" taken,
        // "sheet1" finds no largest number and the loop steps through "sheet2" to "sheet3".
        if (p > 0)
            number = std::max(number, m_largest.value(prefix, 0));
        if (number == std::numeric_limits<qint64>::max()) {
            n += u'2'; // no larger number to take: make the name longer instead
            continue;
        }
        // Text after the digits is dropped: a taken "Q1 Costs" can become "Q2".
        n = prefix + QString::number(number + 1);
    }
    return n;
}
