#pragma once

#include "TSFormatter.h"

#include <memory>

// The general format that every new style starts with: up to nine fraction digits, fewer
// as the integer part grows, and exponent notation from 1e11 on (by magnitude, so negative
// numbers switch as their absolute value does).
class TSStandardFormatter : public TSFormatter {
public:
    TSFormatterKind kind() const override { return TSFormatterKind::Standard; }
    TSStandardFormatter();
    ~TSStandardFormatter() override;

    // The one shared instance (made on first use, kept for the process).
    static TSStandardFormatter* formatter();
    // The shared instance of the class; the dictionary is not read.
    static Ref<TSFormatter> subclassWithDictionaryRepresentation(const QVariantMap& dictionary);

    void createFormatter() override;
    QString stringWithDouble(double value, double dateOffset, const QVariantMap& locale) const override;
    // The same form with at most that many fraction digits (of the mantissa, in exponent
    // form): fewer decimals for a number too wide for its cell.
    QString stringWithDouble(double value, int mostFractionDigits) const;
    QString stringWithDate(const QDateTime& date, double dateOffset, const QVariantMap& locale) const override;

    QStringList archiveClassChain() const override;

protected:
    Ref<TSFormatter> makeEmpty() const override;

private:
    struct Engine;
    std::unique_ptr<const Engine> m_engine;
};
