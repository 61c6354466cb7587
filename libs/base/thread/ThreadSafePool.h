#pragma once
#include "base/thread/Mutex.h"
#include "base/thread/RwLock.h"

#include <utility>

// Up to N spare objects kept for reuse. The lock is held only around one take
// or give-back; creating and freeing objects happens outside it.
template <class T, int N, class Lock = RwLock>
class ThreadSafePool {
    static_assert(N > 0, "pool needs room");

public:
    // The most recently stored item; false when the pool is empty (the caller
    // then creates a new object).
    bool Take(T& out)
    {
        ScopedLock<Lock> guard(m_lock);
        if (m_count <= 0)
            return false;
        out = std::move(m_items[--m_count]);
        m_items[m_count] = T{};
        return true;
    }

    // Stores the item; false when the pool is full (the caller frees it).
    bool GiveBack(const T& item)
    {
        ScopedLock<Lock> guard(m_lock);
        if (m_count >= N)
            return false;
        m_items[m_count++] = item;
        return true;
    }

    // Takes every item out and hands it to freeFn (outside the lock).
    template <class F>
    void Empty(F&& freeFn)
    {
        T item{};
        while (Take(item))
            freeFn(item);
    }

    int Count()
    {
        ScopedLock<Lock> guard(m_lock);
        return m_count;
    }

    static constexpr int Capacity() { return N; }

private:
    Lock m_lock;
    T m_items[N]{};
    int m_count = 0;
};
