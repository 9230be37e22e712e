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
