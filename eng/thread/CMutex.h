#pragma once
#include <pthread.h>

namespace eng {
namespace thread {

// A plain (non-recursive) system mutex.
class CMutex {
public:
    CMutex();
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    void lock();
    void unlock();

private:
    friend class CCondition;
    pthread_mutex_t Mutex;
};

// Holds a CMutex for the life of the scope.
class CScopedLock {
public:
    explicit CScopedLock(CMutex& mutex) : Mutex(mutex) { Mutex.lock(); }
    ~CScopedLock() { Mutex.unlock(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CMutex& Mutex;
};

// A condition variable used with one CMutex. Time limits run on the monotonic clock.
class CCondition {
public:
    explicit CCondition(CMutex& mutex);
    ~CCondition();
    CCondition(const CCondition&) = delete;
    CCondition& operator=(const CCondition&) = delete;

    // Wakes one waiter.
    void signal();
    // Called with the mutex held. Waits for a signal: without limit when ms is 0, otherwise
    // for at most ms milliseconds. True when woken, false when the time ran out. Like every
    // condition wait it may also wake without a signal: callers test their own state.
    bool wait(unsigned ms);

private:
    CMutex& Mutex;
    pthread_cond_t Condition;
};

} // namespace thread
} // namespace eng
