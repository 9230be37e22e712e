#pragma once

#include "TSExpression.h"

#include <vector>

class TSCell;
class TSExprGroupReference;
class TSFormulaGroups;

// The formula that a run of cells of one column shares, as the peers keep formula groups:
// =A1+1, =A2+1 ... is one tree whose references lie at offsets from the cell that reads it
// (TSExprGroupReference). It stands in each member cell in place of the cell's own tree: the
// cell evaluates and describes it for its own place (Anchor), and the sheet's groups tell it
// of changes to what it reads (TSFormulaGroups). Anything that needs the cell's own tree (an
// edit, a copy, the undo of a change) makes it from the shared one, and the cell leaves the
// group (TSCell::expression()).
class TSFormulaGroup : public TSExpression {
public:
    // `formula` is the shared tree; its references are group references.
    TSFormulaGroup(TSFormulaGroups* owner, int column, int row, Ref<TSExpression> formula);
    ~TSFormulaGroup() override;

    TSExpression* formula() const { return m_formula.get(); }
    const std::vector<const TSExprGroupReference*>& references() const { return m_references; }
    // The column of the members and the rows between which they lie (not every row between
    // need hold one).
    int column() const { return m_column; }
    int firstRow() const { return m_firstRow; }
    int lastRow() const { return m_lastRow; }
    void addMember(int row);
    void memberLeft();
    int members() const { return m_members; }
    TSFormulaGroups* owner() const { return m_owner; }
    void setOwner(TSFormulaGroups* owner) { m_owner = owner; }

    // A tree of the member's own, as a reference of its own would give it, not bound to it.
    Ref<TSExpression> treeFor(TSCell* member) const;

    // The place of the cell a shared formula is evaluated or described for on this thread,
    // or null.
    static const _TSPoint* anchor();
    class Anchor {
    public:
        explicit Anchor(const TSCell* cell);
        // A place that need not hold a cell yet: a reader compares a text with the formula there.
        explicit Anchor(_TSPoint at);
        ~Anchor();
        Anchor(const Anchor&) = delete;
        Anchor& operator=(const Anchor&) = delete;

    private:
        _TSPoint m_at;
        const _TSPoint* m_previous;
    };
    // The shared formula as a cell at `at` shows it.
    QString descriptionAt(_TSPoint at, const QVariantMap& locale) const;

    QString descriptionWithLocale(const QVariantMap& locale) const override;
    QString archiveClassName() const override { return QStringLiteral("TSFormulaGroup"); }

private:
    TSFormulaGroups* m_owner;
    Ref<TSExpression> m_formula;
    std::vector<const TSExprGroupReference*> m_references;
    int m_column;
    int m_firstRow;
    int m_lastRow;
    int m_members = 0;
};
