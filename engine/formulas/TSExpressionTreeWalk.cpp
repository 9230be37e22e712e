/*
 * Rebuilds an expression tree from the leaves up, depth first. Children are walked before their
 * parent, and a parent compares the returned pointers with those it holds to decide whether it can
 * stay. One replaced leaf therefore renews every node on its path to the root, while untouched
 * siblings remain shared with the input.
 */
#include "TSExpressionTreeWalk.h"

#include "TSExprList.h"
#include "TSExprOperation.h"
#include "TSExprWrapper.h"
#include "TSFunction.h"

namespace TSExpressionTreeWalk {

Ref<TSExpression> walk(TSExpression* node, bool renewFunctions, const Converter& convert)
{
    if (!node)
        return nullptr;
    if (auto* operation = dynamic_cast<TSExprOperation*>(node)) {
        Ref<TSExpression> left = walk(operation->leftExpression(), renewFunctions, convert);
        Ref<TSExpression> right = walk(operation->rightExpression(), renewFunctions, convert);
        if (left.get() == operation->leftExpression() && right.get() == operation->rightExpression())
            return Ref<TSExpression>(node);
        return operation->makeOperation(left.get(), right.get());
    }
    if (auto* wrapper = dynamic_cast<TSExprWrapper*>(node)) {
        Ref<TSExpression> inner = walk(wrapper->expression(), renewFunctions, convert);
        if (inner.get() == wrapper->expression())
            return Ref<TSExpression>(node);
        return wrapper->makeWrapper(inner.get());
    }
    if (auto* list = dynamic_cast<TSExprList*>(node)) {
        const auto held = list->expressions();
        QList<Ref<TSExpression>> arguments(held.begin(), held.end());
        bool changed = false;
        for (Ref<TSExpression>& argument : arguments) {
            Ref<TSExpression> result = walk(argument.get(), renewFunctions, convert);
            // Compares identity, not content: a converter that answers an equal but new node still
            // causes the list to be copied.
            if (result != argument) {
                argument = result;
                changed = true;
            }
        }
        if (!changed)
            return Ref<TSExpression>(node);
        Ref<TSExprList> copy = list->makeList();
        copy->addExpressions(arguments);
        return copy;
    }
    if (auto* function = dynamic_cast<TSFunction*>(node)) {
        Ref<TSExpression> parameter = walk(function->parameter(), renewFunctions, convert);
        const bool unchanged = parameter.get() == function->parameter();
        // Changed arguments always force a new function. Renewal adds those that are not reusable,
        // and their new pointers make the parents rebuild too.
        if (unchanged && (!renewFunctions || function->isReusable()))
            return Ref<TSExpression>(node);
        // The cast holds because walking a list answers that list or a makeList() copy, and a null
        // parameter stays null.
        return function->makeFunction(static_cast<TSExprList*>(parameter.get()));
    }
    // Reached only by nodes of none of the four kinds above, so a converter never sees an
    // operation, wrapper, list or function.
    if (Ref<TSExpression> converted = convert(node))
        return converted;
    return Ref<TSExpression>(node);
}

} // namespace TSExpressionTreeWalk
