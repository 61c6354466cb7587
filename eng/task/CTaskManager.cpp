/*
 * Keeps one list of task pointers behind a mutex: producers append, and handlers take from the
 * front. dispatchTask only hands a task over through setTask; the handler runs it after the lock
 * is released, so a running task may itself push.
 */
#include "eng/task/CTaskManager.h"

#include "eng/os/Printer.h"
#include "eng/task/CTask.h"
#include "eng/task/CTaskHandler.h"

#include <ctime>

namespace eng {
namespace task {

namespace {

u32 MonotonicMS()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (u32)((u64)ts.tv_sec * 1000u + (u64)ts.tv_nsec / 1000000u);
}

} // namespace

CTaskManager* CTaskManager::getInstance()
{
    static CTaskManager instance;
    return &instance;
}

CTaskManager::CTaskManager() : Condition(Mutex) {}

// Tasks still queued belong to their producers and are not deleted here.
CTaskManager::~CTaskManager() {}

void CTaskManager::push(CTask* task)
{
    if (!task)
        return;
    thread::CScopedLock lock(Mutex);
    Tasks.push_back(task);
    Condition.signal();
}

bool CTaskManager::dispatchTask(CTaskHandler* handler, bool wait)
{
    if (!handler)
        return false;
    thread::CScopedLock lock(Mutex);
    if (wait && Tasks.empty()) {
        const u32 start = MonotonicMS();
        // A wake may find the list still empty, so each pass tests it and waits only for the rest:
        // after 300 ms, at most 700 more. The limit passed is never 0, which would wait without
        // end.
        for (;;) {
            const u32 waited = MonotonicMS() - start; // wrap-safe difference
            if (!Tasks.empty() || waited >= DispatchWaitMS)
                break;
            Condition.wait(DispatchWaitMS - waited);
        }
    }
    const u32 id = handler->getID();
    const u32 live = CTaskHandler::UsedID.load();
    for (std::list<CTask*>::iterator it = Tasks.begin(); it != Tasks.end(); ++it) {
        CTask* task = *it;
        const u32 mask = task->getTaskHandlerAffinityMask();
        if ((mask & id) == 0) {
            // For handler 2, a task of mask 4 is passed over while handler 4 lives and taken once
            // that id is gone.
            if (id == 0 || (mask & live) != 0)
                continue;
            os::Printer::logf(ELL_WARNING, "Task with affinity 0x%08x has no live handler; handler 0x%08x runs it",
                              mask, id);
        }
        handler->setTask(task);
        Tasks.erase(it);
        return true;
    }
    return false;
}

size_t CTaskManager::getQueuedCount()
{
    thread::CScopedLock lock(Mutex);
    return Tasks.size();
}

} // namespace task
} // namespace eng
