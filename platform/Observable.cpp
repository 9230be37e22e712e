#include "Observable.h"

#include <QHash>
#include <QReadWriteLock>
#include <algorithm>
#include <bit>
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
    // Observer lists keep the id in the spare high bits of an address.
    if (id > 0x3FFFu)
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

// A registration in one word, for a cell read by nine formulas keeps nine of them: the
// observer's address in the low 48 bits, which is all a user-space address uses on the
// 64-bit systems we run on, and the key and flags above it. A context lives aside, and so
// does the chain of an observer's registrations on indexed lists.
struct ObserverEntry {
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    static constexpr unsigned KeyShift = 48;
    static constexpr std::uint32_t KeyMask = 0x3FFFu;
    static constexpr std::uint64_t AddressMask = (std::uint64_t(1) << KeyShift) - 1;
    static constexpr std::uint64_t PriorBit = std::uint64_t(1) << 62;
    static constexpr std::uint64_t LiveBit = std::uint64_t(1) << 63;
    std::uint64_t word;

    static ObserverEntry made(Observer* observer, std::uint32_t key, bool prior)
    {
        const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(observer));
        if (address & ~AddressMask)
            qFatal("Observer address out of the range observer lists keep");
        return {address | (std::uint64_t(key) << KeyShift) | LiveBit | (prior ? PriorBit : 0)};
    }
    Observer* observer() const { return reinterpret_cast<Observer*>(std::uintptr_t(word & AddressMask)); }
    std::uint32_t key() const { return std::uint32_t(word >> KeyShift) & KeyMask; }
    bool prior() const { return word & PriorBit; }
    bool live() const { return word & LiveBit; }
};
static_assert(sizeof(ObserverEntry) == 8);

// Observer to its latest live registration, for long lists: open addressing with linear
// probing over entry numbers alone, the observer read back from its entry, so that a slot is
// four bytes and a registration costs one or two cache lines more.
class ObserverIndex {
public:
    static constexpr std::size_t NoSlot = std::size_t(-1);
    using Entries = std::vector<ObserverEntry>;

    std::size_t find(const Observer* key, const Entries& entries) const
    {
        if (m_count == 0)
            return NoSlot;
        for (std::size_t i = home(key);; i = (i + 1) & mask()) {
            const std::uint32_t entry = m_slots[i];
            if (entry == Empty)
                return NoSlot;
            if (entries[entry].observer() == key)
                return i;
        }
    }

    // The latest registration of the slot's observer; set to another of its registrations,
    // or to ObserverEntry::None just before eraseAt.
    std::uint32_t& at(std::size_t slot) { return m_slots[slot]; }

    // Makes entry `i` its observer's latest registration; answers the one it follows, or
    // ObserverEntry::None.
    std::uint32_t link(std::uint32_t i, const Entries& entries)
    {
        if ((m_count + 1) * 4 > m_slots.size() * 3)
            rehash(std::max<std::size_t>(16, m_slots.size() * 2), entries);
        const Observer* key = entries[i].observer();
        std::size_t slot = home(key);
        while (m_slots[slot] != Empty && entries[m_slots[slot]].observer() != key)
            slot = (slot + 1) & mask();
        const std::uint32_t earlier = std::exchange(m_slots[slot], i);
        if (earlier == Empty)
            ++m_count;
        return earlier == Empty ? ObserverEntry::None : earlier;
    }

    void eraseAt(std::size_t i, const Entries& entries)
    {
        // Backward shift: later keys of the run move up into the hole they may use.
        for (std::size_t next = (i + 1) & mask();; next = (next + 1) & mask()) {
            const std::uint32_t moving = m_slots[next];
            if (moving == Empty)
                break;
            const std::size_t wanted = home(entries[moving].observer());
            if (((next - wanted) & mask()) >= ((next - i) & mask())) {
                m_slots[i] = moving;
                i = next;
            }
        }
        m_slots[i] = Empty;
        --m_count;
    }

    void clear()
    {
        m_slots.clear();
        m_count = 0;
    }

    void reserve(std::size_t count, const Entries& entries)
    {
        std::size_t size = 16;
        while (size * 3 < count * 4)
            size *= 2;
        if (size > m_slots.size())
            rehash(size, entries);
    }

private:
    static constexpr std::uint32_t Empty = ObserverEntry::None;

    std::size_t mask() const { return m_slots.size() - 1; }
    std::size_t home(const Observer* key) const
    {
        auto x = std::uint64_t(reinterpret_cast<std::uintptr_t>(key));
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return std::size_t(x) & mask();
    }

    void rehash(std::size_t size, const Entries& entries)
    {
        std::vector<std::uint32_t> old = std::exchange(m_slots, std::vector<std::uint32_t>(size, Empty));
        for (const std::uint32_t entry : old) {
            if (entry == Empty)
                continue;
            std::size_t i = home(entries[entry].observer());
            while (m_slots[i] != Empty)
                i = (i + 1) & mask();
            m_slots[i] = entry;
        }
    }

