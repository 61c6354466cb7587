/*
 * Implements a recursive lock: a thread that locks twice must unlock twice before another thread
 * can get in.
 */
#include "base/thread/Mutex.h"
#include "base/thread/PthreadMutex.h"

Mutex::Mutex() { InitPthreadMutex(m_mutex, PTHREAD_MUTEX_RECURSIVE, "Mutex"); }

Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }

int Mutex::Lock()
{
    CheckPthread(pthread_mutex_lock(&m_mutex), "Lock");
    return 0;
}

int Mutex::Unlock()
{
    CheckPthread(pthread_mutex_unlock(&m_mutex), "Unlock");
    return 0;
}
