#pragma once
#include "base/thread/Mutex.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <utility>

// A deque behind a recursive Mutex; every operation holds it throughout.
template <class T, class Container = std::deque<T>>
class ThreadSafeQueue {
public:
    void Enqueue(const T& value)
    {
        ScopedLock<Mutex> guard(m_mutex);
        m_items.push_back(value);
    }

    // 0 when appended, -1 (nothing appended) when an equal element is queued.
    int EnqueueUniquely(const T& value)
    {
        ScopedLock<Mutex> guard(m_mutex);
        if (std::find(m_items.begin(), m_items.end(), value) != m_items.end())
            return -1;
        m_items.push_back(value);
        return 0;
    }

    // 0 with the front element moved into out, -1 when empty.
    int Dequeue(T& out)
    {
        ScopedLock<Mutex> guard(m_mutex);
        if (m_items.empty())
            return -1;
        out = std::move(m_items.front());
        m_items.pop_front();
        return 0;
    }

    // Removes the first equal element; true when one was found.
    bool FindAndDequeue(const T& value)
    {
        ScopedLock<Mutex> guard(m_mutex);
        auto it = std::find(m_items.begin(), m_items.end(), value);
        if (it == m_items.end())
            return false;
        m_items.erase(it);
        return true;
    }

    size_t Size()
    {
        ScopedLock<Mutex> guard(m_mutex);
        return m_items.size();
    }

    bool Empty() { return Size() == 0; }

    void Clear()
    {
        ScopedLock<Mutex> guard(m_mutex);
        m_items.clear();
    }

private:
    Mutex m_mutex;
    Container m_items;
};
