#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

// Hands items from one thread to another in order, holding at most `capacity` at a time, so
// that a fast giver waits for a slow taker and memory follows the capacity, not the work.
// Either side may end it: the giver when it has given everything (or could not), the taker
// when it wants no more.
template <typename T>
class ODHandoffQueue {
public:
    explicit ODHandoffQueue(std::size_t capacity) : m_capacity(capacity) {}
    ODHandoffQueue(const ODHandoffQueue&) = delete;
    ODHandoffQueue& operator=(const ODHandoffQueue&) = delete;

    // Waits for room; false (the item dropped) once the taker has given up.
    bool put(T item)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_items.size() < m_capacity || m_abandoned; });
        if (m_abandoned)
            return false;
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }

    // Waits for the next item; false once the giver has finished and every item was taken.
    bool take(T& item)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_items.empty() || m_finished; });
        if (m_items.empty())
            return false;
        item = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return true;
    }

    // The giver is done; `complete` says whether it gave everything it had to give.
    void finish(bool complete)
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_complete = complete;
        m_changed.notify_all();
    }

    // The taker wants no more: the giver's next put fails. Too late once the giver finished.
    void abandon()
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_abandoned = true;
        m_changed.notify_all();
    }

    bool abandoned() const { return m_abandoned.load(std::memory_order_relaxed); }
    // The giver finished having given everything, and the taker did not give up.
    bool complete() const
    {
        std::lock_guard lock(m_mutex);
        return m_finished && m_complete && !m_abandoned;
    }

private:
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_items;
    bool m_finished = false;
    bool m_complete = false;
    std::atomic<bool> m_abandoned{false};
};
