/*
 * Checks how tasks travel through a shared queue to the handlers that may run them. A task carries
 * an affinity mask; push() puts it on the queue of the single CTaskManager, and a handler's run()
 * takes at most one suitable task, runs it and, if it is managed, deletes it. The queue, the type
 * bits and the handler ids outlive a single test, so a test has to give back what it takes.
 * Handlers must be constructed before their HandlersMask is read, because construction sets the
 * bit. The later tests add threads to cover waiting, waking and many producers.
 */
#include "eng/task/CTask.h"
#include "eng/task/CTaskHandler.h"
#include "eng/task/CTaskManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace test_TaskManagerTest {

using namespace eng;
using namespace eng::task;

namespace {

// Records its runs and its deletion.
class RecordingTask : public CTask {
public:
    // The log is borrowed and must outlive the task, since the destructor writes to it as well.
    // The tests therefore declare the log before any task on the stack.
    RecordingTask(std::vector<std::string>* log, std::string name, u32 affinity, bool managed = false)
        : Log(log), Name(std::move(name))
    {
        setTaskHandlerAffinityMask(affinity);
        setManaged(managed);
    }
    ~RecordingTask() override
    {
        if (Log)
            Log->push_back("~" + Name);
    }
    // Logs first and calls done() last, so a thread released from wait() finds the entry already
    // written.
    void run() override
    {
        Log->push_back(Name);
        done();
    }

    std::vector<std::string>* Log;
    std::string Name;
};

class TaskManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test that failed half-way may leave tasks behind; take them off (not run: their
        // owners may be gone) so the next test starts with an empty queue.
        const size_t left = Queued();
        // A handler that ignores what it is handed: dispatching to it takes a task off the queue
        // without running it.
        struct Taker : CTaskHandler {
            Taker() : CTaskHandler(0) {}
            void setTask(CTask*) override {}
        } taker;
        for (size_t i = 0; i < left; ++i)
            CTaskManager::getInstance()->dispatchTask(&taker, false);
        // Compares the count taken before the clean-up, so leftovers fail the test that caused
        // them and not the one after it.
        EXPECT_EQ(left, 0u);
    }

    size_t Queued() { return CTaskManager::getInstance()->getQueuedCount(); }
};

TEST_F(TaskManagerTest, TaskTypesAreHandedOutGraphicsFirst)
{
    EXPECT_EQ(CCpuGraphicsTask::TaskType, 1u);
    EXPECT_EQ(CCpuTask::TaskType, 2u);

    // registerTaskType changes this static mask, so it is saved and put back before the checks,
    // where a failure can no longer leave it altered.
    const u32 saved = CTask::UsedMaskID;
    std::vector<u32> got;
    for (int i = 0; i < 40; ++i)
        got.push_back(CTask::registerTaskType());
    CTask::UsedMaskID = saved;
    // The lowest free bits in order, then 0 once all 32 are taken.
    EXPECT_EQ(got[0], 4u);
    // Bits 0 and 1 belong to the two built-in types, so got[i] is 1 << (i + 2): got[1] is 8 and
    // got[29] is bit 31. That makes 30 real types, and the remaining 10 calls return 0.
    EXPECT_EQ(got[1], 8u);
    EXPECT_EQ(got[29], 0x80000000u);
    EXPECT_EQ(got[30], 0u);
    EXPECT_EQ(got[39], 0u);
}

TEST_F(TaskManagerTest, HandlerIdsAreLowestFreeBitsAndLandInTheirMask)
{
    const u32 before = CTaskHandler::UsedID.load();
    auto graphics = std::make_unique<CCpuGraphicsTaskHandler>();
    auto cpu = std::make_unique<CCpuTaskHandler>();
    const u32 g = graphics->getID();
    const u32 c = cpu->getID();
    EXPECT_NE(g, 0u);
    EXPECT_NE(c, 0u);
    EXPECT_NE(g, c);
    // Subtracting one and masking clears the lowest set bit, so only a single bit leaves 0: 4 & 3
    // is 0, but 6 & 5 is 4. Zero would pass too, hence the earlier check against it.
    EXPECT_EQ(g & (g - 1), 0u) << "one bit";
    EXPECT_EQ(before & g, 0u);
    EXPECT_EQ(graphics->getTaskType(), CCpuGraphicsTask::TaskType);
    EXPECT_EQ(cpu->getTaskType(), CCpuTask::TaskType);
    EXPECT_TRUE(CCpuGraphicsTaskHandler::HandlersMask.load() & g);
    EXPECT_FALSE(CCpuTaskHandler::HandlersMask.load() & g);
    EXPECT_TRUE(CCpuTaskHandler::HandlersMask.load() & c);
    EXPECT_FALSE(CCpuGraphicsTaskHandler::HandlersMask.load() & c);

    // Destroying a handler has to clear its bit in both places, the ids in use and the mask of its
    // kind.
    graphics.reset();
    EXPECT_FALSE(CTaskHandler::UsedID.load() & g);
    EXPECT_FALSE(CCpuGraphicsTaskHandler::HandlersMask.load() & g);
    // The freed id is the next one handed out.
    CCpuGraphicsTaskHandler again;
    // Every bit below g was taken when g was handed out and c is still held, so g is again the
    // lowest free one.
    EXPECT_EQ(again.getID(), g);
    cpu.reset();
    EXPECT_FALSE(CCpuTaskHandler::HandlersMask.load() & c);
}

