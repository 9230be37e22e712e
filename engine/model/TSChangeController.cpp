#include "TSChangeController.h"

#include "TSExpression.h"

#include <QDebug>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

std::uint64_t mix(std::uint64_t x) noexcept
{
    // Heap addresses and dense indexes share their low bits; mixing spreads them.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Open addressing with linear probing; a transaction only ever adds keys. The key 0 marks an
// empty slot, so keys are stored plus one.
class PointerIndex {
public:
    int find(const void* pointer) const
    {
        if (m_size == 0)
            return -1;
        const std::uint64_t key = std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)) + 1;
        for (std::size_t i = mix(key) & m_mask;; i = (i + 1) & m_mask) {
            if (m_slots[i].key == key)
                return m_slots[i].value;
            if (m_slots[i].key == 0)
                return -1;
        }
    }
    // The value stored for `pointer`, storing `value` when there was none; true when new.
    std::pair<int, bool> insert(const void* pointer, int value)
    {
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            rehash(std::max<std::size_t>(64, m_slots.size() * 2));
        const std::uint64_t key = std::uint64_t(reinterpret_cast<std::uintptr_t>(pointer)) + 1;
        for (std::size_t i = mix(key) & m_mask;; i = (i + 1) & m_mask) {
            if (m_slots[i].key == key)
                return {m_slots[i].value, false};
            if (m_slots[i].key == 0) {
                m_slots[i] = {key, value};
                ++m_size;
                return {value, true};
            }
        }
    }
private:
    struct Slot {
        std::uint64_t key = 0;
        int value = -1;
    };
    void rehash(std::size_t capacity)
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(capacity, Slot{});
        m_mask = capacity - 1;
        for (const Slot& slot : old) {
            if (slot.key == 0)
                continue;
            std::size_t i = mix(slot.key) & m_mask;
            while (m_slots[i].key != 0)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }
    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
    std::size_t m_mask = 0;
};

// Edges as pairs of node indexes packed into one word (never all ones).
class EdgeSet {
public:
    static std::uint64_t key(int from, int to) { return (std::uint64_t(std::uint32_t(from)) << 32) | std::uint32_t(to); }
    bool contains(std::uint64_t key) const
    {
        if (m_slots.empty())
            return false;
        for (std::size_t i = mix(key) & m_mask;; i = (i + 1) & m_mask) {
            if (m_slots[i] == key)
                return true;
            if (m_slots[i] == Empty)
                return false;
        }
    }
    void insert(std::uint64_t key)
    {
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            rehash(std::max<std::size_t>(64, m_slots.size() * 2));
        std::size_t i = mix(key) & m_mask;
        while (m_slots[i] != Empty) {
            if (m_slots[i] == key)
                return;
            i = (i + 1) & m_mask;
        }
        m_slots[i] = key;
        ++m_size;
    }
    void clear()
    {
        m_slots.clear();
        m_size = 0;
        m_mask = 0;
    }

private:
    static constexpr std::uint64_t Empty = ~std::uint64_t(0);
    void rehash(std::size_t capacity)
    {
        std::vector<std::uint64_t> old = std::move(m_slots);
        m_slots.assign(capacity, Empty);
        m_mask = capacity - 1;
        for (std::uint64_t k : old) {
            if (k == Empty)
                continue;
            std::size_t i = mix(k) & m_mask;
            while (m_slots[i] != Empty)
                i = (i + 1) & m_mask;
            m_slots[i] = k;
        }
    }
    std::vector<std::uint64_t> m_slots;
    std::size_t m_size = 0;
    std::size_t m_mask = 0;
};

} // namespace

namespace {
// The graphs alive now, by stamp: a cell's note of its place holds for a live graph only.
// Transactions run where the model lives, on one thread, as its reference counts do. The
// list outlives every graph, even one a static object lets go at exit.
std::vector<std::uint32_t>& liveGraphs()
{
    static auto* stamps = new std::vector<std::uint32_t>;
    return *stamps;
}
std::uint32_t lastGraphStamp = 0;
} // namespace

