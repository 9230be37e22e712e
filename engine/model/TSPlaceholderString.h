#pragma once

#include "AttributedString.h"

#include <QDateTime>

// Placeholders in page headers and footers: runs marked with the attribute "placeholder"
// whose value is a kind, or a dictionary holding the kind under "placeholder" (and, for
// dates, "date-style", "time-style", "auto-update", "locale-id"). A run is the longest
// stretch over which the attribute keeps one value.
extern const QString TSPlaceholderAttributeName; // "placeholder"
extern const QString TSPageNumberPlaceholder;    // "page-number"
extern const QString TSPageCountPlaceholder;     // "page-count"
extern const QString TSDateTimePlaceholder;      // "date-time"

// Queries. A range pointer may be null.
namespace TSPlaceholderString {
using Range = AttributedString::Range;

bool hasPlaceholder(const AttributedString& string, const QString& kind, Range* effectiveRange = nullptr);
// The attribute value (a map or a string) of the first run of the kind at or after the
// index, null when there is none; its range never starts before the index.
QVariant placeholder(const AttributedString& string, const QString& kind, int index, Range* effectiveRange = nullptr);
QVariant placeholder(const AttributedString& string, const QString& kind, Range* effectiveRange);
bool hasDateTimePlaceholder(const AttributedString& string);
bool hasPageNumberPlaceholder(const AttributedString& string);
bool hasPageCountPlaceholder(const AttributedString& string);
// Some character of the range (which must lie within the string) is a placeholder of any kind.
bool hasPlaceholderInRange(const AttributedString& string, Range range);
} // namespace TSPlaceholderString

// Replacement. The new text takes the attributes of the replaced range's first character,
// so it stays a placeholder of the same kind and can be filled again.
namespace TSMutablePlaceholderString {
using Range = AttributedString::Range;

void setText(AttributedString& string, const QString& text, Range range);
// The number of runs replaced.
int replaceAllPlaceholder(AttributedString& string, const QString& kind, const QString& text);
// Rewrites the date runs whose "auto-update" equals the flag with the date in their styles,
// formatted at GMT for the user's locale; the number rewritten.
int replaceAllDateTimePlaceholderWithAutoUpdate(AttributedString& string, int autoUpdate, const QDateTime& date);
} // namespace TSMutablePlaceholderString
