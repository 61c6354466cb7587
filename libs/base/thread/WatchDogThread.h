#pragma once
#include "base/thread/Mutex.h"
#include "base/thread/Singleton.h"
#include "base/thread/Thread.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <vector>

// Watches registered threads' progress counters (fed after every kernel pass).
// A thread whose counter stays unchanged longer than its time-out is reported;
// on the third report in a row its callback runs (again every cycle while it
// stays frozen), or without a callback the process is aborted about 3 s later.
class WatchDogThread : public Thread, public Singleton<WatchDogThread> {
public:
    typedef void (*Callback)(void* userData);

    WatchDogThread();
    ~WatchDogThread() override;

    const char* GetThreadName() override { return "WatchDogThread"; }

    // Registers a thread (started or not) and starts the watchdog if needed.
    // Returns 0, or -1 when the thread is already watched or the watchdog
    // could not start.
    int AddThread(Thread* thread, uint32_t timeoutMS, Callback callback = nullptr, void* userData = nullptr);
    // Removes the first entry for the platform thread.
    void RemoveThread(pthread_t thread);
    void RemoveThread(const Thread* thread);
    size_t GetEntryCount();

    bool IsForcingExit() const { return m_forceExit.load(); }
    // Cycle length (500 ms) and the delay before a forced exit (3,000 ms).
    void SetTiming(uint32_t cycleMS, int32_t graceMS);

protected:
    int _Prepare() override { return 0; }
    int _Kernel() override;
    int _Finish() override { return 0; }

private:
    struct Entry {
        const char* name;
        pthread_t thread;
        const Thread* owner;
        uint32_t timeoutMS;
        Callback callback;
        void* userData;
        uint32_t lastSeen;
        uint32_t lastChange;
        uint32_t strikes;
    };
    void RemoveAt(size_t index);

    Mutex m_mutex;
    std::vector<Entry*> m_entries;
    std::atomic<bool> m_forceExit{false};
    std::atomic<int32_t> m_remainingMS{86400000};
    std::atomic<uint32_t> m_cycleMS{500};
    std::atomic<int32_t> m_graceMS{3000};
};