struct TSChangeController::Graph {
    Graph()
    {
        if (++lastGraphStamp == 0)
            ++lastGraphStamp;
        stamp = lastGraphStamp;
        liveGraphs().push_back(stamp);
    }
    ~Graph() { std::erase(liveGraphs(), stamp); }
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    std::uint32_t stamp = 0;
    // Every node met (collected cells and the objects they read), retained, by index. A cell
    // notes its own place, which spares a probe into a table as large as the transaction;
    // other nodes, and a cell whose note another live graph holds, are found in the table.
    PointerIndex index;
    std::vector<Ref<TSExpression>> nodes;
    // The collected cells in evaluation order.
    std::vector<int> next;
    std::vector<int> previous;
    std::vector<char> collected;
    // Which nodes have announced their change in this transaction.
    std::vector<char> announced;
    int head = -1;
    int tail = -1;
    int collectedCount = 0;
    // The edges recorded since the last ordering, read → reader.
    std::vector<std::pair<int, int>> edges;
    // Room asked for the edges, taken when the first one is recorded: where formulas read
    // only constants there are none, and room kept for them would add to the peak.
    std::size_t edgeRoom = 0;
    // Which edges are recorded: the first sources of each reader inline (most cells read one or
    // two others, and the reader's entry lies beside its neighbours'), the rest in the set.
    static constexpr unsigned char InlineSources = 2;
    std::vector<std::array<int, InlineSources>> sources;
    std::vector<unsigned char> sourceCount;
    EdgeSet edgeSet;
    // For the cycle check: the objects each node was reached from, and how many edges leave it.
    std::vector<std::vector<int>> reverse;
    std::vector<int> outDegree;
    std::vector<unsigned> visited;
    unsigned visitStamp = 0;

    int indexOf(TSExpression* node)
    {
        // A relay asks for the cell that just announced right after it was asked for itself:
        // the last answer saves a probe into a table as large as the transaction.
        if (node == lastNode && lastNode)
            return lastIndex;
        TSExpression::GraphPlace* place = node ? node->graphPlace() : nullptr;
        if (place && holds(*place, node)) {
            lastNode = node;
            lastIndex = place->index;
            return place->index;
        }
        int i = index.find(node);
        if (i < 0) {
            i = int(nodes.size());
            if (place && (place->stamp == 0 || std::find(liveGraphs().begin(), liveGraphs().end(), place->stamp) == liveGraphs().end()))
                *place = {stamp, i};
            else
                index.insert(node, i);
            addNode(node);
        }
        lastNode = node;
        lastIndex = i;
        return i;
    }
    const TSExpression* lastNode = nullptr;
    int lastIndex = -1;
    int find(const TSExpression* node) const
    {
        if (const TSExpression::GraphPlace* place = node ? node->graphPlace() : nullptr; place && holds(*place, node))
            return place->index;
        return index.find(node);
    }
    // A note left by an earlier graph whose stamp came round again does not name the node.
    bool holds(const TSExpression::GraphPlace& place, const TSExpression* node) const
    {
        return place.stamp == stamp && place.index >= 0 && std::size_t(place.index) < nodes.size()
            && nodes[std::size_t(place.index)].get() == node;
    }
    void addNode(TSExpression* node)
    {
        nodes.emplace_back(node);
        next.push_back(-1);
        previous.push_back(-1);
        collected.push_back(0);
        announced.push_back(0);
        sources.emplace_back();
        sourceCount.push_back(0);
    }
    bool hasEdge(int from, int to) const
    {
        const unsigned char count = sourceCount[std::size_t(to)];
        const auto& first = sources[std::size_t(to)];
        for (unsigned char k = 0; k < count && k < InlineSources; ++k)
            if (first[k] == from)
                return true;
        return count > InlineSources && edgeSet.contains(EdgeSet::key(from, to));
    }
    void addEdge(int from, int to)
    {
        unsigned char& count = sourceCount[std::size_t(to)];
        if (count < InlineSources) {
            sources[std::size_t(to)][count++] = from;
            return;
        }
        count = InlineSources + 1;
        edgeSet.insert(EdgeSet::key(from, to));
    }
    // Puts node i into the order after `after`, or at the front for -1.
    void insertAfter(int after, int i)
    {
        const int following = after < 0 ? head : next[after];
        previous[i] = after;
        next[i] = following;
        if (after < 0)
            head = i;
        else
            next[after] = i;
        if (following < 0)
            tail = i;
        else
            previous[following] = i;
        collected[i] = 1;
        ++collectedCount;
    }
    void append(int i) { insertAfter(tail, i); }
    std::vector<int> order() const
    {
        std::vector<int> ordered;
        ordered.reserve(std::size_t(collectedCount));
        for (int i = head; i >= 0; i = next[i])
            ordered.push_back(i);
        return ordered;
    }
    // Each collected cell's place in the order; -1 for the others.
    std::vector<int> ranks() const
    {
        std::vector<int> rank(nodes.size(), -1);
        int position = 0;
        for (int i = head; i >= 0; i = next[std::size_t(i)])
            rank[std::size_t(i)] = position++;
        return rank;
    }
    // The first edge between collected cells whose reader is not placed after what it reads.
    const std::pair<int, int>* edgeAgainstOrder(const std::vector<int>& rank) const
    {
        for (const auto& edge : edges) {
            const int a = rank[std::size_t(edge.first)];
            const int b = rank[std::size_t(edge.second)];
            if (a >= 0 && b >= 0 && a >= b)
                return &edge;
        }
        return nullptr;
    }
    void clearEdges()
    {
        edges.clear();
        edgeSet.clear();
        std::fill(sourceCount.begin(), sourceCount.end(), 0);
        reverse.clear();
        outDegree.clear();
    }
};

