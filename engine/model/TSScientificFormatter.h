#pragma once

#include "TSNumberFormatter.h"

#include <mutex>
#include <unordered_map>

// Exponent notation: "0.00E00" for two decimals.
class TSScientificFormatter : public TSNumberFormatter {
public:
    TSFormatterKind kind() const override { return TSFormatterKind::Scientific; }
    TSScientificFormatter();
    TSScientificFormatter(int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat,
        const QString& prefix = QString(), const QString& suffix = QString());
    ~TSScientificFormatter() override;

    // 2 decimals, no grouping.
    static Ref<TSScientificFormatter> formatter();
    static Ref<TSFormatter> subclassWithDictionaryRepresentation(const QVariantMap& dictionary);

    int formatterStyle() const override;
    void createFormatter() override;
    void invalidateFormatter() override;

    // The value with a fixed exponent, as it was typed ("1.23E3" for 1234 with exponent 3 and
    // 2 decimals); exponent 0 formats as usual. The zero format does not apply.
    QString stringWithDoubleExponent(double value, int exponent, double dateOffset, const QVariantMap& locale) const;

    QStringList archiveClassChain() const override;

protected:
    Ref<TSFormatter> makeEmpty() const override;
    std::unique_ptr<TSICUNumberFormat> buildFormatter() const override;

private:
    // Formats of fixed exponents, made on first use (from any thread) and kept until a
    // setting changes.
    mutable std::mutex m_exponentMutex;
    mutable std::unordered_map<int, std::unique_ptr<TSICUNumberFormat>> m_exponentFormatters;
};
