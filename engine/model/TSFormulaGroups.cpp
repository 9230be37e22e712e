#include "TSFormulaGroups.h"

#include "TSCell.h"
#include "TSChangeController.h"
#include "TSColumn.h"
#include "TSExprGroupReference.h"
#include "TSExprNumber.h"
#include "TSExprOperation.h"
#include "TSExprReference.h"
#include "TSExprString.h"
#include "TSExprWrapper.h"
#include "TSFormulaGroup.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

namespace {

// Whether a tree is one a group can share: operations, brackets, signs, percentages and
// literals over at least one reference into `sheet` that has its row, column and target.
bool shareable(const TSExpression* node, const TSSheet* sheet, int* references)
{
    if (const auto* reference = dynamic_cast<const TSExprReference*>(node)) {
        ++*references;
        return reference->sheet() == sheet && !reference->isSheetReference() && reference->validReference()
            && (reference->boundCell() || reference->readsParts());
    }
    if (const auto* operation = dynamic_cast<const TSExprOperation*>(node))
        return shareable(operation->leftExpression(), sheet, references)
            && shareable(operation->rightExpression(), sheet, references);
    if (const auto* wrapper = dynamic_cast<const TSExprWrapper*>(node))
        return wrapper->expression() && shareable(wrapper->expression(), sheet, references);
    return dynamic_cast<const TSExprNumber*>(node) || dynamic_cast<const TSExprString*>(node);
}

TSArchivedAxis axisFrom(int index, bool fixed, int owner)
{
    return {index, fixed, index - owner};
}

// The shared form of a shareable tree for the cell at `at`: fresh operation and wrapper
// nodes, group references in place of references, the literals themselves.
Ref<TSExpression> sharedForm(TSExpression* node, _TSPoint at)
{
    if (const auto* reference = dynamic_cast<const TSExprReference*>(node))
        return makeRef<TSExprGroupReference>(axisFrom(reference->column()->index(), reference->isFixedColumn(), at.column),
                                             axisFrom(reference->row()->index(), reference->isFixedRow(), at.row));
    if (const auto* operation = dynamic_cast<const TSExprOperation*>(node)) {
        Ref<TSExpression> left = sharedForm(operation->leftExpression(), at);
        Ref<TSExpression> right = sharedForm(operation->rightExpression(), at);
        return left && right ? Ref<TSExpression>(operation->makeOperation(left.get(), right.get())) : nullptr;
    }
    if (const auto* wrapper = dynamic_cast<const TSExprWrapper*>(node)) {
        Ref<TSExpression> inner = sharedForm(wrapper->expression(), at);
        return inner ? Ref<TSExpression>(wrapper->makeWrapper(inner.get())) : nullptr;
    }
    return Ref<TSExpression>(node);
}

bool sameAxis(int index, bool fixed, int owner, const TSArchivedAxis& shared)
{
    return fixed == shared.fixed && (fixed ? index == shared.index : index - owner == shared.offset);
}

// Whether a tree for the cell at `at` is the shared form there.
bool matches(const TSExpression* node, const TSExpression* form, _TSPoint at)
{
    if (node == form)
        return true;
    if (const auto* reference = dynamic_cast<const TSExprReference*>(node)) {
        const auto* shared = dynamic_cast<const TSExprGroupReference*>(form);
        return shared && sameAxis(reference->column()->index(), reference->isFixedColumn(), at.column, shared->columnAxis())
            && sameAxis(reference->row()->index(), reference->isFixedRow(), at.row, shared->rowAxis());
    }
    if (typeid(*node) != typeid(*form))
        return false;
    if (const auto* operation = dynamic_cast<const TSExprOperation*>(node)) {
        const auto* other = static_cast<const TSExprOperation*>(form);
        return matches(operation->leftExpression(), other->leftExpression(), at)
            && matches(operation->rightExpression(), other->rightExpression(), at);
    }
    if (const auto* wrapper = dynamic_cast<const TSExprWrapper*>(node))
        return matches(wrapper->expression(), static_cast<const TSExprWrapper*>(form)->expression(), at);
    if (const auto* number = dynamic_cast<const TSExprNumber*>(node)) {
        const auto* other = static_cast<const TSExprNumber*>(form);
        const double a = number->value();
        const double b = other->value();
        if (std::memcmp(&a, &b, sizeof a) != 0 || number->isNegative() != other->isNegative())
            return false;
        const auto* scientific = dynamic_cast<const TSExprScientific*>(number);
        return !scientific || scientific->exponent() == static_cast<const TSExprScientific*>(other)->exponent();
    }
    if (const auto* text = dynamic_cast<const TSExprString*>(node)) {
        const auto* other = static_cast<const TSExprString*>(form);
        return text->string() == other->string() && text->isQuoted() == other->isQuoted();
    }
    return false;
}

// A plain cell at its place, not a merged block or a cell of another kind.
bool isPlainCell(const TSCell* cell)
{
    return cell && typeid(*cell) == typeid(TSCell) && cell->row() && cell->column();
}

} // namespace

