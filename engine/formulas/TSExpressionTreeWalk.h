#pragma once

#include "TSExpression.h"

#include <functional>

// The rebuilding walk that archiving, unarchiving and relocation share: operations, wrappers,
// lists and functions are rebuilt around converted children, the nodes `convert` takes are
// replaced by what it answers, and everything else is kept. Unchanged subtrees are the very
// nodes of the input. With renewFunctions, every function node except the reusable ones
// comes back as a new node even when its arguments did not change.
namespace TSExpressionTreeWalk {

// Answers the replacement of a node of the operation's own kind, or null for any other node.
using Converter = std::function<Ref<TSExpression>(TSExpression* node)>;

Ref<TSExpression> walk(TSExpression* node, bool renewFunctions, const Converter& convert);

} // namespace TSExpressionTreeWalk
