#include "base/thread/AdaptiveMutex.h"
#include "base/utils/Fatal.h"

namespace {
void Check(int rc, const char* what)
{
    REEF_CHECK(rc == 0, "%s (%d)", what, rc);
}
} // namespace

AdaptiveMutex::AdaptiveMutex()
{
    pthread_mutexattr_t attr;
    Check(pthread_mutexattr_init(&attr), "AdaptiveMutex");
    Check(pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP), "AdaptiveMutex");
    Check(pthread_mutex_init(&m_mutex, &attr), "AdaptiveMutex");
    pthread_mutexattr_destroy(&attr);
}

AdaptiveMutex::~AdaptiveMutex() { pthread_mutex_destroy(&m_mutex); }

void AdaptiveMutex::Lock() { Check(pthread_mutex_lock(&m_mutex), "Lock"); }

void AdaptiveMutex::Unlock() { Check(pthread_mutex_unlock(&m_mutex), "Unlock"); }
