/*
 * Builds the result in one left-to-right pass apart from `text`, so inserted text is not searched
 * again: replacing "a" by "aa" in "aba" gives "aabaa" and answers 2.
 */
#include "TSSearchOptions.h"

unsigned TSSearchOptions::replace(QString& text, const QString& string, const QString& replacement, unsigned options)
{
    // An empty string would match without moving `from` on.
    if (string.isEmpty())
        return 0;
    const Qt::CaseSensitivity cs = sensitivity(options);
    QString result;
    unsigned count = 0;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(string, 0, cs); at >= 0; at = text.indexOf(string, from, cs)) {
        result.append(QStringView(text).mid(from, at - from));
        result.append(replacement);
        from = at + string.size();
        ++count;
    }
    if (count) {
        result.append(QStringView(text).mid(from));
        text = std::move(result);
    }
    return count;
}
