#pragma once

#include "TSExprOperation.h"

// The six comparisons. Each compares its left operand with its right by the three-way
// compare of TSExpression (texts case-insensitively, booleans and numbers numerically within
// the print tolerance, numbers and dates by date, empty values first, other mixtures
// "#VALUE!") and holds for some of the three results. The value is a boolean that also reads
// as the number 1 or 0 and as the text "TRUE" or "FALSE" in every language.
//
// A comparison whose left operand is the missing-operand node is a criterion (">5" as a
// function argument): compare(value) tests a value against it.
class TSExprComparison : public TSExprOperation {
public:
    using TSExprOperation::TSExprOperation;

    // The three-way comparison of the left operand with the right.
    int compare() const;
    // The criterion test: for a criterion, 0 when the comparison holds with `value` in place of
    // the missing left operand and -1 when it does not (the node is not changed); for any other
    // comparison, the three-way comparison of this node with the value.
    int compare(const TSExpression* value) const override;
    // Whether the comparison holds: its kind's truth for the current operands.
    bool holds() const { return holdsFor(compare()); }

    bool isBoolean() const override { return true; }
    bool booleanValue() const override { return holds(); }
    double doubleValue() const override { return holds() ? 1.0 : 0.0; }
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    // Whether the kind holds for a three-way result (-1, 0, 1).
    virtual bool holdsFor(int order) const = 0;
};

// "=": the comparison is 0.
class TSExprEqual : public TSExprComparison {
public:
    using TSExprComparison::TSExprComparison;
    static Ref<TSExprEqual> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprEqual>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprEqual>(left, right); }

protected:
    bool holdsFor(int order) const override { return order == 0; }
    const Operator& texts() const override;
};

// "!=": the comparison is not 0.
class TSExprNotEqual : public TSExprComparison {
public:
    using TSExprComparison::TSExprComparison;
    static Ref<TSExprNotEqual> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprNotEqual>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprNotEqual>(left, right); }

protected:
    bool holdsFor(int order) const override { return order != 0; }
    const Operator& texts() const override;
};

// ">": the comparison is 1.
class TSExprGreaterThan : public TSExprComparison {
public:
    using TSExprComparison::TSExprComparison;
    static Ref<TSExprGreaterThan> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprGreaterThan>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprGreaterThan>(left, right); }

protected:
    bool holdsFor(int order) const override { return order == 1; }
    const Operator& texts() const override;
};

// "<": the comparison is -1.
class TSExprLessThan : public TSExprComparison {
public:
    using TSExprComparison::TSExprComparison;
    static Ref<TSExprLessThan> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprLessThan>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprLessThan>(left, right); }

protected:
    bool holdsFor(int order) const override { return order == -1; }
    const Operator& texts() const override;
};

// ">=": the comparison is 0 or 1.
class TSExprGreaterThanOrEqual : public TSExprComparison {
public:
    using TSExprComparison::TSExprComparison;
    static Ref<TSExprGreaterThanOrEqual> operationWithLeftExpression(TSExpression* left, TSExpression* right)
    {
        return makeRef<TSExprGreaterThanOrEqual>(left, right);
    }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override
    {
        return makeRef<TSExprGreaterThanOrEqual>(left, right);
    }

protected:
    bool holdsFor(int order) const override { return order >= 0; }
    const Operator& texts() const override;
};

// "<=": the comparison is -1 or 0.
class TSExprLessThanOrEqual : public TSExprComparison {
public:
    using TSExprComparison::TSExprComparison;
    static Ref<TSExprLessThanOrEqual> operationWithLeftExpression(TSExpression* left, TSExpression* right)
    {
        return makeRef<TSExprLessThanOrEqual>(left, right);
    }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override
    {
        return makeRef<TSExprLessThanOrEqual>(left, right);
    }

protected:
    bool holdsFor(int order) const override { return order <= 0; }
    const Operator& texts() const override;
};
