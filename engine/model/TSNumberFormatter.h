#pragma once

#include "Observable.h"
#include "TSFormatter.h"

#include <memory>

class TSICUNumberFormat;

// Numbers with fixed decimals, grouping, negative and zero forms, prefix and suffix; the base
// of the percent, scientific and currency formats.
class TSNumberFormatter : public TSFormatter, public Observable {
public:
    TSFormatterKind kind() const override { return TSFormatterKind::Number; }
    // Bits of negativeFormat.
    enum NegativeFormat : int {
        NegativeRed = 1,         // red text
        NegativeNoMinus = 16,    // no minus sign
        NegativeParentheses = 32 // between parentheses
    };
    // zeroFormat: zero shows as empty text.
    static constexpr int ZeroEmpty = 1;

    TSNumberFormatter();
    TSNumberFormatter(int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat,
        const QString& prefix, const QString& suffix);
    ~TSNumberFormatter() override;

    // 2 decimals; grouping as the user's currency format has it.
    static Ref<TSNumberFormatter> formatter();
    static Ref<TSNumberFormatter> formatterWithDecimals(int decimals, bool thousandsSeparator = false, int negativeFormat = 0);
    static Ref<TSFormatter> subclassWithDictionaryRepresentation(const QVariantMap& dictionary);
    // One number with the given decimals and grouping (the spreadsheet function FIXED).
    static QString stringWithDoubleDecimals(double value, int decimals, bool thousandsSeparators, const QString& localeIdentifier);

    void initWithDictionaryRepresentation(const QVariantMap& dictionary) override;
    QVariantMap dictionaryRepresentation() const override;

    // The ICU number style the format starts from (UNumberFormatStyle: decimal 1, currency 2,
    // scientific 4).
    virtual int formatterStyle() const;
    void createFormatter() override;
    void invalidateFormatter() override;

    // Text attributes for negative values: {"NSColor": red QColor} with the red bit, else empty.
    // Observers of "textAttributesForNegativeValues" are told whenever the format is rebuilt.
    const QVariantMap& textAttributesForNegativeValues() const { return m_textAttributesForNegativeValues; }
    void setTextAttributesForNegativeValues(const QVariantMap& attributes);
    static ObservationKey textAttributesForNegativeValuesKey();

    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    bool isThousandsSeparator() const { return m_thousandsSeparator; }
    void setThousandsSeparator(bool thousandsSeparator);
    int negativeFormat() const { return m_negativeFormat; }
    void setNegativeFormat(int negativeFormat);
    int zeroFormat() const { return m_zeroFormat; }
    void setZeroFormat(int zeroFormat);
    const QString& prefix() const { return m_prefix; }
    void setPrefix(const QString& prefix);
    const QString& suffix() const { return m_suffix; }
    void setSuffix(const QString& suffix);

    QString stringWithDouble(double value, double dateOffset, const QVariantMap& locale) const override;
    // The serial day number of the date, as a number.
    QString stringWithDate(const QDateTime& date, double dateOffset, const QVariantMap& locale) const override;
    // The number pattern (UTS #35); null when the format cannot be built.
    QString formatString() const;

    bool isEqual(const TSFormatter* other) const override;
    std::size_t hash() const override;
    QVariant valueForKey(const QString& key) const override;
    void setValueForKey(const QVariant& value, const QString& key) override;

    QStringList archiveClassChain() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    // More fraction digits than ICU shows: the format cannot be built.
    static constexpr int MaxDecimals = 999;

    // For subclasses, which build their format once their own construction is done.
    struct Unbuilt {};
    TSNumberFormatter(Unbuilt, int decimals, bool thousandsSeparator, int negativeFormat, int zeroFormat,
        const QString& prefix, const QString& suffix);

    Ref<TSFormatter> makeEmpty() const override;
    void takeSettings(const TSFormatter& other) override;
    // The ICU format of the current settings; null when it cannot be built.
    virtual std::unique_ptr<TSICUNumberFormat> buildFormatter() const;
    // The pattern of the settings around the digits: the class token follows the digits, and
    // literal text (a fixed exponent) goes before the suffix.
    QString buildPattern(const QString& classToken, const QString& literalBeforeSuffix) const;
    // The built format, or a transient one when it was dropped (null when none can be built).
    const TSICUNumberFormat* currentFormatter(std::unique_ptr<TSICUNumberFormat>& transient) const;
    // The text of the zero format, or null when the value shows normally.
    QString zeroText(double value) const;
    void settingChanged();
    // An ICU decimal format (of formatterStyle()) with the pattern, the minus sign "-" and,
    // as asked, at most `decimals` fraction digits rounded half up and the exponent symbol "E".
    std::unique_ptr<TSICUNumberFormat> buildDecimalFormatter(const QString& pattern, bool decimalsHalfUp, bool exponentSymbol) const;
    // Whether a new number format groups digits: as the user's positive currency format does.
    static bool defaultThousandsSeparator();
    // Quoted literal text of a pattern, every apostrophe doubled so that it shows as typed.
    static QString quotedLiteral(const QString& text);

private:
    int m_decimals = 0;
    bool m_thousandsSeparator = false;
    int m_negativeFormat = 0;
    int m_zeroFormat = 0;
    QString m_prefix;
    QString m_suffix;
    QVariantMap m_textAttributesForNegativeValues;
    std::unique_ptr<TSICUNumberFormat> m_formatter;
    // The built format's texts written by hand, when they agree with ICU's.
    struct HandWritten;
    std::unique_ptr<const HandWritten> m_handWritten;
};
