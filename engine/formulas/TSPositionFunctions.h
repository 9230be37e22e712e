#pragma once

#include "TSFunctionCategories.h"

class TSCell;

// COLUMN and ROW: the 1-based column or row of a referenced cell, or of the cell holding the
// formula. They observe the "index" of the row or column object they report and, with a
// reference argument, the reference's "description" (it is announced when the reference gets
// its line back on undo), and recalculate their cell, and the cells that read it, when either
// changes.
class TSFuncPosition : public TSFuncSpreadsheetCategory {
public:
    explicit TSFuncPosition(TSExprList* parameter = nullptr) : TSFuncSpreadsheetCategory(parameter) {}
    ~TSFuncPosition() override;

    static const TSParameterDescriptions* parameterDescriptions();
    // None, or exactly one single-cell reference.
    static bool validateParameter(TSExprList* parameter);

    void setCell(TSExpression* cell) override;
    using TSFuncSpreadsheetCategory::addObserver;
    using TSFuncSpreadsheetCategory::removeObserver;
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;
    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

    bool isNumber() const override { return true; }
    double doubleValue() const override;
    bool isReusable() const override { return false; }

    QStringList archiveClassChain() const override;

protected:
    // The column (COLUMN) or row (ROW) index the function reports, or -1 when that line is gone.
    virtual int lineIndex(const TSExpression* reference, const TSCell* own) const = 0;
    // The row or column object whose index the function reports.
    virtual Ref<RefCounted> watchedLine(Observable** observable) const = 0;
    // The argument when it is a single-cell reference.
    TSExpression* referenceArgument() const;
    TSCell* ownCell() const { return m_cell; }

private:
    TSCell* m_cell = nullptr;
    void stopWatching();
    // Kept alive: a deleted line can outlive the sheet's reference to it.
    Ref<RefCounted> m_lineKeeper;
    Observable* m_watchedLine = nullptr;
    Observable* m_watchedReference = nullptr;
};

class TSFuncColumn : public TSFuncPosition {
    TS_FUNCTION_CLASS(TSFuncColumn, TSFuncPosition, "COLUMN")
protected:
    int lineIndex(const TSExpression* reference, const TSCell* own) const override;
    Ref<RefCounted> watchedLine(Observable** observable) const override;
};

class TSFuncRow : public TSFuncPosition {
    TS_FUNCTION_CLASS(TSFuncRow, TSFuncPosition, "ROW")
protected:
    int lineIndex(const TSExpression* reference, const TSCell* own) const override;
    Ref<RefCounted> watchedLine(Observable** observable) const override;
};

// ADDRESS(row; column; type; A1style; sheet_text): the text of a cell reference in A1 form.
class TSFuncAddress : public TSFuncSpreadsheetCategory {
    TS_FUNCTION_CLASS(TSFuncAddress, TSFuncSpreadsheetCategory, "ADDRESS")
    static const TSParameterDescriptions* parameterDescriptions();
    static bool validateParameter(TSExprList* parameter);

    // The row or column argument: not text, and above 0 once truncated toward zero.
    void checkForValidValueAtIndex(int index) const;
    bool isString() const override { return true; }
    bool isDate() const override { return false; }
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
};
