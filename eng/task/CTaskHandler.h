#pragma once
#include "eng/core/engTypes.h"
#include "eng/thread/CMutex.h"

#include <atomic>

namespace eng {
namespace task {

class CTask;

// Something that runs tasks. Each live handler holds one id bit of its own.
class CTaskHandler {
public:
    explicit CTaskHandler(u32 taskType);
    virtual ~CTaskHandler();
    CTaskHandler(const CTaskHandler&) = delete;
    CTaskHandler& operator=(const CTaskHandler&) = delete;

    virtual void setTask(CTask* task) = 0;

    // A single bit; 0 when all 32 ids were taken (such a handler is never given a task).
    u32 getID() const { return ID; }
    u32 getTaskType() const { return TaskType; }

    // The ids of all live handlers. Written under UsedIDMutex; read anywhere.
    static std::atomic<u32> UsedID;
    static thread::CMutex UsedIDMutex;

protected:
    u32 ID;
    u32 TaskType;
};

// Runs one task per run() on the calling thread.
class CCpuTaskHandler : public CTaskHandler {
public:
    CCpuTaskHandler();
    ~CCpuTaskHandler() override;

    void setTask(CTask* task) override { Task = task; }
    // Takes the oldest task this handler may run and runs it (deleting it when managed).
    // With wait, first waits a bounded while for the queue to hold a task. Returns true.
    virtual bool run(bool wait);

    // The ids of the live plain CPU handlers.
    static std::atomic<u32> HandlersMask;
    // How many CPU worker handlers whoever starts them runs; 0 (none) unless set.
    static std::atomic<u32> ThreadsCount;

protected:
    explicit CCpuTaskHandler(u32 taskType);

    CTask* Task;
};

// The handler that runs where the graphics context lives (the engine device's).
class CCpuGraphicsTaskHandler : public CCpuTaskHandler {
public:
    CCpuGraphicsTaskHandler();
    ~CCpuGraphicsTaskHandler() override;

    // The ids of the live graphics handlers.
    static std::atomic<u32> HandlersMask;
};

} // namespace task
} // namespace eng
