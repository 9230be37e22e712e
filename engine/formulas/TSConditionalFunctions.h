#pragma once

#include "TSFuncSum.h"
#include "TSFunctionCategories.h"
#include "TSRangeValuesKeeper.h"

class TSExprRangeReference;
class TSSheet;

// COUNTIF and SUMIF test the positions of a range against a criterion: a value (equal
// positions match; texts ignore case, and "*" and "?" are ordinary characters) or a text
// holding a comparison without its left side ("<5", ">=10"), which each position completes.
// A tested position that shows an error passes the error on.

//
// While COUNTIF sits in a cell it keeps an index of its range (shared with every COUNTIF over
// the same range, dropped on the first change of a covered cell), which counts most criteria
// without testing each position.
class TSFuncCountIf : public TSFuncStatistical {
    TS_FUNCTION_CLASS(TSFuncCountIf, TSFuncStatistical, "COUNTIF")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);
    // Empty positions match only an empty criterion.
    double doubleValue() const override;
    TS_KEEPS_RANGE_VALUES(TSFuncStatistical, 0)
};

// Adds the numbers and dates at the matching positions of the value range (the third
// argument), or of the tested range itself. The value range is read in the shape of the
// tested range from its top-left cell, whatever its own size; where that block reaches
// beyond the value argument, the function's cells observe the whole block too.
class TSFuncSumIf : public TSFuncSum {
    TS_FUNCTION_CLASS(TSFuncSumIf, TSFuncSum, "SUMIF")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);
    ~TSFuncSumIf() override;

    // The value positions, one for each tested position (null where there is none).
    QList<Ref<TSExpression>> sumExpressions() const override;
    double doubleValue() const override;

    using TSFunction::addObserver;
    using TSFunction::removeObserver;
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;
    void setCell(TSExpression* cell) override;
    // Rebuilds the observed block for the current shapes; when it changed, announces a change
    // so that the cells recalculate.
    void updateReference() override;

protected:
    Ref<TSExpression> firstSumExpression() const override;

private:
    struct Block {
        TSSheet* sheet = nullptr;
        int fromColumn = -1, fromRow = -1, toColumn = -1, toRow = -1;
        bool operator==(const Block& other) const = default;
    };
    // The tested positions and, when asked, the value position of each.
    void pairs(QList<Ref<TSExpression>>& tests, QList<Ref<TSExpression>>* values) const;
    // The block the value positions are read from when it reaches beyond the value argument;
    // no sheet otherwise.
    Block readBlock() const;
    Block observedBlock() const;
    TSExprRangeReference* block() const;
    void setObservedBlock(const Block& block);

    // A TSExprRangeReference.
    Ref<TSExpression> m_block;
    QList<TSExpression*> m_observers;
    TSExpression* m_cell = nullptr;
};
