#pragma once

#include "TSExpression.h"

// A number literal.
class TSExprNumber : public TSExpression {
public:
    explicit TSExprNumber(double value = 0.0);
    static Ref<TSExprNumber> numberWithDouble(double value);
    // The decimal number at the start of the text (leading blanks skipped, "." as decimal
    // point, 0 when there is none), negated when `negative` is set; the flag is not kept.
    static Ref<TSExprNumber> numberWithString(const QString& text, bool negative);

    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }
    // The literal was typed with a leading minus sign.
    bool isNegative() const { return m_nodeFlags.negative; }
    void setNegative(bool negative) { m_nodeFlags.negative = negative; }

    // Formula text of a number for a locale dictionary (an empty one: the user's settings):
    // at least one integer digit, up to 20 fraction digits without trailing zeros, no
    // grouping, the locale's decimal separator and negative prefix and suffix; 0 and -0
    // print "0". Safe from any thread.
    static QString descriptionWithLocale(const QVariantMap& locale, double value);
    QString descriptionWithLocale(const QVariantMap& locale) const override;
    QString content() const override;

    bool isResult() const override { return true; }
    bool isReusable() const override { return true; }
    bool isPlainConstant() const override { return !m_nodeFlags.negative; }
    bool isNumber() const override { return true; }
    double doubleValue() const override { return m_value; }
    bool plainNumber(double& value) const override
    {
        value = m_value;
        return true;
    }
    QString stringValueWithLocaleIdentifier(const QString&) const override { return QString(); }

    QStringList archiveClassChain() const override;
    // "value"; the negative flag is not archived.
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    double m_value;
};

// A number typed with an exponent (1.5E3); it prints with the same exponent.
class TSExprScientific : public TSExprNumber {
public:
    explicit TSExprScientific(double value = 0.0, int exponent = 0);
    static Ref<TSExprScientific> numberWithDouble(double value, int exponent = 0);

    int exponent() const { return m_exponent; }
    void setExponent(int exponent) { m_exponent = exponent; }

    // Its exponent is part of what it shows.
    bool isPlainConstant() const override { return false; }
    // A cell shows it with its exponent: the typed values decide.
    bool plainNumber(double&) const override { return false; }

    // The mantissa value / 10^exponent printed as a number, then "E" and the exponent.
    QString descriptionWithLocale(const QVariantMap& locale) const override;

    // Archived as a number: a decoded one has exponent 0.
    QStringList archiveClassChain() const override;

private:
    int m_exponent;
};
