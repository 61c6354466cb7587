#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <thread>

// A platform thread that calls _Kernel() over and over until stopped.
//
// Hook order: _Prepare (on the caller of Start), then on the new thread
// _Initialize once and _Kernel per pass, _Finalize when the loop ends (if
// _Initialize ran), and _Finish on the caller of Stop after the thread ended.
// A thread that stops itself (from a hook, or by failing _Initialize) runs
// _Finish at once on itself. Exceptions from _Initialize/_Kernel are logged
// and the loop goes on.
//
// Derived classes must call Stop() in their own destructor: ~Thread cannot run
// a derived class's hooks any more. ~Thread still joins a thread left running
// (bounded; a thread that does not end in time aborts the process).
class Thread {
public:
    enum State { kStopped = 0, kStartPaused = 1, kRunning = 2, kPaused = 3 };

    Thread();
    virtual const char* GetThreadName();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // 0 on success (also when already started: nothing happens), -1 when
    // _Prepare failed or an earlier platform thread of this object still runs.
    int Start(bool running);
    // 0, or -1 when the thread did not end within the join time-out (it is
    // then still joinable; _Finish runs when a later Stop or Start reaps it).
    int Stop();

    int GetState() const { return m_state.load(std::memory_order_acquire); }
    // Switch a started thread between running (2) and paused (3).
    void Pause();
    void Resume();

    void _FeedWatchDog();
    void RemoveWatchDog();
    pthread_t GetHandle() const { return m_thread.load(std::memory_order_acquire); }
    // Bound for joining the thread in Stop() and the destructor.
    void SetJoinTimeoutMS(uint32_t ms) { m_joinTimeoutMS.store(ms, std::memory_order_relaxed); }

protected:
    virtual int _Prepare() = 0;
    virtual int _Initialize();
    virtual int _Kernel() = 0;
    virtual int _Finalize();
    virtual int _Finish() = 0;

private:
    friend class WatchDogThread;
    static void* Entry(void* self);
    void _Run();
    bool OnOwnThread() const;
    int Join();
    // Join, then the _Finish owed by a Stop whose join timed out.
    int Reap();

    std::atomic<int> m_state{kStopped};
    std::atomic<pthread_t> m_thread{};
    std::atomic<bool> m_joinable{false};
    std::atomic<bool> m_initialized{false};
    std::atomic<bool> m_finishOwed{false};
    std::atomic<std::thread::id> m_runner{};
    std::atomic<uint32_t> m_joinTimeoutMS{10000};

    // Serialises Start, so two callers at once make one platform thread.
    std::mutex m_startMutex;

    // Set when _Run has returned; Join waits for it on the monotonic clock.
    std::mutex m_doneMutex;
    std::condition_variable m_doneCond;
    bool m_done = true;

    // Progress counter read by the watchdog while the thread is registered.
    std::atomic<uint32_t> m_watchDogCount{0};
    std::atomic<bool> m_watched{false};
};
