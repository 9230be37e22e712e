#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class Observable;

// An observed property name, interned once so that delivery compares integers, not strings.
class ObservationKey {
public:
    constexpr ObservationKey() = default;
    static ObservationKey named(const QString& name);
    QString name() const;
    std::uint32_t id() const noexcept { return m_id; }
    bool isValid() const noexcept { return m_id != 0; }
    friend bool operator==(ObservationKey a, ObservationKey b) noexcept { return a.m_id == b.m_id; }
    friend bool operator!=(ObservationKey a, ObservationKey b) noexcept { return a.m_id != b.m_id; }

    // The keys the model announces.
    // The keys every object uses hold fixed ids, so that naming one costs nothing.
    static constexpr ObservationKey value() { return ObservationKey(1); }
    static constexpr ObservationKey name_() { return ObservationKey(2); }
    static constexpr ObservationKey index() { return ObservationKey(3); }
    static constexpr ObservationKey description() { return ObservationKey(4); }
    static constexpr ObservationKey cellAdded() { return ObservationKey(5); }
    static constexpr ObservationKey cellRemoved() { return ObservationKey(6); }
    static constexpr ObservationKey sheets() { return ObservationKey(7); }

private:
    explicit constexpr ObservationKey(std::uint32_t id) : m_id(id) {}
    std::uint32_t m_id = 0;
};

enum class ObservationPhase : std::uint8_t { Will, Did };

class Observer {
public:
    virtual ~Observer() = default;
    // Told after each change of a key the observer registered for; also before the change
    // when it asked for prior announcements.
    virtual void observeValueForKey(ObservationKey key, Observable* object, ObservationPhase phase, void* context) = 0;
};

// Per-object observer lists. Observers are told in registration order, may add or remove
// observers (themselves or others) while being told, and removal is constant time even
// when one object has a hundred thousand observers. An observer that destroys the object
// while being told ends that delivery: the observers after it are not told.
//
// Every observable object can observe as well, ignoring what it is told unless it says
// otherwise: model objects mostly do both, and one table of virtuals for both keeps a word
// off each of them.
class Observable : public Observer {
public:
    Observable();
    // Observers belong to one object: copies start without any.
    Observable(const Observable&);
    Observable& operator=(const Observable&) { return *this; }
    ~Observable() override;

    void observeValueForKey(ObservationKey, Observable*, ObservationPhase, void*) override {}

    void addObserver(Observer* observer, ObservationKey key, bool prior = false, void* context = nullptr);
    // Removes one registration of the observer for the key (the most recent one).
    void removeObserver(Observer* observer, ObservationKey key);
    // Removes every registration of the observer.
    void removeObserver(Observer* observer);

    // Inline, so that the commonest case (one observer in place, which never asks for prior
    // announcements) costs no call into this library.
    void willChangeValueForKey(ObservationKey key)
    {
        if (m_observers && !(m_observers & SoleTag))
            deliver(key, ObservationPhase::Will);
    }
    void didChangeValueForKey(ObservationKey key)
    {
        if (m_observers & SoleTag) {
            if (const std::uintptr_t bit = soleKeyBit(key); bit && (m_observers & bit))
                reinterpret_cast<Observer*>(m_observers & ~TagBits)->observeValueForKey(key, this, ObservationPhase::Did, nullptr);
            return;
        }
        if (m_observers)
            deliver(key, ObservationPhase::Did);
    }
    // willChange + change + didChange around a callable.
    template <typename F>
    void changeValueForKey(ObservationKey key, F&& change)
    {
        willChangeValueForKey(key);
        change();
        didChangeValueForKey(key);
    }

    // The observers registered for the key, in registration order (one registered twice is
    // there twice): for an owner that has something other than a change to tell some of them.
    std::vector<Observer*> observersOf(ObservationKey key) const;

    bool hasObservers() const noexcept;
    bool hasObservers(ObservationKey key) const noexcept;
    std::size_t observerCount(ObservationKey key) const noexcept;

    // Lets an observer recognise its own kind of object without a cross-cast, which costs
    // more than the rest of a delivery; 0 is "unknown", each family picks its own number.
    virtual std::uint32_t observableFamily() const noexcept { return 0; }

private:
    struct List;
    void deliver(ObservationKey key, ObservationPhase phase);
    List* observerList() const noexcept;
    Observer* soleObserver() const noexcept;
    List* madeList();
    static std::uintptr_t soleKeyBit(ObservationKey key) noexcept
    {
        return key == ObservationKey::value() ? SoleValue : key == ObservationKey::description() ? SoleDescription : 0;
    }
    // Most objects have one observer, of "value" and maybe "description", without prior or
    // context: it is kept in place of a list, with its keys in the low bits. Otherwise a
    // List*, or 0 for none.
    static constexpr std::uintptr_t SoleTag = 1;
    static constexpr std::uintptr_t SoleValue = 2;
    static constexpr std::uintptr_t SoleDescription = 4;
    static constexpr std::uintptr_t TagBits = 7;
    std::uintptr_t m_observers = 0;
};
