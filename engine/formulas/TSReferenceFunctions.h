#pragma once

#include "TSFunctionCategories.h"


// INDIRECT(text; a1): the cell or the block of cells a text names, read as the formula's own
// cell would read it: "B2", "$b$2", "Costs!B2", "'Bob''s'!A2:A6" (what follows the row number
// of a single cell is ignored), or with a1 FALSE the R1C1 form: "R13C1", "R[-1]C[2]", "RC",
// "R2" (a whole row), "C3" (a whole column), "R1C1:R2C3", with or without a sheet. A block is
// read as a range is: every function that takes ranges gets each of its cells. The node keeps
// a live reference to what it names so that the formula recalculates when that changes.
//
// Evaluation never changes the dependency graph: when the text names another cell than the
// one observed (the text changed, rows moved, a sheet got the name), the value is read from
// the named cell at once, and the reference is rebuilt afterwards, on the main thread and
// outside the recalculation in progress, which then runs again for the formula's cell. A
// renamed, added or removed sheet rebuilds the reference at once.
class TSFuncIndirect : public TSFuncSpreadsheetCategory {
    TS_FUNCTION_CLASS(TSFuncIndirect, TSFuncSpreadsheetCategory, "INDIRECT")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);
    ~TSFuncIndirect() override;

    // The reference built from the text (by the parser's reference factory); nullptr when
    // the text names no cell.
    TSExpression* reference() const { return m_reference.get(); }
    // Rebuilds the reference from the current text and, when it changed, announces a change
    // of "value" so that the formula's cell recalculates.
    void updateReference() override;

    bool needUpdate() const override { return true; }
    bool containsReference() const override { return true; }
    void setCell(TSExpression* cell) override;
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;

    // Forwarded to the named cell; "#REF!" when the text names none. Emptiness and errors
    // are not forwarded: an empty cell reads as 0, an error raises.
    bool isString() const override;
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isBoolean() const override;
    bool booleanValue() const override;
    bool isNumber() const override;
    double doubleValue() const override;
    bool isDate() const override;
    QDateTime dateValue() const override;
    // A text naming a block reads as that block.
    bool isMatrix() const override;
    _TSSize matrixSize() const override;
    Ref<TSExpression> expressionAtMatrixX(int x, int y) const override;
    void appendAllExpressions(QList<Ref<TSExpression>>& into) const override;

private:
    struct Target;
    Target target() const;
    bool refersTo(const Target& target) const;
    // The value to read: the observed reference when it still names the text's cell, else
    // the named cell (a block's first) itself (a rebuild is then scheduled).
    const TSExpression* source() const;
    // The cell at a position of the target's sheet, or an empty value where there is none.
    static const TSExpression* valueAt(const Target& target, int column, int row);
    void buildReference();
    void setReference(TSExpression* reference);
    void sheetNameChanged();
    void setObservesSheetNames(bool observe);

    Ref<TSExpression> m_reference;
    TSExpression* m_cell = nullptr;
    TSExpression* m_observer = nullptr;
    bool m_observesSheetNames = false;
};

// SHEET() and SHEET(reference): the 1-based position of the formula's sheet, or of the
// referenced cell's sheet; follows sheet moves.
class TSFuncSheet : public TSFuncSpreadsheetCategory {
    TS_FUNCTION_CLASS(TSFuncSheet, TSFuncSpreadsheetCategory, "SHEET")
    static const TSParameterDescriptions* parameterDescriptions();
    // No argument, or one single-cell reference (a range is refused).
    static bool validateParameter(TSExprList* parameter);
    ~TSFuncSheet() override;

    bool isNumber() const override { return true; }
    double doubleValue() const override;
    void setCell(TSExpression* cell) override;
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;
    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

private:
    // The sheet whose position is answered.
    TSSheet* observedSheet() const;
    void setObservedSheet(TSSheet* sheet);

    // Kept alive by the node itself (its own sheet) or by its reference argument.
    TSSheet* m_observedSheet = nullptr;
};
