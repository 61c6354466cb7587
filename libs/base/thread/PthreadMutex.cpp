/*
 * Creates typed pthread mutexes and stops the process when a checked pthread call returns nonzero.
 */
#include "base/thread/PthreadMutex.h"
#include "base/utils/Fatal.h"

void CheckPthread(int rc, const char* what)
{
    REEF_CHECK(rc == 0, "%s (%d)", what, rc);
}

void InitPthreadMutex(pthread_mutex_t& mutex, int type, const char* what)
{
    pthread_mutexattr_t attr;
    CheckPthread(pthread_mutexattr_init(&attr), what);
    CheckPthread(pthread_mutexattr_settype(&attr, type), what);
    CheckPthread(pthread_mutex_init(&mutex, &attr), what);
    // Destroying the attributes does not affect a mutex already initialised from them.
    pthread_mutexattr_destroy(&attr);
}
