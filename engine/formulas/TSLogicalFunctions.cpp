#include "TSLogicalFunctions.h"

#include "Exception.h"
#include "TSExprError.h"
#include "TSExprList.h"

namespace {

const TSParameterDescriptions* oneParameter(int type, bool repeating)
{
    // One list per type and repetition, made once.
    static const TSParameterDescriptions logical{TSParameterDescription(TSParameterDescription::Logical, QStringLiteral("logical"))};
    static const TSParameterDescriptions logicals{
        TSParameterDescription(TSParameterDescription::Logical, QStringLiteral("logical"), false, true)};
    static const TSParameterDescriptions any{TSParameterDescription(TSParameterDescription::AnyValue, QStringLiteral("any"))};
    if (type == TSParameterDescription::Logical)
        return repeating ? &logicals : &logical;
    return &any;
}

bool noArgumentsOrEmptyList(const TSExprList* parameter)
{
    return !parameter || parameter->count() == 0;
}

// The error a value is, or raises when asked for its value by its kind; none when it holds
// none. Only formula errors are taken: any other exception passes on.
Ref<TSExprError> errorOfValue(const TSExpression* value)
{
    try {
        if (value->isError()) {
            TSExprError* error = value->error();
            return Ref<TSExprError>(error ? error : TSExprError::sharedInstance());
        }
        if (value->isString())
            (void)value->stringValueWithLocaleIdentifier(QString());
        else if (value->isBoolean())
            (void)value->booleanValue();
        else if (value->isDate() || value->isTime())
            (void)value->dateValue();
        else if (value->isNumber())
            (void)value->doubleValue();
        return nullptr;
    } catch (const Exception& exception) {
        TSExprError* error = TSExprError::errorFromException(exception);
        if (!error)
            throw;
        // The exception may hold the only reference to a fresh error.
        return Ref<TSExprError>(error);
    }
}

// A kind test of a value that holds no error; `onError` for one that does.
template <typename F>
bool kindOrOnError(const TSExpression* value, F&& test, bool onError)
{
    if (errorOfValue(value))
        return onError;
    return test(value);
}

bool isNotAvailable(const Ref<TSExprError>& error)
{
    return dynamic_cast<const TSExprNotAvailable*>(error.get()) != nullptr;
}

// The check of AND and OR: some value that is not a text has a text of its own.
void checkBooleanValues(const QList<Ref<TSExpression>>& values)
{
    for (const Ref<TSExpression>& value : values) {
        if (!value->isString() && !value->stringValueWithLocaleIdentifier(QString()).isNull())
            return;
    }
    TSExprWrongDataType::sharedInstance()->raiseException();
}

} // namespace

// --- TRUE and FALSE

const TSParameterDescriptions* TSFuncTrue::parameterDescriptions()
{
    return nullptr;
}

bool TSFuncTrue::validateParameter(TSExprList* parameter)
{
    return noArgumentsOrEmptyList(parameter);
}

TSFuncTrue* TSFuncTrue::sharedInstance()
{
    static TSFuncTrue* const shared = [] {
        auto* node = new TSFuncTrue;
        node->retain();
        return node;
    }();
    return shared;
}

bool TSFuncTrue::booleanValue() const
{
    return true;
}

const TSParameterDescriptions* TSFuncFalse::parameterDescriptions()
{
    return nullptr;
}

bool TSFuncFalse::validateParameter(TSExprList* parameter)
{
    return noArgumentsOrEmptyList(parameter);
}

TSFuncFalse* TSFuncFalse::sharedInstance()
{
    static TSFuncFalse* const shared = [] {
        auto* node = new TSFuncFalse;
        node->retain();
        return node;
    }();
    return shared;
}

bool TSFuncFalse::booleanValue() const
{
    return false;
}

// --- NOT, AND, OR

const TSParameterDescriptions* TSFuncNot::parameterDescriptions()
{
    return oneParameter(TSParameterDescription::Logical, false);
}

bool TSFuncNot::validateParameter(TSExprList* parameter)
{
    return hasArgumentCount(parameter, 1, 1);
}

bool TSFuncNot::isBoolean() const
{
    checkForNumberAtIndex(0);
    return true;
}

bool TSFuncNot::booleanValue() const
{
    checkForNumberAtIndex(0);
    return !expressionAtIndex(0)->booleanValue();
}

