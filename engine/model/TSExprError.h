#pragma once

#include "TSExpression.h"

class Exception;
class TSExprList;

// The userInfo key under which a raised error carries its node.
inline const QString TSExprErrorKey = QStringLiteral("exprError");

// A spreadsheet error value ("#DIV/0!", "#VALUE!" ...). The same node is a cell's value, a
// literal in a formula and the payload of the exception that abandons an evaluation: every
// typed accessor but isError, error, isBoolean, isTime and isEmpty raises the node as an
// Exception named exceptionName() whose userInfo holds it under "exprError". Nothing between
// the failing node and the evaluating cell catches it.
//
// Each kind but the two per-call ones (TSExprFuncNotAvailable, TSExprWrongNumberOfArguments)
// has one shared value, made on first use and kept for the process.
class TSExprError : public TSExpression {
public:
    TSExprError();
    ~TSExprError() override;

    // The shared generic value "#ERROR!". Each kind with a shared value hides this with its
    // own; the two per-call kinds answer the generic one.
    static TSExprError* sharedInstance();

    QString errorString() const;
    QString exceptionName() const;
    virtual QString reason() const;

    // The details given at creation plus "exprError" = this node.
    QVariantMap userInfo() const;
    void setUserInfo(const QVariantMap& userInfo);
    [[noreturn]] void raiseException() const;

    // The shared value with that exception name; "#N/A!" when none has it.
    static TSExprError* expressionWithName(const QString& exceptionName);
    // The shared value with that cell text, or nullptr ("#NAME?" is the wrong-name value).
    static TSExprError* expressionWithErrorString(const QString& errorString);
    // The error node a raised exception carries, or nullptr when it is not an error value.
    static TSExprError* errorFromException(const Exception& exception);

    bool isError() const override { return true; }
    TSExprError* error() const override;
    bool isString() const override;
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isNumber() const override;
    double doubleValue() const override;
    bool booleanValue() const override;
    bool isDate() const override;
    QDateTime dateValue() const override;

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    QString content() const override;
    // Error values never read their sheet; keeping none spares the shared values from holding
    // a closed workbook alive.
    void setSheet(TSSheet*) override {}

    QStringList archiveClassChain() const override;

protected:
    struct Texts {
        const char* className;
        const char* errorString;
        const char* exceptionName;
        const char* reason;
    };
    virtual const Texts& texts() const;

private:
    QVariantMap m_userInfo;
};

// "#REF!": a reference to a deleted row, column or cell.
class TSExprBrokenReference : public TSExprError {
public:
    static TSExprBrokenReference* sharedInstance();
protected:
    const Texts& texts() const override;
};

// "#VALUE!": a value of the wrong kind.
class TSExprWrongDataType : public TSExprError {
public:
    static TSExprWrongDataType* sharedInstance();
    static Ref<TSExprWrongDataType> wrongDataTypeWithUserInfo(const QVariantMap& userInfo);
protected:
    const Texts& texts() const override;
};

// "#DIV/0!".
class TSExprDivisionNull : public TSExprError {
public:
    static TSExprDivisionNull* sharedInstance();
protected:
    const Texts& texts() const override;
};

// "#NUM!": a number outside the range a function accepts.
class TSExprValueRange : public TSExprError {
public:
    static TSExprValueRange* sharedInstance();
    static Ref<TSExprValueRange> valueRangeWithUserInfo(const QVariantMap& userInfo);
protected:
    const Texts& texts() const override;
};

// "#NULL!": areas that do not intersect.
class TSExprNullError : public TSExprError {
public:
    static TSExprNullError* sharedInstance();
protected:
    const Texts& texts() const override;
};

// "#NAME?": an unknown function or range name typed as such.
class TSExprWrongName : public TSExprError {
public:
    static TSExprWrongName* sharedInstance();
    static Ref<TSExprWrongName> wrongNameWithUserInfo(const QVariantMap& userInfo);
protected:
    const Texts& texts() const override;
};

// "#N/A!".
class TSExprNotAvailable : public TSExprError {
public:
    static TSExprNotAvailable* sharedInstance();
    static Ref<TSExprNotAvailable> notAvailableWithUserInfo(const QVariantMap& userInfo);
protected:
    const Texts& texts() const override;
};

// The two kinds made per function call: they keep the call as typed (name and argument
// list), so the formula still prints and edits as it was written. Not an archived class of
// its own.
class TSExprCallError : public TSExprError {
public:
    ~TSExprCallError() override;

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The argument list, or nullptr.
    TSExprList* parameter() const { return m_parameter.get(); }
    void setParameter(TSExprList* parameter);

    QString reason() const override;
    // "name(arguments)", or "name()" without an argument list.
    QString descriptionWithLocale(const QVariantMap& locale) const override;
    void appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const override;
    // A call prints as a formula: "=" and the call.
    QString content() const override;

    // "name" and "parameter", so that a copy still shows the call as typed.
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

protected:
    TSExprCallError(const QString& name, TSExprList* parameter);

private:
    QString m_name;
    Ref<TSExprList> m_parameter;
};

// "#NAME?" for a call of a function that is not available.
class TSExprFuncNotAvailable : public TSExprCallError {
public:
    explicit TSExprFuncNotAvailable(const QString& name = QString(), TSExprList* parameter = nullptr);
    static Ref<TSExprFuncNotAvailable> functionNotAvailableWithName(const QString& name, TSExprList* parameter);
    SearchedKind searchedKind() const override { return SearchedKind::FunctionNotAvailable; }
protected:
    const Texts& texts() const override;
};

// "#ARG!" for a call with a wrong number of arguments.
class TSExprWrongNumberOfArguments : public TSExprCallError {
public:
    explicit TSExprWrongNumberOfArguments(const QString& name = QString(), TSExprList* parameter = nullptr);
    static Ref<TSExprWrongNumberOfArguments> wrongNumberOfArgumentsWithName(const QString& name, TSExprList* parameter);
protected:
    const Texts& texts() const override;
};
