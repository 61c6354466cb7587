#pragma once
#include <pthread.h>

// Recursive blocking lock for longer work (table loads, pack reads, pools, queues).
class Mutex {
public:
    Mutex();
    virtual ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    int Lock();
    int Unlock();

private:
    pthread_mutex_t m_mutex;
};

// Holds a Mutex (or anything with Lock/Unlock, or a standard lock/unlock) for one scope.
template <class L>
class ScopedLock {
public:
    explicit ScopedLock(L& lock) : m_lock(lock)
    {
        if constexpr (requires { m_lock.Lock(); })
            m_lock.Lock();
        else
            m_lock.lock();
    }
    ~ScopedLock()
    {
        if constexpr (requires { m_lock.Unlock(); })
            m_lock.Unlock();
        else
            m_lock.unlock();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    L& m_lock;
};
