// Engine formatters as Excel number formats: a built-in index where one is equal, else an
// Excel format code.

#include "TSXLSExporter.h"

#include "TSCurrencyFormatter.h"
#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSLocale.h"
#include "TSNumberFormatter.h"
#include "TSPercentFormatter.h"
#include "TSScientificFormatter.h"

#include <typeinfo>

namespace {

// A literal text of a format code: in double quotes, a quote inside written as \".
QString quotedText(const QString& text)
{
    QString quoted = text;
    // Inside a quoted run the quote has to close the run, stand escaped, and open a new run: a"b
    // becomes "a"\""b".
    quoted.replace(u'"', QStringLiteral("\"\\\"\""));
    return u'"' + quoted + u'"';
}

// The digit placeholders shared by number, percent and scientific codes. With two decimals the
// result is 0.00 when zeroFormat() is 0, else #.##; with none it is the single digit, without a
// point.
QString digits(const TSNumberFormatter* formatter)
{
    const QChar digit = formatter->zeroFormat() == 0 ? u'0' : u'#';
    QString code = digit;
    if (formatter->decimals() > 0)
        code += u'.' + QString(formatter->decimals(), digit);
    return code;
}

// Pass currency as true only for a real TSCurrencyFormatter, since the flag alone decides the
// downcast below. Prefix and suffix are read only when it is false.
QString numberCode(const TSNumberFormatter* formatter, bool currency)
{
    QString code;
    QString suffix;
    if (currency) {
        const QString symbol = static_cast<const TSCurrencyFormatter*>(formatter)->formatterCurrencySymbol();
        code = QStringLiteral("[$") + symbol + u']';
    } else {
        if (!formatter->prefix().isEmpty())
            code = quotedText(formatter->prefix());
        suffix = formatter->suffix();
    }
    // The digits supply the last place of the group, so #,## followed by 0.00 gives #,##0.00.
    if (formatter->isThousandsSeparator())
        code += QStringLiteral("#,##");
    code += digits(formatter);
    if (!suffix.isEmpty())
        code += quotedText(suffix);
    // A second section after the semicolon replaces Excel's own handling of negative numbers,
    // minus sign included, so each case spells out its sign, colour or parentheses. With code
    // 0.00, case 1 gives 0.00;[Red]-0.00 and case 17 shows red alone. The default has one section,
    // where Excel adds the minus itself.
    switch (formatter->negativeFormat()) {
    case 1:
        return code + QStringLiteral(";[Red]-") + code;
    case 17:
        return code + QStringLiteral(";[Red]") + code;
    case 48:
        return code + QStringLiteral(";\\(") + code + QStringLiteral("\\)");
    case 49:
        return code + QStringLiteral(";[Red]\\(") + code + QStringLiteral("\\)");
    default:
        return code;
    }
}

// A date pattern as an Excel date code, letter run by letter run. Month letters become
// lower case, weekdays Excel's day names, "a" the AM/PM marker, the engine's elapsed hours
// "[#]" and "[##]" Excel's "[h]" and "[hh]", fractions of seconds Excel's ".0" to ".000";
// texts in apostrophes become texts in double quotes. Other letters read alike in both.
QString dateCode(const QString& pattern)
{
    QString decimal = TSLocale::defaultLocale().value(NSDecimalSeparator).toString();
    if (decimal.isEmpty())
        decimal = QStringLiteral(".");
    QString code;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    // Each branch consumes its input and advances i. The bracket and fraction tests must precede
    // the branch for non-letters, which would otherwise copy their first character as it stands.
    while (i < n) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // '' is an apostrophe; 'text' is literal text.
            if (i + 1 < n && pattern[i + 1] == u'\'') {
                code += QStringLiteral("\"'\"");
                i += 2;
                continue;
            }
            QString literal;
            ++i;
            // A doubled apostrophe inside the text stands for one and does not end it. A text
            // without a closing apostrophe runs to the end of the pattern.
            while (i < n) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < n && pattern[i + 1] == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += pattern[i++];
            }
            if (!literal.isEmpty())
                code += quotedText(literal);
            continue;
        }
        if (pattern.mid(i, 4) == QLatin1String("[##]")) {
            code += QStringLiteral("[hh]");
            i += 4;
            continue;
        }
        if (pattern.mid(i, 3) == QLatin1String("[#]")) {
            code += QStringLiteral("[h]");
            i += 3;
            continue;
        }
        // The separator counts as a fraction only when an S follows, so the points of dd.MM.yyyy
        // are copied unchanged. With a comma as the locale's separator, ss,SSSS becomes ss.000:
        // Excel's code takes a point, and at most three places are kept.
        if (pattern.mid(i, decimal.size()) == decimal && i + decimal.size() < n && pattern[i + decimal.size()] == u'S') {
            qsizetype end = i + decimal.size();
            while (end < n && pattern[end] == u'S')
                ++end;
            const qsizetype places = std::min<qsizetype>(end - i - decimal.size(), 3);
            code += u'.' + QString(places, u'0');
            i = end;
            continue;
        }
        if (!c.isLetter() || c.unicode() > 0x7F) {
            code += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && pattern[end] == c)
            ++end;
        const qsizetype run = end - i;
        switch (c.unicode()) {
        case 'M':
        case 'L':
            // Capped at four, because five m's in Excel mean the month's first letter only.
            code += QString(std::min<qsizetype>(run, 4), u'm');
            break;
        case 'E':
            code += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
            break;
        case 'a':
            // One marker for the whole run, whatever its length.
            code += QStringLiteral("AM/PM");
            break;
        case 'y':
            // One letter is the whole year in a date pattern, two digits in Excel.
            code += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        default:
            code += pattern.mid(i, run);
            break;
        }
        i = end;
    }
    return code;
}

} // namespace

