#pragma once

#include "TSFunctionCategories.h"
#include "TSRangeValuesKeeper.h"
#include "TSSortedRangeValues.h"

// VLOOKUP, HLOOKUP, CHOOSE and INDEX select a node (a cell, a row or column of a range, an
// argument, or an error value) and answer every typed question with that node's answer, so a
// selected text stays text and a date a date. MATCH answers a position.

class TSFuncSelection : public TSFuncMatrix {
public:
    using TSFuncMatrix::TSFuncMatrix;

    // The selected node; never null.
    virtual Ref<TSExpression> selectedExpression() const = 0;

    bool isEmpty() const override;
    bool isError() const override;
    TSExprError* error() const override;
    bool isString() const override;
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isBoolean() const override;
    bool booleanValue() const override;
    bool isNumber() const override;
    double doubleValue() const override;
    bool isTime() const override;
    bool isDate() const override;
    QDateTime dateValue() const override;
    // What the selection stands for when an enclosing function flattens its arguments.
    void appendAllExpressions(QList<Ref<TSExpression>>& into) const override;
};

// A selection kept from one question to the next while the node sits in a cell. The node
// observes its arguments itself and the cell observes the node: any change of an argument
// drops the selection before the cell is told, so the cell's recalculation searches again.
class TSFuncCachedSelection : public TSFuncSelection {
public:
    using TSFuncSelection::TSFuncSelection;
    ~TSFuncCachedSelection() override;

    Ref<TSExpression> selectedExpression() const override;
    // The selection computed afresh.
    virtual Ref<TSExpression> findExpression() const = 0;

    // The cell whose change is being passed on, while it is; the node itself otherwise.
    TSExpression* trigger() override;
    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;
    using TSFunction::addObserver;
    using TSFunction::removeObserver;
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;
    void setCell(TSExpression* cell) override;

protected:
    // Whether the node is told of every change of its arguments, so it may keep what it read.
    bool isObserved() const { return m_observers > 0 && !isTransient(); }
    // The sorted keys of a lookup table, kept while the node is observed.
    mutable Ref<TSSortedRangeValues> m_keys;

private:
    void dropKeys();

    mutable Ref<TSExpression> m_selected;
    TSExpression* m_trigger = nullptr;
    // Observers of the node: while there are none, nothing tells it of changes, so it keeps
    // nothing.
    int m_observers = 0;
};

// The row of the first table column that equals the key, or else (approximate lookup, the
// default) the row of the largest first-column value below it, unsorted tables included;
// the node of the requested column of that row. No match is "#VALUE!", a column before the
// table "#VALUE!" and one beyond it "#REF!".
class TSFuncVLookUp : public TSFuncCachedSelection {
    TS_FUNCTION_CLASS(TSFuncVLookUp, TSFuncCachedSelection, "VLOOKUP")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);
    Ref<TSExpression> findExpression() const override;
};

// VLOOKUP along the first row.
class TSFuncHLookUp : public TSFuncCachedSelection {
    TS_FUNCTION_CLASS(TSFuncHLookUp, TSFuncCachedSelection, "HLOOKUP")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);
    Ref<TSExpression> findExpression() const override;
};

// The n-th of the flattened arguments after the first (n = the first, truncated); out of
// range "#VALUE!".
class TSFuncChoose : public TSFuncCachedSelection {
    TS_FUNCTION_CLASS(TSFuncChoose, TSFuncCachedSelection, "CHOOSE")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);
    Ref<TSExpression> findExpression() const override;
};

// The cell of a range at a row and column (counted from 1), or a whole column (row 0) or
// row (column 0); a one-row or one-column range takes a single position. Computed on every
// question.
class TSFuncIndex : public TSFuncSelection {
    TS_FUNCTION_CLASS(TSFuncIndex, TSFuncSelection, "INDEX")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);
    Ref<TSExpression> selectedExpression() const override;
};

// The position (from 1) of the key in a row or column of at least two cells: the first equal
// item (type 0), the last item not above the key in ascending data (type 1, the default) or
// not below it in descending data (type -1).
// While it sits in a cell, an exact MATCH of a number keeps the sorted numbers of its range
// (shared, dropped on the first change of a covered cell).
class TSFuncMatch : public TSFuncMatrix {
    TS_FUNCTION_CLASS(TSFuncMatch, TSFuncMatrix, "MATCH")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);
    bool isNumber() const override { return true; }
    double doubleValue() const override;
    TS_KEEPS_RANGE_VALUES(TSFuncMatrix, 1)
};