const TSParameterDescriptions* TSFuncAnd::parameterDescriptions()
{
    return oneParameter(TSParameterDescription::Logical, true);
}

bool TSFuncAnd::validateParameter(TSExprList* parameter)
{
    return parameter && parameter->count() >= 1;
}

void TSFuncAnd::checkBooleanExpression() const
{
    checkBooleanValues(getAllExpressions());
}

bool TSFuncAnd::isBoolean() const
{
    checkBooleanExpression();
    return true;
}

bool TSFuncAnd::booleanValue() const
{
    const QList<Ref<TSExpression>> values = getAllExpressions();
    checkBooleanValues(values);
    for (const Ref<TSExpression>& value : values) {
        if (!value->isString() && !value->booleanValue())
            return false;
    }
    return true;
}

const TSParameterDescriptions* TSFuncOr::parameterDescriptions()
{
    return TSFuncAnd::parameterDescriptions();
}

bool TSFuncOr::validateParameter(TSExprList* parameter)
{
    return TSFuncAnd::validateParameter(parameter);
}

void TSFuncOr::checkBooleanExpression() const
{
    checkBooleanValues(getAllExpressions());
}

bool TSFuncOr::isBoolean() const
{
    checkBooleanExpression();
    return true;
}

bool TSFuncOr::booleanValue() const
{
    const QList<Ref<TSExpression>> values = getAllExpressions();
    checkBooleanValues(values);
    for (const Ref<TSExpression>& value : values) {
        if (!value->isString() && value->booleanValue())
            return true;
    }
    return false;
}

// --- Information

#define TS_INFORMATION_PARAMETERS(Class)                                               \
    const TSParameterDescriptions* Class::parameterDescriptions()                     \
    {                                                                                 \
        return oneParameter(TSParameterDescription::AnyValue, false);          \
    }                                                                                 \
    bool Class::validateParameter(TSExprList* parameter)                              \
    {                                                                                 \
        return hasArgumentCount(parameter, 1, 1);                                     \
    }

TS_INFORMATION_PARAMETERS(TSFuncIsBlank)
TS_INFORMATION_PARAMETERS(TSFuncIsErr)
TS_INFORMATION_PARAMETERS(TSFuncIsError)
TS_INFORMATION_PARAMETERS(TSFuncIsLogical)
TS_INFORMATION_PARAMETERS(TSFuncIsNa)
TS_INFORMATION_PARAMETERS(TSFuncIsNonText)
TS_INFORMATION_PARAMETERS(TSFuncIsNumber)
TS_INFORMATION_PARAMETERS(TSFuncIsRef)
TS_INFORMATION_PARAMETERS(TSFuncIsText)

bool TSFuncIsBlank::booleanValue() const
{
    return expressionAtIndex(0)->isEmpty();
}

bool TSFuncIsRef::booleanValue() const
{
    const QString kind = expressionAtIndex(0)->archiveClassName();
    return kind == QLatin1String("TSExprReference") || kind == QLatin1String("TSExprRangeReference");
}

// A text is no number, even one that reads as a number where one is wanted.
bool TSFuncIsNumber::booleanValue() const
{
    return kindOrOnError(
        expressionAtIndex(0), [](const TSExpression* v) { return !v->isEmpty() && !v->isString() && (v->isNumber() || v->isDate()); },
        false);
}

bool TSFuncIsText::booleanValue() const
{
    return kindOrOnError(expressionAtIndex(0), [](const TSExpression* v) { return !v->isEmpty() && v->isString(); }, false);
}

bool TSFuncIsNonText::booleanValue() const
{
    return kindOrOnError(expressionAtIndex(0), [](const TSExpression* v) { return v->isEmpty() || !v->isString(); }, true);
}

bool TSFuncIsLogical::booleanValue() const
{
    return kindOrOnError(expressionAtIndex(0), [](const TSExpression* v) { return !v->isEmpty() && v->isBoolean(); }, false);
}

bool TSFuncIsError::booleanValue() const
{
    return errorOfValue(expressionAtIndex(0)) != nullptr;
}

bool TSFuncIsErr::booleanValue() const
{
    const Ref<TSExprError> error = errorOfValue(expressionAtIndex(0));
    return error && !isNotAvailable(error);
}

bool TSFuncIsNa::booleanValue() const
{
    return isNotAvailable(errorOfValue(expressionAtIndex(0)));
}
