#pragma once

#include "TSSortedRangeValues.h"

class TSExpression;
class TSFunction;

// Holds the shared entry (TSSortedRangeValues) that a function reads of one range argument,
// for as long as the function sits in an observed cell: the function's arguments report
// every change to the keeper, and a change that may touch the range drops the entry for all
// its holders. The function hands its observers and its cell changes to the keeper.
class TSRangeValuesKeeper {
public:
    TSRangeValuesKeeper(TSFunction* function, int rangeIndex);
    ~TSRangeValuesKeeper();
    TSRangeValuesKeeper(const TSRangeValuesKeeper&) = delete;
    TSRangeValuesKeeper& operator=(const TSRangeValuesKeeper&) = delete;

    // Registers (withdraws) the observer with the function's arguments, as TSFunction does,
    // and the keeper's own watcher with the first (last) one.
    void addObserver(TSExpression* cell);
    void removeObserver(TSExpression* cell);
    // The function moved to another cell: what it kept is dropped.
    void cellChanged() const { drop(); }
    // A change told by the object (null: unknown); drops the entry unless the object is
    // another argument than the range.
    void argumentChanged(const Observable* argument) const;

    // The current entry of the range argument, built with build() when there is none; null
    // when the function may not keep one (not observed, transient, the argument is not a range
    // or its sheet is loading, which adds cells without telling anyone).
    Ref<TSSortedRangeValues> entry(TSSortedRangeValues::Kind kind, const std::function<Ref<TSSortedRangeValues>()>& build) const;

private:
    void drop() const;

    TSFunction* m_function;
    int m_rangeIndex;
    mutable Ref<TSSortedRangeValues> m_kept;
    // Observes the arguments for the keeper.
    Ref<TSExpression> m_watcher;
    int m_observers = 0;
};

// The observation of a function (derived from Base) that keeps what it reads of its range
// argument at Index; ends the class body in private.
#define TS_KEEPS_RANGE_VALUES(Base, Index)                                                \
public:                                                                                   \
    using TSFunction::addObserver;                                                        \
    using TSFunction::removeObserver;                                                     \
    void addObserver(TSExpression* cell) override { m_keeper.addObserver(cell); }       \
    void removeObserver(TSExpression* cell) override { m_keeper.removeObserver(cell); } \
    void setCell(TSExpression* cell) override                                             \
    {                                                                                     \
        m_keeper.cellChanged();                                                           \
        Base::setCell(cell);                                                              \
    }                                                                                     \
                                                                                          \
private:                                                                                  \
    TSRangeValuesKeeper m_keeper{this, Index};
