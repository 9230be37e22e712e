#pragma once

#include "RefCounted.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TSExpression;

// What the controller refreshes after every dependent cell is evaluated (charts).
class TSChangeGraphic {
public:
    virtual ~TSChangeGraphic() = default;
    virtual void updateByChanges() = 0;
};

// Receives the progress of firing (0 to 1).
class TSChangeProgressDelegate {
public:
    virtual ~TSChangeProgressDelegate() = default;
    virtual void setProgress(float progress) = 0;
    // Asked every sixteen cells of long work, so that a caller can keep its window alive
    // and cancel: false ends the work there, and the cells not reached keep their values.
    virtual bool shouldContinue() { return true; }
};

// One recalculation transaction. A changed cell announces "value" carrying the controller;
// the relay hands it to every dependent cell, which registers here (addObserver); then
// fireChanges evaluates every collected cell once, in dependency order.
//
// With a start cell, dependants are placed depth-first right after the cell they read
// while they arrive, and a path back to the start cell is a cycle. Without one they are
// appended and ordered topologically when firing. The whole transaction is linear in the
// number of dependants and edges.
class TSChangeController : public RefCounted {
public:
    TSChangeController();
    ~TSChangeController() override;
    TSChangeController(const TSChangeController&) = delete;
    TSChangeController& operator=(const TSChangeController&) = delete;

    // clear, then start at the object (a cell, or nullptr for no start).
    // Virtual so that tests can watch how the relay drives a controller.
    virtual void beginWithObject(TSExpression* object);
    void clear();
    // The dependent cell `observer` reads the changed `object`. True when the observer is new
    // and must announce its own change; false for a repeat or a cycle.
    virtual bool addObserver(TSExpression* observer, TSExpression* object);
    // Collects a cell that is to be evaluated itself (a transaction without start cell that
    // recalculates given cells and their dependants); no edge leads to it.
    void addChangedCell(TSExpression* cell);
    // addChangedCell, and the cell announces its change carrying this controller unless it has
    // announced in this transaction already (a dependant collected on the way): a cell's
    // readers are all found by its first announcement.
    void collectChangedCell(TSExpression* cell);
    // Every collected cell announces once more, so that the edges are those of the cells as
    // they now stand: for a bulk edit that put back, piece by piece, what its cells read.
    void announceCollectedAgain();
    // Room for about this many collected cells and edges, for transactions known to be large.
    void reserve(std::size_t cells);
    // Lets `node` announce its change carrying this controller, nested inside the announcement
    // in progress. Past MaximumRelayNesting cells deep, announcements wait until the outermost
    // one returns, so a chain of any length does not exhaust the stack; the order of the
    // collected cells is the same, since each is placed relative to the cell it reads.
    void relayFrom(TSExpression* node);
    static constexpr int MaximumRelayNesting = 200;
    // Passes over many nodes ask for the node this many places ahead (prefetchNode) while
    // they work on one.
    static constexpr std::size_t PrefetchDistance = 8;
    static void prefetchNode(const TSExpression* node);

    // Whether `observer` already lies upstream of `object` (a new edge object → observer
    // would close a cycle).
    bool checkForCircularReferenceFrom(TSExpression* object, TSExpression* observer);
    void orderDependancies();
    virtual void fireChanges() { fireChangesWithDelegate(nullptr); }
    void fireChangesWithDelegate(TSChangeProgressDelegate* delegate);

    bool isCircular() const { return m_circular; }
    // The last firing ended early because its delegate asked to stop.
    bool wasStopped() const { return m_stopped; }
    bool checkCircular() const { return m_checkCircular; }
    void setCheckCircular(bool check) { m_checkCircular = check; }
    // Cells that read a cycle are evaluated from what the cycle's cells hold, which keep it,
    // rather than left out with them (putting back cells that held a cycle before).
    void setEvaluatePastCycles(bool evaluate) { m_evaluatePastCycles = evaluate; }
    bool checkObserver() const { return m_checkObserver; }
    void setCheckObserver(bool check) { m_checkObserver = check; }

    TSExpression* startObject() const { return m_startObject.get(); }
    bool isStartObject(const TSExpression* object) const { return object && object == m_startObject.get(); }
    QList<Ref<TSExpression>> observer() const;
    int numberOfObserver() const;
    int numberOfDependancies() const;

    void addGraphicObject(TSChangeGraphic* graphic);
    // Every registration of a graphic that goes away before the transaction fires.
    void removeGraphicObject(TSChangeGraphic* graphic);
    QList<TSChangeGraphic*> graphicObjects() const;

    QString description() const;

    // A bulk edit that runs one transaction without start cell (fill, paste, a loader) keeps
    // it open while it edits: a recalculation that would otherwise start on its own meanwhile
    // (a range that gained a cell) joins it instead, so that every dependant is evaluated
    // once, when the bulk edit fires (after the scope has ended). Scopes nest; a controller
    // with a start cell is not joined.
    class OpenTransaction {
    public:
        explicit OpenTransaction(TSChangeController* controller);
        ~OpenTransaction();
        OpenTransaction(const OpenTransaction&) = delete;
        OpenTransaction& operator=(const OpenTransaction&) = delete;

    private:
        TSChangeController* m_previous;
        std::uint64_t m_previousSerial;
    };
    // The innermost open transaction of this thread, or nullptr.
    static TSChangeController* openTransaction();
    // A number that differs for every scope opened: what joined once need not join again.
    static std::uint64_t openTransactionSerial();

    // Passes beyond this many are cut off (and logged): evaluation that keeps recording
    // new edges must not loop forever.
    static constexpr int MaximumPasses = 64;

private:
    // The graph of one transaction: nodes by dense index, the collected order as a linked
    // list over those indexes, the edges and their indexes (TSChangeController.cpp).
    struct Graph;

    bool isCollected(const TSExpression* node) const;
    void recordEdge(int from, int to);
    bool reachesUpstream(int object, int observer);
    void topologicalSort();
    // The cells left out by the sort that lie on a cycle (a strongly connected group, or a
    // cell that reads itself).
    static std::vector<char> cyclesAmong(const std::vector<int>& left, const std::vector<int>& firstChild,
                                         const std::vector<int>& children);
    void ensureStartOrder();
    void evaluateObservers(TSChangeProgressDelegate* delegate, float from);

    Ref<TSExpression> m_startObject;
    std::unique_ptr<Graph> m_graph;
    // Graphs cleared while their cells are evaluated, let go of when the evaluation ends.
    std::vector<std::unique_ptr<Graph>> m_retired;
    int m_evaluating = 0;
    std::vector<TSChangeGraphic*> m_graphics;
    std::vector<Ref<TSExpression>> m_pending;
    int m_relayDepth = 0;
    bool m_orderToCheck = false;
    bool m_circular = false;
    bool m_stopped = false;
    bool m_checkCircular = true;
    bool m_checkObserver = false;
    bool m_evaluatePastCycles = false;
};
