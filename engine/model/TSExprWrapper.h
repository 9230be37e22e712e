#pragma once

#include "TSExpression.h"

// A node with one child that changes how the child prints or what it is worth: brackets kept
// from the typed formula, unary minus and plus, the percent sign and the quotes around a text
// (TSExprQuote.h). The plain wrapper prints and answers exactly as its child.
//
// Every kind answers the typed-value protocol by asking its child, except where its own
// meaning changes the value. Over a matrix child it is a matrix too, its element at (x, y)
// the same kind of wrapper around the child's element there, so a negated range is negated
// element by element. A null child is stored as the missing-operand node.
class TSExprWrapper : public TSExpression {
public:
    explicit TSExprWrapper(TSExpression* expression = nullptr);
    ~TSExprWrapper() override;
    static Ref<TSExprWrapper> wrapperForExpression(TSExpression* expression) { return makeRef<TSExprWrapper>(expression); }

    TSExpression* expression() const { return m_expression.get(); }
    void setExpression(TSExpression* expression);
    // The characters the kind adds around or before its child: "()", "-", "+", " %" or two
    // double quotes; null for the plain wrapper.
    QString wrapString() const;
    // The same kind of wrapper around another child.
    virtual Ref<TSExprWrapper> makeWrapper(TSExpression* expression) const { return makeRef<TSExprWrapper>(expression); }

    bool isMatrix() const override;
    _TSSize matrixSize() const override;
    Ref<TSExpression> expressionAtMatrixX(int x, int y) const override;
    bool isTransient() const override;
    bool needUpdate() const override;
    bool containsReference() const override;

    bool isString() const override;
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isBoolean() const override;
    bool booleanValue() const override;
    bool isNumber() const override;
    double doubleValue() const override;
    bool isTime() const override;
    bool isDate() const override;
    QDateTime dateValue() const override;

    void setCell(TSExpression* cell) override;
    using TSExpression::addObserver;
    using TSExpression::removeObserver;
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;
    // The references inside re-bind (the sheet replaced a cell they read).
    void updateReference() override;

    // The spoken form in the UniversalAccess locale where the kind has one; otherwise the wrap
    // string's first character, the child's text and its second character ("(1+2)", "-A1").
    QString descriptionWithLocale(const QVariantMap& locale) const override;
    void appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const override;
    bool containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression = nullptr) const override;
    void appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const override;
    Ref<TSExpression> replaceExpression(TSExpression* old, TSExpression* replacement) override;

    QStringList archiveClassChain() const override;
    // "expression".
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    struct Wrap {
        const char* className;
        const char* wrapString;
        // The UniversalAccess text with %1 for the child's text, or nullptr.
        const char* spoken;
    };
    virtual const Wrap& texts() const;

private:
    Ref<TSExpression> m_expression;
};

// Brackets the user typed: "(child)".
class TSExprBracket : public TSExprWrapper {
public:
    using TSExprWrapper::TSExprWrapper;
    static Ref<TSExprBracket> wrapperForExpression(TSExpression* expression) { return makeRef<TSExprBracket>(expression); }
    Ref<TSExprWrapper> makeWrapper(TSExpression* expression) const override { return makeRef<TSExprBracket>(expression); }
    bool plainNumber(double& value) const override { return expression()->plainNumber(value); }

protected:
    const Wrap& texts() const override;
};

// Unary minus: the child's number negated (0 gives -0.0); a date reads as the date of the
// negated serial.
class TSExprMinus : public TSExprWrapper {
public:
    using TSExprWrapper::TSExprWrapper;
    static Ref<TSExprMinus> wrapperForExpression(TSExpression* expression) { return makeRef<TSExprMinus>(expression); }
    Ref<TSExprWrapper> makeWrapper(TSExpression* expression) const override { return makeRef<TSExprMinus>(expression); }

    double doubleValue() const override;
    bool plainNumber(double& value) const override;
    QDateTime dateValue() const override;

protected:
    const Wrap& texts() const override;
};

// Unary plus: the child's value.
class TSExprPlus : public TSExprWrapper {
public:
    using TSExprWrapper::TSExprWrapper;
    static Ref<TSExprPlus> wrapperForExpression(TSExpression* expression) { return makeRef<TSExprPlus>(expression); }
    Ref<TSExprWrapper> makeWrapper(TSExpression* expression) const override { return makeRef<TSExprPlus>(expression); }
    bool plainNumber(double& value) const override { return expression()->plainNumber(value); }

protected:
    const Wrap& texts() const override;
};

// A number typed with a trailing "%": the child's number divided by 100. It prints as the
// child followed by "%" in every locale, and the cell editor shows it without "=".
class TSExprPercent : public TSExprWrapper {
public:
    using TSExprWrapper::TSExprWrapper;
    static Ref<TSExprPercent> wrapperForExpression(TSExpression* expression) { return makeRef<TSExprPercent>(expression); }
    Ref<TSExprWrapper> makeWrapper(TSExpression* expression) const override { return makeRef<TSExprPercent>(expression); }

    double doubleValue() const override;
    bool plainNumber(double& value) const override;
    QString descriptionWithLocale(const QVariantMap& locale) const override;
    void appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const override;
    QString content() const override;

protected:
    const Wrap& texts() const override;
};
