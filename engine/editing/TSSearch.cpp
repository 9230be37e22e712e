#include "TSSearch.h"

#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSearchDelegate.h"
#include "TSSheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace {

enum TextKind : quint8 { Value = 1, Formula = 2, Comment = 4 };

// The event queue hands an event from the worker to the owning thread under Qt's own lock,
// which a thread sanitizer does not see when Qt is built without it: these tell it.
void postToOwner(QObject* receiver, QEvent::Type type)
{
    auto* event = new QEvent(type);
#if defined(__SANITIZE_THREAD__)
    __tsan_release(event);
#endif
    QCoreApplication::postEvent(receiver, event);
}

void receivedFromWorker([[maybe_unused]] QEvent* event)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(event);
#endif
}

} // namespace

// The searched texts of the cells, in sheet, row and column order, taken in slices of rows
// on the owning thread, so that a large workbook never holds up its event loop; a worker only
// reads the slices handed to it, which stay unchanged from then on. Their texts share their
// data with the cells' (the sharing is thread-safe), so later edits leave them untouched.
struct TSSearch::SnapshotChunk {
    struct Entry {
        quint32 sheet;
        qint32 column;
        qint32 row;
        quint32 firstText;
        quint8 kinds;
    };
    std::vector<Entry> entries;
    std::vector<QString> texts;
};

struct TSSearch::Snapshot {
    using Entry = SnapshotChunk::Entry;
    using Chunk = SnapshotChunk;
    std::vector<std::unique_ptr<Chunk>> chunks;
    // Where the next slice starts; rows that move meanwhile may be met twice or not at all.
    qsizetype sheet = 0;
    int row = 0;
    // A block stands in each slot it covers: the blocks met on this sheet, kept alive.
    std::unordered_set<const TSCell*> mergedSeen;
    std::vector<Ref<TSCell>> mergedKept;
    bool complete = false;
};

// One background run: the thread, the slices handed to it, the hits found and not yet taken,
// and the object in the owning thread that the worker wakes through the event queue.
struct TSSearch::Worker {
    struct Hit {
        quint32 chunk;
        quint32 entry;
        quint8 kind;
    };
    class Relay : public QObject {
    public:
        Relay(TSSearch* search, unsigned run) : m_search(search), m_run(run) {}
        void detach() { m_search = nullptr; }
        bool event(QEvent* event) override
        {
            receivedFromWorker(event);
            if (event->type() == hitsEvent()) {
                if (m_search)
                    m_search->deliverPending(m_run);
                return true;
            }
            if (event->type() == finishedEvent()) {
                if (m_search)
                    m_search->finishRun(m_run);
                return true;
            }
            if (event->type() == snapshotEvent()) {
                if (m_search)
                    m_search->continueSnapshot(m_run);
                return true;
            }
            return QObject::event(event);
        }

    private:
        TSSearch* m_search;
        unsigned m_run;
    };
    static QEvent::Type hitsEvent()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    static QEvent::Type finishedEvent()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    static QEvent::Type snapshotEvent()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    std::unique_ptr<Relay> relay;
    std::thread thread;
    // Guards `chunks`, `allHanded`, `pending` and `wakePosted`; `more` wakes the worker for a
    // slice or a stop.
    std::mutex mutex;
    std::condition_variable more;
    std::vector<const Snapshot::Chunk*> chunks;
    bool allHanded = false;
    std::vector<Hit> pending;
    // A hits event is queued and not yet handled: one at a time, so that a turn of the event
    // loop never takes several slices of hits.
    bool wakePosted = false;
    // Whether the caller is to post the hits event (none is queued yet).
    bool claimWake()
    {
        std::lock_guard lock(mutex);
        const bool post = !wakePosted;
        wakePosted = true;
        return post;
    }
    // Owning thread only: hits taken from `pending` and not yet sent (from `readyFrom` on),
    // and whether the worker has ended, so the run finishes once they are all sent.
    std::vector<Hit> ready;
    std::size_t readyFrom = 0;
    bool ended = false;
};

Ref<TSSearch> TSSearch::searchWithString(const QString& string, const QList<Ref<TSSheet>>& sheets,
                                         TSSearchDelegate* delegate)
{
    return makeRef<TSSearch>(string, sheets, delegate);
}

TSSearch::TSSearch(const QString& string, const QList<Ref<TSSheet>>& sheets, TSSearchDelegate* delegate)
    : m_searchString(string)
    , m_sheets(sheets)
    , m_delegate(delegate)
{
}

TSSearch::~TSSearch()
{
    stopSearch();
    endWorker();
}

void TSSearch::setSearchString(const QString& string)
{
    m_searchString = string;
}

void TSSearch::setSheets(const QList<Ref<TSSheet>>& sheets)
{
    m_sheets = sheets;
}