namespace {
thread_local TSChangeController* openController = nullptr;
thread_local std::uint64_t openSerial = 0;
thread_local std::uint64_t lastSerial = 0;
} // namespace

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

TSChangeController* TSChangeController::openTransaction()
{
    return openController && !openController->m_startObject ? openController : nullptr;
}

std::uint64_t TSChangeController::openTransactionSerial()
{
    return openSerial;
}

TSChangeController::TSChangeController() : m_graph(std::make_unique<Graph>()) {}

TSChangeController::~TSChangeController()
{
    if (!m_graph->edges.empty() || !m_graphics.empty())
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
    if (m_evaluating > 0)
        m_retired.push_back(std::move(m_graph));
    m_graph = std::make_unique<Graph>();
    m_graphics.clear();
    m_circular = false;
    m_orderToCheck = false;
}

int TSChangeController::numberOfObserver() const
{
    return m_graph->collectedCount;
}

int TSChangeController::numberOfDependancies() const
{
    return int(m_graph->edges.size());
}

QList<Ref<TSExpression>> TSChangeController::observer() const
{
    QList<Ref<TSExpression>> cells;
    cells.reserve(m_graph->collectedCount);
    for (int i = m_graph->head; i >= 0; i = m_graph->next[i])
        cells.append(m_graph->nodes[std::size_t(i)]);
    return cells;
}

bool TSChangeController::isCollected(const TSExpression* node) const
{
    const int i = m_graph->find(node);
    return i >= 0 && m_graph->collected[std::size_t(i)];
}

