/*
 * Wraps a pthread mutex of the adaptive type and passes the result of each lock and unlock to
 * CheckPthread.
 */
#include "base/thread/AdaptiveMutex.h"
#include "base/thread/PthreadMutex.h"

AdaptiveMutex::AdaptiveMutex() { InitPthreadMutex(m_mutex, PTHREAD_MUTEX_ADAPTIVE_NP, "AdaptiveMutex"); }

AdaptiveMutex::~AdaptiveMutex() { pthread_mutex_destroy(&m_mutex); }

void AdaptiveMutex::Lock() { CheckPthread(pthread_mutex_lock(&m_mutex), "Lock"); }

void AdaptiveMutex::Unlock() { CheckPthread(pthread_mutex_unlock(&m_mutex), "Unlock"); }
