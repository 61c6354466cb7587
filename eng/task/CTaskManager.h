#pragma once
#include "eng/thread/CMutex.h"

#include <cstddef>
#include <list>

namespace eng {
namespace task {

class CTask;
class CTaskHandler;

// The process-wide queue of engine tasks, oldest first.
class CTaskManager {
public:
    static CTaskManager* getInstance();

    // Any thread. Appends the task and wakes a waiting handler.
    void push(CTask* task);
    // Hands the handler the oldest task it may run and takes it off the queue. A task whose
    // affinity names no live handler at all is taken by whichever handler asks, with a log
    // line, so it neither stays queued for good nor lengthens every later scan. With wait
    // and an empty queue, first waits for a push (at most DispatchWaitMS). False when
    // nothing was handed over.
    bool dispatchTask(CTaskHandler* handler, bool wait);

    // Number of queued tasks.
    size_t getQueuedCount();

    // Bound of one waiting dispatch.
    static const unsigned DispatchWaitMS = 1000;

private:
    CTaskManager();
    ~CTaskManager();

    std::list<CTask*> Tasks;
    thread::CMutex Mutex;
    thread::CCondition Condition;
};

} // namespace task
} // namespace eng