TEST_F(TaskManagerTest, GraphicsHandlerRunsOnlyGraphicsWorkAndLeavesCpuWorkQueued)
{
    std::vector<std::string> log;
    CCpuGraphicsTaskHandler graphics;
    CCpuTaskHandler cpu;
    // Both handlers exist by now, so each mask holds a live bit; a mask read earlier could be 0,
    // which another handler is allowed to pick up.
    RecordingTask a(&log, "A", CCpuTaskHandler::HandlersMask.load());
    RecordingTask b(&log, "B", CCpuGraphicsTaskHandler::HandlersMask.load());
    a.push();
    b.push();

    // A was pushed first, yet the graphics handler has to pass over it and take B, leaving A in
    // the queue.
    EXPECT_TRUE(graphics.run(false));
    EXPECT_EQ(log, std::vector<std::string>({"B"}));
    EXPECT_EQ(Queued(), 1u);
    // run() returns true even though it found nothing to take, so the log, not the result, shows
    // whether a task ran.
    EXPECT_TRUE(graphics.run(false));
    EXPECT_EQ(log.size(), 1u) << "the CPU task is not the graphics handler's";

    EXPECT_TRUE(cpu.run(false));
    EXPECT_EQ(log, std::vector<std::string>({"B", "A"}));
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(TaskManagerTest, OneTaskPerRunOldestFirstAndManagedTasksAreDeleted)
{
    std::vector<std::string> log;
    CCpuGraphicsTaskHandler graphics;
    const u32 mask = CCpuGraphicsTaskHandler::HandlersMask.load();
    (new RecordingTask(&log, "first", mask, true))->push();
    (new RecordingTask(&log, "second", mask, true))->push();
    RecordingTask kept(&log, "kept", mask, false);
    kept.push();

    graphics.run(false);
    // The deletion follows the run within the same step, before the next task is touched.
    EXPECT_EQ(log, std::vector<std::string>({"first", "~first"}));
    graphics.run(false);
    EXPECT_EQ(log, std::vector<std::string>({"first", "~first", "second", "~second"}));
    graphics.run(false);
    EXPECT_EQ(log.back(), "kept") << "an unmanaged task stays its producer's";
    // Returns true because the task called done() during its run; this also shows that the object
    // still exists.
    EXPECT_TRUE(kept.wait(1));
    EXPECT_TRUE(graphics.run(false)) << "an empty queue still reports true";
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(TaskManagerTest, TaskWithoutALiveHandlerForItsAffinityIsRunByAnotherHandler)
{
    std::vector<std::string> log;
    CCpuGraphicsTaskHandler graphics;
    u32 deadCpuMask = 0;
    {
        CCpuTaskHandler cpu;
        // The handler dies with this block, so its bit now names nobody. No other handler is
        // created afterwards, so the bit is not handed out again during the test.
        deadCpuMask = cpu.getID();
    }
    // Made while no handler of its kind existed, and made for a handler that has gone.
    RecordingTask zero(&log, "zero", 0);
    RecordingTask orphan(&log, "orphan", deadCpuMask);
    // Keeps the two cases apart: zero has no affinity at all, while orphan has one whose handler
    // is gone.
    ASSERT_NE(orphan.getTaskHandlerAffinityMask(), 0u);
    zero.push();
    orphan.push();

    graphics.run(false);
    graphics.run(false);
    EXPECT_EQ(log, std::vector<std::string>({"zero", "orphan"}));
    EXPECT_EQ(Queued(), 0u) << "nothing stays behind to be scanned every frame";
}

TEST_F(TaskManagerTest, TaskForAnotherLiveHandlerIsNotTaken)
{
    std::vector<std::string> log;
    CCpuGraphicsTaskHandler graphics;
    CCpuTaskHandler cpu;
    RecordingTask forCpu(&log, "cpu", cpu.getID());
    forCpu.push();
    // Repeated runs must not wear the rule down: as long as the CPU handler lives, no other
    // handler may take its task.
    for (int i = 0; i < 3; ++i)
        graphics.run(false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Queued(), 1u);
    cpu.run(false);
    EXPECT_EQ(log, std::vector<std::string>({"cpu"}));
}

TEST_F(TaskManagerTest, FunctionTaskRunsItsCallableAndSignalsDone)
{
    CCpuGraphicsTaskHandler graphics;
    int calls = 0;
    CCpuGraphicsTask task(CCpuTask::makeFunction([&calls] { ++calls; }));
    task.setTaskHandlerAffinityMask(CCpuGraphicsTaskHandler::HandlersMask.load());
    // A task is unmanaged unless told otherwise, which this one needs to be, as it lives on the
    // stack and must not be deleted by the handler.
    EXPECT_FALSE(task.isManaged());
    task.push();
    graphics.run(false);
    EXPECT_EQ(calls, 1);
    // Done before the wait began: the wait does not hang.
    EXPECT_TRUE(task.wait(0));
    // Waiting does not use up the done state, so a second wait succeeds as well.
    EXPECT_TRUE(task.wait(10));
}

TEST_F(TaskManagerTest, WaitEndsAtItsLimitOrWhenAnotherThreadRunsTheTask)
{
    CCpuGraphicsTaskHandler graphics;
    // Never pushed, so nothing can complete it and the wait has to run to its limit. The check
    // allows 5 ms less than the 120 asked for, as clocks and timers may disagree slightly.
    CCpuGraphicsTask idle;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(idle.wait(120));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(115));

    CCpuGraphicsTask task;
    task.setTaskHandlerAffinityMask(graphics.getID());
    task.push();
    // The 30 ms delay gives the main thread time to be inside wait() before the task runs. The
    // 5000 ms limit only matters if the signal is lost.
    std::thread runner([&graphics] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        graphics.run(false);
    });
    EXPECT_TRUE(task.wait(5000));
    // Joined before the task and the handler go out of scope, as the thread still uses the
    // handler.
    runner.join();
}

