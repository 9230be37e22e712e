#include "TSExprEmptyCell.h"

#include "TSProcessShared.h"

TSExprEmptyCell* TSExprEmptyCell::emptyCellExpression()
{
    static TSExprEmptyCell* const node = keepForProcess(new TSExprEmptyCell);
    return node;
}

QString TSExprEmptyCell::descriptionWithLocale(const QVariantMap&) const
{
    return QStringLiteral("");
}

QStringList TSExprEmptyCell::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprEmptyCell")} + TSExpression::archiveClassChain();
}

TSExprEmptyMergedCell* TSExprEmptyMergedCell::emptyMergedCellExpression()
{
    static TSExprEmptyMergedCell* const node = keepForProcess(new TSExprEmptyMergedCell);
    return node;
}

QStringList TSExprEmptyMergedCell::archiveClassChain() const
{
    return QStringList{QStringLiteral("TSExprEmptyMergedCell")} + TSExprEmptyCell::archiveClassChain();
}
