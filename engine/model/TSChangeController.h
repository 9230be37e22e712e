#pragma once

#include "RefCounted.h"

#include <QHash>
#include <QList>
#include <list>

class TSExpression;

// One recalculation transaction: a changed cell announces "value" carrying the controller,
// the relay passes it to every dependent cell, each registers here (addObserver), and
// fireChanges evaluates the collected cells once each, in dependency order.
//
// This is the part the expression relay relies on. With a start cell, dependants are
// placed depth-first right after the cell they depend on, and a path back to the start
// cell is a cycle. Without one they are kept in arrival order. Edge recording, cycle
// search away from the start cell, topological ordering and graphics belong to the full
// transaction, which keeps these names.
class TSChangeController : public RefCounted {
public:
    TSChangeController();
    ~TSChangeController() override;
    TSChangeController(const TSChangeController&) = delete;
    TSChangeController& operator=(const TSChangeController&) = delete;

    // clear, then start at the object (a cell, or nullptr for no start).
    virtual void beginWithObject(TSExpression* object);
    virtual void clear();
    // The dependent cell `observer` reads the changed `object`. True when the observer is new
    // and must announce its own change; false for a repeat or a cycle.
    virtual bool addObserver(TSExpression* observer, TSExpression* object);
    // Evaluates every collected cell in order (nothing after a cycle), then clears.
    virtual void fireChanges();

    bool isCircular() const { return m_circular; }
    bool checkCircular() const { return m_checkCircular; }
    void setCheckCircular(bool check) { m_checkCircular = check; }
    // When set, the relay stops at the first dependent cell (probing whether a cell has any).
    bool checkObserver() const { return m_checkObserver; }
    void setCheckObserver(bool check) { m_checkObserver = check; }

    TSExpression* startObject() const;
    bool isStartObject(const TSExpression* object) const;
    // The collected cells in execution order.
    QList<Ref<TSExpression>> observer() const;
    int numberOfObserver() const { return int(m_observers.size()); }

protected:
    void setCircular(bool circular) { m_circular = circular; }

private:
    using Position = std::list<Ref<TSExpression>>::iterator;

    Ref<TSExpression> m_startObject;
    std::list<Ref<TSExpression>> m_observers;
    QHash<const TSExpression*, Position> m_positions;
    bool m_circular = false;
    bool m_checkCircular = true;
    bool m_checkObserver = false;
};
