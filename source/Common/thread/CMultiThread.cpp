/*
 * Runs jobs one after another on a single thread that AddThreadJob starts on demand. WorkerBody
 * takes jobs from the front of the queue under m_wakeMutex and runs them with it released. The
 * destructor clears the running flag, waits for the job in progress and then drops whatever is
 * still queued.
 */
#include "Common/thread/CMultiThread.h"

#include <chrono>

CMultiThread::CMultiThread()
    : m_initialised(true), m_running(true), m_hasWorker(false), m_creator(std::this_thread::get_id())
{
}

CMultiThread::~CMultiThread()
{
    {
        // Set under the mutex, so the change cannot fall between the worker's check of the flag
        // and its wait, where the notification would be missed.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_running = false;
    }
    m_wake.notify_all();
    // The worker ends after the job it runs now, which is bounded by that job.
    if (m_worker.joinable())
        m_worker.join();
    m_initialised = false;
    // After the join the worker no longer touches the queue, so it is emptied without the mutex.
    for (const ThreadJob& job : m_queue) {
        if (job.drop)
            job.drop(job.arg);
    }
    m_queue.clear();
    if (s_instance.load() == this)
        s_instance = nullptr;
}

void CMultiThread::AddThreadJob(void* (*func)(void*), void* arg, void (*drop)(void*))
{
    if (!func)
        return;
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    if (!m_running) {
        // Released first because drop is the caller's code and may take locks of its own, as
        // CLoadingThread::DropQueuedJob does.
        lock.unlock();
        if (drop)
            drop(arg);
        return;
    }
    m_queue.push_back(ThreadJob{func, arg, drop});
    if (!m_hasWorker) {
        if (m_worker.joinable())
            m_worker.join(); // a worker that ended itself earlier
        // The new thread blocks on m_wakeMutex until this call lets go of it, so it finds the job
        // queued and m_hasWorker set.
        m_worker = std::thread([this] { JobThreadMain(this); });
        m_hasWorker = true;
    }
    m_wake.notify_one();
}

size_t CMultiThread::PendingJobs()
{
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    return m_queue.size();
}

bool CMultiThread::HasWorker()
{
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    return m_hasWorker;
}

void* CMultiThread::JobThreadMain(void* self)
{
    static_cast<CMultiThread*>(self)->WorkerBody();
    return nullptr;
}

void CMultiThread::WorkerBody()
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    for (;;) {
        // Tested before the queue, so a stop leaves the remaining jobs to the destructor instead
        // of running them.
        if (!m_running)
            break;
        if (m_queue.empty()) {
            // Wakes at once on a new job and at least once a second otherwise.
            m_wake.wait_for(lock, std::chrono::seconds(1));
            continue;
        }
        ThreadJob job = m_queue.front();
        m_queue.pop_front();
        // Unlocked while the job runs, so others can queue jobs during a long load, and so can the
        // job itself.
        lock.unlock();
        job.func(job.arg);
        std::this_thread::yield();
        lock.lock();
    }
    m_hasWorker = false;
}
