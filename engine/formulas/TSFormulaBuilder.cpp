#include "TSFormulaBuilder.h"

TSFormulaBuilder::~TSFormulaBuilder() = default;

#include "TSExpression.h"

namespace {

// Until the operator, wrapper and list nodes exist, formulas that need them do not parse.
class UnavailableBuilder : public TSFormulaBuilder {
public:
    Ref<TSExpression> operation(Operator, TSExpression*, TSExpression*) override { return nullptr; }
    Ref<TSExpression> wrapper(Wrapper, TSExpression*) override { return nullptr; }
    bool isWrapper(const TSExpression*) const override { return false; }
    Ref<TSExpression> list(TSExpression*, TSExpression*) override { return nullptr; }
    bool isList(const TSExpression*) const override { return false; }
};

} // namespace

TSFormulaBuilder& TSFormulaBuilder::standardBuilder()
{
    static UnavailableBuilder builder;
    return builder;
}