const TSSearch::Snapshot::Chunk* TSSearch::takeSlice(int budgetMs)
{
    Snapshot& snapshot = *m_snapshot;
    auto chunk = std::make_unique<Snapshot::Chunk>();
    QElapsedTimer clock;
    clock.start();
    while (!snapshot.complete) {
        if (snapshot.sheet >= m_sheets.size()) {
            snapshot.complete = true;
            snapshot.mergedSeen.clear();
            snapshot.mergedKept.clear();
            break;
        }
        const TSSheet* sheet = m_sheets[snapshot.sheet].get();
        const int rowCount = sheet ? int(sheet->rows().size()) : 0;
        if (snapshot.row >= rowCount) {
            ++snapshot.sheet;
            snapshot.row = 0;
            snapshot.mergedSeen.clear();
            snapshot.mergedKept.clear();
            continue;
        }
        const int last = std::min(rowCount - 1, snapshot.row + SnapshotRowsPerStep - 1);
        const auto s = quint32(snapshot.sheet);
        TSCellWalk::forEachCell(sheet, 0, snapshot.row, INT_MAX, last, [&](int c, int r, TSCell* cell) {
            if (cell->isMergedCell()) {
                if (!snapshot.mergedSeen.insert(cell).second)
                    return;
                snapshot.mergedKept.emplace_back(cell);
            }
            Snapshot::Entry entry{s, c, r, quint32(chunk->texts.size()), 0};
            const bool empty = cell->isEmpty();
            if (!empty && m_inValues) {
                chunk->texts.push_back(cell->stringValue());
                entry.kinds |= Value;
            }
            if (!empty && m_inFormulas) {
                QString content = cell->content();
                if (content.startsWith(u'=')) {
                    chunk->texts.push_back(std::move(content));
                    entry.kinds |= Formula;
                }
            }
            if (m_inComments && !cell->comment().isEmpty()) {
                chunk->texts.push_back(cell->comment());
                entry.kinds |= Comment;
            }
            if (entry.kinds)
                chunk->entries.push_back(entry);
        });
        snapshot.row = last + 1;
        if (budgetMs >= 0 && clock.elapsed() >= budgetMs)
            break;
    }
    snapshot.chunks.push_back(std::move(chunk));
    return snapshot.chunks.back().get();
}

template <typename Hit>
bool TSSearch::searchChunk(const Snapshot::Chunk& chunk, const QString& string, Hit&& hit) const
{
    auto found = [&](const QString& text) { return !string.isEmpty() && text.contains(string, Qt::CaseInsensitive); };
    for (std::size_t i = 0; i < chunk.entries.size(); ++i) {
        if (!isRunning())
            return false;
        const Snapshot::Entry& entry = chunk.entries[i];
        quint32 text = entry.firstText;
        if (entry.kinds & Value) {
            // A value hit ends the cell; so does a value that holds the text while stopping.
            if (found(chunk.texts[text])) {
                if (isRunning())
                    hit(quint32(i), Value);
                continue;
            }
            ++text;
        }
        for (quint8 kind : {Formula, Comment}) {
            if (!(entry.kinds & kind))
                continue;
            if (found(chunk.texts[text]) && isRunning() && !hit(quint32(i), kind))
                return false;
            ++text;
        }
    }
    return true;
}

void TSSearch::sendHit(const Snapshot::Chunk& chunk, quint32 index, quint8 kind)
{
    const Snapshot::Entry& entry = chunk.entries[index];
    Ref<TSSheet> sheet = m_sheets.value(entry.sheet);
    quint32 text = entry.firstText;
    for (quint8 k : {Value, Formula}) // the kinds stored before this one
        if (k < kind && (entry.kinds & k))
            ++text;
    const QString found = chunk.texts[text];
    m_delegate->foundString(m_searchString, sheet.get(), sheet ? sheet->columnAtIndex(entry.column) : nullptr,
                            sheet ? sheet->rowAtIndex(entry.row) : nullptr, kind == Value ? found : QString(),
                            kind == Value ? QString() : found);
}

void TSSearch::beginSearch()
{
    stopSearch();
    endWorker();
    m_snapshot = std::make_unique<Snapshot>();
    const Snapshot::Chunk& chunk = *takeSlice(-1);
    m_running.store(true, std::memory_order_release);
    m_delivering = true;
    ++m_run;
    searchChunk(chunk, m_searchString, [&](quint32 index, quint8 kind) {
        if (m_delegate)
            sendHit(chunk, index, kind);
        return isRunning();
    });
    m_running.store(false, std::memory_order_release);
    m_delivering = false;
    m_snapshot.reset();
}

void TSSearch::handSlice(const Snapshot::Chunk* chunk)
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->chunks.push_back(chunk);
        m_worker->allHanded = m_snapshot->complete;
    }
    m_worker->more.notify_one();
    if (!m_snapshot->complete)
        postToOwner(m_worker->relay.get(), Worker::snapshotEvent());
}

void TSSearch::continueSnapshot(unsigned run)
{
    if (run != m_run || !m_worker || !m_delivering || !m_snapshot || m_snapshot->complete)
        return;
    handSlice(takeSlice(SnapshotSliceMs));
}