    std::vector<std::uint32_t> m_slots;
    std::size_t m_count = 0;
};

} // namespace

struct Observable::List {
    static constexpr std::uint32_t None = ObserverEntry::None;
    using Entry = ObserverEntry;
    // Lists this long keep an index from each observer to its latest live registration;
    // the entries chain back through the observer's earlier ones, so that removal looks
    // at the observer's own registrations, not at the whole list. The index is made at
    // the first removal: a list filled in bulk and never thinned (a column read by a
    // million references) needs none.
    static constexpr std::size_t IndexThreshold = 16;

    struct Aside {
        ObserverIndex index;
        // While indexed, by entry: the observer's earlier live registration, where it has one.
        // Most observers register once on a list, so most entries have none.
        QHash<std::uint32_t, std::uint32_t> previous;
        // The contexts given, by entry, in entry order.
        std::vector<std::pair<std::uint32_t, void*>> contexts;
    };

    std::vector<Entry> entries;
    std::unique_ptr<Aside> aside;
    std::uint32_t live = 0;
    std::uint32_t livePrior = 0; // most objects have none, so most "will" announcements end at once
    int delivering = 0;
    bool orphaned = false; // the object went away while it was telling its observers
    bool hasIndex = false;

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
        Aside& a = madeAside();
        if (const std::uint32_t earlier = a.index.link(i, entries); earlier != None)
            a.previous.insert(i, earlier);
    }

    std::uint32_t previousOf(std::uint32_t i) const
    {
        return aside->previous.isEmpty() ? None : aside->previous.value(i, None);
    }
    void setPrevious(std::uint32_t i, std::uint32_t previous)
    {
        if (previous != None)
            aside->previous.insert(i, previous);
        else if (!aside->previous.isEmpty())
            aside->previous.remove(i);
    }

    void rebuildIndex()
    {
        if (aside) {
            aside->index.clear();
            aside->previous.clear();
        }
        hasIndex = indexed();
        if (!hasIndex)
            return;
        madeAside().index.reserve(live, entries);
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
        // A short list grows by half: a cell read by nine formulas keeps nine entries, not
        // sixteen. Long ones, which come in bulk, double from a power of two.
        if (entries.size() == entries.capacity()) {
            const std::size_t n = entries.size();
            entries.reserve(n < IndexThreshold ? n + std::max<std::size_t>(1, n / 2) : std::bit_ceil(n + 1));
        }
        entries.push_back(Entry::made(observer, key, prior));
        if (context)
            madeAside().contexts.emplace_back(i, context);
        ++live;
        livePrior += prior;
        if (hasIndex)
            link(i);
    }

    void kill(std::uint32_t i)
    {
        entries[i].word &= ~Entry::LiveBit;
        --live;
        livePrior -= entries[i].prior();
    }

    // Kills the observer's most recent registration for `key` (any key when `all`), or
    // every one of them with `all`.
    void removeIndexed(Observer* observer, std::uint32_t key, bool all)
    {
        if (!aside)
            return;
        ObserverIndex& index = aside->index;
        const std::size_t slot = index.find(observer, entries);
        if (slot == ObserverIndex::NoSlot)
            return;
        std::uint32_t later = None; // the registration after `i` in the chain
        for (std::uint32_t i = index.at(slot); i != None;) {
            const std::uint32_t previous = previousOf(i);
            if (all || entries[i].key() == key) {
                kill(i);
                if (later == None)
                    index.at(slot) = previous;
                else
                    setPrevious(later, previous);
                setPrevious(i, None);
                if (!all)
                    break;
            } else {
                later = i;
            }
            i = previous;
        }
        if (index.at(slot) == None)
            index.eraseAt(slot, entries);
    }

    void remove(Observer* observer, std::uint32_t key)
    {
        if (indexed()) {
            if (!hasIndex)
                rebuildIndex();
            removeIndexed(observer, key, false);
        } else {
            for (std::size_t i = entries.size(); i-- > 0;) {
                if (entries[i].live() && entries[i].observer() == observer && entries[i].key() == key) {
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
            if (!hasIndex)
                rebuildIndex();
            removeIndexed(observer, 0, true);
        } else {
            for (std::uint32_t i = 0; i < entries.size(); ++i)
                if (entries[i].live() && entries[i].observer() == observer)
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

std::vector<Observer*> Observable::observersOf(ObservationKey key) const
{
    std::vector<Observer*> observers;
    const List* l = observerList();
    if (!l) {
        const std::uintptr_t bit = soleKeyBit(key);
        if (m_observers && bit && (m_observers & bit))
            observers.push_back(soleObserver());
        return observers;
    }
    for (const auto& e : l->entries)
        if (e.live() && e.key() == key.id())
            observers.push_back(e.observer());
    return observers;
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
        e.observer()->observeValueForKey(key, this, phase, list->contextOf(std::uint32_t(i)));
    }
}
