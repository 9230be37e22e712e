#include "TSExpressionArchiver.h"

#include "TSExprArchivedReference.h"
#include "TSExprRangeReference.h"
#include "TSExprReference.h"
#include "TSExpressionTreeWalk.h"

Ref<TSExpression> TSExpressionArchiver::archivedExpression(TSExpression* expression)
{
    return TSExpressionTreeWalk::walk(expression, false, [](TSExpression* node) -> Ref<TSExpression> {
        if (auto* reference = dynamic_cast<TSExprReference*>(node))
            return makeRef<TSExprArchivedReference>(reference);
        if (auto* range = dynamic_cast<TSExprRangeReference*>(node))
            return makeRef<TSExprArchivedRangeReference>(range);
        return nullptr;
    });
}
