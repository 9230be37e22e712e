#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

// Intrusive, single-threaded reference counting. Model, expression and style objects
// derive from RefCounted and are held through Ref<T>; a plain T* is a link that does
// not own. A fresh object has count 0: the first Ref takes ownership, so `this` may be
// handed out safely from a constructor-built object once a Ref holds it.
class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) : m_refCount(0) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted() = default;

    void retain() const noexcept { ++m_refCount; }
    void release() const noexcept
    {
        if (--m_refCount == 0)
            delete this;
    }
    // Drops one count without destroying the object at zero: a factory that held a new
    // object hands it out as fresh, and the caller's first Ref takes ownership.
    void relinquish() const noexcept
    {
        if (m_refCount > 0)
            --m_refCount;
    }
    std::uint32_t refCount() const noexcept { return m_refCount; }

private:
    mutable std::uint32_t m_refCount = 0;
};

template <typename T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* p) noexcept : m_ptr(p) { if (m_ptr) m_ptr->retain(); }
    Ref(const Ref& o) noexcept : m_ptr(o.m_ptr) { if (m_ptr) m_ptr->retain(); }
    Ref(Ref&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : m_ptr(o.get()) { if (m_ptr) m_ptr->retain(); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : m_ptr(o.leak()) {}
    ~Ref() { if (m_ptr) m_ptr->release(); }

    Ref& operator=(const Ref& o) noexcept { reset(o.m_ptr); return *this; }
    Ref& operator=(Ref&& o) noexcept
    {
        if (this != &o) {
            T* old = std::exchange(m_ptr, std::exchange(o.m_ptr, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref& operator=(const Ref<U>& o) noexcept { reset(o.get()); return *this; }
    Ref& operator=(T* p) noexcept { reset(p); return *this; }
    Ref& operator=(std::nullptr_t) noexcept { reset(nullptr); return *this; }

    void reset(T* p = nullptr) noexcept
    {
        if (p) p->retain();
        T* old = std::exchange(m_ptr, p);
        if (old) old->release();
    }
    // Gives up ownership without releasing; the caller now owns one count.
    T* leak() noexcept { return std::exchange(m_ptr, nullptr); }

    T* get() const noexcept { return m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    operator T*() const noexcept { return m_ptr; }

private:
    T* m_ptr = nullptr;
};

template <typename T, typename... Args>
Ref<T> makeRef(Args&&... args)
{
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// Casts that keep the count right (dynamic: nullptr when the object is of another class).
template <typename T, typename U>
Ref<T> refCast(const Ref<U>& r) noexcept { return Ref<T>(dynamic_cast<T*>(r.get())); }
template <typename T, typename U>
T* objectCast(U* p) noexcept { return dynamic_cast<T*>(p); }

template <typename T>
struct std::hash<Ref<T>> {
    std::size_t operator()(const Ref<T>& r) const noexcept { return std::hash<T*>()(r.get()); }
};

// Process-wide, never reused identity numbers (addresses are reused after free).
std::int64_t nextObjectIdentity() noexcept;
