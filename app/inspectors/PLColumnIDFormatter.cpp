/*
 * Turns column letters into 1-based numbers and back for a field, going through TSColumn's 0-based
 * indexes, and checks text as it is typed by trying the same conversion.
 */
#include "PLColumnIDFormatter.h"

#include "PLLocalizedFormat.h"
#include "TSColumn.h"

PLColumnIDFormatter::PLColumnIDFormatter(QObject* parent)
    : QValidator(parent)
{
}

QString PLColumnIDFormatter::stringForObjectValue(int number)
{
    return number < 1 ? QString() : TSColumn::stringForIndex(number - 1);
}

std::optional<int> PLColumnIDFormatter::objectValueForString(const QString& text, QString* error) const
{
    if (text.isEmpty())
        return 0;
    const int index = TSColumn::indexForString(text.toUpper());
    if (index < 0) {
        if (error)
            *error = PLLocalizedString(QStringLiteral("Invalid column"));
        return std::nullopt;
    }
    // The last valid column may repeat too: only a column past it is refused.
    if (m_maximum && index > *m_maximum) {
        if (error)
            *error = PLLocalizedString(QStringLiteral("Maximum exceeded"));
        return std::nullopt;
    }
    // With a maximum of 2, C has index 2 and gives 3, while D has index 3 and is refused.
    return index + 1;
}

QValidator::State PLColumnIDFormatter::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Acceptable;
    input = input.toUpper();
    for (QChar c : input)
        if (c < u'A' || c > u'Z')
            return Invalid;
    // Intermediate lets the user go on typing letters that name no allowed column yet.
    return objectValueForString(input) ? Acceptable : Intermediate;
}
