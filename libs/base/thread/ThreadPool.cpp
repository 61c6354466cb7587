/*
 * Holds m_mutex across the calls into each Thread, so other callers wait until the whole group has
 * been handled. Stop ends the members before _Finish deletes them; the next Start then finds an
 * empty list unless _Prepare or AddThread fills it.
 */
#include "base/thread/ThreadPool.h"

ThreadPool::~ThreadPool()
{
    ScopedLock<Mutex> guard(m_mutex);
    for (Thread* t : m_threads) {
        t->Stop();
        delete t;
    }
    m_threads.clear();
}

int ThreadPool::_Prepare() { return 0; }

// Does not stop anything itself, so the members must have ended before it runs.
int ThreadPool::_Finish()
{
    ScopedLock<Mutex> guard(m_mutex);
    for (Thread* t : m_threads)
        delete t;
    m_threads.clear();
    return 0;
}

int ThreadPool::Start()
{
    if (_Prepare() < 0)
        return -1;
    ScopedLock<Mutex> guard(m_mutex);
    for (Thread* t : m_threads) {
        if (t->Start(true) < 0)
            return -1;
    }
    return 0;
}

int ThreadPool::Stop()
{
    {
        ScopedLock<Mutex> guard(m_mutex);
        for (Thread* t : m_threads)
            t->Stop();
    }
    _Finish();
    return 0;
}

void ThreadPool::AddThread(Thread* thread)
{
    ScopedLock<Mutex> guard(m_mutex);
    m_threads.push_back(thread);
}

size_t ThreadPool::GetThreadCount()
{
    ScopedLock<Mutex> guard(m_mutex);
    return m_threads.size();
}

Thread* ThreadPool::GetThread(size_t index)
{
    ScopedLock<Mutex> guard(m_mutex);
    return index < m_threads.size() ? m_threads[index] : nullptr;
}
