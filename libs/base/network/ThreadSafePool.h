#pragma once
#include <cstddef>

// Free list of up to N elements under a lock of type Lock. Take() pops the most
// recently stored element; Store() refuses when N are already held.
template <class T, unsigned N, class Lock>
class ThreadSafePool {
public:
    ThreadSafePool() = default;
    ThreadSafePool(const ThreadSafePool&) = delete;
    ThreadSafePool& operator=(const ThreadSafePool&) = delete;

    bool Take(T& out)
    {
        m_lock.WriteLock();
        bool ok = m_count > 0;
        if (ok)
            out = m_items[--m_count];
        m_lock.WriteUnlock();
        return ok;
    }

    bool Store(const T& value)
    {
        m_lock.WriteLock();
        bool ok = m_count < N;
        if (ok)
            m_items[m_count++] = value;
        m_lock.WriteUnlock();
        return ok;
    }

    unsigned Count() const { return m_count; }
    static constexpr unsigned Capacity() { return N; }

private:
    T m_items[N]{};
    unsigned m_count = 0;
    Lock m_lock;
};
