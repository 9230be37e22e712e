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

#define PLENAR_KEY(fn, text)                                                \
    ObservationKey ObservationKey::fn()                                     \
    {                                                                       \
        static const ObservationKey key = named(QStringLiteral(text));      \
        return key;                                                         \
    }
PLENAR_KEY(value, "value")
PLENAR_KEY(name_, "name")
PLENAR_KEY(index, "index")
PLENAR_KEY(description, "description")
PLENAR_KEY(cellAdded, "cellAdded")
PLENAR_KEY(cellRemoved, "cellRemoved")
PLENAR_KEY(sheets, "sheets")
#undef PLENAR_KEY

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
        if ((m_count + 1) * 2 > m_slots.size())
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
        while (size < count * 2)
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
    struct Entry {
        Observer* observer;
        void* context;
        std::uint32_t key;
        std::uint32_t previous; // the observer's earlier live registration (indexed lists)
        bool prior;
        bool live;
    };
    // Lists this long keep an index from each observer to its latest live registration;
    // the entries chain back through the observer's earlier ones, so that removal looks
    // at the observer's own registrations, not at the whole list.
    static constexpr std::size_t IndexThreshold = 16;

    std::vector<Entry> entries;
    ObserverIndex index;
    std::size_t live = 0;
    std::size_t livePrior = 0; // most objects have none, so most "will" announcements end at once
    int delivering = 0;
    bool orphaned = false; // the object went away while it was telling its observers

    bool indexed() const noexcept { return entries.size() >= IndexThreshold; }

    void link(std::uint32_t i)
    {
        bool inserted = false;
        std::uint32_t& latest = index.findOrInsert(entries[i].observer, i, inserted);
        entries[i].previous = inserted ? None : latest;
        latest = i;
    }

    void rebuildIndex()
    {
        index.clear();
        if (!indexed())
            return;
        index.reserve(live);
        for (std::uint32_t i = 0; i < entries.size(); ++i)
            if (entries[i].live)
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
        std::erase_if(entries, [](const Entry& e) { return !e.live; });
        rebuildIndex();
    }

    void add(Entry e)
    {
        entries.push_back(e);
        ++live;
        livePrior += e.prior;
        if (entries.size() == IndexThreshold)
            rebuildIndex();
        else if (indexed())
            link(std::uint32_t(entries.size() - 1));
    }

    void kill(std::uint32_t i)
    {
        entries[i].live = false;
        --live;
        livePrior -= entries[i].prior;
    }

    // Kills the observer's most recent registration for `key` (any key when `all`), or
    // every one of them with `all`.
    void removeIndexed(Observer* observer, std::uint32_t key, bool all)
    {
        std::uint32_t* it = index.find(observer);
        if (!it)
            return;
        std::uint32_t later = None; // the registration after `i` in the chain
        for (std::uint32_t i = *it; i != None;) {
            const std::uint32_t previous = entries[i].previous;
            if (all || entries[i].key == key) {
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
            index.erase(observer);
    }

    void remove(Observer* observer, std::uint32_t key)
    {
        if (indexed()) {
            removeIndexed(observer, key, false);
        } else {
            for (std::size_t i = entries.size(); i-- > 0;) {
                if (entries[i].live && entries[i].observer == observer && entries[i].key == key) {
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
                if (entries[i].live && entries[i].observer == observer)
                    kill(i);
        }
        compactIfWorthIt();
    }
};

Observable::Observable() = default;
Observable::Observable(const Observable&) {}
Observable::~Observable()
{
    // An observer may destroy the object it is being told about: the list then outlives
    // it until that delivery unwinds, and tells nobody else.
    if (m_observers && m_observers->delivering > 0) {
        m_observers->orphaned = true;
        m_observers.release();
    }
}

void Observable::addObserver(Observer* observer, ObservationKey key, bool prior, void* context)
{
    if (!observer || !key.isValid())
        return;
    if (!m_observers)
        m_observers = std::make_unique<List>();
    m_observers->add({observer, context, key.id(), List::None, prior, true});
}

void Observable::removeObserver(Observer* observer, ObservationKey key)
{
    if (m_observers)
        m_observers->remove(observer, key.id());
}

void Observable::removeObserver(Observer* observer)
{
    if (m_observers)
        m_observers->removeAll(observer);
}

bool Observable::hasObservers() const noexcept
{
    return m_observers && m_observers->live > 0;
}

bool Observable::hasObservers(ObservationKey key) const noexcept
{
    return observerCount(key) > 0;
}

std::size_t Observable::observerCount(ObservationKey key) const noexcept
{
    if (!m_observers)
        return 0;
    std::size_t n = 0;
    for (const auto& e : m_observers->entries)
        n += (e.live && e.key == key.id());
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
    if (!m_observers || m_observers->live == 0)
        return;
    if (phase == ObservationPhase::Will && m_observers->livePrior == 0)
        return;
    List* list = m_observers.get();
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
        if (!e.live || e.key != key.id())
            continue;
        if (phase == ObservationPhase::Will && !e.prior)
            continue;
        e.observer->observeValueForKey(key, this, phase, e.context);
    }
}
