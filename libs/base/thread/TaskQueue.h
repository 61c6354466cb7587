#pragma once
#include "base/thread/DoubleBufferQueue.h"
#include "base/thread/SleepLock.h"

// A unit of work posted from any thread and run on the owning thread.
// Destroy() is called exactly once, after Run() or instead of it, and disposes
// of the task (typically `delete this`).
class Task {
public:
    virtual ~Task() = default;
    virtual void Run() = 0;
    virtual void Destroy() = 0;
};

// Tasks posted from any thread, run by Poll() on the owning thread: at most one
// buffer of 16 per poll, in the order posted. Tasks posted during a poll (also
// by a running task) run at the next one. Producers can be many and busy: a
// waiter sleeps at once rather than spinning.
class TaskQueue {
public:
    static void FreeTask(Task* task);
    using Queue = DoubleBufferQueue<Task*, 16, &TaskQueue::FreeTask, SleepLock>;

    TaskQueue() = default;
    // Every task still queued is destroyed without being run.
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    void Post(Task* task) { m_queue.Put(task); }
    // Owning thread only; returns the number of tasks run.
    int Poll();

private:
    // The tasks of the current poll, taken from the queue in one step; those a
    // throwing task left unrun stay here for the next poll.
    Task* m_batch[16] = {};
    unsigned m_next = 0;
    unsigned m_count = 0;
    Queue m_queue;
};
