#include "TSFuncSum.h"

#include "TSExprError.h"
#include "TSExprList.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"

#include <QVarLengthArray>
#include <typeinfo>

namespace {

struct NoNumbers {
    bool operator()(double, bool) const { return true; }
};

// Hands the values of getAllExpressions to `visit` in the same order until it answers false.
// Ranges and cell references, the usual arguments, give them without a list being made; any
// other argument is flattened as getAllExpressions does, all of them before the first value
// is handed on, so that one that fails to flatten fails the call as it always did.
// With a `number` visitor, a range hands it the constants its rows keep in place of cells (a
// number, or the mark of a text), and no cell is made for them.
template <typename Visit, typename Number = NoNumbers>
void visitArguments(const TSExprList* parameter, Visit& visit, Number* number = nullptr)
{
    if (!parameter)
        return;
    // Exact classes only: a subclass may flatten in its own way.
    enum class Kind { Range, Reference, Other };
    const auto arguments = parameter->expressions();
    auto kindOf = [](const TSExpression* argument) {
        const std::type_info& type = typeid(*argument);
        return type == typeid(TSExprRangeReference) ? Kind::Range
            : type == typeid(TSExprReference)       ? Kind::Reference
                                                    : Kind::Other;
    };
    QVarLengthArray<QList<Ref<TSExpression>>, 4> flattened;
    for (const Ref<TSExpression>& argument : arguments)
        if (kindOf(argument.get()) == Kind::Other)
            flattened.append(argument->allExpressions());
    struct Visitors {
        Visit* value;
        Number* number;
    } visitors{&visit, number};
    const auto valueThunk = [](TSExpression* value, void* context) { return (*static_cast<Visitors*>(context)->value)(value); };
    const auto numberThunk = [](double value, bool text, void* context) {
        return (*static_cast<Visitors*>(context)->number)(value, text);
    };
    qsizetype nextFlattened = 0;
    for (const Ref<TSExpression>& argument : arguments) {
        switch (kindOf(argument.get())) {
        case Kind::Range: {
            const auto* range = static_cast<const TSExprRangeReference*>(argument.get());
            const bool whole = number ? range->visitAllExpressions(valueThunk, numberThunk, &visitors)
                                      : range->visitAllExpressions(valueThunk, &visitors);
            if (!whole)
                return;
            break;
        }
        case Kind::Reference:
            if (!visit(argument.get()))
                return;
            break;
        case Kind::Other:
            for (const Ref<TSExpression>& value : flattened[nextFlattened++])
                if (!visit(value.get()))
                    return;
            break;
        }
    }
}

} // namespace

const TSParameterDescriptions* TSFuncSum::parameterDescriptions()
{
    static const TSParameterDescriptions descriptions{
        TSParameterDescription(TSParameterDescription::Number, QStringLiteral("number"), false, true)};
    return &descriptions;
}

QList<Ref<TSExpression>> TSFuncSum::sumExpressions() const
{
    return getAllExpressions();
}

Ref<TSExpression> TSFuncSum::firstSumExpression() const
{
    Ref<TSExpression> first;
    auto takeFirst = [&first](TSExpression* value) {
        first = value;
        return false;
    };
    // A plain constant kept as its parts comes first: it is neither a date nor a time.
    auto stopAtConstant = [](double, bool) { return false; };
    visitArguments(parameter(), takeFirst, &stopAtConstant);
    return first;
}

double TSFuncSum::doubleValue() const
{
    double total = 0.0;
    auto add = [&total](TSExpression* value) {
        if (value->isError())
            raiseErrorOf(value);
        if (!value->isEmpty() && (value->isNumber() || value->isDate()))
            total += value->doubleValue();
        return true;
    };
    auto addNumber = [&total](double value, bool text) {
        if (!text)
            total += value;
        return true;
    };
    visitArguments(parameter(), add, &addNumber);
    return finiteResult(total);
}

bool TSFuncSum::isDate() const
{
    const Ref<TSExpression> first = firstSumExpression();
    return first && first->isDate();
}

bool TSFuncSum::isTime() const
{
    const Ref<TSExpression> first = firstSumExpression();
    return first && first->isTime();
}
