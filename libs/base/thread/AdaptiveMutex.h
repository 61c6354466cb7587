#pragma once
#include <pthread.h>

// Non-recursive lock for sections of a few stores taken by many threads at once:
// a waiter spins briefly before it sleeps, so a short wait costs no trip through
// the kernel, and a long one (a holder that lost its processor) does not burn it.
class AdaptiveMutex {
public:
    AdaptiveMutex();
    ~AdaptiveMutex();
    AdaptiveMutex(const AdaptiveMutex&) = delete;
    AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;

    void Lock();
    void Unlock();

private:
    pthread_mutex_t m_mutex;
};
