#pragma once

#include "RefCounted.h"

class TSExpression;

// Makes the operator and wrapper nodes of formulas for the parser: one function per
// construct, so that the order in which the tokenizer and the operator passes build a tree
// can be followed (and tested) apart from the node classes. standardBuilder() makes the
// engine's nodes (TSExprOperation.h, TSExprComparison.h, TSExprWrapper.h, TSExprQuote.h).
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

    static TSFormulaBuilder& standardBuilder();
};
