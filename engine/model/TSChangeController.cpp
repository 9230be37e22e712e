#include "TSChangeController.h"

#include "TSExpression.h"

#include <QDebug>
#include <QStringList>
#include <deque>

namespace {
thread_local TSChangeController* openController = nullptr;
thread_local std::uint64_t openSerial = 0;
thread_local std::uint64_t lastSerial = 0;
}

TSChangeController::OpenTransaction::OpenTransaction(TSChangeController* controller)
    : m_previous(openController)
    , m_previousSerial(openSerial)
{
    openController = controller;
    openSerial = ++lastSerial;
}

TSChangeController::OpenTransaction::~OpenTransaction()
{
    openController = m_previous;
    openSerial = m_previousSerial;
}

std::uint64_t TSChangeController::openTransactionSerial()
{
    return openSerial;
}

TSChangeController* TSChangeController::openTransaction()
{
    return openController && !openController->m_startObject ? openController : nullptr;
}

TSChangeController::TSChangeController() = default;

TSChangeController::~TSChangeController()
{
    if (!m_edges.empty() || !m_graphics.empty())
        qWarning().noquote() << QStringLiteral("TSChangeController: Missing fireChanges!");
}

void TSChangeController::beginWithObject(TSExpression* object)
{
    clear();
    m_startObject = object;
}

void TSChangeController::clear()
{
    m_startObject = nullptr;
    m_observers.clear();
    m_positions.clear();
    m_edges.clear();
    m_edgeSet.clear();
    m_reverse.clear();
    m_outDegree.clear();
    m_graphics.clear();
    m_circular = false;
    m_orderToCheck = false;
}

QList<Ref<TSExpression>> TSChangeController::observer() const
{
    return QList<Ref<TSExpression>>(m_observers.begin(), m_observers.end());
}

void TSChangeController::recordEdge(TSExpression* from, TSExpression* to)
{
    m_edges.push_back({from, to});
    // With a start cell, a repeated edge meets a cell that is placed already, and cycles are
    // found at the start cell: the indexes only serve the mode without one.
    if (m_startObject)
        return;
    m_edgeSet.insert({from, to});
    // The upstream walk of the cycle check is all these serve.
    if (!m_checkCircular)
        return;
    m_reverse[to].push_back(from);
    ++m_outDegree[from];
}

bool TSChangeController::addObserver(TSExpression* observer, TSExpression* object)
{
    if (!observer)
        return false;
    if (isStartObject(observer) || observer == object) {
        m_circular = true;
        return false;
    }
    const bool startMode = bool(m_startObject);
    if (!startMode && m_edgeSet.count({object, observer}))
        return false;
    if (m_checkCircular && !startMode) {
        if (m_circular)
            return false;
        if (!m_edges.empty())
            m_circular = checkForCircularReferenceFrom(object, observer);
    }
    if (m_circular)
        return false;
    recordEdge(object, observer);

    auto placed = m_positions.find(observer);
    if (placed != m_positions.end()) {
        // Placed already: the order can only be wrong if the cell it reads was placed too.
        if (startMode && m_positions.count(object))
            m_orderToCheck = true;
        return false;
    }
    Ref<TSExpression> keep(observer);
    Position at;
    if (startMode) {
        // Depth first: right after the cell it reads, or at the front for the start cell's readers.
        auto from = m_positions.find(object);
        at = m_observers.insert(from == m_positions.end() ? m_observers.begin() : std::next(from->second), keep);
    } else {
        at = m_observers.insert(m_observers.end(), keep);
    }
    m_positions.emplace(observer, at);
    return true;
}

void TSChangeController::addChangedCell(TSExpression* cell)
{
    if (!cell || m_positions.count(cell))
        return;
    auto at = m_observers.insert(m_observers.end(), Ref<TSExpression>(cell));
    m_positions.emplace(cell, at);
}

void TSChangeController::reserve(std::size_t cells, std::size_t edges)
{
    m_positions.reserve(cells);
    m_edges.reserve(edges);
    if (!m_startObject) {
        m_edgeSet.reserve(edges);
        m_reverse.reserve(cells);
        m_outDegree.reserve(cells);
    }
}

void TSChangeController::relayFrom(TSExpression* node)
{
    if (m_circular || (m_checkObserver && !m_observers.empty()))
        return;
    if (m_relayDepth >= MaximumRelayNesting) {
        m_pending.emplace_back(node);
        return;
    }
    Ref<TSChangeController> keep(this);
    struct Depth {
        TSChangeController* c;
        Depth(TSChangeController* controller) : c(controller) { ++c->m_relayDepth; }
        ~Depth()
        {
            if (--c->m_relayDepth == 0 && std::uncaught_exceptions() > 0)
                c->m_pending.clear();
        }
    };
    {
        Depth depth(this);
        node->announceChange(this);
    }
    if (m_relayDepth > 0)
        return;
    // Announcements deferred below the nesting limit run from here, each nesting again.
    while (!m_pending.empty()) {
        Ref<TSExpression> next = std::move(m_pending.back());
        m_pending.pop_back();
        if (m_circular || (m_checkObserver && !m_observers.empty())) {
            m_pending.clear();
            break;
        }
        Depth depth(this);
        next->announceChange(this);
    }
}

bool TSChangeController::checkForCircularReferenceFrom(TSExpression* object, TSExpression* observer)
{
    // Nothing can lie downstream of a cell that no recorded edge leaves.
    auto out = m_outDegree.find(observer);
    if (out == m_outDegree.end() || out->second == 0)
        return false;
    std::unordered_set<const TSExpression*> visited{object};
    std::vector<const TSExpression*> pending{object};
    while (!pending.empty()) {
        const TSExpression* current = pending.back();
        pending.pop_back();
        auto it = m_reverse.find(current);
        if (it == m_reverse.end())
            continue;
        for (const TSExpression* from : it->second) {
            if (from == observer)
                return true;
            if (visited.insert(from).second)
                pending.push_back(from);
        }
    }
    return false;
}

