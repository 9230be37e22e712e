#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <vector>

// A text whose characters carry named attributes (a font under "NSFont", a placeholder
// marking under "placeholder"...), kept as runs: consecutive characters with equal
// attributes form one run. A value: copies are independent, and two strings are equal
// when their texts and the attributes of every character are.
//
// Positions and lengths count UTF-16 units, as QString does. A range that does not lie
// within the text raises the range exception (Exception::RangeError).
class AttributedString {
public:
    using Attributes = QVariantMap;

    struct Range {
        int location = 0;
        int length = 0;
        int end() const { return location + length; }
        friend bool operator==(const Range& a, const Range& b)
        {
            return a.location == b.location && a.length == b.length;
        }
    };

    struct Run {
        int length = 0;
        Attributes attributes;
        friend bool operator==(const Run& a, const Run& b) { return a.length == b.length && a.attributes == b.attributes; }
    };

    AttributedString() = default;
    explicit AttributedString(const QString& text, const Attributes& attributes = {});

    const QString& string() const { return m_text; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }
    // Runs in text order; they cover the text exactly, none is empty, neighbours differ.
    const std::vector<Run>& runs() const { return m_runs; }

    // The attributes at a position and the run they hold over.
    Attributes attributesAtIndex(int index, Range* effectiveRange = nullptr) const;
    // One attribute at a position (null when absent) and the longest range around it,
    // within `limit`, over which it has that value.
    QVariant attribute(const QString& name, int index, Range* longestEffectiveRange, Range limit) const;
    QVariant attribute(const QString& name, int index) const;

    void replaceCharacters(Range range, const AttributedString& replacement);
    void replaceCharacters(Range range, const QString& text);
    void setAttributes(const Attributes& attributes, Range range);
    void addAttribute(const QString& name, const QVariant& value, Range range);
    void removeAttribute(const QString& name, Range range);
    void append(const AttributedString& other);

    friend bool operator==(const AttributedString& a, const AttributedString& b)
    {
        return a.m_text == b.m_text && a.m_runs == b.m_runs;
    }
    friend bool operator!=(const AttributedString& a, const AttributedString& b) { return !(a == b); }

private:
    void checkRange(Range range, const char* operation) const;
    void checkIndex(int index, const char* operation) const;
    // Splits runs so that a run boundary falls at `position`; returns the index of the run
    // that starts there (runs.size() at the end).
    std::size_t splitAt(int position);
    void normalize();
    template <typename F>
    void editAttributes(Range range, F&& edit);

    QString m_text;
    std::vector<Run> m_runs;
};
