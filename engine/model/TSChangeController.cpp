#include "TSChangeController.h"

#include "TSExpression.h"

#include <QDebug>

TSChangeController::TSChangeController() = default;

TSChangeController::~TSChangeController() = default;

void TSChangeController::beginWithObject(TSExpression* object)
{
    clear();
    m_startObject = object;
}

void TSChangeController::clear()
{
    m_startObject = nullptr;
    m_positions.clear();
    m_observers.clear();
    m_circular = false;
}

bool TSChangeController::addObserver(TSExpression* observer, TSExpression* object)
{
    if (observer == m_startObject.get() || observer == object) {
        m_circular = true;
        return false;
    }
    if (m_circular || m_positions.contains(observer))
        return false;
    Position at = m_observers.end();
    if (m_startObject) {
        // Depth first: right behind the cell it reads, or at the front behind the start cell.
        auto it = m_positions.constFind(object);
        at = it == m_positions.constEnd() ? m_observers.begin() : std::next(*it);
    }
    m_positions.insert(observer, m_observers.insert(at, Ref<TSExpression>(observer)));
    return true;
}

void TSChangeController::fireChanges()
{
    if (!m_circular) {
        // Evaluation may register more cells; the ones collected now run once each.
        const QList<Ref<TSExpression>> cells = observer();
        for (const Ref<TSExpression>& cell : cells) {
            if (cell->isCell())
                cell->executeExpression();
            else
                qWarning().noquote() << QStringLiteral("TSChangeController: wrong observer class %1").arg(cell->archiveClassName());
        }
    }
    clear();
}

TSExpression* TSChangeController::startObject() const
{
    return m_startObject.get();
}

bool TSChangeController::isStartObject(const TSExpression* object) const
{
    return object && object == m_startObject.get();
}

QList<Ref<TSExpression>> TSChangeController::observer() const
{
    return QList<Ref<TSExpression>>(m_observers.begin(), m_observers.end());
}
