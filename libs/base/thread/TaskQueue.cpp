#include "base/thread/TaskQueue.h"

void TaskQueue::FreeTask(Task* task)
{
    if (task)
        task->Destroy();
}

int TaskQueue::Poll()
{
    if (m_queue.Swap() == 0)
        return 0;
    int count = 0;
    Task* task = nullptr;
    while (m_queue.Pop(task)) {
        if (task == nullptr)
            continue;
        // Destroy runs even when Run throws, so the task is never leaked or rerun.
        struct DestroyGuard {
            Task* t;
            ~DestroyGuard() { t->Destroy(); }
        } guard{task};
        task->Run();
        ++count;
    }
    return count;
}
