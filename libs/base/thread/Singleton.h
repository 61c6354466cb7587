#pragma once
#include "base/thread/RwLock.h"
#include "base/utils/Fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

// Pointer slot of a singleton class: an atomic pointer that can also be used
// like a plain one (p->x, if (p), p = nullptr), since it is read without a lock
// on every thread.
template <class T>
class SingletonPtr : public std::atomic<T*> {
public:
    constexpr SingletonPtr() noexcept : std::atomic<T*>(nullptr) {}
    SingletonPtr(const SingletonPtr&) = delete;
    SingletonPtr& operator=(const SingletonPtr&) = delete;
    T* operator=(T* p) noexcept
    {
        this->store(p);
        return p;
    }
    T* operator->() const noexcept { return this->load(); }
    T& operator*() const noexcept { return *this->load(); }
    T* get() const noexcept { return this->load(); }
};

// One process-wide instance per class T. A directly constructed T registers
// itself when it can take the class lock at once; newInstance() creates it on
// demand. Owners tear down by taking s_instance, clearing it and deleting the
// object; nothing here deletes an instance. Constructing a second T while one
// is registered is a programming error and stops the process.
template <class T>
class Singleton {
public:
    static T* newInstance()
    {
        s_alloc_lock.WriteLock();
        if (s_instance.load() == nullptr) {
            try {
                // The constructor's own registration attempt fails here because
                // we hold the lock; the pointer is stored once, below.
                T* created = new T();
                s_instance = created;
            } catch (...) {
                s_alloc_lock.WriteUnlock();
                throw;
            }
        }
        T* result = s_instance.load();
        s_alloc_lock.WriteUnlock();
        return result;
    }

    // The registered instance, created on first use.
    static T* instance()
    {
        T* p = s_instance.load(std::memory_order_acquire);
        return p ? p : newInstance();
    }

    inline static SingletonPtr<T> s_instance;
    inline static RwLock s_alloc_lock;

protected:
    // The downcast happens while T is still being built; the offset is static,
    // so the sanitizer's dynamic-type check does not apply.
    __attribute__((no_sanitize("vptr"))) Singleton()
    {
        REEF_CHECK(s_instance.load() == nullptr, "the singleton object repeat construct");
        if (s_alloc_lock.TryWriteLock()) {
            s_instance = static_cast<T*>(this);
            s_alloc_lock.WriteUnlock();
        }
    }
    // Owners normally clear s_instance before deleting; an instance destroyed
    // while still registered (a stack object, a missed teardown) unregisters
    // itself so nobody is left holding a dangling pointer.
    __attribute__((no_sanitize("vptr"))) virtual ~Singleton()
    {
        T* self = static_cast<T*>(this);
        s_instance.compare_exchange_strong(self, nullptr);
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};

// An owner's teardown of a singleton slot: unregisters the instance, then deletes it. Works for any class
// with an `s_instance` slot, registered through Singleton or not.
template <class T>
void DestroySingletonOf()
{
    if (T* instance = T::s_instance.get()) {
        T::s_instance = nullptr;
        delete instance;
    }
}
