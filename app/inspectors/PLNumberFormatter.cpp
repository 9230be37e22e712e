/*
 * Turns numbers into text and typed text back into numbers by a format of up to three sections.
 * The constructor parses the sections once; stringFromNumber() picks one by the value's sign and
 * lets formatSection() fill it, while numberFromString() strips the sections' own text before
 * reading the digits.
 */
#include "PLNumberFormatter.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

PLNumberFormatter::PLNumberFormatter(const QString& format)
    : m_format(format)
{
    const QStringList sections = format.split(u';');
    m_positive = parseSection(sections.value(0));
    // A missing zero or negative section falls back to the positive one. Only a third section sets
    // the flag that suppresses the automatic minus.
    m_zero = sections.size() > 1 ? parseSection(sections[1]) : m_positive;
    if (sections.size() > 2) {
        m_negative = parseSection(sections[2]);
        m_explicitNegative = true;
    } else {
        m_negative = m_positive;
    }
}

// Splits a section around its first run of "0". "0.## cm" gives no prefix, 0 to 2 decimals and the
// suffix " cm".
PLNumberFormatter::Section PLNumberFormatter::parseSection(const QString& text)
{
    Section section;
    const qsizetype first = text.indexOf(u'0');
    // Without a "0" the section is plain text: it stays invalid, and formatSection() shows the
    // text in place of a number.
    if (first < 0) {
        section.prefix = text;
        return section;
    }
    qsizetype end = first;
    while (end < text.size() && text[end] == u'0')
        ++end;
    if (end < text.size() && text[end] == u'.') {
        ++end;
        while (end < text.size() && text[end] == u'0') {
            ++section.minimumFractionDigits;
            ++end;
        }
        section.maximumFractionDigits = section.minimumFractionDigits;
        while (end < text.size() && text[end] == u'#') {
            ++section.maximumFractionDigits;
            ++end;
        }
    }
    section.prefix = text.left(first);
    section.suffix = text.mid(end);
    section.valid = true;
    return section;
}

QString PLNumberFormatter::formatSection(const Section& section, double magnitude) const
{
    if (!section.valid)
        return section.prefix;
    const QLocale locale;
    QString number = locale.toString(magnitude, 'f', section.maximumFractionDigits);
    // Trailing zeros beyond the shown minimum go, and the separator with them.
    if (section.maximumFractionDigits > section.minimumFractionDigits) {
        // With "0.##", 2.5 is first "2.50" and ends as "2.5"; 3 goes from "3.00" to "3." and then
        // loses the separator too.
        const QString point = locale.decimalPoint();
        const qsizetype at = number.lastIndexOf(point);
        if (at >= 0) {
            qsizetype keep = number.size();
            const qsizetype minimumEnd = at + point.size() + section.minimumFractionDigits;
            while (keep > minimumEnd && number[keep - 1] == u'0')
                --keep;
            if (section.minimumFractionDigits == 0 && keep == at + point.size())
                keep = at;
            number.truncate(keep);
        }
    }
    return section.prefix + number + section.suffix;
}

QString PLNumberFormatter::stringFromNumber(double value) const
{
    if (std::isnan(value))
        return QString();
    // Zero is judged at the shown precision. With two decimals -0.004 rounds to 0 and takes the
    // zero section, so no "-0" appears.
    const double shown = std::pow(10.0, m_positive.maximumFractionDigits);
    const bool zero = std::round(std::fabs(value) * shown) == 0.0;
    if (zero)
        return formatSection(m_zero, 0.0);
    if (value > 0)
        return formatSection(m_positive, value);
    if (m_explicitNegative)
        return formatSection(m_negative, -value);
    return QStringLiteral("-") + formatSection(m_negative, -value);
}

std::optional<double> PLNumberFormatter::numberFromString(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QLocale locale;
    // The locale's form is tried first, then the C form with a point.
    auto read = [&locale](const QString& number) -> std::optional<double> {
        bool ok = false;
        double value = locale.toDouble(number, &ok);
        if (!ok)
            value = QLocale::c().toDouble(number, &ok);
        if (!ok)
            return std::nullopt;
        return value;
    };
    // A section's own text around the number tells its sign.
    for (const Section* section : {&m_negative, &m_positive, &m_zero}) {
        const QString prefix = section->prefix.trimmed();
        const QString suffix = section->suffix.trimmed();
        // A section without text would match everything; such input is left to the plain read at
        // the end.
        if (prefix.isEmpty() && suffix.isEmpty())
            continue;
        if (!trimmed.startsWith(prefix) || !trimmed.endsWith(suffix) || trimmed.size() < prefix.size() + suffix.size())
            continue;
        const QString inner = trimmed.mid(prefix.size(), trimmed.size() - prefix.size() - suffix.size()).trimmed();
        if (std::optional<double> value = read(inner)) {
            // The minus was cut off with the prefix and must be put back: "-5" under "-0.00" is
            // read as 5 and returned as -5.
            const bool negated = section == &m_negative && m_explicitNegative && prefix.contains(u'-');
            return negated ? -*value : *value;
        }
    }
    return read(trimmed);
}
