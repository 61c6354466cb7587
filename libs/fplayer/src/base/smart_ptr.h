/*
 * Provides intrusive reference counting with strong and weak pointers. The count sits in the
 * object: strong pointers raise and lower it, and the object destroys itself at zero. Weak
 * pointers hold a counted proxy instead, which outlives the object and tells them whether their
 * stored address may still be used.
 */
#pragma once
#include "fplayer/src/base/utility.h"

#include <cstdint>

namespace fplayer {

// Shared death notice between an object and its weak pointers; pooled.
struct weak_proxy {
    // Starts at 1 for the object that creates the proxy; each weak pointer adds one.
    int m_count = 1;
    bool m_alive = true;

    void add_ref() { ++m_count; }
    // Drops one holder; frees the proxy at zero.
    void drop_ref()
    {
        fplayer_assert(m_count > 0);
        if (--m_count == 0)
            delete this;
    }
    bool is_alive() const { return m_alive; }
    void notify_object_died() { m_alive = false; }

    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void ClearMemPool();
    static int pooled_count();

    static constexpr int POOL_SIZE = 8;
};

class ref_counted {
public:
    ref_counted() {}
    // Count and proxy belong to one object, not to its value, so a copy starts with count 0 and no
    // proxy.
    ref_counted(const ref_counted&) : ref_counted() {}
    // Keeps the target's own count and proxy, as its holders have not changed.
    ref_counted& operator=(const ref_counted&) { return *this; }
    virtual ~ref_counted();

    // Counted objects come from the player's heap; drop_ref returns them there.
    static void* operator new(size_t size) { return malloc_internal(size); }
    static void* operator new(size_t size, swf::MemHint) { return malloc_internal(size); }
    static void operator delete(void* p) { free_internal(p, 0); }
    // Pairs with the hinted operator new; the language calls it if a constructor throws there.
    static void operator delete(void* p, swf::MemHint) { free_internal(p, 0); }

    // Inline: pointers are copied in every loop of the player, and a call per copy showed in loading.
    void add_ref() const
    {
        fplayer_assert(m_ref_count >= 0);
        ++m_ref_count;
    }
    void drop_ref() const
    {
        fplayer_assert(m_ref_count > 0);
        // The object may be gone after this, so a caller must not touch it without holding another
        // reference.
        if (--m_ref_count == 0)
            destroy();
    }
    int get_ref_count() const { return m_ref_count; }
    weak_proxy* get_weak_proxy() const;
    void detach_weak_proxy() const;

private:
    void destroy() const;

    // Starts at 0, so a new object belongs to nobody until the first add_ref. Mutable, so that
    // const objects can be held too.
    mutable int m_ref_count = 0;
    mutable weak_proxy* m_weak_proxy = nullptr;
};

template <class T>
class smart_ptr {
public:
    smart_ptr() {}
    // Shares the object instead of taking over a reference: a fresh object goes from 0 to 1, one
    // already held from 1 to 2.
    smart_ptr(T* p) : m_ptr(p) { if (m_ptr) m_ptr->add_ref(); }
    smart_ptr(const smart_ptr& o) : smart_ptr(o.m_ptr) {}
    // A move hands the reference over: no count changes.
    smart_ptr(smart_ptr&& o) noexcept : m_ptr(o.m_ptr) { o.m_ptr = nullptr; }
    template <class U>
    smart_ptr(const smart_ptr<U>& o) : smart_ptr(o.get_ptr()) {}
    ~smart_ptr() { if (m_ptr) m_ptr->drop_ref(); }

    smart_ptr& operator=(const smart_ptr& o) { set_ref(o.m_ptr); return *this; }
    smart_ptr& operator=(smart_ptr&& o) noexcept
    {
        // Without this test a self-move would null the pointer and drop its reference.
        if (this != &o) {
            T* old = m_ptr;
            m_ptr = o.m_ptr;
            o.m_ptr = nullptr;
            if (old)
                old->drop_ref();
        }
        return *this;
    }
    smart_ptr& operator=(T* p) { set_ref(p); return *this; }

    T* get_ptr() const { return m_ptr; }
    T* operator->() const { fplayer_assert(m_ptr); return m_ptr; }
    T& operator*() const { fplayer_assert(m_ptr); return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const smart_ptr& o) const { return m_ptr == o.m_ptr; }
    bool operator!=(const smart_ptr& o) const { return m_ptr != o.m_ptr; }
    bool operator==(const T* p) const { return m_ptr == p; }
    bool operator!=(const T* p) const { return m_ptr != p; }

private:
    void set_ref(T* p)
    {
        if (p == m_ptr)
            return;
        // The new object is counted before the old one is dropped, because the old one may hold
        // the last other reference to it. m_ptr is already switched by then, so a destructor that
        // reads this pointer finds the new value.
        T* old = m_ptr;
        m_ptr = p;
        if (m_ptr)
            m_ptr->add_ref();
        if (old)
            old->drop_ref();
    }
    T* m_ptr = nullptr;
};

// Observes an object without keeping it alive; reads null once the object died.
template <class T>
class weak_ptr {
public:
    weak_ptr() {}
    weak_ptr(T* p) { operator=(p); }
    weak_ptr(const smart_ptr<T>& p) { operator=(p.get_ptr()); }
    weak_ptr(const weak_ptr& o) { operator=(o.get_ptr()); }
    ~weak_ptr() { release(); }

    weak_ptr& operator=(const weak_ptr& o)
    {
        if (this != &o)
            operator=(o.get_ptr());
        return *this;
    }
    weak_ptr& operator=(const smart_ptr<T>& p) { return operator=(p.get_ptr()); }
    weak_ptr& operator=(T* p)
    {
        if (!p) {
            release();
            return *this;
        }
        // Creates the proxy on first use. The same proxy means the same object, so the reference
        // already held is kept; after detach_weak_proxy the object has a new one and this pointer
        // moves over to it.
        weak_proxy* proxy = p->get_weak_proxy();
        if (proxy != m_proxy) {
            release();
            m_proxy = proxy;
            m_proxy->add_ref();
        }
        m_ptr = p;
        return *this;
    }

    T* get_ptr() const
    {
        if (!m_ptr)
            return nullptr;
        if (m_proxy && m_proxy->is_alive())
            return m_ptr;
        // A dead proxy is let go at the first look, so its block can return to the pool once the
        // last observer has released it.
        const_cast<weak_ptr*>(this)->release();
        return nullptr;
    }
    T* operator->() const { T* p = get_ptr(); fplayer_assert(p); return p; }
    // Compares through get_ptr, so a pointer to a dead object equals null.
    bool operator==(const T* p) const { return get_ptr() == p; }
    bool operator!=(const T* p) const { return get_ptr() != p; }

private:
    void release()
    {
        if (m_proxy)
            m_proxy->drop_ref();
        m_proxy = nullptr;
        m_ptr = nullptr;
    }
    weak_proxy* m_proxy = nullptr;
    T* m_ptr = nullptr;
};

} // namespace fplayer
