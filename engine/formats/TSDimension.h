#pragma once

#include <QString>

// A length as written in a file ("2.258cm", "22.58mm", "0.1783in", "12pt", "1pc"), read in a
// chosen unit.
class TSDimension {
public:
    enum Unit { Points = 0, Centimetres = 1, Inches = 2, Millimetres = 3, Picas = 4 };

    TSDimension() = default;
    explicit TSDimension(const QString& text) { parseString(text); }
    static TSDimension dimensionWithString(const QString& text) { return TSDimension(text); }

    // True when the text starts with a number. "cm", "mm", "in", "pc" and "pt" after it choose
    // the unit (in any case); any other word, or none, means points.
    bool parseString(const QString& text);

    float value() const { return m_value; }
    int type() const { return m_type; }
    // Converted values are rounded half up to hundredths of the target unit.
    float valueInPoint() const;
    float valueInCm() const;
    float valueInInch() const;

private:
    float m_value = 0.0f;
    int m_type = Points;
};
