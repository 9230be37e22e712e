#pragma once

#include "TSExpression.h"

// The two boolean literals. They print as "TRUE" and "FALSE" in the internal locale and
// with the current display texts (translatable, see setTrueStringValue) everywhere else.
// A boolean literal has no numeric value: doubleValue raises "#VALUE!".
class TSExprBoolean : public TSExpression {
public:
    static TSExprBoolean* booleanTrue();
    static TSExprBoolean* booleanFalse();
    // The literal whose text in the locale equals the upper-cased text; nullptr otherwise
    // (also for a null or empty text).
    static TSExprBoolean* booleanWithString(const QString& text, const QVariantMap& locale);

    // The current display texts, "TRUE" and "FALSE" at start.
    static QString trueStringValue();
    static QString falseStringValue();
    static void setTrueStringValue(const QString& text);
    // With translated function names on, takes the texts from the "Functions" string table.
    static void initStringValues();
    static void setFalseStringValue(const QString& text);

    bool isResult() const override { return true; }
    bool isReusable() const override { return true; }
    bool isBoolean() const override { return true; }
    bool booleanValue() const override { return m_value; }
    // The current display text, whatever the locale identifier.
    QString stringValue() const override { return stringValueWithLocaleIdentifier(QString()); }
    QString stringValueWithLocaleIdentifier(const QString&) const override;

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    QString content() const override;
    // The literals never read their sheet and are shared by every workbook.
    void setSheet(TSSheet*) override {}

    QStringList archiveClassChain() const override;
    // "value": without it a copy could not tell TRUE from FALSE.
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

    // Only for the two literals and for decoding, which needs a fresh node to fill.
    explicit TSExprBoolean(bool value = false);

private:
    bool m_value;
};
