#include "TSDatePattern.h"

QString stringWithCharacter(QChar character, int occurrence)
{
    return occurrence > 0 ? QString(occurrence, character) : QString();
}

int replaceAllSeriesOfCharacters(QString& pattern, QChar character, const QString& replacement)
{
    QString result;
    result.reserve(pattern.size());
    int replaced = 0;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern[i] != character) {
            result += pattern[i++];
            continue;
        }
        qsizetype end = i;
        while (end < pattern.size() && pattern[end] == character)
            ++end;
        if (end - i != replacement.size()) {
            result += replacement;
            ++replaced;
        } else {
            result += QStringView(pattern).mid(i, end - i);
        }
        i = end;
    }
    if (replaced)
        pattern = result;
    return replaced;
}

int replaceDayBy(QString& pattern, int n)
{
    return replaceAllSeriesOfCharacters(pattern, u'd', stringWithCharacter(u'd', n));
}

int replaceMonthBy(QString& pattern, int n)
{
    return replaceAllSeriesOfCharacters(pattern, u'M', stringWithCharacter(u'M', n));
}

int replaceYearBy(QString& pattern, int n)
{
    return replaceAllSeriesOfCharacters(pattern, u'y', stringWithCharacter(u'y', n));
}
