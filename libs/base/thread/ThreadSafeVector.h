#pragma once
#include "base/thread/Mutex.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// A vector behind a Mutex. Find and Erase sort it first and keep it sorted.
template <class T>
class ThreadSafeVector {
public:
    void Add(const T& value)
    {
        ScopedLock<Mutex> guard(m_mutex);
        m_items.push_back(value);
    }

    bool Find(const T& value)
    {
        ScopedLock<Mutex> guard(m_mutex);
        std::sort(m_items.begin(), m_items.end());
        return std::binary_search(m_items.begin(), m_items.end(), value);
    }

    // Removes the first equal element; true when one was found.
    bool Erase(const T& value)
    {
        ScopedLock<Mutex> guard(m_mutex);
        std::sort(m_items.begin(), m_items.end());
        auto it = std::lower_bound(m_items.begin(), m_items.end(), value);
        if (it == m_items.end() || value < *it)
            return false;
        m_items.erase(it);
        return true;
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

    // A copy taken under the lock.
    std::vector<T> Snapshot()
    {
        ScopedLock<Mutex> guard(m_mutex);
        return m_items;
    }

private:
    Mutex m_mutex;
    std::vector<T> m_items;
};
