#pragma once

#include "TSBlockRecalculation.h"

class TSCell;
class TSExpression;
class TSSheet;

// Many cells of one sheet given new expressions as one step: each write is made without
// evaluation, then the written cells and everything that depends on them are evaluated once,
// so that rewriting a chain of any length costs its length. Undo is one action that writes
// the old expressions back the same way, and so registers the redo.
class TSCellWrites {
public:
    explicit TSCellWrites(TSSheet* sheet);
    // Registers the undo of what was written when finish was not reached (a failed command).
    ~TSCellWrites();
    TSCellWrites(const TSCellWrites&) = delete;
    TSCellWrites& operator=(const TSCellWrites&) = delete;

    void write(TSCell* cell, TSExpression* expression);
    bool isEmpty() const { return m_old.empty(); }
    // Registers the undo and evaluates; a cycle among the written formulas raises
    // "CircularReference" (reason: the formula text) afterwards, except while undoing or redoing.
    void finish();

private:
    void registerUndo();
    TSSheet* m_sheet;
    TSBlockRecalculation::SavedExpressions m_old;
    TSBlockRecalculation m_recalculation;
    bool m_registered = false;
};
