#pragma once

#include "RefCounted.h"

#include <QVariantMap>
#include <memory>
#include <utility>
#include <vector>

class TSCell;
class TSChangeController;
class TSExpression;

// One recalculation for a whole block of cells written without evaluation: every written
// cell and every cell that depends on one is evaluated once, in dependency order, so that
// writing a chain of any length stays linear. While open, recalculations that would start
// on their own (a range gaining a cell) join it.
class TSBlockRecalculation {
public:
    TSBlockRecalculation();
    ~TSBlockRecalculation();
    TSBlockRecalculation(const TSBlockRecalculation&) = delete;
    TSBlockRecalculation& operator=(const TSBlockRecalculation&) = delete;

    // Ends the joining early (before fire).
    void close();
    // Each cell is evaluated once, in the order first added: the change graph drops a cell
    // added again, so that a long write keeps no set of what it has seen.
    void add(TSCell* cell);
    bool isEmpty() const { return m_cells.empty(); }
    // As added: a cell added twice (not in a row) is there twice.
    const std::vector<Ref<TSCell>>& cells() const { return m_cells; }

    // Evaluates everything collected. When the written formulas form a cycle, the cells off
    // the cycle are still evaluated, and then, with raiseOnCycle, "CircularReference" is
    // raised with the text of the first written formula on it in the locale.
    void fire(bool raiseOnCycle, const QVariantMap& locale);

    // Gives cells back their expressions (last first, so the earliest saved one wins), then
    // evaluates them and their dependants once; never raises for a cycle (undo).
    using SavedExpressions = std::vector<std::pair<Ref<TSCell>, Ref<TSExpression>>>;
    static void restore(const SavedExpressions& saved);
    // Number literals a write replaced, kept as their values: a long write over numbers keeps
    // 8 bytes for each instead of its node. Given back before `saved`, in the same evaluation.
    using SavedNumbers = std::vector<std::pair<Ref<TSCell>, double>>;
    static void restore(const SavedExpressions& saved, const SavedNumbers& numbers);
    // Whether a node is a literal that its value alone makes again.
    static bool isPlainNumber(const TSExpression* expression);

private:
    struct Scope;
    Ref<TSChangeController> m_controller;
    std::unique_ptr<Scope> m_scope;
    std::vector<Ref<TSCell>> m_cells;
};
