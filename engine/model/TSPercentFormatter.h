#pragma once

#include "TSNumberFormatter.h"

// Percentages: the value times 100 with the locale's percent sign.
class TSPercentFormatter : public TSNumberFormatter {
public:
    TSFormatterKind kind() const override { return TSFormatterKind::Percent; }
    TSPercentFormatter();
    TSPercentFormatter(int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat,
        const QString& prefix = QString(), const QString& suffix = QString());
    ~TSPercentFormatter() override;

    // 2 decimals, no grouping.
    static Ref<TSPercentFormatter> formatter();
    static Ref<TSFormatter> subclassWithDictionaryRepresentation(const QVariantMap& dictionary);

    QStringList archiveClassChain() const override;

protected:
    Ref<TSFormatter> makeEmpty() const override;
    std::unique_ptr<TSICUNumberFormat> buildFormatter() const override;
};
