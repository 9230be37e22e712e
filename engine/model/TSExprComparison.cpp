#include "TSExprComparison.h"

#include "TSExprNone.h"

int TSExprComparison::compare() const
{
    return leftExpression()->compare(rightExpression());
}

int TSExprComparison::compare(const TSExpression* value) const
{
    // The value stands in for the missing left operand without changing the node, so that a
    // criterion shared by several tests never shows a value it does not hold.
    if (leftExpression() == TSExprNone::noneExpression())
        return holdsFor(value->compare(rightExpression())) ? 0 : -1;
    return TSExpression::compare(value);
}

QString TSExprComparison::stringValueWithLocaleIdentifier(const QString&) const
{
    return holds() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

const TSExprOperation::Operator& TSExprEqual::texts() const
{
    static const Operator texts{"TSExprEqual", "=", " equal to "};
    return texts;
}

const TSExprOperation::Operator& TSExprNotEqual::texts() const
{
    static const Operator texts{"TSExprNotEqual", "!=", " not equal to "};
    return texts;
}

const TSExprOperation::Operator& TSExprGreaterThan::texts() const
{
    static const Operator texts{"TSExprGreaterThan", ">", " greater than "};
    return texts;
}

const TSExprOperation::Operator& TSExprLessThan::texts() const
{
    static const Operator texts{"TSExprLessThan", "<", " less than "};
    return texts;
}

const TSExprOperation::Operator& TSExprGreaterThanOrEqual::texts() const
{
    static const Operator texts{"TSExprGreaterThanOrEqual", ">=", " greater than or equal to "};
    return texts;
}

const TSExprOperation::Operator& TSExprLessThanOrEqual::texts() const
{
    static const Operator texts{"TSExprLessThanOrEqual", "<=", " less than or equal to "};
    return texts;
}
