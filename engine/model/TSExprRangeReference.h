#pragma once

#include "TSExprReferenceBase.h"

#include <QList>
#include <cstdint>

class TSCell;
class TSColumn;
class TSExprReference;
class TSRangeIndex;
class TSRow;
class UndoManager;

// A formula's reference to a rectangle of cells (A1:B7, $A$1:B7, Costs!A1:B7). Its two
// corners are row and column objects, so it follows insertions, removals and moves; a
// deleted corner line moves the corner inward, and a deleted last line breaks the range.
//
// The covered cells are found from the corners whenever they are read, and the sheet's range
// index (TSRangeIndex) routes every change of a covered cell, every cell added or removed
// inside the span and every row and column notification of the sheet to the ranges it
// concerns. A range thus costs the same however large it is, and a change costs about
// constant time per range that covers it.
class TSExprRangeReference : public TSExprReferenceBase {
public:
    TSExprRangeReference(TSSheet* sheet, int fromColumnIndex, bool fixedFromColumn, int fromRowIndex,
                         bool fixedFromRow, int toColumnIndex, bool fixedToColumn, int toRowIndex, bool fixedToRow);
    // The range between the targets of two references (either may be null: then only the
    // sheet is taken).
    TSExprRangeReference(TSExprReference* from, TSExprReference* to);
    ~TSExprRangeReference() override;

    static Ref<TSExprRangeReference> createFromReferenz(TSExprReference* from, TSExprReference* to);
    // A1:B7, a1..b7, costs!a1:b7; null for malformed text, an unknown sheet or a corner
    // outside the sheet.
    static Ref<TSExprRangeReference> create(const QString& text, TSSheet* sheet);
    // One shared range of nothing, for ranges a reader cannot resolve.
    static TSExprRangeReference* errorReference();

    SearchedKind searchedKind() const override { return SearchedKind::RangeReference; }
    TSColumn* fromColumn() const { return m_fromColumn.get(); }
    bool isFromFixedColumn() const { return m_fromFixedColumn; }
    TSRow* fromRow() const { return m_fromRow.get(); }
    bool isFromFixedRow() const { return m_fromFixedRow; }
    TSColumn* toColumn() const { return m_toColumn.get(); }
    bool isToFixedColumn() const { return m_toFixedColumn; }
    TSRow* toRow() const { return m_toRow.get(); }
    bool isToFixedRow() const { return m_toFixedRow; }
    // The covered cell whose change is being relayed; null otherwise.
    TSExpression* trigger() override { return m_trigger; }

    void setFromColumn(TSColumn* column);
    void setFromRow(TSRow* row);
    void setToColumn(TSColumn* column);
    void setToRow(TSRow* row);

    // The covered positions in reading order (column by column when the span is taller than
    // wide, row by row otherwise): the cell, or the shared empty value where there is none and
    // at the covered positions of a merged block. Empty when a corner is missing.
    QList<Ref<TSExpression>> detectReferencedCells() const;
    // The existing row objects of the span, in order.
    QList<Ref<TSRow>> detectReferencedRows() const;
    // The cell count of the span; 0 when a corner index is negative (a missing corner
    // counts as index 0).
    int numberOfCells() const;
    // The covered cells changed: the owning cell is recalculated.
    void buildAndSetNewReferences();
    // The covered cells are read from now on, without recalculation (end of loading).
    void updateReferencedCells();

    // Raises "#REF!" when the sheet, its workbook or a corner is missing or deleted.
    void checkReference() const;
    [[noreturn]] void raiseException() const;

