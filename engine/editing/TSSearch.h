#pragma once

#include "RefCounted.h"

#include <QList>
#include <QString>
#include <atomic>
#include <memory>

class TSSearchDelegate;
class TSSheet;

// A search for a text, ignoring case, over a list of sheets: in the displayed values, the
// formula texts and the comments of their cells, each hit sent to the delegate. The cells
// are read on the owning (main) thread only, into a snapshot of texts that is then searched
// alone, so that the search never reads the model while it is being edited; a worker may do
// that searching, slice by slice as the snapshot is taken over turns of the event loop, and
// its hits come back to the owning thread through a queue. Everything but isRunning is called
// on the owning thread.
class TSSearch final : public RefCounted {
public:
    static Ref<TSSearch> searchWithString(const QString& string, const QList<Ref<TSSheet>>& sheets,
                                          TSSearchDelegate* delegate);
    TSSearch(const QString& string, const QList<Ref<TSSheet>>& sheets, TSSearchDelegate* delegate);
    // Stops the search and waits for its worker.
    ~TSSearch() override;
    TSSearch(const TSSearch&) = delete;
    TSSearch& operator=(const TSSearch&) = delete;

    const QString& searchString() const { return m_searchString; }
    void setSearchString(const QString& string);
    const QList<Ref<TSSheet>>& sheets() const { return m_sheets; }
    void setSheets(const QList<Ref<TSSheet>>& sheets);
    // Not owned: it must outlive the search or be replaced first.
    TSSearchDelegate* delegate() const { return m_delegate; }
    void setDelegate(TSSearchDelegate* delegate) { m_delegate = delegate; }
    bool searchInValues() const { return m_inValues; }
    void setSearchInValues(bool on) { m_inValues = on; }
    bool searchInFormulas() const { return m_inFormulas; }
    void setSearchInFormulas(bool on) { m_inFormulas = on; }
    bool searchInComments() const { return m_inComments; }
    void setSearchInComments(bool on) { m_inComments = on; }

    // The whole search on this thread; a delegate may stop it from a hit.
    void beginSearch();
    // The snapshot here, the search on a worker; the hits arrive through this thread's event
    // loop, in the order found, a time-bounded slice of them per turn.
    void beginSearchInBackground();
    // After it returns no further hit is sent (also none already queued).
    void stopSearch();
    // Waits for the worker (no hits are sent meanwhile).
    void waitUntilDone();
    // Any thread.
    bool isRunning() const { return m_running.load(std::memory_order_acquire); }

    // The longest a turn of the event loop spends on a background search: taking the next
    // rows of its snapshot, or handing over its hits.
    static constexpr int SnapshotSliceMs = 4;
    static constexpr int DeliverySliceMs = 4;
    static constexpr int SnapshotRowsPerStep = 64;

private:
    struct Snapshot;
    struct SnapshotChunk;
    struct Worker;
    // The next rows of the snapshot, for about budgetMs (all of them for a negative budget).
    const SnapshotChunk* takeSlice(int budgetMs);
    // The search over one slice, false once stopped; `hit` answers whether to go on.
    template <typename Hit>
    bool searchChunk(const SnapshotChunk& chunk, const QString& string, Hit&& hit) const;
    void sendHit(const SnapshotChunk& chunk, quint32 index, quint8 kind);
    void handSlice(const SnapshotChunk* chunk);
    void continueSnapshot(unsigned run);
    void deliverPending(unsigned run);
    void finishRun(unsigned run);
    void endWorker();

    QString m_searchString;
    QList<Ref<TSSheet>> m_sheets;
    TSSearchDelegate* m_delegate = nullptr;
    bool m_inValues = false;
    bool m_inFormulas = false;
    bool m_inComments = false;
    std::atomic<bool> m_running{false};
    // Owning thread only: whether hits of the current run may still be sent.
    bool m_delivering = false;
    unsigned m_run = 0;
    int m_delivery = 0; // depth of hit deliveries in progress
    std::unique_ptr<Snapshot> m_snapshot;
    std::unique_ptr<Worker> m_worker;
};
