#pragma once
#include "base/thread/Mutex.h"
#include "base/thread/Thread.h"

#include <cstddef>
#include <vector>

// Starts and stops a group of threads together. The pool owns its members; a
// derived pool typically creates them in _Prepare().
class ThreadPool {
public:
    ThreadPool() = default;
    // Stops every member still running, then deletes them.
    virtual ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // 0, or -1 when _Prepare failed or a member failed to start (members
    // started before it keep running).
    int Start();
    // Stops every member in order, then calls _Finish(); returns 0.
    int Stop();

    // Takes ownership.
    void AddThread(Thread* thread);
    size_t GetThreadCount();
    Thread* GetThread(size_t index);

protected:
    virtual int _Prepare();
    // Deletes every member and empties the list.
    virtual int _Finish();

    Mutex m_mutex;
    std::vector<Thread*> m_threads;
};
