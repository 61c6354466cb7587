#pragma once
#include "eng/core/engTypes.h"
#include "eng/thread/CMutex.h"

#include <utility>

namespace eng {
namespace task {

// A unit of work handed to whichever task handler its affinity mask allows.
class CTask {
public:
    CTask();
    virtual ~CTask();
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    // Queues the task in the process-wide task manager.
    virtual void push();
    // Waits for done(): without limit when ms is 0, else for at most ms milliseconds.
    // True once the task is done (at once when it already is).
    virtual bool wait(unsigned ms);
    // The ids of the handlers allowed to run the task; every bit when the task is made.
    virtual u32 getTaskHandlerAffinityMask() const { return TaskHandlerAffinityMask; }
    // A managed task is deleted by the handler that ran it.
    virtual bool isManaged() const { return Managed; }
    virtual void run() = 0;
    virtual void onDone() {}

    void setTaskHandlerAffinityMask(u32 mask) { TaskHandlerAffinityMask = mask; }
    void setManaged(bool managed) { Managed = managed; }

    // Marks the task done: onDone(), then wakes a waiter.
    void done();

    // The lowest task-type bit not yet handed out (recorded in UsedMaskID), 0 when all
    // 32 are taken.
    static u32 registerTaskType();
    static u32 UsedMaskID;

protected:
    u32 TaskHandlerAffinityMask;
    thread::CMutex Mutex;
    thread::CCondition Condition;
    bool Managed;
    // Set by done(), so a wait that starts late still sees the completion.
    bool Done;
};

// Type-erased callable owned by a CPU task.
struct IFunction {
    virtual ~IFunction() {}
    virtual void run() = 0;
};

template <class T>
struct SFunction : IFunction {
    explicit SFunction(T function) : Function(std::move(function)) {}
    void run() override { Function(); }
    T Function;
};

// A task that runs a function object it owns.
class CCpuTask : public CTask {
public:
    // Takes ownership of function (may be null: the task then only signals done).
    explicit CCpuTask(IFunction* function = nullptr) : Function(function) {}
    ~CCpuTask() override;

    // Runs the function, then done().
    void run() override;

    template <class T>
    static IFunction* makeFunction(T function)
    {
        return new SFunction<T>(std::move(function));
    }

    static u32 TaskType;

protected:
    IFunction* Function;
};

// A CPU task meant for a graphics handler (it needs the graphics context).
class CCpuGraphicsTask : public CCpuTask {
public:
    explicit CCpuGraphicsTask(IFunction* function = nullptr) : CCpuTask(function) {}

    static u32 TaskType;
};

} // namespace task
} // namespace eng
