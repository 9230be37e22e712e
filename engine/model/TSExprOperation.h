#pragma once

#include "TSExpression.h"

// A node that combines two operands: arithmetic (TSExprAdd ... TSExprPow), concatenation
// (TSExprConcat) and the comparisons (TSExprComparison.h). It prints as left operand,
// operator, right operand, with nothing in between; precedence lives in the tree's shape, and
// brackets the user typed are TSExprBracket nodes.
//
// A missing operand is the missing-operand node (TSExprNone): a null operand given to the
// constructor or a setter is stored as that node.
//
// Over matrices (ranges) an operation applies element by element: it is a matrix of its
// matrix operand's size (both operands of the same size when both are matrices), and its
// element at (x, y) is the same operation over the operands' elements there, a single operand
// standing for every element.
//
// Arithmetic reads both operands through doubleValue, so dates and times count as their
// serial day numbers and an error operand raises itself. A result that is not a finite number
// (an overflow, a NaN) is the "#NUM!" error; a division by zero is "#DIV/0!".
class TSExprOperation : public TSExpression {
public:
    explicit TSExprOperation(TSExpression* leftExpression = nullptr, TSExpression* rightExpression = nullptr);
    ~TSExprOperation() override;

    TSExpression* leftExpression() const { return m_left.get(); }
    void setLeftExpression(TSExpression* expression);
    TSExpression* rightExpression() const { return m_right.get(); }
    void setRightExpression(TSExpression* expression);

    // The operator text: null for the abstract kinds.
    QString operant() const;
    // The operator text for a locale: the symbol, or in the UniversalAccess locale the spoken
    // words with their surrounding blanks (" plus ").
    QString operantWithLocale(const QVariantMap& locale) const;

    // The same kind of operation over other operands.
    virtual Ref<TSExprOperation> makeOperation(TSExpression* leftExpression, TSExpression* rightExpression) const = 0;

    // Arithmetic answers: a number, never a date; a time when both operands are times.
    bool isNumber() const override { return true; }
    bool isTime() const override;
    QString stringValueWithLocaleIdentifier(const QString&) const override { return QString(); }

    bool isMatrix() const override;
    _TSSize matrixSize() const override;
    Ref<TSExpression> expressionAtMatrixX(int x, int y) const override;

    bool isTransient() const override;
    bool needUpdate() const override;
    bool containsReference() const override;
    void setCell(TSExpression* cell) override;
    using TSExpression::addObserver;
    using TSExpression::removeObserver;
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;
    // The references inside re-bind (the sheet replaced a cell they read).
    void updateReference() override;

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    void appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const override;
    bool containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression = nullptr) const override;
    void appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const override;
    Ref<TSExpression> replaceExpression(TSExpression* old, TSExpression* replacement) override;

    QStringList archiveClassChain() const override;
    // "leftExpression" and "rightExpression".
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    struct Operator {
        const char* className;
        const char* symbol;
        const char* spoken;
    };
    virtual const Operator& texts() const = 0;
    // A finite result, else the "#NUM!" error.
    static double finiteResult(double value);

private:
    Ref<TSExpression> m_left;
    Ref<TSExpression> m_right;
};

// left + right.
class TSExprAdd : public TSExprOperation {
public:
    using TSExprOperation::TSExprOperation;
    static Ref<TSExprAdd> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprAdd>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprAdd>(left, right); }
    double doubleValue() const override;
    bool plainNumber(double& value) const override;

protected:
    const Operator& texts() const override;
};

// left − right.
class TSExprSub : public TSExprOperation {
public:
    using TSExprOperation::TSExprOperation;
    static Ref<TSExprSub> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprSub>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprSub>(left, right); }
    double doubleValue() const override;
    bool plainNumber(double& value) const override;

protected:
    const Operator& texts() const override;
};

// left × right.
class TSExprMul : public TSExprOperation {
public:
    using TSExprOperation::TSExprOperation;
    static Ref<TSExprMul> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprMul>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprMul>(left, right); }
    double doubleValue() const override;
    bool plainNumber(double& value) const override;

protected:
    const Operator& texts() const override;
};

// left / right. The divisor is read first: a zero divisor raises "#DIV/0!" before the
// dividend is looked at.
class TSExprDiv : public TSExprOperation {
public:
    using TSExprOperation::TSExprOperation;
    static Ref<TSExprDiv> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprDiv>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprDiv>(left, right); }
    double doubleValue() const override;
    bool plainNumber(double& value) const override;

protected:
    const Operator& texts() const override;
};

// left raised to the power right (the exponent is read first); 0^0 is 1.
class TSExprPow : public TSExprOperation {
public:
    using TSExprOperation::TSExprOperation;
    static Ref<TSExprPow> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprPow>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprPow>(left, right); }
    double doubleValue() const override;
    bool plainNumber(double& value) const override;

protected:
    const Operator& texts() const override;
};

// The two operands' texts joined: a text or a boolean gives its text, an empty value
// nothing, a number literal its formula text and any other value its number in formula form
// (never in its cell's display format), in the locale of the workbook that owns the operand.
class TSExprConcat : public TSExprOperation {
public:
    using TSExprOperation::TSExprOperation;
    static Ref<TSExprConcat> operationWithLeftExpression(TSExpression* left, TSExpression* right) { return makeRef<TSExprConcat>(left, right); }
    Ref<TSExprOperation> makeOperation(TSExpression* left, TSExpression* right) const override { return makeRef<TSExprConcat>(left, right); }

    bool isNumber() const override { return false; }
    bool isString() const override { return true; }
    // A joined text has no number: "#VALUE!".
    double doubleValue() const override;
    bool booleanValue() const override;
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;

protected:
    const Operator& texts() const override;
};
