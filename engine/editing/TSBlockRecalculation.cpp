#include "TSBlockRecalculation.h"

#include "Exception.h"
#include "TSCell.h"
#include "TSChangeController.h"
#include "TSExprNumber.h"

#include <typeinfo>
#include <unordered_set>

struct TSBlockRecalculation::Scope {
    explicit Scope(TSChangeController* controller) : transaction(controller) {}
    TSChangeController::OpenTransaction transaction;
};

TSBlockRecalculation::TSBlockRecalculation() : m_controller(makeRef<TSChangeController>())
{
    m_controller->beginWithObject(nullptr);
    m_controller->setCheckCircular(false);
    m_scope = std::make_unique<Scope>(m_controller.get());
}

TSBlockRecalculation::~TSBlockRecalculation()
{
    m_scope.reset();
    m_controller->clear();
}

void TSBlockRecalculation::close()
{
    m_scope.reset();
}

void TSBlockRecalculation::add(TSCell* cell)
{
    if (cell && (m_cells.empty() || m_cells.back().get() != cell))
        m_cells.emplace_back(cell);
}

void TSBlockRecalculation::fire(bool raiseOnCycle, const QVariantMap& locale)
{
    m_scope.reset();
    TSChangeController& controller = *m_controller;
    controller.reserve(m_cells.size());
    for (const Ref<TSCell>& cell : m_cells)
        controller.collectChangedCell(cell.get());
    controller.orderDependancies();
    if (!controller.isCircular()) {
        controller.fireChanges();
        return;
    }
    // The sort leaves out what lies on a cycle or behind one; the rest is still evaluated.
    const QList<Ref<TSExpression>> ready = controller.observer();
    controller.clear();
    std::unordered_set<const TSExpression*> readySet;
    auto rest = makeRef<TSChangeController>();
    rest->beginWithObject(nullptr);
    rest->setCheckCircular(false);
    for (const Ref<TSExpression>& cell : ready) {
        readySet.insert(cell.get());
        rest->addChangedCell(cell.get());
    }
    rest->fireChanges();
    if (!raiseOnCycle)
        return;
    QString reason;
    for (const Ref<TSCell>& cell : m_cells)
        if (cell->expression() && !readySet.count(cell.get())) {
            reason = cell->expression()->descriptionWithLocale(locale);
            break;
        }
    // A formula that reads its own cell passes the sort as ready; find it the direct way.
    for (std::size_t i = 0; reason.isEmpty() && i < m_cells.size(); ++i) {
        TSCell* cell = m_cells[i].get();
        if (!cell->expression())
            continue;
        auto probe = makeRef<TSChangeController>();
        probe->beginWithObject(cell);
        cell->collectObserver(probe.get());
        if (probe->isCircular())
            reason = cell->expression()->descriptionWithLocale(locale);
        probe->clear();
    }
    throw Exception(QStringLiteral("CircularReference"), reason);
}

void TSBlockRecalculation::restore(const SavedExpressions& saved)
{
    restore(saved, {});
}

bool TSBlockRecalculation::isPlainNumber(const TSExpression* expression)
{
    // A typed minus sign or an exponent is part of what the literal shows.
    return expression && expression->isNumber() && expression->isPlainConstant()
           && typeid(*expression) == typeid(TSExprNumber);
}

void TSBlockRecalculation::restore(const SavedExpressions& saved, const SavedNumbers& numbers)
{
    TSBlockRecalculation recalculation;
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        it->first->setExpressionWithController(TSExprNumber::numberWithDouble(it->second).get(), nullptr);
        recalculation.add(it->first.get());
    }
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        it->first->setExpressionWithController(it->second.get(), nullptr);
        recalculation.add(it->first.get());
    }
    recalculation.fire(false, {});
}
