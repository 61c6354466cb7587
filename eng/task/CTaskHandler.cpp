/*
 * Hands out one bit of a shared 32-bit word to each handler as its id, and lets a handler fetch
 * and run queued tasks. In run the task manager answers by calling setTask, so Task is the slot
 * through which one task passes.
 */
#include "eng/task/CTaskHandler.h"

#include "eng/os/Printer.h"
#include "eng/task/CTask.h"
#include "eng/task/CTaskManager.h"

namespace eng {
namespace task {

std::atomic<u32> CTaskHandler::UsedID{0};
thread::CMutex CTaskHandler::UsedIDMutex;
std::atomic<u32> CCpuTaskHandler::HandlersMask{0};
std::atomic<u32> CCpuTaskHandler::ThreadsCount{0};
std::atomic<u32> CCpuGraphicsTaskHandler::HandlersMask{0};

CTaskHandler::CTaskHandler(u32 taskType) : ID(0), TaskType(taskType)
{
    thread::CScopedLock lock(UsedIDMutex);
    const u32 used = UsedID.load();
    // Takes the lowest free bit: with used at 0b1011, bits 1 and 2 are taken and ID becomes 4.
    for (u32 bit = 1; bit != 0; bit <<= 1) {
        if ((used & bit) == 0) {
            ID = bit;
            UsedID.store(used | bit);
            break;
        }
    }
    if (ID == 0)
        os::Printer::log("No task handler id left: this handler will never be given a task", ELL_ERROR);
}

CTaskHandler::~CTaskHandler()
{
    thread::CScopedLock lock(UsedIDMutex);
    UsedID.store(UsedID.load() & ~ID);
}

CCpuTaskHandler::CCpuTaskHandler() : CCpuTaskHandler(CCpuTask::TaskType) {}

CCpuTaskHandler::CCpuTaskHandler(u32 taskType) : CTaskHandler(taskType), Task(nullptr) { HandlersMask |= ID; }

CCpuTaskHandler::~CCpuTaskHandler() { HandlersMask &= ~ID; }

bool CCpuTaskHandler::run(bool wait)
{
    CTaskManager::getInstance()->dispatchTask(this, wait);
    if (Task) {
        CTask* task = Task;
        // Emptied before the task runs, so a later dispatch that finds nothing cannot run it
        // again.
        Task = nullptr;
        const bool managed = task->isManaged();
        task->run();
        if (managed)
            delete task;
    }
    return true;
}

CCpuGraphicsTaskHandler::CCpuGraphicsTaskHandler() : CCpuTaskHandler(CCpuGraphicsTask::TaskType)
{
    // The base constructor has already listed the id as a plain CPU handler.
    CCpuTaskHandler::HandlersMask &= ~ID;
    HandlersMask |= ID;
}

CCpuGraphicsTaskHandler::~CCpuGraphicsTaskHandler() { HandlersMask &= ~ID; }

} // namespace task
} // namespace eng
