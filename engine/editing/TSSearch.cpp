#include "TSSearch.h"

#include "TSCell.h"
#include "TSCellWalk.h"
#include "TSColumn.h"
#include "TSRow.h"
#include "TSSearchDelegate.h"
#include "TSSheet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <climits>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

enum TextKind : quint8 { Value = 1, Formula = 2, Comment = 4 };

} // namespace

// The searched texts of every cell, in sheet, row and column order. Built and dropped on the
// owning thread; a worker only reads it, and its texts share their data with the cells'
// (the sharing is thread-safe), so later edits of the cells leave it untouched.
struct TSSearch::Snapshot {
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

// One background run: the thread, the hits found and not yet taken, and the object in the
// owning thread that the worker wakes through the event queue.
struct TSSearch::Worker {
    struct Hit {
        quint32 entry;
        quint8 kind;
    };
    class Relay : public QObject {
    public:
        Relay(TSSearch* search, unsigned run) : m_search(search), m_run(run) {}
        void detach() { m_search = nullptr; }
        bool event(QEvent* event) override
        {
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

    std::unique_ptr<Relay> relay;
    std::thread thread;
    std::mutex mutex;
    std::vector<Hit> pending;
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

void TSSearch::takeSnapshot()
{
    auto snapshot = std::make_unique<Snapshot>();
    for (qsizetype s = 0; s < m_sheets.size(); ++s) {
        const TSSheet* sheet = m_sheets[s].get();
        if (!sheet)
            continue;
        std::unordered_set<const TSCell*> mergedSeen; // a block stands in each slot it covers
        TSCellWalk::forEachCell(sheet, 0, 0, INT_MAX, INT_MAX, [&](int c, int r, TSCell* cell) {
            if (cell->isMergedCell() && !mergedSeen.insert(cell).second)
                return;
            Snapshot::Entry entry{quint32(s), c, r, quint32(snapshot->texts.size()), 0};
            const bool empty = cell->isEmpty();
            if (!empty && m_inValues) {
                snapshot->texts.push_back(cell->stringValue());
                entry.kinds |= Value;
            }
            if (!empty && m_inFormulas) {
                QString content = cell->content();
                if (content.startsWith(u'=')) {
                    snapshot->texts.push_back(std::move(content));
                    entry.kinds |= Formula;
                }
            }
            if (m_inComments && !cell->comment().isEmpty()) {
                snapshot->texts.push_back(cell->comment());
                entry.kinds |= Comment;
            }
            if (entry.kinds)
                snapshot->entries.push_back(entry);
        });
    }
    m_snapshot = std::move(snapshot);
}

template <typename Hit>
void TSSearch::searchSnapshot(const Snapshot& snapshot, const QString& string, Hit&& hit)
{
    auto found = [&](const QString& text) { return !string.isEmpty() && text.contains(string, Qt::CaseInsensitive); };
    for (std::size_t i = 0; i < snapshot.entries.size(); ++i) {
        if (!isRunning())
            return;
        const Snapshot::Entry& entry = snapshot.entries[i];
        quint32 text = entry.firstText;
        if (entry.kinds & Value) {
            // A value hit ends the cell; so does a value that holds the text while stopping.
            if (found(snapshot.texts[text])) {
                if (isRunning())
                    hit(quint32(i), Value);
                continue;
            }
            ++text;
        }
        for (quint8 kind : {Formula, Comment}) {
            if (!(entry.kinds & kind))
                continue;
            if (found(snapshot.texts[text]) && isRunning() && !hit(quint32(i), kind))
                return;
            ++text;
        }
    }
}

void TSSearch::beginSearch()
{
    endWorker();
    takeSnapshot();
    m_running.store(true, std::memory_order_release);
    m_delivering = true;
    ++m_run;
    const Snapshot& snapshot = *m_snapshot;
    searchSnapshot(snapshot, m_searchString, [&](quint32 index, quint8 kind) {
        const Snapshot::Entry& entry = snapshot.entries[index];
        TSSheet* sheet = m_sheets[entry.sheet].get();
        quint32 text = entry.firstText;
        for (quint8 k : {Value, Formula}) // the kinds stored before this one
            if (k < kind && (entry.kinds & k))
                ++text;
        const QString& found = snapshot.texts[text];
        if (m_delegate)
            m_delegate->foundString(m_searchString, sheet, sheet->columnAtIndex(entry.column),
                                    sheet->rowAtIndex(entry.row), kind == Value ? found : QString(),
                                    kind == Value ? QString() : found);
        return isRunning();
    });
    m_running.store(false, std::memory_order_release);
    m_delivering = false;
    m_snapshot.reset();
}

void TSSearch::beginSearchInBackground()
{
    stopSearch();
    endWorker();
    takeSnapshot();
    const unsigned run = ++m_run;
    m_worker = std::make_unique<Worker>();
    m_worker->relay = std::make_unique<Worker::Relay>(this, run);
    m_running.store(true, std::memory_order_release);
    m_delivering = true;
    Worker* worker = m_worker.get();
    QObject* relay = worker->relay.get();
    const Snapshot* snapshot = m_snapshot.get();
    worker->thread = std::thread([this, worker, relay, snapshot, string = m_searchString] {
        searchSnapshot(*snapshot, string, [&](quint32 index, quint8 kind) {
            bool wake = false;
            {
                std::lock_guard lock(worker->mutex);
                wake = worker->pending.empty();
                worker->pending.push_back({index, kind});
            }
            if (wake)
                QCoreApplication::postEvent(relay, new QEvent(Worker::hitsEvent()));
            return true;
        });
        const bool finished = m_running.exchange(false, std::memory_order_acq_rel);
        if (finished)
            QCoreApplication::postEvent(relay, new QEvent(Worker::finishedEvent()));
    });
}

void TSSearch::deliverPending(unsigned run)
{
    if (run != m_run || !m_worker)
        return;
    std::vector<Worker::Hit> hits;
    {
        std::lock_guard lock(m_worker->mutex);
        hits.swap(m_worker->pending);
    }
    // The snapshot and the sheets stay while this runs: a delegate that starts another search
    // from a hit ends this run first, and the loop stops at once.
    const Snapshot* snapshot = m_snapshot.get();
    ++m_delivery;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_delivery};
    for (const Worker::Hit& hit : hits) {
        if (!m_delivering || run != m_run || !m_delegate)
            return;
        const Snapshot::Entry& entry = snapshot->entries[hit.entry];
        Ref<TSSheet> sheet = m_sheets.value(entry.sheet);
        quint32 text = entry.firstText;
        for (quint8 k : {Value, Formula})
            if (k < hit.kind && (entry.kinds & k))
                ++text;
        const QString found = snapshot->texts[text];
        m_delegate->foundString(m_searchString, sheet.get(), sheet ? sheet->columnAtIndex(entry.column) : nullptr,
                                sheet ? sheet->rowAtIndex(entry.row) : nullptr,
                                hit.kind == Value ? found : QString(), hit.kind == Value ? QString() : found);
    }
}

void TSSearch::finishRun(unsigned run)
{
    if (run != m_run)
        return;
    deliverPending(run);
    if (run != m_run || !m_delivering)
        return;
    m_delivering = false;
    waitUntilDone();
    m_snapshot.reset();
    if (m_delegate)
        m_delegate->searchDidFinish(this);
}

void TSSearch::stopSearch()
{
    m_delivering = false;
    m_running.store(false, std::memory_order_release);
}

void TSSearch::waitUntilDone()
{
    if (m_worker && m_worker->thread.joinable())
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
