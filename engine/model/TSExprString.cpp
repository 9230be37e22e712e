#include "TSExprString.h"

TSExprString::TSExprString(const QString& string)
    : m_string(string)
{
}

Ref<TSExprString> TSExprString::stringWithString(const QString& string)
{
    return makeRef<TSExprString>(string);
}

QString TSExprString::descriptionWithLocale(const QVariantMap&) const
{
    return m_quoted ? QLatin1Char('\'') + m_string : m_string;
}

QString TSExprString::content() const
{
    return literalContent();
}

QStringList TSExprString::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprString")} + TSExpression::archiveClassChain();
}

void TSExprString::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeString(m_string, QStringLiteral("string"));
    coder.encodeBool(m_quoted, QStringLiteral("quoted"));
}

void TSExprString::initWithCoder(KeyedUnarchiver& coder)
{
    m_string = coder.decodeString(QStringLiteral("string"));
    m_quoted = coder.decodeBool(QStringLiteral("quoted"));
}
