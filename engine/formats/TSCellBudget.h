#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// How many cells one load may create. A file of a few hundred bytes can ask for billions of
// cells through repeat counts; a load that would pass the budget stops and fails instead of
// taking the machine's memory.
class TSCellBudget {
public:
    // The user default that sets the budget; unset or below 1, the machine's share applies.
    static inline const QString DefaultsKey = QStringLiteral("CellBudgetWhenLoaded");

    // The budget in effect: the user default when set, else `machineBudget`.
    static qint64 budget();
    // The cells a quarter of the physical memory holds.
    static qint64 machineBudget();

    explicit TSCellBudget(qint64 cells = budget()) : m_limit(cells) {}

    qint64 limit() const { return m_limit; }
    qint64 used() const { return m_used; }
    // Counts `cells` more; false once the budget is passed.
    bool take(qint64 cells = 1)
    {
        m_used += cells;
        return m_used <= m_limit;
    }

    // The failure a load reports when it passes the budget.
    QVariantMap exceededError() const;

private:
    qint64 m_limit;
    qint64 m_used = 0;
};