TSFormulaGroups::TSFormulaGroups(TSSheet* sheet)
    : m_sheet(sheet)
{
}

TSFormulaGroups::~TSFormulaGroups()
{
    close();
}

Ref<TSFormulaGroup> TSFormulaGroups::join(TSCell* cell, TSExpression* formula)
{
    if (!isPlainCell(cell) || !formula || cell->sheet() != m_sheet)
        return nullptr;
    if (formula->isFormulaGroup()) {
        auto* group = static_cast<TSFormulaGroup*>(formula);
        const _TSPoint at = cell->point();
        TSCell* above = at.row > 0 ? cellAt(at.column, at.row - 1) : nullptr;
        if (group->owner() != this || group->members() == 0 || !isPlainCell(above) || above->formulaGroup() != group)
            return nullptr;
        group->addMember(at.row);
        return Ref<TSFormulaGroup>(group);
    }
    int references = 0;
    if (!shareable(formula, m_sheet, &references) || references == 0)
        return nullptr;
    const _TSPoint at = cell->point();
    if (at.row <= 0)
        return nullptr;
    TSCell* above = cellAt(at.column, at.row - 1);
    if (!isPlainCell(above))
        return nullptr;
    if (TSFormulaGroup* group = above->formulaGroup()) {
        if (group->owner() != this || !matches(formula, group->formula(), at))
            return nullptr;
        group->addMember(at.row);
        return Ref<TSFormulaGroup>(group);
    }
    return startGroup(above, cell, formula);
}

Ref<TSFormulaGroup> TSFormulaGroups::continuing(int column, int row, const QString& text, const QVariantMap& locale) const
{
    TSCell* above = row > 0 ? cellAt(column, row - 1) : nullptr;
    TSFormulaGroup* group = above ? above->formulaGroup() : nullptr;
    if (!group || group->owner() != this || !isPlainCell(above))
        return nullptr;
    // A reference whose row or column is not there yet describes itself as broken, as a text
    // read there would not be: such a place is read.
    for (const TSExprGroupReference* reference : group->references()) {
        const int targetColumn = reference->targetColumn(column);
        const int targetRow = reference->targetRow(row);
        if (targetColumn < 0 || targetRow < 0 || !m_sheet->columnAtIndex(targetColumn) || !m_sheet->rowAtIndex(targetRow))
            return nullptr;
    }
    // The text stands for the formula where it reads back as the same tree, as every formula
    // this system writes does: the description the writer would give is that text.
    if (group->descriptionAt({column, row}, locale) != text)
        return nullptr;
    return Ref<TSFormulaGroup>(group);
}

Ref<TSFormulaGroup> TSFormulaGroups::startGroup(TSCell* above, TSCell* cell, TSExpression* formula)
{
    TSExpression* own = above->ownFormula();
    int references = 0;
    if (!own || !shareable(own, m_sheet, &references) || references == 0)
        return nullptr;
    const _TSPoint aboveAt = above->point();
    Ref<TSExpression> form = sharedForm(own, aboveAt);
    if (!form || !matches(formula, form.get(), cell->point()))
        return nullptr;
    form->setCell(above);
    if (!m_groups.empty() && m_groups.size() % 64 == 0)
        purge();
    auto group = makeRef<TSFormulaGroup>(this, aboveAt.column, aboveAt.row, form);
    m_groups.push_back(group);
    addReaders(group.get());
    above->takeFormulaGroup(group.get());
    group->addMember(cell->point().row);
    return group;
}

