#pragma once

#include "TSExpression.h"
#include "TSParameterDescription.h"

#include <initializer_list>
#include <memory>

class TSExprList;
class TSExpressionMatrix;

// The base of the built-in functions. A call node holds its argument list and computes its
// value afresh on every typed question; the class answers only the accessors that fit its
// result (the category bases in TSFunctionCategories.h supply the usual ones).
//
// The class side is static and hidden by each function class: intName (the upper-case
// internal name), className (the stored class name), functionCategory (category bits),
// parameterDescriptions (nullptr for none) and, optionally, validateParameter (the argument
// list, or nullptr for a call without one; false makes the call "#ARG!"). TSFunctionClasses.cpp
// registers every class with the parser's function registry and the unarchiver.
//
// Argument errors are raised as error values whose userInfo names the function ("class",
// "object"), the argument index ("index") and the argument ("parameter").
class TSFunction : public TSExpression {
public:
    explicit TSFunction(TSExprList* parameter = nullptr);
    ~TSFunction() override;

    // --- Class side ----------------------------------------------------------------------
    static QString intName() { return QString(); }
    static QString className() { return QStringLiteral("TSFunction"); }
    static int functionCategory() { return 0; }
    static const TSParameterDescriptions* parameterDescriptions() { return nullptr; }
    // The name shown and printed for a locale dictionary: the translation from the
    // "Functions" string table when function names are translated and the dictionary allows
    // it, else the internal name.
    static QString functionNameWithLocale(const QString& intName, const QVariantMap& locale);

    // The class side as seen from a node.
    virtual QString functionIntName() const { return intName(); }
    // A node of the same class over another argument list (tree rewrites).
    virtual Ref<TSFunction> makeFunction(TSExprList* parameter) const;

    // --- Arguments -------------------------------------------------------------------------
    // The argument list; nullptr for a call written without arguments.
    TSExprList* parameter() const { return m_parameter.get(); }
    void setParameter(TSExprList* parameter);
    int count() const;
    // Argument i, counted from 0; an index beyond the list raises "NSRangeException".
    TSExpression* expressionAtIndex(int index) const;

    // The argument's number: 0 when it is empty or not a number (text gives 0, no error); an
    // error value, or a cell showing one, raises that error.
    double doubleValueAtIndex(int index) const;
    // The numbers of the flattened argument in order. notEmpty skips empty members,
    // onlyNumber members that are not numbers; a member kept without a numeric value raises
    // its error ("#VALUE!" for text). A member that is or shows an error raises that error
    // whatever the flags: a broken input never vanishes from a result.
    QList<double> doubleValuesAtIndex(int index, bool notEmpty, bool onlyNumber) const;
    // The argument as text: texts and booleans as they read, a cell with a number or date as
    // the plain number ("." decimal point, no grouping), another number as its formula text
    // in the user's locale; a null QString otherwise.
    QString stringValueAtIndex(int index, const QString& localeIdentifier) const;
    // The argument flattened: a range gives its cells, a list its members, any other node itself.
    QList<Ref<TSExpression>> expressionsAtIndex(int index) const;
    // expressionsAtIndex without texts and booleans; empty members and errors stay.
    QList<Ref<TSExpression>> numberExpressionsAtIndex(int index) const;
    // The argument as a criterion: a text is read once (per text) as an optional comparison
    // operator followed by a literal of the workbook's locale, so ">=10" is a comparison
    // whose left side is missing and "10" the number; a text that is no literal, and any
    // argument that is not text, is the argument itself. The text is never read as a formula
    // and never binds a reference.
    Ref<TSExpression> criteriaAtIndex(int index) const;
    // The argument's grid; a 1 x 1 grid holding it when it is no matrix.
    Ref<TSExpressionMatrix> expressionMatrixAtIndex(int index) const;

    // --- Validators: each raises, or returns when the argument passes -----------------------
    // "#VALUE!" when the argument is text (booleans, empty cells and numbers pass).
    void checkForNumberAtIndex(int index) const;
    // checkForNumberAtIndex, then "#NUM!" when the number is 0.
    void checkForNumberNotZeroIndex(int index) const;
    // checkForNumberAtIndex, then "#NUM!" when the number truncated toward zero lies outside
    // from ... to (both inclusive).
    void checkForValidNumberAtIndex(int index, int from, int to) const;
    // "#VALUE!" when the argument is no matrix.
    void checkForMatrixAtIndex(int index) const;

