#include "Observable.h"

#include <QHash>
#include <QReadWriteLock>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct KeyTable {
    QReadWriteLock lock;
    QHash<QString, std::uint32_t> ids;
    std::vector<QString> names{QString()};
    KeyTable()
    {
        // In the order of the fixed ids the header gives them.
        for (const char* name : {"value", "name", "index", "description", "cellAdded", "cellRemoved", "sheets"}) {
            ids.insert(QString::fromLatin1(name), std::uint32_t(names.size()));
            names.push_back(QString::fromLatin1(name));
        }
    }
};

KeyTable& keyTable()
{
    static KeyTable table;
    return table;
}

} // namespace

ObservationKey ObservationKey::named(const QString& name)
{
    KeyTable& t = keyTable();
    {
        QReadLocker read(&t.lock);
        auto it = t.ids.constFind(name);
        if (it != t.ids.constEnd())
            return ObservationKey(*it);
    }
    QWriteLocker write(&t.lock);
    auto it = t.ids.constFind(name);
    if (it != t.ids.constEnd())
        return ObservationKey(*it);
    auto id = static_cast<std::uint32_t>(t.names.size());
    // Observer lists keep two flags beside the id.
    if (id > 0x3FFFFFFFu)
        qFatal("Too many observation keys");
    t.names.push_back(name);
    t.ids.insert(name, id);
    return ObservationKey(id);
}

QString ObservationKey::name() const
{
    KeyTable& t = keyTable();
    QReadLocker read(&t.lock);
    return m_id < t.names.size() ? t.names[m_id] : QString();
}


namespace {

// Observer to the index of its latest live registration, for long lists: open addressing
// with linear probing in one array, so that a registration costs one or two cache lines.
class ObserverIndex {
public:
    std::uint32_t* find(const Observer* key)
    {
        if (m_count == 0)
            return nullptr;
        for (std::size_t i = home(key);; i = (i + 1) & mask()) {
            Slot& slot = m_slots[i];
            if (slot.key == key)
                return &slot.value;
            if (!slot.key)
                return nullptr;
        }
    }

    // The value of the key, made (holding `value`) when absent.
    std::uint32_t& findOrInsert(Observer* key, std::uint32_t value, bool& inserted)
    {
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            rehash(std::max<std::size_t>(16, m_slots.size() * 2));
        std::size_t i = home(key);
        while (m_slots[i].key && m_slots[i].key != key)
            i = (i + 1) & mask();
        inserted = !m_slots[i].key;
        if (inserted) {
            m_slots[i] = {key, value};
            ++m_count;
        }
        return m_slots[i].value;
    }

    void erase(const Observer* key)
    {
        if (m_count == 0)
            return;
        std::size_t i = home(key);
        while (m_slots[i].key != key) {
            if (!m_slots[i].key)
                return;
            i = (i + 1) & mask();
        }
        // Backward shift: later keys of the run move up into the hole they may use.
        for (std::size_t next = (i + 1) & mask();; next = (next + 1) & mask()) {
            const Observer* moving = m_slots[next].key;
            if (!moving)
                break;
            const std::size_t wanted = home(moving);
            if (((next - wanted) & mask()) >= ((next - i) & mask())) {
                m_slots[i] = m_slots[next];
                i = next;
            }
        }
        m_slots[i] = {};
        --m_count;
    }

    void clear()
    {
        m_slots.clear();
        m_count = 0;
    }

    void reserve(std::size_t count)
    {
        std::size_t size = 16;
        while (size * 3 < count * 4)
            size *= 2;
        if (size > m_slots.size())
            rehash(size);
    }

private:
    struct Slot {
        Observer* key = nullptr;
        std::uint32_t value = 0;
    };

    std::size_t mask() const { return m_slots.size() - 1; }
    std::size_t home(const Observer* key) const
    {
        auto x = std::uint64_t(reinterpret_cast<std::uintptr_t>(key));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return std::size_t(x) & mask();
    }

    void rehash(std::size_t size)
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
        for (const Slot& slot : old) {
            if (!slot.key)
                continue;
            std::size_t i = home(slot.key);
            while (m_slots[i].key)
                i = (i + 1) & mask();
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

} // namespace

struct Observable::List {
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    // Most objects have one or two observers and no context, so an entry is two words: the
    // flags share the key's word, and a context lives aside.
    static constexpr std::uint32_t KeyMask = 0x3FFFFFFFu;
    static constexpr std::uint32_t PriorBit = 0x40000000u;
    static constexpr std::uint32_t LiveBit = 0x80000000u;
    struct Entry {
        Observer* observer;
        std::uint32_t bits;     // key id, prior, live
        std::uint32_t previous; // the observer's earlier live registration (indexed lists)
        std::uint32_t key() const { return bits & KeyMask; }
        bool prior() const { return bits & PriorBit; }
        bool live() const { return bits & LiveBit; }
    };
    // Lists this long keep an index from each observer to its latest live registration;
    // the entries chain back through the observer's earlier ones, so that removal looks
    // at the observer's own registrations, not at the whole list.
    static constexpr std::size_t IndexThreshold = 16;

