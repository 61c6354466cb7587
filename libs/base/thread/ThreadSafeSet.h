/*
 * Wraps std::set so that one call is one locked step. Two calls are not: another thread may act
 * between Find and Insert, so a caller that must be the first to add a value relies on Insert's
 * result.
 */
#pragma once
#include "base/thread/Mutex.h"

#include <cstddef>
#include <set>

// A set behind a Mutex.
template <class T>
class ThreadSafeSet {
public:
    // True when the value was not there yet.
    bool Insert(const T& value)
    {
        ScopedLock<Mutex> guard(m_mutex);
        return m_items.insert(value).second;
    }

    bool Erase(const T& value)
    {
        ScopedLock<Mutex> guard(m_mutex);
        // The erased count is 0 or 1 here.
        return m_items.erase(value) != 0;
    }

    bool Find(const T& value)
    {
        ScopedLock<Mutex> guard(m_mutex);
        return m_items.find(value) != m_items.end();
    }

    size_t Size()
    {
        ScopedLock<Mutex> guard(m_mutex);
        return m_items.size();
    }

    void Clear()
    {
        ScopedLock<Mutex> guard(m_mutex);
        m_items.clear();
    }

private:
    Mutex m_mutex;
    std::set<T> m_items;
};