    // Values: the covered positions, padded with empty values to numberOfCells.
    void appendAllExpressions(QList<Ref<TSExpression>>& into) const override;
    // The values appendAllExpressions lists, handed to `visit` in the same order without a
    // list (a function reading a long range once); the walk ends when `visit` answers false,
    // and then this answers false.
    using ValueVisitor = bool (*)(TSExpression* value, void* context);
    bool visitAllExpressions(ValueVisitor visit, void* context) const;
    // The same walk without cells made for plain constants: where a row keeps a cell as its
    // parts, `kept` is told in its place the number, or that it is a text.
    using KeptVisitor = bool (*)(double number, bool text, void* context);
    bool visitAllExpressions(ValueVisitor visit, KeptVisitor kept, void* context) const;
    bool isEmpty() const override;
    bool isError() const override;
    TSExprError* error() const override;
    bool isString() const override;
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isNumber() const override;
    double doubleValue() const override;
    bool isTime() const override;
    bool isMatrix() const override;
    _TSSize matrixSize() const override;
    Ref<TSExpression> expressionAtMatrixX(int x, int y) const override;

    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    QStringList archiveClassChain() const override;

protected:
    // A range without corners, for subclasses that get them later (from an archive).
    TSExprRangeReference() = default;
    // What the constructor of the same arguments does; once, on a range without corners.
    void setUpRange(TSSheet* sheet, int fromColumnIndex, bool fixedFromColumn, int fromRowIndex, bool fixedFromRow,
                    int toColumnIndex, bool fixedToColumn, int toRowIndex, bool fixedToRow);
    // A range that watches no cell (a sheet's print and repeated ranges) lists none and
    // relays nothing; its corners still follow the sheet's rows and columns.
    virtual bool watchesCells() const { return true; }

private:
    friend class TSRangeIndex;

    struct Span {
        int fromColumn, fromRow, toColumn, toRow;
        bool valid() const { return fromColumn >= 0 && fromRow >= 0 && toColumn >= 0 && toRow >= 0; }
    };
    Span span() const;
    // What the row keeps in place of the cell at a position: nothing kept (a made cell, or no
    // cell), a plain number or a plain text.
    enum class Kept { None, Number, Text };
    // The value at a position of the span as the reading order lists it. Given `kept`, a cell
    // the row keeps as its parts is not made: nullptr, with what is kept (and its number).
    TSExpression* valueAt(int column, int row, Kept* kept = nullptr, double* number = nullptr) const;
    // Hands each covered position (column, row) to `visit` in reading order, until it answers
    // false; false then. Nothing for a range that lists no cells.
    template <typename Visit>
    bool visitCovered(Visit&& visit) const;
    TSExpression* firstValue() const;
    void attachNotifications();
    void setCorner(Ref<TSColumn>& corner, const Ref<TSColumn>& other, TSColumn* column);
    void setCorner(Ref<TSRow>& corner, TSRow* row);
    void registerUndo(std::function<void()> action);
    void handToDocument();
    void triggerChangesFrom(TSExpression* changed);

    // Told by the sheet's range index.
    void relayCellChange(TSCell* cell, TSChangeController* controller);
    void coveredCellAddedOrRemoved(TSCell* cell);
    void didAddColumnToSheet(const QVariantMap& info);
    // `index` is the info's row index, which the index has read already.
    void didAddRowToSheet(int index, const QVariantMap& info);
    void willRemoveColumnFromSheet(const QVariantMap& info);
    void willRemoveRowFromSheet(const QVariantMap& info);
    // The same for a block of rows (RowCount above 1).
    void willRemoveRowsFromSheet(const QVariantMap& info);
    void didMoveColumnOnSheet(const QVariantMap& info);
    void didMoveRowOnSheet(const QVariantMap& info);
    void nameChanged(Observable* object);

    // The small fields first, so that they share words and a range takes 128 bytes.
    bool m_fromFixedColumn = false;
    bool m_fromFixedRow = false;
    bool m_toFixedColumn = false;
    bool m_toFixedRow = false;
    bool m_observerColumnNotifications = false;
    bool m_observerRowNotifications = false;
    // Covered cells are not read while the workbook loads, until the loader is done.
    bool m_cellsActive = false;
    // Handed to the document, to be told when loading is done.
    bool m_waiting = false;
    // The span's cell count when the covered cells were last taken.
    int m_builtCount = 0;
    // The range's place in its sheet's index (-1: not registered).
    int m_indexSlot = -1;
    Ref<TSColumn> m_fromColumn;
    Ref<TSRow> m_fromRow;
    Ref<TSColumn> m_toColumn;
    Ref<TSRow> m_toRow;
    TSExpression* m_trigger = nullptr;
    std::uint64_t m_joinedTransaction = 0;
};
