#include "NotificationCenter.h"

#include <QHash>
#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Registration {
    std::uint64_t order;
    const void* observer;
    QString name;
    const void* object;
    // Null once removed; a delivery in progress holds its own reference.
    std::shared_ptr<const NotificationCenter::Handler> handler;
};

using RegPtr = std::shared_ptr<Registration>;

struct Bucket {
    std::vector<RegPtr> regs;
    std::size_t dead = 0;
};

struct BucketKey {
    QString name;
    const void* object;
    bool operator==(const BucketKey& o) const noexcept { return object == o.object && name == o.name; }
};

struct BucketKeyHash {
    std::size_t operator()(const BucketKey& k) const noexcept
    {
        return qHash(k.name) ^ std::hash<const void*>()(k.object);
    }
};

} // namespace

// The tables are guarded by one mutex, since the recalculation and search workers post on
// the default center while the main thread registers and posts. Handlers run outside the
// lock, so they may post, add and remove freely.
struct NotificationCenter::Impl {
    std::mutex mutex;
    std::uint64_t nextOrder = 0;
    std::unordered_map<BucketKey, Bucket, BucketKeyHash> buckets;
    std::unordered_multimap<const void*, RegPtr> byObserver;
    // Live registrations by name: most posts are of names nobody listens to, and this answers
    // them with one look-up instead of four.
    QHash<QString, qsizetype> liveByName;

    // Registrations being delivered hold their own references, so dead ones can be dropped
    // at once; that waits until they are half of the bucket, to keep removal linear.
    void kill(const RegPtr& r)
    {
        if (!r->handler)
            return;
        r->handler.reset();
        if (auto live = liveByName.find(r->name); live != liveByName.end() && --*live == 0)
            liveByName.erase(live);
        auto it = buckets.find({r->name, r->object});
        if (it == buckets.end())
            return;
        Bucket& b = it->second;
        if (++b.dead * 2 >= b.regs.size()) {
            std::erase_if(b.regs, [](const RegPtr& reg) { return !reg->handler; });
            b.dead = 0;
            if (b.regs.empty())
                buckets.erase(it);
        }
    }
};

NotificationCenter::NotificationCenter() : d(std::make_unique<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const QString& name, const void* object, Handler handler)
{
    std::lock_guard lock(d->mutex);
    auto reg = std::make_shared<Registration>(
        Registration{d->nextOrder++, observer, name, object, std::make_shared<const Handler>(std::move(handler))});
    d->buckets[{name, object}].regs.push_back(reg);
    d->byObserver.emplace(observer, reg);
    ++d->liveByName[name];
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard lock(d->mutex);
    auto [first, last] = d->byObserver.equal_range(observer);
    for (auto it = first; it != last; ++it)
        d->kill(it->second);
    d->byObserver.erase(first, last);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

void NotificationCenter::removeObserver(const void* observer, const QString& name, const void* object)
{
    std::lock_guard lock(d->mutex);
    auto [first, last] = d->byObserver.equal_range(observer);
    for (auto it = first; it != last;) {
        const RegPtr r = it->second;
        if ((name.isEmpty() || r->name == name) && (!object || r->object == object)) {
            d->kill(r);
            it = d->byObserver.erase(it);
        } else {
            ++it;
        }
    }
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

bool NotificationCenter::hasObservers(const QString& name, const void* object) const
{
    std::lock_guard lock(d->mutex);
    if (!d->liveByName.contains(name) && !d->liveByName.contains(QString()))
        return false;
    auto live = [&](const QString& n, const void* o) {
        auto it = d->buckets.find({n, o});
        if (it == d->buckets.end())
            return false;
        return it->second.regs.size() > it->second.dead;
    };
    return live(name, object) || (object && live(name, nullptr)) || live(QString(), object)
        || (object && live(QString(), nullptr));
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& n)
{
    // Gather the four buckets that can match, then deliver in registration order.
    std::vector<RegPtr> targets;
    {
        std::lock_guard lock(d->mutex);
        auto gather = [&](const QString& name, const void* object) {
            auto it = d->buckets.find({name, object});
            if (it == d->buckets.end())
                return;
            for (const RegPtr& r : it->second.regs)
                if (r->handler)
                    targets.push_back(r);
        };
        gather(n.name, n.object);
        if (n.object)
            gather(n.name, nullptr);
        if (!n.name.isEmpty()) {
            gather(QString(), n.object);
            if (n.object)
                gather(QString(), nullptr);
        }
    }
    if (targets.empty())
        return;
    std::sort(targets.begin(), targets.end(), [](const RegPtr& a, const RegPtr& b) { return a->order < b->order; });
    for (const RegPtr& r : targets) {
        std::shared_ptr<const Handler> handler;
        {
            std::lock_guard lock(d->mutex);
            handler = r->handler; // null when removed meanwhile, even by an earlier handler
        }
        if (handler)
            (*handler)(n);
    }
}