    // Raises the error a node is or shows (an error value, a cell showing one).
    [[noreturn]] static void raiseErrorOf(const TSExpression* node);
    [[noreturn]] void raiseWrongDataTypeAtIndex(int index) const;
    [[noreturn]] void raiseValueRangeAtIndex(int index) const;
    [[noreturn]] void raiseNotAvailableAtIndex(int index) const;
    // The value itself when it is a finite number; "#NUM!" for NaN and the infinities, which
    // a function never hands out as a number.
    double finiteResult(double value) const;

    // A number truncated toward zero into the int range, saturating; NaN gives 0.
    static int truncatedInt(double value);

    // Argument counts for validateParameter: a list whose count lies in from ... to.
    static bool hasArgumentCount(const TSExprList* parameter, int from, int to);
    // Required number parameters of those names, in order.
    static TSParameterDescriptions numberParameters(std::initializer_list<const char*> names);

    // --- Expression protocol -------------------------------------------------------------
    // True as soon as one argument answers true.
    bool isTransient() const override;
    bool needUpdate() const override;
    bool containsReference() const override;
    void setCell(TSExpression* cell) override;
    using TSExpression::addObserver;
    using TSExpression::removeObserver;
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;
    void updateReference() override;
    // Calls updateReference once the current event is handled (once, however often asked):
    // for observation that an evaluation must not change while it runs.
    void scheduleUpdateReference() const;

    // "NAME(arguments)"; " function NAME(arguments)" in the spoken locale.
    QString descriptionWithLocale(const QVariantMap& locale) const override;
    void appendAttributedDescription(AttributedString& into, const QVariantMap& locale) const override;

    // Every argument flattened; empty without arguments.
    QList<Ref<TSExpression>> getAllExpressions() const;
    bool containsExpressionKindOfClass(TSExpressionClassTest test, TSExpression** expression = nullptr) const override;
    void appendExpressionsKindOfClass(TSExpressionClassTest test, QList<Ref<TSExpression>>& into) const override;
    Ref<TSExpression> replaceExpression(TSExpression* old, TSExpression* replacement) override;

    QStringList archiveClassChain() const override;
    // "parameter".
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void initWithCoder(KeyedUnarchiver& coder) override;

private:
    QVariantMap errorUserInfo(int index) const;

    Ref<TSExprList> m_parameter;
    // The criteria read so far, by argument index: the text and what it reads as.
    struct Criterion {
        int index;
        QString text;
        Ref<TSExpression> node;
    };
    // Made for the few functions that read criteria, for every formula holds a function node.
    mutable std::unique_ptr<QList<Criterion>> m_criteria;
};

// The exported comparators of the statistical functions: -1, 0 or 1 by compareDoubleValues
// (values closer than 1e-12 that print alike are equal); the context is not used. They are
// no strict weak order: sort with sortDoubleValues (TSSortKey.h), which keeps their order.
int ascendingSort(const TSExpression* first, const TSExpression* second, void* context);
int descendingSort(const TSExpression* first, const TSExpression* second, void* context);

// The class-side declarations of a function class, placed first in its body.
#define TS_FUNCTION_CLASS(Class, Base, Name)                                                                 \
public:                                                                                                      \
    explicit Class(TSExprList* parameter = nullptr) : Base(parameter) {}                                   \
    static QString intName() { return QStringLiteral(Name); }                                                \
    static QString className() { return QStringLiteral(#Class); }                                            \
    QString functionIntName() const override { return intName(); }                                           \
    Ref<TSFunction> makeFunction(TSExprList* parameter) const override { return makeRef<Class>(parameter); } \
    QStringList archiveClassChain() const override { return QStringList{className()} + Base::archiveClassChain(); }

// The definitions of parameterDescriptions and validateParameter for a function of required
// number parameters that accepts From ... To arguments.
#define TS_NUMBER_PARAMETERS(Class, From, To, ...)                                                 \
    const TSParameterDescriptions* Class::parameterDescriptions()                                \
    {                                                                                            \
        static const TSParameterDescriptions descriptions = numberParameters({__VA_ARGS__});     \
        return &descriptions;                                                                    \
    }                                                                                            \
    bool Class::validateParameter(TSExprList* parameter)                                         \
    {                                                                                            \
        return hasArgumentCount(parameter, From, To);                                            \
    }
