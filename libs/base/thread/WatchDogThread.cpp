/*
 * Polls the progress counters of registered threads from its own loop. AddThread stores a counter
 * snapshot and a time stamp in an Entry; _Kernel compares them each cycle, then sleeps without the
 * lock. A changed counter resets the entry, while a frozen one collects strikes until its callback
 * runs or the countdown to a process abort starts. m_mutex guards the entry list; the timing and
 * exit values are atomics.
 */
#include "base/thread/WatchDogThread.h"
#include "base/utils/Fatal.h"

#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

WatchDogThread::WatchDogThread() = default;

WatchDogThread::~WatchDogThread()
{
    // Stop comes before the lock is taken: _Kernel needs m_mutex in each cycle, so joining while
    // holding it could wait for a thread that is itself waiting here.
    Stop();
    ScopedLock<Mutex> guard(m_mutex);
    for (Entry* e : m_entries) {
        const_cast<Thread*>(e->owner)->m_watched.store(false);
        delete e;
    }
    m_entries.clear();
}

void WatchDogThread::SetTiming(uint32_t cycleMS, int32_t graceMS)
{
    m_cycleMS = cycleMS;
    m_graceMS = graceMS;
}

int WatchDogThread::AddThread(Thread* thread, uint32_t timeoutMS, Callback callback, void* userData)
{
    if (thread == nullptr || thread == this)
        return -1;
    {
        ScopedLock<Mutex> guard(m_mutex);
        for (Entry* e : m_entries) {
            if (e->owner == thread)
                return -1;
        }
        // The current count and time become the baseline, so the time-out runs from registration
        // and not from the thread's last progress.
        uint32_t count = thread->m_watchDogCount.load();
        m_entries.push_back(new Entry{thread->GetThreadName(), thread->GetHandle(), thread, timeoutMS, callback,
                                      userData, count, OS::GetTimeMS(), 0});
        thread->m_watched.store(true);
    }
    if (GetState() == kStopped && Start(true) < 0)
        return -1;
    return 0;
}

// The caller holds m_mutex and passes a valid index; later entries move down by one.
void WatchDogThread::RemoveAt(size_t index)
{
    Entry* e = m_entries[index];
    LOG_N("WatchDogThread::RemoveThread(): thread [%s]", e->name);
    delete e;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void WatchDogThread::RemoveThread(pthread_t thread)
{
    ScopedLock<Mutex> guard(m_mutex);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (pthread_equal(m_entries[i]->thread, thread)) {
            const_cast<Thread*>(m_entries[i]->owner)->m_watched.store(false);
            RemoveAt(i);
            return;
        }
    }
}

void WatchDogThread::RemoveThread(const Thread* thread)
{
    ScopedLock<Mutex> guard(m_mutex);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->owner == thread) {
            RemoveAt(i);
            return;
        }
    }
}

size_t WatchDogThread::GetEntryCount()
{
    ScopedLock<Mutex> guard(m_mutex);
    return m_entries.size();
}

int WatchDogThread::_Kernel()
{
    const uint32_t cycleStart = OS::GetTimeMS();
    {
        ScopedLock<Mutex> guard(m_mutex);
        // By index: a callback may remove entries (the mutex is recursive).
        for (size_t i = 0; i < m_entries.size(); ++i) {
            Entry* e = m_entries[i];
            const uint32_t now = OS::GetTimeMS();
            const uint32_t counter = e->owner->m_watchDogCount.load(std::memory_order_relaxed);
            if (counter != e->lastSeen) {
                e->strikes = 0;
                e->lastSeen = counter;
                e->lastChange = now;
                continue;
            }
            // For example, lastChange 0xFFFFFFFB and now 5 give 10 ms.
            const uint32_t idle = now - e->lastChange; // wrap-safe
            if (static_cast<int32_t>(idle) <= 0 || idle <= e->timeoutMS)
                continue;
            LOG_E("WatchDogThread::_Kernel(): watch dog callback to thread [%s]", e->name);
            // The first two strikes restart the idle window, so with a time-out of 1000 ms the
            // third comes after a little over 3000 ms. From then on lastChange stays put, which
            // makes the entry due again in each cycle.
            if (++e->strikes < 3) {
                e->lastSeen = counter;
                e->lastChange = now;
                continue;
            }
            if (e->callback) {
                e->callback(e->userData);
                // The callback may have removed entries, its own among them: go on after e, or at
                // the index e left, so the entry that moved into it is still checked this cycle.
                auto at = std::find(m_entries.begin(), m_entries.end(), e);
                // With e gone from index 0, i - 1 wraps to the largest size_t and the loop's ++i
                // brings it back to 0.
                i = at != m_entries.end() ? static_cast<size_t>(at - m_entries.begin()) : i - 1;
            } else {
                LOG_E("WatchDogThread::_Kernel(): ForceAppExit by [%s]", e->name);
                m_forceExit = true;
                const int32_t grace = m_graceMS.load();
                // Only ever lowers the countdown, so further cycles with a frozen thread do not
                // extend it.
                if (m_remainingMS.load() > grace)
                    m_remainingMS = grace;
            }
        }
    }
    OS::SleepMS(m_cycleMS.load());
    const uint32_t elapsed = OS::GetTimeMS() - cycleStart;
    // Count down only once an exit is due, so a long-lived watchdog still
    // grants the full delay.
    if (m_forceExit.load() && static_cast<int32_t>(elapsed) > 0)
        m_remainingMS -= static_cast<int32_t>(elapsed);
    if (m_forceExit.load() && m_remainingMS.load() <= 0)
        REEF_FATAL("WatchDogThread: forced exit");
    return 0;
}
