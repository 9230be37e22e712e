#pragma once

#include "RefCounted.h"
#include "TSTypes.h"

class TSCell;
class TSExpression;
class TSSheet;

// Rebuilds live formula trees from the archived form for a target cell, and shifts the live
// references of a tree after a block of cells moved. Keeps no state.
class TSExpressionUnarchiver {
public:
    // The pasteboard mode of a cut; every other mode follows the copy rules.
    static constexpr int CutMode = 1;

    // A live tree for `cell` (already placed in its row and column), not yet bound to it.
    // Copy rules: relative axes follow the cell, fixed axes stay. Cut rules: references into
    // `pasteboardRange` (the block's place when it was cut, on the cell's sheet) move with the
    // block whatever their "$", all others keep their target.
    static Ref<TSExpression> unarchivedExpression(TSExpression* expression, TSCell* cell, int pasteboardMode,
                                                  _TSPointRange pasteboardRange);

    // The tree with every reference into `from` on `sheet` shifted by the move of the block's
    // top-left corner to `to.from`; references into other sheets keep their target even where
    // their coordinates fall inside the block. The very tree when nothing had to change.
    static Ref<TSExpression> relocateExpression(TSExpression* expression, _TSPointRange from, _TSPointRange to,
                                                TSSheet* sheet);
};
