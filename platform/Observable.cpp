#include "Observable.h"

#include <QHash>
#include <QReadWriteLock>
#include <unordered_map>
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

struct Observable::List {
    struct Entry {
        Observer* observer;
        void* context;
        std::uint32_t key;
        bool prior;
        bool live;
    };
    // Lists this long keep an index from each observer to the positions of its live
    // registrations (in registration order), so that removal does not scan the list.
    static constexpr std::size_t IndexThreshold = 16;

    std::vector<Entry> entries;
    std::unordered_map<Observer*, std::vector<std::uint32_t>> index;
    std::size_t live = 0;
    int delivering = 0;

    bool indexed() const noexcept { return entries.size() >= IndexThreshold; }

    void rebuildIndex()
    {
        index.clear();
        if (!indexed())
            return;
        for (std::uint32_t i = 0; i < entries.size(); ++i)
            if (entries[i].live)
                index[entries[i].observer].push_back(i);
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
        if (entries.size() == IndexThreshold)
            rebuildIndex();
        else if (indexed())
            index[e.observer].push_back(std::uint32_t(entries.size() - 1));
    }

    void kill(std::uint32_t i)
    {
        entries[i].live = false;
        --live;
    }

    void remove(Observer* observer, std::uint32_t key)
    {
        if (indexed()) {
            auto it = index.find(observer);
            if (it == index.end())
                return;
            std::vector<std::uint32_t>& positions = it->second;
            for (std::size_t p = positions.size(); p-- > 0;) {
                if (entries[positions[p]].key == key) {
                    kill(positions[p]);
                    positions.erase(positions.begin() + std::ptrdiff_t(p));
                    break;
                }
            }
            if (positions.empty())
                index.erase(it);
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
            auto it = index.find(observer);
            if (it == index.end())
                return;
            for (std::uint32_t i : it->second)
                kill(i);
            index.erase(it);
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
Observable::~Observable() = default;

void Observable::addObserver(Observer* observer, ObservationKey key, bool prior, void* context)
{
    if (!observer || !key.isValid())
        return;
    if (!m_observers)
        m_observers = std::make_unique<List>();
    m_observers->add({observer, context, key.id(), prior, true});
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
    List* list = m_observers.get();
    const std::size_t count = list->entries.size();
    ++list->delivering;
    struct Guard {
        List* l;
        ~Guard()
        {
            --l->delivering;
            l->compactIfWorthIt();
        }
    } guard{list};
    for (std::size_t i = 0; i < count; ++i) {
        const List::Entry e = list->entries[i];
        if (!e.live || e.key != key.id())
            continue;
        if (phase == ObservationPhase::Will && !e.prior)
            continue;
        e.observer->observeValueForKey(key, this, phase, e.context);
    }
}
