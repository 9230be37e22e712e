/*
 * Turns a printf-like format and a list of QVariant values into translated text. The format goes
 * through the string table first; a scan then copies plain characters and hands each placeholder's
 * argument to argumentText, which converts it by the conversion letter. Argument text goes
 * straight to the output, so a percent sign in it is not scanned.
 */
#include "PLLocalizedFormat.h"

#include "StringTable.h"

namespace {

const QString Table = QStringLiteral("Localizable");

QString argumentText(const QVariant& argument, QChar conversion, int precision)
{
    switch (conversion.unicode()) {
    case 'd':
    case 'i':
    case 'u':
        return QStringLiteral("%1").arg(argument.toLongLong());
    case 'x':
        return QStringLiteral("%1").arg(argument.toLongLong(), 0, 16);
    case 'X':
        return QStringLiteral("%1").arg(argument.toLongLong(), 0, 16).toUpper();
    case 'f':
    case 'F':
        // A precision of -1 means none was written and gives six decimals: 2.5 becomes 2.500000
        // under %f and 2.5 under %.1f.
        return QStringLiteral("%1").arg(argument.toDouble(), 0, 'f', precision < 0 ? 6 : precision);
    case 'e':
    case 'E':
        return QStringLiteral("%1").arg(argument.toDouble(), 0, conversion.toLatin1(), precision < 0 ? 6 : precision);
    case 'g':
    case 'G':
        return QStringLiteral("%1").arg(argument.toDouble(), 0, conversion.toLatin1(), precision < 0 ? 6 : precision);
    case 'c':
        return argument.typeId() == QMetaType::QString ? argument.toString().left(1) : QString(QChar(argument.toInt()));
    default:
        return argument.toString();
    }
}

bool isConversion(QChar c)
{
    return QStringLiteral("@dDiuxXfFeEgGsSc").contains(c);
}

} // namespace

QString PLLocalizedString(const QString& key)
{
    return StringTable::localizedString(Table, key);
}

QString PLLocalizedFormatList(const QString& format, const QVariantList& arguments)
{
    const QString localized = PLLocalizedString(format);
    QString out;
    out.reserve(localized.size());
    int next = 0;
    const qsizetype n = localized.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = localized[i];
        if (c != u'%' || i + 1 >= n) {
            out += c;
            continue;
        }
        if (localized[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // %[position$][flags][width][.precision][length]conversion
        qsizetype j = i + 1;
        int position = -1;
        qsizetype digits = j;
        while (digits < n && localized[digits].isDigit())
            ++digits;
        if (digits > j && digits < n && localized[digits] == u'$') {
            // Positions count from 1 and the list from 0, so %2$@ reads arguments[1]. Digits
            // without a $ leave j where it is and are taken as the width below.
            position = localized.mid(j, digits - j).toInt() - 1;
            j = digits + 1;
        }
        while (j < n && QStringLiteral("-+ #0").contains(localized[j]))
            ++j;
        while (j < n && localized[j].isDigit())
            ++j;
        int precision = -1;
        if (j < n && localized[j] == u'.') {
            const qsizetype start = ++j;
            while (j < n && localized[j].isDigit())
                ++j;
            precision = localized.mid(start, j - start).toInt();
        }
        while (j < n && QStringLiteral("hlqLzjt").contains(localized[j]))
            ++j;
        // Only the percent sign is copied here; i stays put, so the characters after it pass
        // through the loop as ordinary text.
        if (j >= n || !isConversion(localized[j])) {
            out += c; // not a placeholder: keep the text as written
            continue;
        }
        // Only placeholders without a position advance next. An index past the end of the list
        // adds no text, but the placeholder is still consumed.
        const int index = position >= 0 ? position : next++;
        if (index >= 0 && index < arguments.size())
            out += argumentText(arguments[index], localized[j], precision);
        i = j;
    }
    return out;
}
