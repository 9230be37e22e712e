#include "TSFormulaGroup.h"

#include "TSCell.h"
#include "TSExprGroupReference.h"
#include "TSExprOperation.h"
#include "TSExprWrapper.h"
#include "TSExpressionUnarchiver.h"
#include "TSFormulaGroups.h"

namespace {

thread_local const _TSPoint* currentAnchor = nullptr;

void collectReferences(const TSExpression* node, std::vector<const TSExprGroupReference*>& into)
{
    if (const auto* reference = dynamic_cast<const TSExprGroupReference*>(node)) {
        into.push_back(reference);
    } else if (const auto* operation = dynamic_cast<const TSExprOperation*>(node)) {
        collectReferences(operation->leftExpression(), into);
        collectReferences(operation->rightExpression(), into);
    } else if (const auto* wrapper = dynamic_cast<const TSExprWrapper*>(node)) {
        collectReferences(wrapper->expression(), into);
    }
}

} // namespace

TSFormulaGroup::TSFormulaGroup(TSFormulaGroups* owner, int column, int row, Ref<TSExpression> formula)
    : m_owner(owner)
    , m_formula(std::move(formula))
    , m_column(column)
    , m_firstRow(row)
    , m_lastRow(row)
{
    m_nodeFlags.formulaGroup = true;
    collectReferences(m_formula.get(), m_references);
}

TSFormulaGroup::~TSFormulaGroup() = default;

void TSFormulaGroup::addMember(int row)
{
    ++m_members;
    m_firstRow = std::min(m_firstRow, row);
    m_lastRow = std::max(m_lastRow, row);
}

void TSFormulaGroup::memberLeft()
{
    if (--m_members == 0 && m_owner)
        m_owner->removeGroup(this);
}

Ref<TSExpression> TSFormulaGroup::treeFor(TSCell* member) const
{
    return TSExpressionUnarchiver::unarchivedExpression(m_formula.get(), member, 0, TSNotFoundRange);
}

const _TSPoint* TSFormulaGroup::anchor()
{
    return currentAnchor;
}

TSFormulaGroup::Anchor::Anchor(const TSCell* cell)
    : Anchor(cell->point())
{
}

TSFormulaGroup::Anchor::Anchor(_TSPoint at)
    : m_at(at)
    , m_previous(std::exchange(currentAnchor, &m_at))
{
}

TSFormulaGroup::Anchor::~Anchor()
{
    currentAnchor = m_previous;
}

QString TSFormulaGroup::descriptionWithLocale(const QVariantMap& locale) const
{
    return m_formula->descriptionWithLocale(locale);
}

QString TSFormulaGroup::descriptionAt(_TSPoint at, const QVariantMap& locale) const
{
    const Anchor anchor(at);
    return m_formula->descriptionWithLocale(locale);
}
