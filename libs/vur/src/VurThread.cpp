/*
 * Wraps pthread mutexes and runs a callback on a worker thread at a steady pace. The constructor
 * starts the thread, Loop checks two flags under the mutex on each pass, and Stop clears them and
 * joins. The C functions at the end forward to the audio allocator.
 */
#include "vur/src/VurThread.h"
#include "vur/src/VurMemory.h"

#include <cstring>
#include <ctime>

namespace vur {

Mutex::Mutex() { pthread_mutex_init(&m_mutex, nullptr); }
Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }
void Mutex::Lock() { pthread_mutex_lock(&m_mutex); }
void Mutex::Unlock() { pthread_mutex_unlock(&m_mutex); }
bool Mutex::TryLock() { return pthread_mutex_trylock(&m_mutex) == 0; }

double _GetTime()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

static void SleepMs(long ms)
{
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    // nanosleep writes the time still left back into ts, so an interrupted sleep resumes with the
    // remainder.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

VurThread::VurThread(Callback callback, void* user1, void* user2, const char* name)
    : m_callback(callback), m_user1(user1), m_user2(user2)
{
    const char* src = (name && name[0]) ? name : "VurThread";
    std::strncpy(m_name, src, sizeof(m_name) - 1);
    m_name[sizeof(m_name) - 1] = '\0';
    if (!callback)
        return;
    // Both flags are set before the thread exists, because Loop reads them at once and would quit
    // if it saw m_alive false.
    m_enabled = true;
    m_alive = true;
    if (pthread_create(&m_thread, nullptr, &VurThread::Run, this) == 0)
        m_started = true;
    else
        m_alive = false;
}

VurThread::~VurThread() { Stop(); }

void VurThread::Stop()
{
    m_mutex.Lock();
    m_enabled = false;
    m_alive = false;
    // The lock is released before joining, since Loop needs it to see the flag. The join waits for
    // a running callback to finish.
    m_mutex.Unlock();
    if (m_started) {
        pthread_join(m_thread, nullptr);
        m_started = false;
    }
}

void VurThread::SetEnabled(bool enabled)
{
    m_mutex.Lock();
    m_enabled = enabled;
    m_mutex.Unlock();
}

bool VurThread::IsAlive()
{
    m_mutex.Lock();
    bool alive = m_alive;
    m_mutex.Unlock();
    return alive;
}

void* VurThread::Run(void* self)
{
    static_cast<VurThread*>(self)->Loop();
    return nullptr;
}

void VurThread::Loop()
{
    for (;;) {
        m_mutex.Lock();
        bool enabled = m_enabled;
        bool alive = m_alive;
        m_mutex.Unlock();
        if (!alive)
            break;
        double t0 = _GetTime();
        if (enabled)
            m_callback(m_user1, m_user2);
        double t1 = _GetTime();
        long ran = static_cast<long>((t1 - t0) * 1000.0);
        long since = m_previousStart > 0.0 ? static_cast<long>((t0 - m_previousStart) * 1000.0) : 66;
        // The next start comes 66 ms minus the last interval after this one, which evens out
        // delays: with since 40 and ran 5 the sleep is 21, so the next start follows after 26 ms.
        // The first pass uses 66 and sleeps 1 ms.
        long d = 66 - ran - since;
        m_previousStart = t0;
        SleepMs(d > 33 ? 33 : (d > 0 ? d : 1));
    }
}

} // namespace vur

extern "C" void* VurAlloc_c(unsigned long size, const char* file, const char*, int line)
{
    return VurAlloc(size, file, line);
}

extern "C" void VurFree_c(void* ptr) { VurFree(ptr); }