void TSChangeController::orderDependancies()
{
    if (m_startObject)
        ensureStartOrder();
    else
        topologicalSort();
    m_edges.clear();
    m_edgeSet.clear();
    m_reverse.clear();
    m_outDegree.clear();
}

// The depth-first placement keeps every edge in order except when a cell was placed
// before a cell it reads that arrived later; then the collected cells are sorted.
void TSChangeController::ensureStartOrder()
{
    if (!m_orderToCheck)
        return;
    m_orderToCheck = false;
    std::unordered_map<const TSExpression*, std::size_t> rank;
    rank.reserve(m_observers.size());
    std::size_t i = 0;
    for (const auto& cell : m_observers)
        rank.emplace(cell.get(), i++);
    for (const Edge& e : m_edges) {
        auto from = rank.find(e.from.get());
        auto to = rank.find(e.to.get());
        if (from != rank.end() && to != rank.end() && from->second > to->second) {
            qWarning().noquote() << QStringLiteral("Error: orderDependancies %1(%2)->%3(%4)")
                                        .arg(e.from->objectDescription())
                                        .arg(from->second)
                                        .arg(e.to->objectDescription())
                                        .arg(to->second);
            topologicalSort();
            return;
        }
    }
}

// Kahn's algorithm over the collected cells; independent cells keep their collection
// order. Edges from cells that were not collected (the changed cells) add no count.
void TSChangeController::topologicalSort()
{
    const std::size_t n = m_observers.size();
    std::vector<Ref<TSExpression>> nodes(m_observers.begin(), m_observers.end());
    std::unordered_map<const TSExpression*, std::size_t> index;
    index.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        index.emplace(nodes[i].get(), i);
    std::vector<int> count(n, 0);
    std::vector<std::vector<std::size_t>> children(n);
    for (const Edge& e : m_edges) {
        auto from = index.find(e.from.get());
        auto to = index.find(e.to.get());
        if (from == index.end() || to == index.end())
            continue;
        ++count[to->second];
        children[from->second].push_back(to->second);
    }
    std::deque<std::size_t> ready;
    for (std::size_t i = 0; i < n; ++i)
        if (count[i] == 0)
            ready.push_back(i);
    std::list<Ref<TSExpression>> sorted;
    while (!ready.empty()) {
        const std::size_t i = ready.front();
        ready.pop_front();
        sorted.push_back(nodes[i]);
        for (std::size_t child : children[i])
            if (--count[child] == 0)
                ready.push_back(child);
    }
    if (sorted.size() < n)
        m_circular = true; // cells on a cycle never become ready and are left out
    m_observers = std::move(sorted);
    m_positions.clear();
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it)
        m_positions.emplace(it->get(), it);
}

void TSChangeController::evaluateObservers(TSChangeProgressDelegate* delegate, float from)
{
    // The count is taken once: cells collected while evaluating wait for the next pass.
    std::vector<Ref<TSExpression>> cells(m_observers.begin(), m_observers.end());
    const std::size_t n = cells.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Ref<TSExpression>& cell = cells[i];
        // Long passes report on their way; the delegate decides how often it shows it.
        if (delegate && i && (i & 1023) == 0)
            delegate->setProgress(from + (1.0f - from) * float(i) / float(n));
        if (cell->isCell())
            cell->executeExpression();
        else
            qWarning().noquote() << QStringLiteral("TSChangeController: wrong observer class %1").arg(cell->archiveClassName());
    }
}

void TSChangeController::fireChangesWithDelegate(TSChangeProgressDelegate* delegate)
{
    Ref<TSChangeController> keep(this);
    if (m_circular) {
        clear();
        return;
    }
    const std::size_t total = m_edges.size();
    int passes = 0;
    // Cells collected without edge (addChangedCell) still take the first pass.
    while (!m_edges.empty() || (passes == 0 && !m_observers.empty())) {
        if (++passes > MaximumPasses) {
            qWarning().noquote() << QStringLiteral("TSChangeController: gave up after %1 passes").arg(MaximumPasses);
            break;
        }
        const float progress = total ? 1.0f - float(m_edges.size()) / float(total) : 0.0f;
        if (delegate)
            delegate->setProgress(progress);
        // A cycle found by the sort leaves its cells out; the others are still evaluated.
        orderDependancies();
        evaluateObservers(delegate, progress);
    }
    for (TSChangeGraphic* graphic : std::vector<TSChangeGraphic*>(m_graphics))
            graphic->updateByChanges();
    clear();
}

void TSChangeController::addGraphicObject(TSChangeGraphic* graphic)
{
    if (graphic)
        m_graphics.push_back(graphic);
}

QList<TSChangeGraphic*> TSChangeController::graphicObjects() const
{
    return QList<TSChangeGraphic*>(m_graphics.begin(), m_graphics.end());
}

QString TSChangeController::description() const
{
    QStringList cells;
    for (const auto& c : m_observers)
        cells << c->objectDescription();
    QStringList edges;
    for (const Edge& e : m_edges)
        edges << (e.from ? e.from->objectDescription() : QStringLiteral("(null)")) + QStringLiteral("->")
                     + e.to->objectDescription();
    return QStringLiteral("<TSChangeController: %1>\nstart:%2\nobserver:%3\ndependencies:%4")
        .arg(quintptr(this), 0, 16)
        .arg(m_startObject ? m_startObject->objectDescription() : QStringLiteral("(null)"))
        .arg(cells.join(QStringLiteral(", ")))
        .arg(edges.join(QStringLiteral(", ")));
}
