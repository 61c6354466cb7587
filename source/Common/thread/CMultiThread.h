#pragma once
#include "base/thread/Singleton.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// One worker thread that runs queued jobs in arrival order. The worker starts with the
// first job and lives until the singleton is destroyed.
class CMultiThread : public Singleton<CMultiThread> {
public:
    struct ThreadJob {
        void* (*func)(void*) = nullptr;
        void* arg = nullptr;
        // Frees the argument of a job that never runs (may be null).
        void (*drop)(void*) = nullptr;
    };

    CMultiThread();
    virtual ~CMultiThread();

    // A job still queued when the singleton is destroyed is dropped: drop(arg) frees it.
    void AddThreadJob(void* (*func)(void*), void* arg, void (*drop)(void*) = nullptr);

    // Jobs still waiting (tests).
    size_t PendingJobs();
    bool HasWorker();

private:
    static void* JobThreadMain(void* self);
    void WorkerBody();

    bool m_initialised;
    bool m_running; // guarded by m_wakeMutex
    bool m_hasWorker;
    std::thread m_worker;
    std::thread::id m_creator;
    std::deque<ThreadJob> m_queue; // guarded by m_wakeMutex
    std::condition_variable m_wake;
    std::mutex m_wakeMutex;
};
