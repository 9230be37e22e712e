#pragma once

#include "RefCounted.h"

#include <QString>
#include <QVariantMap>

#include <unordered_map>
#include <vector>

class TSCell;
class TSChangeController;
class TSExpression;
class TSExprGroupReference;
class TSFormulaGroup;
class TSSheet;

// The formula groups of one sheet (TSFormulaGroup): made while a file is read, from runs of
// cells down a column whose formulas differ only in where their relative references lie, and
// told of each cell change they read, by the target's column. A group holds while the sheet's
// rows, columns and cell objects stay where they were; before anything moves, replaces or
// removes them every member takes its own tree again (dissolve), and the references then
// follow what moves as a cell's own always do.
//
// Formulas shared are operations, brackets, signs, percentages and literals over references
// into the sheet itself: the commonest formulas of large sheets, whose cells then cost about
// what a value costs.
class TSFormulaGroups {
public:
    explicit TSFormulaGroups(TSSheet* sheet);
    ~TSFormulaGroups();
    TSFormulaGroups(const TSFormulaGroups&) = delete;
    TSFormulaGroups& operator=(const TSFormulaGroups&) = delete;

    // The group the cell takes with the formula, a tree not bound to it: the group of the cell
    // above when the formula is that group's at this place, or a new one made with the cell
    // above when its own tree is the same formula there. Null: the cell keeps the tree.
    // A group itself (from continuing()) is taken only by the cell below its last member.
    Ref<TSFormulaGroup> join(TSCell* cell, TSExpression* formula);
    // The group of the cell above (column, row) when its formula, as a cell at (column, row)
    // shows it in the locale, is `text`: what reading the text there would give, found without
    // reading it. A reader gives it to the cell at that place as its formula (join). Null
    // when there is no such group.
    Ref<TSFormulaGroup> continuing(int column, int row, const QString& text, const QVariantMap& locale) const;
    // The cell changed: the members that read it register with the controller.
    void cellDidChange(TSCell* cell, TSChangeController* controller);
    // Every member takes its own tree, bound to it; the groups are gone.
    void dissolve();
    // The sheet closes: the groups let go of it, their members keep them as they go.
    void close();
    bool isEmpty() const { return m_groups.empty(); }
    std::size_t count() const { return m_groups.size(); }

    // A group without members leaves.
    void removeGroup(TSFormulaGroup* group);

private:
    struct Reader {
        TSFormulaGroup* group;
        const TSExprGroupReference* reference;
    };
    Ref<TSFormulaGroup> startGroup(TSCell* above, TSCell* cell, TSExpression* formula);
    void addReaders(TSFormulaGroup* group);
    TSCell* memberAt(const TSFormulaGroup* group, int row) const;
    TSCell* cellAt(int column, int row) const;
    void relay(TSCell* member, TSCell* changed, TSChangeController* controller);
    // Takes out the groups without members and their readers.
    void purge();

    TSSheet* m_sheet;
    std::vector<Ref<TSFormulaGroup>> m_groups;
    // By the column the references read (a relative one for each group's member column).
    std::unordered_map<int, std::vector<Reader>> m_readers;
    bool m_dissolving = false;
    bool m_stale = false;
};
