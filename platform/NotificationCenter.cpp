#include "NotificationCenter.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

struct Registration {
    std::uint64_t order;
    const void* observer;
    QString name;
    const void* object;
    NotificationCenter::Handler handler;
    bool live = true;
};

using RegPtr = std::shared_ptr<Registration>;

struct Bucket {
    std::vector<RegPtr> regs;
    std::size_t dead = 0;
    void compact()
    {
        if (dead > 0 && dead * 2 >= regs.size()) {
            std::erase_if(regs, [](const RegPtr& r) { return !r->live; });
            dead = 0;
        }
    }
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

struct NotificationCenter::Impl {
    std::uint64_t nextOrder = 0;
    std::unordered_map<BucketKey, Bucket, BucketKeyHash> buckets;
    std::unordered_multimap<const void*, RegPtr> byObserver;
    int delivering = 0;
    std::vector<BucketKey> dirty;

    void compactBucket(const BucketKey& key)
    {
        auto it = buckets.find(key);
        if (it == buckets.end())
            return;
        it->second.compact();
        if (it->second.regs.empty())
            buckets.erase(it);
    }

    void kill(const RegPtr& r)
    {
        if (!r->live)
            return;
        r->live = false;
        r->handler = nullptr;
        auto it = buckets.find({r->name, r->object});
        if (it != buckets.end()) {
            ++it->second.dead;
            if (delivering == 0)
                compactBucket({r->name, r->object});
            else
                dirty.push_back({r->name, r->object});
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
    auto reg = std::make_shared<Registration>(Registration{d->nextOrder++, observer, name, object, std::move(handler)});
    d->buckets[{name, object}].regs.push_back(reg);
    d->byObserver.emplace(observer, reg);
}

void NotificationCenter::removeObserver(const void* observer)
{
    auto [first, last] = d->byObserver.equal_range(observer);
    for (auto it = first; it != last; ++it)
        d->kill(it->second);
    d->byObserver.erase(first, last);
}

void NotificationCenter::removeObserver(const void* observer, const QString& name, const void* object)
{
    auto [first, last] = d->byObserver.equal_range(observer);
    for (auto it = first; it != last;) {
        const RegPtr& r = it->second;
        if ((name.isEmpty() || r->name == name) && (!object || r->object == object)) {
            d->kill(r);
            it = d->byObserver.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::post(const QString& name, const void* object, const QVariantMap& userInfo)
{
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& n)
{
    // Gather the four buckets that can match, then deliver in registration order.
    std::vector<RegPtr> targets;
    auto gather = [&](const QString& name, const void* object) {
        auto it = d->buckets.find({name, object});
        if (it == d->buckets.end())
            return;
        for (const RegPtr& r : it->second.regs)
            if (r->live)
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
    if (targets.empty())
        return;
    std::sort(targets.begin(), targets.end(), [](const RegPtr& a, const RegPtr& b) { return a->order < b->order; });

    ++d->delivering;
    struct Guard {
        Impl* d;
        ~Guard()
        {
            if (--d->delivering == 0) {
                std::vector<BucketKey> dirty;
                dirty.swap(d->dirty);
                for (const BucketKey& key : dirty)
                    d->compactBucket(key);
            }
        }
    } guard{d.get()};
    for (const RegPtr& r : targets) {
        if (!r->live)
            continue;
        Handler h = r->handler; // the handler may remove its own registration
        h(n);
    }
}