    struct Aside {
        ObserverIndex index;
        // The contexts given, by entry, in entry order.
        std::vector<std::pair<std::uint32_t, void*>> contexts;
    };

    std::vector<Entry> entries;
    std::unique_ptr<Aside> aside;
    std::uint32_t live = 0;
    std::uint32_t livePrior = 0; // most objects have none, so most "will" announcements end at once
    int delivering = 0;
    bool orphaned = false; // the object went away while it was telling its observers

    bool indexed() const noexcept { return entries.size() >= IndexThreshold; }
    Aside& madeAside()
    {
        if (!aside)
            aside = std::make_unique<Aside>();
        return *aside;
    }

    void* contextOf(std::uint32_t i) const
    {
        if (!aside || aside->contexts.empty())
            return nullptr;
        const auto& contexts = aside->contexts;
        auto it = std::lower_bound(contexts.begin(), contexts.end(), i, [](const auto& c, std::uint32_t k) { return c.first < k; });
        return it != contexts.end() && it->first == i ? it->second : nullptr;
    }

    void link(std::uint32_t i)
    {
        bool inserted = false;
        std::uint32_t& latest = madeAside().index.findOrInsert(entries[i].observer, i, inserted);
        entries[i].previous = inserted ? None : latest;
        latest = i;
    }

    void rebuildIndex()
    {
        if (aside)
            aside->index.clear();
        if (!indexed())
            return;
        madeAside().index.reserve(live);
        for (std::uint32_t i = 0; i < entries.size(); ++i)
            if (entries[i].live())
                link(i);
    }

    // Dropping the dead entries costs the list's length, so it waits until they are at
    // least half of it: each removal then pays a constant share.
    void compactIfWorthIt()
    {
        if (delivering > 0)
            return;
        const std::size_t holes = entries.size() - live;
        if (holes == 0 || holes * 2 < entries.size())
            return;
        dropDead();
    }

    void dropDead()
    {
        std::vector<std::pair<std::uint32_t, void*>> contexts;
        std::size_t c = 0;
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            void* context = nullptr;
            if (aside && c < aside->contexts.size() && aside->contexts[c].first == i)
                context = aside->contexts[c++].second;
            if (!entries[i].live())
                continue;
            if (context)
                contexts.emplace_back(kept, context);
            entries[kept++] = entries[i];
        }
        entries.resize(kept);
        if (aside)
            aside->contexts = std::move(contexts);
        rebuildIndex();
    }

    void add(Observer* observer, std::uint32_t key, bool prior, void* context)
    {
        const auto i = std::uint32_t(entries.size());
        entries.push_back({observer, key | LiveBit | (prior ? PriorBit : 0u), None});
        if (context)
            madeAside().contexts.emplace_back(i, context);
        ++live;
        livePrior += prior;
        if (entries.size() == IndexThreshold)
            rebuildIndex();
        else if (indexed())
            link(i);
    }

    void kill(std::uint32_t i)
    {
        entries[i].bits &= ~LiveBit;
        --live;
        livePrior -= entries[i].prior();
    }

    // Kills the observer's most recent registration for `key` (any key when `all`), or
    // every one of them with `all`.
    void removeIndexed(Observer* observer, std::uint32_t key, bool all)
    {
        std::uint32_t* it = aside ? aside->index.find(observer) : nullptr;
        if (!it)
            return;
        std::uint32_t later = None; // the registration after `i` in the chain
        for (std::uint32_t i = *it; i != None;) {
            const std::uint32_t previous = entries[i].previous;
            if (all || entries[i].key() == key) {
                kill(i);
                if (later == None)
                    *it = previous;
                else
                    entries[later].previous = previous;
                if (!all)
                    break;
            } else {
                later = i;
            }
            i = previous;
        }
        if (*it == None)
            aside->index.erase(observer);
    }

    void remove(Observer* observer, std::uint32_t key)
    {
        if (indexed()) {
            removeIndexed(observer, key, false);
        } else {
            for (std::size_t i = entries.size(); i-- > 0;) {
                if (entries[i].live() && entries[i].observer == observer && entries[i].key() == key) {
                    kill(std::uint32_t(i));
                    break;
                }
            }
        }
        compactIfWorthIt();
    }

