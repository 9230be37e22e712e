#include "TSExpressionArchiver.h"

#include "TSExprArchivedReference.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSExpressionTreeWalk.h"

Ref<TSExpression> TSExpressionArchiver::archivedExpression(TSExpression* expression)
{
    // A number or text reads no cell: told by one virtual call instead of the walk's casts.
    if (expression && expression->isPlainConstant())
        return Ref<TSExpression>(expression);
    return TSExpressionTreeWalk::walk(expression, false, [](TSExpression* node) -> Ref<TSExpression> {
        if (auto* reference = dynamic_cast<TSExprReference*>(node))
            return makeRef<TSExprArchivedReference>(reference);
        if (auto* range = dynamic_cast<TSExprRangeReference*>(node))
            return makeRef<TSExprArchivedRangeReference>(range);
        return nullptr;
    });
}