// An equal built-in format wins over a generated code, and the first match in the table is taken.
// A null formatter gets index 0, Excel's General.
TSXLSExporter::NumberFormat TSXLSExporter::excelFormatForFormatter(const TSFormatter* formatter) const
{
    NumberFormat format;
    if (!formatter) {
        format.builtInIndex = 0;
        return format;
    }
    for (const auto& [index, builtIn] : m_builtInFormats) {
        if (builtIn && formatter->isEqual(builtIn.get())) {
            format.builtInIndex = index;
            return format;
        }
    }
    // Compares the exact class, so an object of a further derived class matches none of the
    // branches and ends at index 0. The null test above must come first, as typeid on a
    // dereferenced null pointer throws.
    const std::type_info& type = typeid(*formatter);
    if (type == typeid(TSNumberFormatter) || type == typeid(TSCurrencyFormatter)) {
        format.code = numberCode(static_cast<const TSNumberFormatter*>(formatter), type == typeid(TSCurrencyFormatter));
    } else if (type == typeid(TSPercentFormatter)) {
        const auto* percent = static_cast<const TSNumberFormatter*>(formatter);
        // Built without numberCode, so prefix, suffix and negative format do not enter the code:
        // two decimals with thousands give #,##0.00%.
        format.code = (percent->isThousandsSeparator() ? QStringLiteral("#,##") : QString()) + digits(percent) + u'%';
    } else if (type == typeid(TSScientificFormatter)) {
        format.code = digits(static_cast<const TSNumberFormatter*>(formatter)) + QStringLiteral("E+00");
    } else if (type == typeid(TSDateFormatter)) {
        format.code = dateCode(static_cast<const TSDateFormatter*>(formatter)->formatString());
    } else if (type == typeid(TSCustomDateFormatter)) {
        format.code = dateCode(static_cast<const TSCustomDateFormatter*>(formatter)->formatString());
    }
    // Catches formatter classes without a branch as well as an empty date pattern, so a caller
    // never gets a result with neither index nor code.
    if (format.code.isEmpty())
        format.builtInIndex = 0;
    return format;
}
