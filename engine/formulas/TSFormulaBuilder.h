#pragma once

#include "RefCounted.h"

class TSExpression;

// Makes the interior nodes of formulas for the parser: one function per construct, so that
// the tokenizer and the operator passes can be followed (and tested) apart from the node
// classes. standardBuilder() makes the engine's real nodes.
class TSFormulaBuilder {
public:
    enum class Operator {
        Power,
        Multiply,
        Divide,
        Add,
        Subtract,
        Concatenate,
        Equal,
        NotEqual,
        GreaterThan,
        GreaterThanOrEqual,
        LessThan,
        LessThanOrEqual,
    };
    enum class Wrapper {
        Bracket,
        Minus,
        Plus,
        Percent,
        // Around a text node that holds the characters between the quotes, quotes doubled.
        Quote,
    };

    virtual ~TSFormulaBuilder();

    virtual Ref<TSExpression> operation(Operator op, TSExpression* left, TSExpression* right) = 0;
    virtual Ref<TSExpression> wrapper(Wrapper kind, TSExpression* child) = 0;
    virtual bool isWrapper(const TSExpression* node) const = 0;
    // An argument list: a new list of `left` and `right`, or `left` extended when it is a list
    // already. With a null `right`, a list of `left` alone.
    virtual Ref<TSExpression> list(TSExpression* left, TSExpression* right) = 0;
    virtual bool isList(const TSExpression* node) const = 0;

    static TSFormulaBuilder& standardBuilder();
};
