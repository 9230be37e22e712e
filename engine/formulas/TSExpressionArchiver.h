#pragma once

#include "RefCounted.h"

class TSExpression;

// Turns a live formula tree into its position-independent archived form: every cell and range
// reference becomes an archived reference (TSExprArchivedReference.h). Keeps no state.
class TSExpressionArchiver {
public:
    // The archived tree; the very node when nothing below it changed. Null stays null.
    static Ref<TSExpression> archivedExpression(TSExpression* expression);
};
