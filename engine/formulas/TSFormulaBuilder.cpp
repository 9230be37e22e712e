#include "TSFormulaBuilder.h"

#include "TSExprComparison.h"
#include "TSExprOperation.h"
#include "TSExprQuote.h"
#include "TSExprWrapper.h"

namespace {

class StandardBuilder : public TSFormulaBuilder {
public:
    Ref<TSExpression> operation(Operator op, TSExpression* left, TSExpression* right) override
    {
        switch (op) {
        case Operator::Power:
            return TSExprPow::operationWithLeftExpression(left, right);
        case Operator::Multiply:
            return TSExprMul::operationWithLeftExpression(left, right);
        case Operator::Divide:
            return TSExprDiv::operationWithLeftExpression(left, right);
        case Operator::Add:
            return TSExprAdd::operationWithLeftExpression(left, right);
        case Operator::Subtract:
            return TSExprSub::operationWithLeftExpression(left, right);
        case Operator::Concatenate:
            return TSExprConcat::operationWithLeftExpression(left, right);
        case Operator::Equal:
            return TSExprEqual::operationWithLeftExpression(left, right);
        case Operator::NotEqual:
            return TSExprNotEqual::operationWithLeftExpression(left, right);
        case Operator::GreaterThan:
            return TSExprGreaterThan::operationWithLeftExpression(left, right);
        case Operator::GreaterThanOrEqual:
            return TSExprGreaterThanOrEqual::operationWithLeftExpression(left, right);
        case Operator::LessThan:
            return TSExprLessThan::operationWithLeftExpression(left, right);
        case Operator::LessThanOrEqual:
            return TSExprLessThanOrEqual::operationWithLeftExpression(left, right);
        }
        return nullptr;
    }

    Ref<TSExpression> wrapper(Wrapper kind, TSExpression* child) override
    {
        switch (kind) {
        case Wrapper::Bracket:
            return TSExprBracket::wrapperForExpression(child);
        case Wrapper::Minus:
            return TSExprMinus::wrapperForExpression(child);
        case Wrapper::Plus:
            return TSExprPlus::wrapperForExpression(child);
        case Wrapper::Percent:
            return TSExprPercent::wrapperForExpression(child);
        case Wrapper::Quote:
            return TSExprQuote::wrapperForExpression(child);
        }
        return nullptr;
    }

    bool isWrapper(const TSExpression* node) const override { return dynamic_cast<const TSExprWrapper*>(node); }
};

} // namespace

TSFormulaBuilder::~TSFormulaBuilder() = default;

TSFormulaBuilder& TSFormulaBuilder::standardBuilder()
{
    static StandardBuilder builder;
    return builder;
}
