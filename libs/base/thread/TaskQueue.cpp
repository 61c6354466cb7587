#include "base/thread/TaskQueue.h"

void TaskQueue::FreeTask(Task* task)
{
    if (task)
        task->Destroy();
}

TaskQueue::~TaskQueue()
{
    // Posted before anything still in the queue, so thrown away first.
    while (m_next < m_count)
        FreeTask(m_batch[m_next++]);
}

int TaskQueue::Poll()
{
    if (m_next == m_count) {
        if (m_queue.Swap() == 0)
            return 0;
        m_count = m_queue.PopMany(m_batch, 16);
        m_next = 0;
    }
    int count = 0;
    while (m_next < m_count) {
        Task* task = m_batch[m_next++];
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