void TSChangeController::recordEdge(int from, int to)
{
    Graph& g = *m_graph;
    if (g.edgeRoom)
        g.edges.reserve(std::exchange(g.edgeRoom, 0));
    g.edges.emplace_back(from, to);
    // With a start cell, a repeated edge meets a cell that is placed already, and cycles are
    // found at the start cell: the indexes only serve the mode without one.
    if (m_startObject)
        return;
    g.addEdge(from, to);
    // The upstream walk of the cycle check is all these serve.
    if (!m_checkCircular)
        return;
    if (g.reverse.size() < g.nodes.size()) {
        g.reverse.resize(g.nodes.size());
        g.outDegree.resize(g.nodes.size(), 0);
    }
    g.reverse[std::size_t(to)].push_back(from);
    ++g.outDegree[std::size_t(from)];
}

bool TSChangeController::addObserver(TSExpression* observer, TSExpression* object)
{
    if (!observer)
        return false;
    if (isStartObject(observer)) {
        m_circular = true;
        return false;
    }
    Graph& g = *m_graph;
    if (observer == object) {
        // Without the cycle check (a whole recalculation) a cell that reads itself is kept as
        // an edge, so the sort leaves it out like any cycle and the rest is still evaluated.
        if (m_checkCircular || m_startObject) {
            m_circular = true;
            return false;
        }
        const int self = g.indexOf(object);
        if (!g.hasEdge(self, self))
            recordEdge(self, self);
        return false;
    }
    const bool startMode = bool(m_startObject);
    // The changed object first: it is usually the node asked for last.
    const int from = g.indexOf(object);
    const int to = g.indexOf(observer);
    if (!startMode && g.hasEdge(from, to))
        return false;
    if (m_checkCircular && !startMode) {
        if (m_circular)
            return false;
        if (!g.edges.empty())
            m_circular = reachesUpstream(from, to);
    }
    if (m_circular)
        return false;
    recordEdge(from, to);

    if (g.collected[std::size_t(to)]) {
        // Placed already: the order can only be wrong if the cell it reads was placed too.
        if (startMode && g.collected[std::size_t(from)])
            m_orderToCheck = true;
        return false;
    }
    if (startMode) {
        // Depth first: right after the cell it reads, or at the front for the start cell's readers.
        g.insertAfter(g.collected[std::size_t(from)] ? from : -1, to);
    } else {
        g.append(to);
    }
    // The caller announces it now.
    g.announced[std::size_t(to)] = 1;
    return true;
}

void TSChangeController::addChangedCell(TSExpression* cell)
{
    if (!cell)
        return;
    const int i = m_graph->indexOf(cell);
    if (!m_graph->collected[std::size_t(i)])
        m_graph->append(i);
}

void TSChangeController::prefetchNode(const TSExpression* node)
{
    // A cell's fields span two cache lines.
    __builtin_prefetch(node);
    __builtin_prefetch(reinterpret_cast<const char*>(node) + 64);
}

void TSChangeController::collectChangedCell(TSExpression* cell)
{
    if (!cell)
        return;
    Ref<TSExpression> keep(cell);
    Graph& g = *m_graph;
    const int i = g.indexOf(cell);
    if (!g.collected[std::size_t(i)])
        g.append(i);
    if (g.announced[std::size_t(i)])
        return;
    g.announced[std::size_t(i)] = 1;
    relayFrom(cell);
}

void TSChangeController::announceCollectedAgain()
{
    // Cells collected on the way announce as they arrive.
    for (int i : m_graph->order()) {
        Ref<TSExpression> node = m_graph->nodes[std::size_t(i)];
        m_graph->announced[std::size_t(i)] = 1;
        relayFrom(node.get());
    }
}

void TSChangeController::reserve(std::size_t cells)
{
    Graph& g = *m_graph;
    g.nodes.reserve(cells);
    g.next.reserve(cells);
    g.previous.reserve(cells);
    g.collected.reserve(cells);
    g.announced.reserve(cells);
    g.sources.reserve(cells);
    g.sourceCount.reserve(cells);
    // Most cells of a large transaction read one other.
    g.edgeRoom = cells;
}

