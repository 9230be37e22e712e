#include "TSExprNone.h"

#include "TSProcessShared.h"

TSExprNone* TSExprNone::noneExpression()
{
    static TSExprNone* const node = keepForProcess(new TSExprNone);
    return node;
}

QString TSExprNone::descriptionWithLocale(const QVariantMap&) const
{
    return QStringLiteral("");
}

QStringList TSExprNone::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprNone")} + TSExpression::archiveClassChain();
}
