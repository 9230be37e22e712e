#pragma once

#include <QString>
#include <QVariantMap>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// One posted notification: a name, the object that posted it (or none) and details.
struct Notification {
    QString name;
    const void* object = nullptr;
    QVariantMap userInfo;
};

// Named notifications, delivered synchronously on the posting thread in registration
// order. An observer may remove itself or others while being told; a removed observer is
// not told again, not even later in the same delivery. Lookups are by name and sender, so
// posting costs what its listeners cost, not what every registration costs. Any thread
// may post, add and remove (the workers post while the main thread registers).
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process-wide center the model posts on.
    static NotificationCenter& defaultCenter();

    // `observer` identifies the registration for removal; an empty name receives every
    // notification, a null object every sender.
    void addObserver(const void* observer, const QString& name, const void* object, Handler handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const QString& name, const void* object = nullptr);

    // Whether a notification of this name from this object would reach anyone (lets hot
    // paths skip building user info nobody reads).
    bool hasObservers(const QString& name, const void* object) const;

    void post(const Notification& notification);
    void post(const QString& name, const void* object, const QVariantMap& userInfo = {});
    // Changes whenever a registration is added or removed.
    std::uint64_t generation() const noexcept { return m_generation.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> m_generation{1};
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The answer of hasObservers for one name and sender, kept until the registrations change:
// for objects that ask before every one of many posts (a sheet as its cells are filled).
class NotificationInterest {
public:
    bool hasObservers(const QString& name, const void* object) const
    {
        NotificationCenter& center = NotificationCenter::defaultCenter();
        const std::uint64_t generation = center.generation();
        const std::uint64_t cached = m_cached.load(std::memory_order_relaxed);
        if (cached >> 1 == generation)
            return cached & 1;
        const bool answer = center.hasObservers(name, object);
        m_cached.store(generation << 1 | std::uint64_t(answer), std::memory_order_relaxed);
        return answer;
    }

private:
    mutable std::atomic<std::uint64_t> m_cached{0};
};
