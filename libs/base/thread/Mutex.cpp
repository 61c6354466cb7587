#include "base/thread/Mutex.h"
#include "base/utils/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace {
void Check(int rc, const char* what)
{
    REEF_CHECK(rc == 0, "%s (%d)", what, rc);
}
} // namespace

Mutex::Mutex()
{
    pthread_mutexattr_t attr;
    Check(pthread_mutexattr_init(&attr), "Mutex");
    Check(pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE), "Mutex");
    Check(pthread_mutex_init(&m_mutex, &attr), "Mutex");
    pthread_mutexattr_destroy(&attr);
}

Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }

int Mutex::Lock()
{
    Check(pthread_mutex_lock(&m_mutex), "Lock");
    return 0;
}

int Mutex::Unlock()
{
    Check(pthread_mutex_unlock(&m_mutex), "Unlock");
    return 0;
}