    void removeAll(Observer* observer)
    {
        if (indexed()) {
            removeIndexed(observer, 0, true);
        } else {
            for (std::uint32_t i = 0; i < entries.size(); ++i)
                if (entries[i].live() && entries[i].observer == observer)
                    kill(i);
        }
        compactIfWorthIt();
    }
};

Observable::Observable() = default;
Observable::Observable(const Observable&) {}
Observable::~Observable()
{
    List* l = observerList();
    if (!l)
        return;
    // An observer may destroy the object it is being told about: the list then outlives
    // it until that delivery unwinds, and tells nobody else.
    if (l->delivering > 0)
        l->orphaned = true;
    else
        delete l;
}

Observable::List* Observable::observerList() const noexcept
{
    return (m_observers & SoleTag) ? nullptr : reinterpret_cast<List*>(m_observers);
}

Observer* Observable::soleObserver() const noexcept
{
    return (m_observers & SoleTag) ? reinterpret_cast<Observer*>(m_observers & ~TagBits) : nullptr;
}

std::uintptr_t Observable::soleKeyBit(ObservationKey key) noexcept
{
    if (key == ObservationKey::value())
        return SoleValue;
    if (key == ObservationKey::description())
        return SoleDescription;
    return 0;
}

Observable::List* Observable::madeList()
{
    if (List* l = observerList())
        return l;
    auto* l = new List;
    if (Observer* one = soleObserver()) {
        if (m_observers & SoleValue)
            l->add(one, ObservationKey::value().id(), false, nullptr);
        if (m_observers & SoleDescription)
            l->add(one, ObservationKey::description().id(), false, nullptr);
    }
    m_observers = reinterpret_cast<std::uintptr_t>(l);
    return l;
}

void Observable::addObserver(Observer* observer, ObservationKey key, bool prior, void* context)
{
    if (!observer || !key.isValid())
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(observer);
    const std::uintptr_t bit = prior || context || (address & TagBits) ? 0 : soleKeyBit(key);
    if (bit && !m_observers) {
        m_observers = address | SoleTag | bit;
        return;
    }
    if (bit && soleObserver() == observer && !(m_observers & bit)) {
        m_observers |= bit;
        return;
    }
    madeList()->add(observer, key.id(), prior, context);
}

void Observable::removeObserver(Observer* observer, ObservationKey key)
{
    if (List* l = observerList()) {
        l->remove(observer, key.id());
    } else if (observer && soleObserver() == observer) {
        m_observers &= ~soleKeyBit(key);
        if (!(m_observers & (SoleValue | SoleDescription)))
            m_observers = 0;
    }
}

void Observable::removeObserver(Observer* observer)
{
    if (List* l = observerList())
        l->removeAll(observer);
    else if (observer && soleObserver() == observer)
        m_observers = 0;
}

bool Observable::hasObservers() const noexcept
{
    if (const List* l = observerList())
        return l->live > 0;
    return m_observers != 0;
}

bool Observable::hasObservers(ObservationKey key) const noexcept
{
    return observerCount(key) > 0;
}

std::size_t Observable::observerCount(ObservationKey key) const noexcept
{
    const List* l = observerList();
    if (!l) {
        const std::uintptr_t bit = soleKeyBit(key);
        return m_observers && bit && (m_observers & bit) ? 1 : 0;
    }
    std::size_t n = 0;
    for (const auto& e : l->entries)
        n += (e.live() && e.key() == key.id());
    return n;
}

void Observable::willChangeValueForKey(ObservationKey key)
{
    deliver(key, ObservationPhase::Will);
}

void Observable::didChangeValueForKey(ObservationKey key)
{
    deliver(key, ObservationPhase::Did);
}

void Observable::deliver(ObservationKey key, ObservationPhase phase)
{
    if (!m_observers)
        return;
    List* list = observerList();
    if (!list) {
        // The one observer has no prior registration; nothing here is touched after telling it.
        const std::uintptr_t bit = soleKeyBit(key);
        if (phase == ObservationPhase::Did && bit && (m_observers & bit))
            soleObserver()->observeValueForKey(key, this, phase, nullptr);
        return;
    }
    if (list->live == 0)
        return;
    if (phase == ObservationPhase::Will && list->livePrior == 0)
        return;
    const std::size_t count = list->entries.size();
    ++list->delivering;
    struct Guard {
        List* l;
        ~Guard()
        {
            --l->delivering;
            if (l->orphaned) {
                if (l->delivering == 0)
                    delete l;
                return;
            }
            l->compactIfWorthIt();
        }
    } guard{list};
    for (std::size_t i = 0; i < count && !list->orphaned; ++i) {
        const List::Entry e = list->entries[i];
        if (!e.live() || e.key() != key.id())
            continue;
        if (phase == ObservationPhase::Will && !e.prior())
            continue;
        e.observer->observeValueForKey(key, this, phase, list->contextOf(std::uint32_t(i)));
    }
}
