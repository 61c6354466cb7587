/*
 * Wraps a pthread mutex and a condition variable bound to it. A wait gives the mutex up while it
 * sleeps and holds it again on return.
 */
#include "eng/thread/CMutex.h"
#include "base/utils/Fatal.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace eng {
namespace thread {

CMutex::CMutex() { pthread_mutex_init(&Mutex, nullptr); }

CMutex::~CMutex() { pthread_mutex_destroy(&Mutex); }

void CMutex::lock()
{
    int rc = pthread_mutex_lock(&Mutex);
    REEF_CHECK(rc == 0, "pthread_mutex_lock failed (%d)", rc);
}

void CMutex::unlock()
{
    int rc = pthread_mutex_unlock(&Mutex);
    REEF_CHECK(rc == 0, "pthread_mutex_unlock failed (%d)", rc);
}

CCondition::CCondition(CMutex& mutex) : Mutex(mutex)
{
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Must match the clock that wait reads for its deadline.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&Condition, &attr);
    pthread_condattr_destroy(&attr);
}

CCondition::~CCondition() { pthread_cond_destroy(&Condition); }

void CCondition::signal() { pthread_cond_signal(&Condition); }

bool CCondition::wait(unsigned ms)
{
    if (ms == 0)
        return pthread_cond_wait(&Condition, &Mutex.Mutex) == 0;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += (long)(ms % 1000) * 1000000L;
    // The nanosecond field has to stay below one second: 1500 ms after 10.7 s gives 11 s and
    // 1200000000 ns, carried to 12.2 s.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int rc;
    // The deadline is absolute, so a retry does not lengthen the wait.
    do {
        rc = pthread_cond_timedwait(&Condition, &Mutex.Mutex, &deadline);
    } while (rc == EINTR);
    return rc == 0;
}

} // namespace thread
} // namespace eng
