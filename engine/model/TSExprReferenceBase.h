#pragma once

#include "TSExpression.h"

class TSCell;
class UndoManager;

// What cell and range references share: the owning cell they relay changes to, the flag of
// a reference that names its sheet, and how a text names a sheet.
class TSExprReferenceBase : public TSExpression {
public:
    TSCell* cell() const { return m_cell; }
    bool isSheetReference() const { return m_nodeFlags.sheetReference; }
    // While set, a rename of the sheet is observed (the text shows the name).
    void setSheetReference(bool sheetReference);

    bool containsReference() const override { return true; }
    // Records the owning cell; the sheet stays the one pointed into.
    void setCell(TSExpression* cell) override;
    using TSExpression::addObserver;
    using TSExpression::removeObserver;
    // The owning cell observes "description" and "value".
    void addObserver(TSExpression* cell) override;
    void removeObserver(TSExpression* cell) override;
    // Announces "value" without a controller (inside an open bulk transaction, with it).
    void triggerChanges();
    UndoManager* undoManager() const;
    QString description() const override { return QString(); }

protected:
    TSExprReferenceBase() = default;
    ~TSExprReferenceBase() override;
    // The sheet a reference text names before "!" (looked up without regard to case), or
    // `sheet` when it names none; `text` keeps what follows. Null for an unknown name.
    static TSSheet* namedSheet(QString& text, TSSheet* sheet);

private:
    TSCell* m_cell = nullptr;
};
