#pragma once

#include "TSExprReferenceBase.h"
#include "TSRowCells.h"

struct TSReferenceSource;

class TSCell;
class TSColumn;
class TSRow;
class UndoManager;

// A formula's reference to one cell (A1, $A$1, Costs!B7). It holds the row, column and cell
// objects of its target, not their numbers, so it follows the cell through insertions,
// removals and moves and breaks ("#REF!") when its row or column is deleted; undo mends it.
// It observes the target's "value" and relays a change to the cell that owns the formula.
class TSExprReference : public TSExprReferenceBase {
public:
    // A reference to the position; outside the sheet's limits it is broken from the start.
    // The target cell is made to exist (empty) when there is none.
    TSExprReference(TSSheet* sheet, int columnIndex, bool fixedColumn, int rowIndex, bool fixedRow);
    ~TSExprReference() override;

    // A1, $b$7, costs!a1 (any case, blanks around); null for malformed text, an unknown
    // sheet or a position outside the sheet.
    static Ref<TSExprReference> create(const QString& text, TSSheet* sheet);
    // The quick test of the formula tokenizer: "$", one or two letters, "$", digits, and at
    // most one further character.
    static bool isReference(const QString& text);
    // One shared reference to nothing, for references a reader cannot resolve.
    static TSExprReference* errorReference();

    SearchedKind searchedKind() const override { return SearchedKind::Reference; }
    TSColumn* column() const { return m_column.get(); }
    bool isFixedColumn() const { return m_nodeFlags.fixedColumn; }
    TSRow* row() const { return m_row.get(); }
    bool isFixedRow() const { return m_nodeFlags.fixedRow; }
    // The target cell, made when its row keeps it as its parts.
    TSCell* reference() const;
    // The target cell without making one: null while the reference reads a cell kept as its
    // parts (which no formula's own cell ever is) or has no target.
    TSCell* boundCell() const { return m_reference.get(); }
    // Reads a cell its row keeps as its parts, without its cell object.
    bool readsParts() const { return m_nodeFlags.readsParts; }
    // Told by the row it reads when a cell object was made there from parts.
    void rowMadeCell(TSRow* row);

    void setRow(TSRow* row);
    void setColumn(TSColumn* column);
    void setReference(TSCell* target);

    TSExpression* trigger() override;
    // Re-binds to the cell now at the row and column (after the sheet replaced a cell object).
    void updateReference() override;

    bool validReference() const;
    // The object values are read from: the target, the empty merged-cell value for a covered
    // position of a merged block, or nullptr without target. Raises "#REF!" when broken.
    TSExpression* checkReference() const;

    bool isEmpty() const override;
    bool isError() const override;
    TSExprError* error() const override;
    bool isString() const override;
    QString stringValueWithLocaleIdentifier(const QString& localeIdentifier) const override;
    bool isBoolean() const override;
    bool booleanValue() const override;
    bool isNumber() const override;
    double doubleValue() const override;
    bool isDate() const override;
    bool isTime() const override;
    bool plainNumber(double& value) const override;
    QDateTime dateValue() const override;

    void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) override;

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    // The parts a range prints for one corner: the column and row with their "$" markers
    // (or spoken words) and, with `names`, custom names; "#REF!" for a missing or deleted line.
    static QString cornerDescription(TSColumn* column, bool fixedColumn, TSRow* row, bool fixedRow, bool broken,
                                     bool spoken, bool names = true);
    // A corner whose column or row is missing or deleted.
    static bool isCornerBroken(const TSColumn* column, const TSRow* row);
    // The sheet qualifier of a reference into `sheet`: "#REF!", "sheet <name> " or "<name>!".
    static QString sheetDescription(TSSheet* sheet, const QVariantMap& locale, bool spoken);

    QStringList archiveClassChain() const override;

private:
    TSExprReference() = default;
    void nameChanged(Observable* object);
    // Binds to what stands at the row and column: parts as they are, or the cell, made empty
    // where there is none.
    void bindToPosition();
    void setReadsParts(bool readsParts);
    // The parts read, once the reference is checked; null unless it reads parts still there.
    const TSRowCells::Parts* readParts() const;
    // What the typed values are read from.
    TSReferenceSource source() const;

    Ref<TSColumn> m_column;
    Ref<TSRow> m_row;
    // Null while it reads parts (m_nodeFlags.readsParts): the row tells it of the cell made.
    Ref<TSCell> m_reference;
};
