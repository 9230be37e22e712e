#pragma once

#include <QVariant>

// One entry of a column's distinct values (the autofilter's lists): a display text and the
// value it stands for. Either may be the null placeholder (TSStringAndValue::null()), which is
// not the same as no value at all (an invalid QVariant).
class TSStringAndValue {
public:
    TSStringAndValue() = default;
    TSStringAndValue(const QVariant& string, const QVariant& value) : m_string(string), m_value(value) {}

    // The placeholder for "no cell" or "no text".
    static QVariant null() { return QVariant::fromValue(nullptr); }
    static bool isNull(const QVariant& v) { return v.metaType().id() == QMetaType::Nullptr; }

    const QVariant& string() const { return m_string; }
    void setString(const QVariant& string) { m_string = string; }
    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }

    // A text is compared with the display text, anything else with the value; an invalid
    // QVariant (nothing) equals nothing.
    bool isEqual(const QVariant& other) const;

private:
    QVariant m_string;
    QVariant m_value;
};