void TSSearch::beginSearchInBackground()
{
    stopSearch();
    endWorker();
    m_snapshot = std::make_unique<Snapshot>();
    const unsigned run = ++m_run;
    m_worker = std::make_unique<Worker>();
    m_worker->relay = std::make_unique<Worker::Relay>(this, run);
    m_running.store(true, std::memory_order_release);
    m_delivering = true;
    Worker* worker = m_worker.get();
    QObject* relay = worker->relay.get();
    // The first slice now, so that a small workbook is taken whole before the worker starts.
    handSlice(takeSlice(SnapshotSliceMs));
    worker->thread = std::thread([this, worker, relay, string = m_searchString] {
        for (quint32 taken = 0;; ++taken) {
            const Snapshot::Chunk* chunk = nullptr;
            {
                std::unique_lock lock(worker->mutex);
                worker->more.wait(lock, [&] { return !isRunning() || taken < worker->chunks.size() || worker->allHanded; });
                if (!isRunning() || taken == worker->chunks.size())
                    break;
                chunk = worker->chunks[taken];
            }
            const bool goOn = searchChunk(*chunk, string, [&](quint32 index, quint8 kind) {
                bool wake = false;
                {
                    std::lock_guard lock(worker->mutex);
                    worker->pending.push_back({taken, index, kind});
                    wake = !worker->wakePosted;
                    worker->wakePosted = true;
                }
                if (wake)
                    postToOwner(relay, Worker::hitsEvent());
                return true;
            });
            if (!goOn)
                break;
        }
        const bool finished = m_running.exchange(false, std::memory_order_acq_rel);
        if (finished)
            postToOwner(relay, Worker::finishedEvent());
    });
}

void TSSearch::deliverPending(unsigned run)
{
    if (run != m_run || !m_worker)
        return;
    Worker* worker = m_worker.get();
    {
        std::lock_guard lock(worker->mutex);
        worker->wakePosted = false;
        if (worker->ready.empty()) {
            worker->ready.swap(worker->pending);
            worker->readyFrom = 0;
        } else {
            worker->ready.insert(worker->ready.end(), worker->pending.begin(), worker->pending.end());
            worker->pending.clear();
        }
    }
    std::vector<Worker::Hit> hits;
    hits.swap(worker->ready);
    const std::size_t from = worker->readyFrom;
    std::size_t next = from;
    // The snapshot and the sheets stay while this runs: a delegate that starts another search
    // from a hit ends this run first, and the loop stops at once.
    const Snapshot* snapshot = m_snapshot.get();
    ++m_delivery;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_delivery};
    // A turn of the event loop takes a slice of the hits, so that a search finding a great
    // many never holds up the window; the rest follow on the next turns, in order.
    QElapsedTimer slice;
    slice.start();
    for (; next < hits.size(); ++next) {
        if (!m_delivering || run != m_run || !m_delegate)
            return;
        if (next != from && (next & 63) == 0 && slice.elapsed() >= DeliverySliceMs)
            break;
        const Worker::Hit& hit = hits[next];
        sendHit(*snapshot->chunks[hit.chunk], hit.entry, hit.kind);
    }
    if (!m_delivering || run != m_run || m_worker.get() != worker)
        return;
    if (next < hits.size()) {
        worker->ready = std::move(hits);
        worker->readyFrom = next;
        if (worker->claimWake())
            postToOwner(worker->relay.get(), Worker::hitsEvent());
        return;
    }
    if (!worker->ended)
        return;
    m_delivering = false;
    waitUntilDone();
    m_snapshot.reset();
    if (m_delegate)
        m_delegate->searchDidFinish(this);
}

void TSSearch::finishRun(unsigned run)
{
    if (run != m_run || !m_worker)
        return;
    m_worker->ended = true;
    // A queued hits event ends the run once the last hits are sent.
    bool queued = false;
    {
        std::lock_guard lock(m_worker->mutex);
        queued = m_worker->wakePosted;
    }
    if (!queued)
        deliverPending(run);
}

void TSSearch::stopSearch()
{
    m_delivering = false;
    m_running.store(false, std::memory_order_release);
    if (m_worker) {
        // Taken once, so that a worker about to wait for a slice sees the flag or the wake-up.
        { std::lock_guard lock(m_worker->mutex); }
        m_worker->more.notify_all();
    }
}

void TSSearch::waitUntilDone()
{
    if (!m_worker || !m_worker->thread.joinable())
        return;
    // A running worker waits for the rest of the snapshot, which only this thread can take.
    if (isRunning() && m_snapshot && !m_snapshot->complete)
        handSlice(takeSlice(-1));
    m_worker->thread.join();
}

void TSSearch::endWorker()
{
    waitUntilDone();
    if (!m_worker)
        return;
    // Deleting the relay drops the wake-ups still queued for it, unless it is the one whose
    // event is being handled (a delegate starting anew from a hit): that one goes later.
    Worker::Relay* relay = m_worker->relay.release();
    relay->detach();
    if (m_delivery > 0)
        relay->deleteLater();
    else
        delete relay;
    m_worker.reset();
}
