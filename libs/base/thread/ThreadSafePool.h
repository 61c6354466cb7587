#pragma once
#include "base/thread/Mutex.h"
#include "base/thread/RwLock.h"

#include <atomic>
#include <utility>

// Up to N spare objects kept for reuse. The lock is held only around one take
// or give-back; creating and freeing objects happens outside it.
//
// The count is also read without the lock: a take that finds the pool empty, or
// a give-back that finds it full, answers at once without touching the lock's
// line, which two threads passing objects through a full or empty pool would
// otherwise pull back and forth for every object. The answer is the one the
// locked check would have given a moment earlier; the locked check decides
// whenever the pool looks neither empty nor full.
template <class T, int N, class Lock = RwLock>
class ThreadSafePool {
    static_assert(N > 0, "pool needs room");

public:
    // The most recently stored item; false when the pool is empty (the caller
    // then creates a new object).
    bool Take(T& out)
    {
        if (m_count.load(std::memory_order_relaxed) <= 0)
            return false;
        ScopedLock<Lock> guard(m_lock);
        int n = m_count.load(std::memory_order_relaxed);
        if (n <= 0)
            return false;
        --n;
        out = std::move(m_items[n]);
        m_items[n] = T{};
        m_count.store(n, std::memory_order_relaxed);
        return true;
    }

    // Stores the item; false when the pool is full (the caller frees it).
    bool GiveBack(const T& item)
    {
        if (m_count.load(std::memory_order_relaxed) >= N)
            return false;
        ScopedLock<Lock> guard(m_lock);
        const int n = m_count.load(std::memory_order_relaxed);
        if (n >= N)
            return false;
        m_items[n] = item;
        m_count.store(n + 1, std::memory_order_relaxed);
        return true;
    }

    // Up to max of the most recently stored items under one taking of the lock, the most recent
    // last in out; their number.
    int TakeMany(T* out, int max)
    {
        if (max <= 0 || m_count.load(std::memory_order_relaxed) <= 0)
            return 0;
        ScopedLock<Lock> guard(m_lock);
        const int n = m_count.load(std::memory_order_relaxed);
        const int k = n < max ? n : max;
        for (int i = 0; i < k; ++i) {
            out[i] = std::move(m_items[n - k + i]);
            m_items[n - k + i] = T{};
        }
        m_count.store(n - k, std::memory_order_relaxed);
        return k;
    }

    // Stores items in order (the last becomes the most recent) while there is room, under one taking
    // of the lock; the number stored. The caller frees the rest, items[stored] onwards.
    int GiveBackMany(const T* items, int count)
    {
        if (count <= 0 || m_count.load(std::memory_order_relaxed) >= N)
            return 0;
        ScopedLock<Lock> guard(m_lock);
        const int n = m_count.load(std::memory_order_relaxed);
        const int k = N - n < count ? N - n : count;
        for (int i = 0; i < k; ++i)
            m_items[n + i] = items[i];
        m_count.store(n + k, std::memory_order_relaxed);
        return k;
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
        return m_count.load(std::memory_order_relaxed);
    }

    static constexpr int Capacity() { return N; }

private:
    Lock m_lock;
    T m_items[N]{};
    // Changed under the lock only.
    std::atomic<int> m_count{0};
};