void TSFormulaGroups::addReaders(TSFormulaGroup* group)
{
    for (const TSExprGroupReference* reference : group->references()) {
        const int column = reference->targetColumn(group->column());
        if (column >= 0)
            m_readers[column].push_back({group, reference});
    }
}

TSCell* TSFormulaGroups::cellAt(int column, int row) const
{
    TSRow* line = m_sheet->rowAtIndex(row);
    TSColumn* place = m_sheet->columnAtIndex(column);
    const TSRowCells::Entry* entry = line && place && line->hasCells() ? line->cells().find(place->hashId()) : nullptr;
    return entry ? entry->cell() : nullptr;
}

TSCell* TSFormulaGroups::memberAt(const TSFormulaGroup* group, int row) const
{
    TSCell* cell = cellAt(group->column(), row);
    return cell && cell->formulaGroup() == group ? cell : nullptr;
}

void TSFormulaGroups::relay(TSCell* member, TSCell* changed, TSChangeController* controller)
{
    // As a reference of the member's own relays the change; a cell does not observe itself.
    if (member == changed)
        return;
    if (controller->addObserver(member, changed))
        controller->relayFrom(member);
}

void TSFormulaGroups::cellDidChange(TSCell* cell, TSChangeController* controller)
{
    if (m_readers.empty() || !cell->row() || !cell->column())
        return;
    const _TSPoint at = cell->point();
    const auto found = m_readers.find(at.column);
    if (found == m_readers.end())
        return;
    Ref<TSChangeController> made;
    if (!controller) {
        made = makeRef<TSChangeController>();
        made->beginWithObject(cell);
        controller = made.get();
    }
    // The readers are kept while they are told: a group that loses its members meanwhile
    // stays listed until the next purge.
    const std::vector<Reader>& readers = found->second;
    for (std::size_t i = 0; i < readers.size(); ++i) {
        const Reader reader = readers[i];
        TSFormulaGroup* group = reader.group;
        if (group->members() == 0)
            continue;
        if (reader.reference->isFixedRow()) {
            if (reader.reference->rowIndex() != at.row)
                continue;
            for (int row = group->firstRow(); row <= group->lastRow(); ++row)
                if (TSCell* member = memberAt(group, row))
                    relay(member, cell, controller);
        } else {
            const qint64 row = qint64(at.row) - reader.reference->rowOffset();
            if (row >= group->firstRow() && row <= group->lastRow())
                if (TSCell* member = memberAt(group, int(row)))
                    relay(member, cell, controller);
        }
    }
    if (made)
        made->fireChanges();
}

void TSFormulaGroups::dissolve()
{
    if (m_groups.empty() || m_dissolving)
        return;
    m_dissolving = true;
    const std::vector<Ref<TSFormulaGroup>> groups = std::exchange(m_groups, {});
    m_readers.clear();
    for (const Ref<TSFormulaGroup>& group : groups) {
        if (group->members() == 0) {
            group->setOwner(nullptr);
            continue;
        }
        for (int row = group->firstRow(); row <= group->lastRow() && group->members() > 0; ++row)
            if (TSCell* member = memberAt(group.get(), row))
                member->expression();
        group->setOwner(nullptr);
    }
    m_dissolving = false;
}

void TSFormulaGroups::close()
{
    for (const Ref<TSFormulaGroup>& group : m_groups)
        group->setOwner(nullptr);
    m_groups.clear();
    m_readers.clear();
}

void TSFormulaGroups::removeGroup(TSFormulaGroup*)
{
    // Left where it is while the readers may be told (cellDidChange); purge() takes it out.
    m_stale = true;
}

void TSFormulaGroups::purge()
{
    if (!m_stale)
        return;
    m_stale = false;
    for (auto it = m_readers.begin(); it != m_readers.end();) {
        std::erase_if(it->second, [](const Reader& reader) { return reader.group->members() == 0; });
        it = it->second.empty() ? m_readers.erase(it) : std::next(it);
    }
    std::erase_if(m_groups, [](const Ref<TSFormulaGroup>& group) {
        if (group->members() > 0)
            return false;
        group->setOwner(nullptr);
        return true;
    });
}