TEST_F(TaskManagerTest, TimedConditionWaitWithoutSignalReturnsFalse)
{
    thread::CMutex mutex;
    thread::CCondition condition(mutex);
    // The mutex has to be held when wait() is called, and it is held again when wait() returns, so
    // it is unlocked here afterwards.
    mutex.lock();
    const auto t0 = std::chrono::steady_clock::now();
    const bool woken = condition.wait(150);
    const auto waited = std::chrono::steady_clock::now() - t0;
    mutex.unlock();
    EXPECT_FALSE(woken);
    EXPECT_GE(waited, std::chrono::milliseconds(145));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

TEST_F(TaskManagerTest, WaitingDispatchWakesOnPushAndIsBoundedOtherwise)
{
    std::vector<std::string> log;
    CCpuGraphicsTaskHandler graphics;
    RecordingTask late(&log, "late", graphics.getID());
    std::thread producer([&late] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        late.push();
    });
    // Starts on an empty queue and has to be woken by the push about 40 ms later, so the test
    // relies on a waiting dispatch lasting longer than that.
    graphics.run(true);
    producer.join();
    EXPECT_EQ(log, std::vector<std::string>({"late"}));

    const auto t0 = std::chrono::steady_clock::now();
    // Asks the manager directly, because run() reports true for an empty queue too, whereas
    // dispatchTask returns false when it took nothing.
    EXPECT_FALSE(CTaskManager::getInstance()->dispatchTask(&graphics, true));
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(CTaskManager::DispatchWaitMS - 5));
    EXPECT_LT(waited, std::chrono::milliseconds(CTaskManager::DispatchWaitMS + 2000));
}

TEST_F(TaskManagerTest, TaskMayPushWorkWhileItRuns)
{
    std::vector<std::string> log;
    CCpuGraphicsTaskHandler graphics;
    const u32 mask = graphics.getID();
    // The inner task is pushed from inside a running one, which would deadlock if the queue's lock
    // were held during run(). It may outlive the outer task, so it refers only to the test's own
    // log, and the mask is captured by value.
    CCpuGraphicsTask* outer = new CCpuGraphicsTask(CCpuTask::makeFunction([&log, mask] {
        log.push_back("outer");
        CCpuGraphicsTask* inner = new CCpuGraphicsTask(CCpuTask::makeFunction([&log] { log.push_back("inner"); }));
        inner->setTaskHandlerAffinityMask(mask);
        inner->setManaged(true);
        inner->push();
    }));
    outer->setTaskHandlerAffinityMask(mask);
    outer->setManaged(true);
    outer->push();
    // The first run executes outer and leaves inner in the queue; the second run takes inner.
    graphics.run(false);
    graphics.run(false);
    EXPECT_EQ(log, std::vector<std::string>({"outer", "inner"}));
}

TEST_F(TaskManagerTest, ManyProducersLoseNoTask)
{
    CCpuGraphicsTaskHandler graphics;
    const u32 mask = graphics.getID();
    std::atomic<int> ran{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&ran, mask] {
            for (int i = 0; i < 250; ++i) {
                CCpuGraphicsTask* t = new CCpuGraphicsTask(CCpuTask::makeFunction([&ran] { ++ran; }));
                t->setTaskHandlerAffinityMask(mask);
                // Nobody keeps the pointer after the push, so the handler has to delete the task.
                t->setManaged(true);
                t->push();
            }
        });
    }
    int steps = 0;
    // Consumes while the producers are still pushing, so both sides use the queue at once. The
    // step limit ends the loop if a task is lost, and the final count then reports it.
    while (ran.load() < 1000 && steps < 100000) {
        graphics.run(false);
        ++steps;
    }
    for (auto& t : producers)
        t.join();
    // After the joins nothing more can arrive, so this empties the queue for good. It has to
    // happen before the test returns, because each task holds a reference to ran.
    while (Queued() > 0)
        graphics.run(false);
    EXPECT_EQ(ran.load(), 1000);
}

} // namespace

}  // namespace test_TaskManagerTest
}  // namespace