void TSChangeController::relayFrom(TSExpression* node)
{
    if (m_circular || (m_checkObserver && m_graph->collectedCount > 0))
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
        if (m_circular || (m_checkObserver && m_graph->collectedCount > 0)) {
            m_pending.clear();
            break;
        }
        Depth depth(this);
        next->announceChange(this);
    }
}

bool TSChangeController::checkForCircularReferenceFrom(TSExpression* object, TSExpression* observer)
{
    const int from = m_graph->find(object);
    const int to = m_graph->find(observer);
    if (from < 0 || to < 0)
        return false;
    return reachesUpstream(from, to);
}

bool TSChangeController::reachesUpstream(int object, int observer)
{
    Graph& g = *m_graph;
    // Nothing can lie downstream of a cell that no recorded edge leaves.
    if (std::size_t(observer) >= g.outDegree.size() || g.outDegree[std::size_t(observer)] == 0)
        return false;
    if (g.visited.size() < g.nodes.size())
        g.visited.resize(g.nodes.size(), 0);
    if (++g.visitStamp == 0) {
        std::fill(g.visited.begin(), g.visited.end(), 0);
        g.visitStamp = 1;
    }
    const unsigned stamp = g.visitStamp;
    g.visited[std::size_t(object)] = stamp;
    std::vector<int> pending{object};
    while (!pending.empty()) {
        const int current = pending.back();
        pending.pop_back();
        if (std::size_t(current) >= g.reverse.size())
            continue;
        for (int from : g.reverse[std::size_t(current)]) {
            if (from == observer)
                return true;
            if (g.visited[std::size_t(from)] != stamp) {
                g.visited[std::size_t(from)] = stamp;
                pending.push_back(from);
            }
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
    m_graph->clearEdges();
}

// The depth-first placement keeps every edge in order except when a cell was placed
// before a cell it reads that arrived later; then the collected cells are sorted.
void TSChangeController::ensureStartOrder()
{
    if (!m_orderToCheck)
        return;
    m_orderToCheck = false;
    Graph& g = *m_graph;
    const std::vector<int> rank = g.ranks();
    if (const auto* edge = g.edgeAgainstOrder(rank)) {
        const auto [from, to] = *edge;
        qWarning().noquote() << QStringLiteral("Error: orderDependancies %1(%2)->%3(%4)")
                                    .arg(g.nodes[std::size_t(from)]->objectDescription())
                                    .arg(rank[std::size_t(from)])
                                    .arg(g.nodes[std::size_t(to)]->objectDescription())
                                    .arg(rank[std::size_t(to)]);
        topologicalSort();
    }
}

// Kahn's algorithm over the collected cells; independent cells keep their collection
// order. Edges from cells that were not collected (the changed cells) add no count.
void TSChangeController::topologicalSort()
{
    Graph& g = *m_graph;
    const std::size_t n = g.nodes.size();
    // Cells mostly arrive after the cells they read (a recalculation in sheet order): that
    // order then stands, and the evaluation walks the cells in the order they lie in memory.
    if (!g.edgeAgainstOrder(g.ranks()))
        return;
    const std::vector<int> ordered = g.order();
    std::vector<int> count(n, 0);
    // Children in one flat array (counting sort by parent).
    std::vector<int> firstChild(n + 1, 0);
    for (const auto& [from, to] : g.edges) {
        if (!g.collected[std::size_t(from)] || !g.collected[std::size_t(to)])
            continue;
        ++count[std::size_t(to)];
        ++firstChild[std::size_t(from) + 1];
    }
    for (std::size_t i = 0; i < n; ++i)
        firstChild[i + 1] += firstChild[i];
    std::vector<int> children(static_cast<std::size_t>(firstChild[n]));
    std::vector<int> fill(firstChild.begin(), firstChild.end() - 1);
    for (const auto& [from, to] : g.edges) {
        if (!g.collected[std::size_t(from)] || !g.collected[std::size_t(to)])
            continue;
        children[std::size_t(fill[std::size_t(from)]++)] = to;
    }
    std::vector<int> queue;
    queue.reserve(ordered.size());
    for (int i : ordered)
        if (count[std::size_t(i)] == 0)
            queue.push_back(i);
    std::size_t q = 0;
    const auto drain = [&] {
        for (; q < queue.size(); ++q) {
            const int i = queue[q];
            for (int k = firstChild[std::size_t(i)]; k < firstChild[std::size_t(i) + 1]; ++k) {
                const int child = children[std::size_t(k)];
                if (--count[std::size_t(child)] == 0)
                    queue.push_back(child);
            }
        }
    };
    drain();
    if (queue.size() < ordered.size()) {
        m_circular = true; // cells on a cycle never become ready and are left out
        if (m_evaluatePastCycles) {
            std::vector<int> left;
            for (int i : ordered)
                if (count[std::size_t(i)] > 0)
                    left.push_back(i);
            const std::vector<char> cyclic = cyclesAmong(left, firstChild, children);
            for (int i : left) {
                if (!cyclic[std::size_t(i)])
                    continue;
                for (int k = firstChild[std::size_t(i)]; k < firstChild[std::size_t(i) + 1]; ++k) {
                    const int child = children[std::size_t(k)];
                    if (!cyclic[std::size_t(child)] && --count[std::size_t(child)] == 0)
                        queue.push_back(child);
                }
            }
            drain();
        }
    }
    for (int i : ordered)
        g.collected[std::size_t(i)] = 0;
    g.head = g.tail = -1;
    g.collectedCount = 0;
    for (int i : queue)
        g.append(i);
}

// Tarjan's algorithm, without recursion, over the cells the sort left out: every edge out of
// such a cell leads to another one.
std::vector<char> TSChangeController::cyclesAmong(const std::vector<int>& left, const std::vector<int>& firstChild,
                                                  const std::vector<int>& children)
{
    const std::size_t n = firstChild.size() - 1;
    std::vector<char> cyclic(n, 0);
    std::vector<int> number(n, -1);
    std::vector<int> low(n, 0);
    std::vector<char> onStack(n, 0);
    std::vector<int> stack;
    // The cells being visited and the next of their edges to follow.
    std::vector<std::pair<int, int>> path;
    int counter = 0;
    const auto visit = [&](int i) {
        number[std::size_t(i)] = low[std::size_t(i)] = counter++;
        stack.push_back(i);
        onStack[std::size_t(i)] = 1;
        path.emplace_back(i, firstChild[std::size_t(i)]);
    };
    for (int root : left) {
        if (number[std::size_t(root)] >= 0)
            continue;
        visit(root);
        while (!path.empty()) {
            const int i = path.back().first;
            const int k = path.back().second;
            if (k < firstChild[std::size_t(i) + 1]) {
                ++path.back().second;
                const int child = children[std::size_t(k)];
                if (number[std::size_t(child)] < 0)
                    visit(child);
                else if (onStack[std::size_t(child)])
                    low[std::size_t(i)] = std::min(low[std::size_t(i)], number[std::size_t(child)]);
                continue;
            }
            path.pop_back();
            if (!path.empty()) {
                const int parent = path.back().first;
                low[std::size_t(parent)] = std::min(low[std::size_t(parent)], low[std::size_t(i)]);
            }
            if (low[std::size_t(i)] != number[std::size_t(i)])
                continue;
            const std::size_t first = std::size_t(std::find(stack.rbegin(), stack.rend(), i).base() - stack.begin()) - 1;
            bool loop = stack.size() - first > 1;
            for (int k2 = firstChild[std::size_t(i)]; !loop && k2 < firstChild[std::size_t(i) + 1]; ++k2)
                loop = children[std::size_t(k2)] == i;
            for (std::size_t s = first; s < stack.size(); ++s) {
                onStack[std::size_t(stack[s])] = 0;
                cyclic[std::size_t(stack[s])] = loop;
            }
            stack.resize(first);
        }
    }
    return cyclic;
}

void TSChangeController::evaluateObservers(TSChangeProgressDelegate* delegate, float from)
{
    // The count is taken once: cells collected while evaluating wait for the next pass. Each
    // cell is retained only while it is evaluated, when it is at hand; the graph, which keeps
    // every cell, outlives the pass even if the transaction is cleared meanwhile.
    Graph& g = *m_graph;
    const std::vector<int> ordered = g.order();
    struct Evaluating {
        TSChangeController* c;
        explicit Evaluating(TSChangeController* controller) : c(controller) { ++c->m_evaluating; }
        ~Evaluating()
        {
            if (--c->m_evaluating == 0)
                c->m_retired.clear();
        }
    } evaluating(this);
    const std::size_t n = ordered.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The cells lie apart in memory, in no order the processor can guess: ask for the
        // cell a few places ahead while this one is evaluated.
        if (i + PrefetchDistance < n)
            prefetchNode(g.nodes[std::size_t(ordered[i + PrefetchDistance])].get());
        // Long passes report on their way; the delegate decides how often it shows it.
        if (delegate && i && (i & 1023) == 0)
            delegate->setProgress(from + (1.0f - from) * float(i) / float(n));
        if (delegate && (i & 15) == 0 && !delegate->shouldContinue()) {
            m_stopped = true;
            return;
        }
        const Ref<TSExpression> cell = g.nodes[std::size_t(ordered[i])];
        if (cell->isCell())
            cell->executeExpression();
        else
            qWarning().noquote() << QStringLiteral("TSChangeController: wrong observer class %1").arg(cell->archiveClassName());
    }
}

void TSChangeController::fireChangesWithDelegate(TSChangeProgressDelegate* delegate)
{
    Ref<TSChangeController> keep(this);
    m_stopped = false;
    if (m_circular) {
        clear();
        return;
    }
    const std::size_t total = m_graph->edges.size();
    int passes = 0;
    // Cells collected without edge (addChangedCell) still take the first pass.
    while (!m_graph->edges.empty() || (passes == 0 && m_graph->collectedCount > 0)) {
        if (++passes > MaximumPasses) {
            qWarning().noquote() << QStringLiteral("TSChangeController: gave up after %1 passes").arg(MaximumPasses);
            break;
        }
        const float progress = total ? 1.0f - float(m_graph->edges.size()) / float(total) : 0.0f;
        if (delegate)
            delegate->setProgress(progress);
        // A cycle found by the sort leaves its cells out; the others are still evaluated.
        orderDependancies();
        evaluateObservers(delegate, progress);
        if (m_stopped)
            break;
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

void TSChangeController::removeGraphicObject(TSChangeGraphic* graphic)
{
    std::erase(m_graphics, graphic);
}

QList<TSChangeGraphic*> TSChangeController::graphicObjects() const
{
    return QList<TSChangeGraphic*>(m_graphics.begin(), m_graphics.end());
}

namespace {
// A change relayed without a changed cell (a range whose corners moved) records none.
QString describe(const TSExpression* node)
{
    return node ? node->objectDescription() : QStringLiteral("(null)");
}
} // namespace

QString TSChangeController::description() const
{
    QStringList cells;
    for (const Ref<TSExpression>& c : observer())
        cells << c->objectDescription();
    QStringList edges;
    for (const auto& [from, to] : m_graph->edges)
        edges << describe(m_graph->nodes[std::size_t(from)].get()) + QStringLiteral("->")
                     + describe(m_graph->nodes[std::size_t(to)].get());
    return QStringLiteral("<TSChangeController: %1>\nstart:%2\nobserver:%3\ndependencies:%4")
        .arg(quintptr(this), 0, 16)
        .arg(m_startObject ? m_startObject->objectDescription() : QStringLiteral("(null)"))
        .arg(cells.join(QStringLiteral(", ")))
        .arg(edges.join(QStringLiteral(", ")));
}
