#pragma once

#include <QString>
#include <optional>

// Numbers in the inspectors' fields, by a format of up to three sections, "positive;zero;
// negative" ("0.00;0.00;-0.00", "0.## cm;0 cm;-0.## cm"): each section is literal text around
// one number pattern of "0" before and "0" or "#" after the decimal point. A single section
// serves every sign, negatives with a minus in front. Separators are the locale's.
class PLNumberFormatter {
public:
    explicit PLNumberFormatter(const QString& format = QStringLiteral("0.##"));

    const QString& format() const { return m_format; }
    QString stringFromNumber(double value) const;
    // Reads what a user typed: a number with or without a section's text around it, in the
    // locale's form or with a point; nothing for other text.
    std::optional<double> numberFromString(const QString& text) const;

private:
    struct Section {
        QString prefix;
        QString suffix;
        int minimumFractionDigits = 0;
        int maximumFractionDigits = 0;
        bool valid = false;
    };
    static Section parseSection(const QString& text);
    QString formatSection(const Section& section, double magnitude) const;

    QString m_format;
    Section m_positive;
    Section m_zero;
    Section m_negative;
    bool m_explicitNegative = false;
};
