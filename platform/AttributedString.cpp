#include "AttributedString.h"

#include "Exception.h"

#include <algorithm>

AttributedString::AttributedString(const QString& text, const Attributes& attributes) : m_text(text)
{
    if (!text.isEmpty())
        m_runs.push_back({int(text.size()), attributes});
}

void AttributedString::checkRange(Range range, const char* operation) const
{
    if (range.location < 0 || range.length < 0 || qint64(range.location) + range.length > length())
        throw Exception(Exception::RangeError, QStringLiteral("%1: range {%2, %3} out of bounds; string length %4")
                                                   .arg(QLatin1String(operation))
                                                   .arg(range.location)
                                                   .arg(range.length)
                                                   .arg(length()));
}

void AttributedString::checkIndex(int index, const char* operation) const
{
    if (index < 0 || index >= length())
        throw Exception(Exception::RangeError, QStringLiteral("%1: index %2 out of bounds; string length %3")
                                                   .arg(QLatin1String(operation))
                                                   .arg(index)
                                                   .arg(length()));
}

AttributedString::Attributes AttributedString::attributesAtIndex(int index, Range* effectiveRange) const
{
    checkIndex(index, "attributesAtIndex:effectiveRange:");
    int start = 0;
    for (const Run& run : m_runs) {
        if (index < start + run.length) {
            if (effectiveRange)
                *effectiveRange = {start, run.length};
            return run.attributes;
        }
        start += run.length;
    }
    return {};
}

QVariant AttributedString::attribute(const QString& name, int index) const
{
    checkIndex(index, "attribute:atIndex:");
    return attributesAtIndex(index).value(name);
}

QVariant AttributedString::attribute(const QString& name, int index, Range* longestEffectiveRange, Range limit) const
{
    checkIndex(index, "attribute:atIndex:longestEffectiveRange:inRange:");
    checkRange(limit, "attribute:atIndex:longestEffectiveRange:inRange:");
    // Runs as start positions, then widen from the run at the index while neighbours agree.
    std::size_t at = 0;
    int start = 0;
    while (at < m_runs.size() && index >= start + m_runs[at].length) {
        start += m_runs[at].length;
        ++at;
    }
    const QVariant value = m_runs[at].attributes.value(name);
    if (longestEffectiveRange) {
        int from = start;
        int to = start + m_runs[at].length;
        for (std::size_t i = at; i > 0 && from > limit.location; --i) {
            if (m_runs[i - 1].attributes.value(name) != value)
                break;
            from -= m_runs[i - 1].length;
        }
        for (std::size_t i = at + 1; i < m_runs.size() && to < limit.end(); ++i) {
            if (m_runs[i].attributes.value(name) != value)
                break;
            to += m_runs[i].length;
        }
        from = std::max(from, limit.location);
        to = std::min(to, limit.end());
        *longestEffectiveRange = {from, std::max(0, to - from)};
    }
    return value;
}

std::size_t AttributedString::splitAt(int position)
{
    int start = 0;
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        if (position == start)
            return i;
        const int end = start + m_runs[i].length;
        if (position < end) {
            Run tail{end - position, m_runs[i].attributes};
            m_runs[i].length = position - start;
            m_runs.insert(m_runs.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
            return i + 1;
        }
        start = end;
    }
    return m_runs.size();
}

void AttributedString::normalize()
{
    std::vector<Run> merged;
    merged.reserve(m_runs.size());
    for (Run& run : m_runs) {
        if (run.length <= 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    m_runs = std::move(merged);
}

void AttributedString::replaceCharacters(Range range, const AttributedString& replacement)
{
    checkRange(range, "replaceCharactersInRange:withAttributedString:");
    const std::size_t first = splitAt(range.location);
    const std::size_t last = splitAt(range.end());
    m_runs.erase(m_runs.begin() + std::ptrdiff_t(first), m_runs.begin() + std::ptrdiff_t(last));
    m_runs.insert(m_runs.begin() + std::ptrdiff_t(first), replacement.m_runs.begin(), replacement.m_runs.end());
    m_text.replace(range.location, range.length, replacement.m_text);
    normalize();
}

void AttributedString::replaceCharacters(Range range, const QString& text)
{
    checkRange(range, "replaceCharactersInRange:withString:");
    // Plain text takes the attributes of the first replaced character, or of the one before
    // an insertion point.
    Attributes attributes;
    if (range.length > 0)
        attributes = attributesAtIndex(range.location);
    else if (range.location > 0)
        attributes = attributesAtIndex(range.location - 1);
    else if (!isEmpty())
        attributes = attributesAtIndex(0);
    replaceCharacters(range, AttributedString(text, attributes));
}

template <typename F>
void AttributedString::editAttributes(Range range, F&& edit)
{
    const std::size_t first = splitAt(range.location);
    const std::size_t last = splitAt(range.end());
    for (std::size_t i = first; i < last; ++i)
        edit(m_runs[i].attributes);
    normalize();
}

void AttributedString::setAttributes(const Attributes& attributes, Range range)
{
    checkRange(range, "setAttributes:range:");
    editAttributes(range, [&](Attributes& a) { a = attributes; });
}

void AttributedString::addAttribute(const QString& name, const QVariant& value, Range range)
{
    checkRange(range, "addAttribute:value:range:");
    editAttributes(range, [&](Attributes& a) { a.insert(name, value); });
}

void AttributedString::removeAttribute(const QString& name, Range range)
{
    checkRange(range, "removeAttribute:range:");
    editAttributes(range, [&](Attributes& a) { a.remove(name); });
}

void AttributedString::append(const AttributedString& other)
{
    replaceCharacters(Range{length(), 0}, other);
}
