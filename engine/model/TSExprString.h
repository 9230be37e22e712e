#pragma once

#include "TSExpression.h"

// A text literal. A quoted (forced) text was typed with a leading apostrophe and prints
// with it; its text value has none.
class TSExprString : public TSExpression {
public:
    explicit TSExprString(const QString& string = QString());
    static Ref<TSExprString> stringWithString(const QString& string);

    const QString& string() const { return m_string; }
    void setString(const QString& string) { m_string = string; }
    bool isQuoted() const { return m_quoted; }
    void setQuoted(bool quoted) { m_quoted = quoted; }

    bool isResult() const override { return true; }
    bool isReusable() const override { return true; }
    bool isPlainConstant() const override { return !m_quoted; }
    bool isString() const override { return true; }
    QString stringValue() const override { return m_string; }
    QString stringValueWithLocaleIdentifier(const QString&) const override { return m_string; }

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    QString content() const override;

    QStringList archiveClassChain() const override;
    // "string" and "quoted".
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QString m_string;
    bool m_quoted = false;
};
