#pragma once

#include "TSNumberFormatter.h"

// Currency amounts in the locale's currency pattern; prefix and suffix are not used.
class TSCurrencyFormatter : public TSNumberFormatter {
public:
    TSFormatterKind kind() const override { return TSFormatterKind::Currency; }
    TSCurrencyFormatter();
    TSCurrencyFormatter(int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat);
    ~TSCurrencyFormatter() override;

    // 2 decimals with grouping.
    static Ref<TSCurrencyFormatter> formatter();
    // 2 decimals, grouping as the user's currency format has it, the given negative format.
    static Ref<TSCurrencyFormatter> formatterWithNegativeFormat(int negativeFormat);
    static Ref<TSFormatter> subclassWithDictionaryRepresentation(const QVariantMap& dictionary);

    void initWithDictionaryRepresentation(const QVariantMap& dictionary) override;
    QVariantMap dictionaryRepresentation() const override;
    int formatterStyle() const override;

    // Null: the locale's own symbol.
    const QString& currencySymbol() const { return m_currencySymbol; }
    void setCurrencySymbol(const QString& currencySymbol);
    // The symbol shown: the own one when set, else the locale's currency symbol.
    QString formatterCurrencySymbol() const;

    bool isEqual(const TSFormatter* other) const override;
    std::size_t hash() const override;
    QVariant valueForKey(const QString& key) const override;
    void setValueForKey(const QVariant& value, const QString& key) override;

    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    Ref<TSFormatter> makeEmpty() const override;
    void takeSettings(const TSFormatter& other) override;
    std::unique_ptr<TSICUNumberFormat> buildFormatter() const override;

private:
    QString m_currencySymbol;
};
