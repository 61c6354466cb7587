#include "eng/task/CTask.h"

#include "eng/task/CTaskManager.h"

#include <ctime>

namespace eng {
namespace task {

u32 CTask::UsedMaskID = 0;
// Handed out in this order at start-up: graphics tasks 1, plain CPU tasks 2.
u32 CCpuGraphicsTask::TaskType = CTask::registerTaskType();
u32 CCpuTask::TaskType = CTask::registerTaskType();

CTask::CTask() : TaskHandlerAffinityMask(0xffffffffu), Condition(Mutex), Managed(false), Done(false) {}

CTask::~CTask() {}

void CTask::push() { CTaskManager::getInstance()->push(this); }

void CTask::done()
{
    thread::CScopedLock lock(Mutex);
    onDone();
    Done = true;
    Condition.signal();
}

bool CTask::wait(unsigned ms)
{
    thread::CScopedLock lock(Mutex);
    if (Done)
        return true;
    if (ms == 0) {
        while (!Done)
            Condition.wait(0);
        return true;
    }
    // Wakes without a signal do not end the wait early: the limit is kept on the
    // monotonic clock.
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const s64 waited = ((s64)(now.tv_sec - start.tv_sec) * 1000000000LL + (now.tv_nsec - start.tv_nsec)) / 1000000LL;
        if (Done || waited >= (s64)ms)
            break;
        Condition.wait(ms - (unsigned)waited);
    }
    return Done;
}

u32 CTask::registerTaskType()
{
    for (u32 bit = 1; bit != 0; bit <<= 1) {
        if ((UsedMaskID & bit) == 0) {
            UsedMaskID |= bit;
            return bit;
        }
    }
    return 0;
}

CCpuTask::~CCpuTask() { delete Function; }

void CCpuTask::run()
{
    if (Function)
        Function->run();
    done();
}

} // namespace task
} // namespace eng
