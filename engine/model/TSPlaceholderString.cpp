#include "TSPlaceholderString.h"

#include "TSICUSupport.h"

const QString TSPlaceholderAttributeName = QStringLiteral("placeholder");
const QString TSPageNumberPlaceholder = QStringLiteral("page-number");
const QString TSPageCountPlaceholder = QStringLiteral("page-count");
const QString TSDateTimePlaceholder = QStringLiteral("date-time");

namespace {

using Range = AttributedString::Range;

QString kindOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap().value(TSPlaceholderAttributeName).toString();
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return QString();
}

// The stored style codes 0 none, 1 short ... 4 full as ICU's.
int icuStyle(const QVariant& code)
{
    switch (code.toInt()) {
    case 1:
        return icu::DateFormat::kShort;
    case 2:
        return icu::DateFormat::kMedium;
    case 3:
        return icu::DateFormat::kLong;
    case 4:
        return icu::DateFormat::kFull;
    default:
        return icu::DateFormat::kNone;
    }
}

} // namespace

namespace TSPlaceholderString {

QVariant placeholder(const AttributedString& string, const QString& kind, int index, Range* effectiveRange)
{
    const int length = string.length();
    if (index < 0 || index >= length)
        return {};
    int position = index;
    while (position < length) {
        Range run;
        const QVariant value = string.attribute(TSPlaceholderAttributeName, position, &run, Range{position, length - position});
        if (value.isValid() && kindOf(value) == kind) {
            if (effectiveRange)
                *effectiveRange = run;
            return value;
        }
        position = run.end();
    }
    return {};
}

QVariant placeholder(const AttributedString& string, const QString& kind, Range* effectiveRange)
{
    return placeholder(string, kind, 0, effectiveRange);
}

bool hasPlaceholder(const AttributedString& string, const QString& kind, Range* effectiveRange)
{
    return placeholder(string, kind, 0, effectiveRange).isValid();
}

bool hasDateTimePlaceholder(const AttributedString& string)
{
    return hasPlaceholder(string, TSDateTimePlaceholder);
}

bool hasPageNumberPlaceholder(const AttributedString& string)
{
    return hasPlaceholder(string, TSPageNumberPlaceholder);
}

bool hasPageCountPlaceholder(const AttributedString& string)
{
    return hasPlaceholder(string, TSPageCountPlaceholder);
}

bool hasPlaceholderInRange(const AttributedString& string, Range range)
{
    // Validates the range the way the string's own primitives do.
    if (range.location < 0 || range.length < 0 || qint64(range.location) + range.length > string.length())
        string.attribute(TSPlaceholderAttributeName, 0, nullptr, range);
    int position = range.location;
    while (position < range.end()) {
        Range run;
        if (string.attribute(TSPlaceholderAttributeName, position, &run, range).isValid())
            return true;
        position = run.end();
    }
    return false;
}

} // namespace TSPlaceholderString

namespace TSMutablePlaceholderString {

void setText(AttributedString& string, const QString& text, Range range)
{
    const AttributedString::Attributes attributes = string.attributesAtIndex(range.location);
    string.replaceCharacters(range, AttributedString(text, attributes));
}

int replaceAllPlaceholder(AttributedString& string, const QString& kind, const QString& text)
{
    int count = 0;
    int index = 0;
    Range run;
    while (TSPlaceholderString::placeholder(string, kind, index, &run).isValid()) {
        setText(string, text, run);
        ++count;
        index = run.location + int(text.size());
    }
    return count;
}

int replaceAllDateTimePlaceholderWithAutoUpdate(AttributedString& string, int autoUpdate, const QDateTime& date)
{
    int count = 0;
    int index = 0;
    Range run;
    const icu::Locale locale = resolvedLocale(QString());
    for (;;) {
        const QVariant value = TSPlaceholderString::placeholder(string, TSDateTimePlaceholder, index, &run);
        if (!value.isValid())
            break;
        const QVariantMap settings = value.toMap();
        const auto flag = settings.constFind(QStringLiteral("auto-update"));
        if (value.typeId() != QMetaType::QVariantMap || flag == settings.constEnd() || flag->toInt() != autoUpdate) {
            index = run.end();
            continue;
        }
        const auto format = TSICUDateFormat::createWithStyles(locale, icuStyle(settings.value(QStringLiteral("date-style"))),
                                                              icuStyle(settings.value(QStringLiteral("time-style"))));
        const QString text = format ? format->format(double(date.toMSecsSinceEpoch())).text : QString();
        setText(string, text, run);
        ++count;
        index = run.location + int(text.size());
    }
    return count;
}

} // namespace TSMutablePlaceholderString
