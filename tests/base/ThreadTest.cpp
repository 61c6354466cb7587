/*
 * Exercises the thread base class, the thread pool and the watch dog through a subclass that
 * writes every hook call into a shared, mutex-guarded event list. The tests start real platform
 * threads, poll with a time limit until an effect shows, then compare the event list, the counts
 * and the thread ids with what they expect. Threads write to the list until they are joined, so
 * each test declares it before the threads or the pool that refer to it. The fixture-based watch
 * dog tests get a fresh process-wide instance each, deleted after the test's own locals are gone.
 */
#include "base/thread/GException.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "base/thread/Thread.h"
#include "base/thread/ThreadPool.h"
#include "base/thread/WatchDogThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Retries pred about once a millisecond and gives up once ms have passed. pred is tried before the
// clock is read, so it runs at least once even with ms = 0. Callers assert on the result, so a
// thread that never gets there fails the test instead of hanging it.
template <class P>
bool WaitUntil(P pred, int ms = 5000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class Recorder {
public:
    // Only neighbours collapse: kernel, kernel, finish gives two entries, but kernel, finish,
    // kernel stays three. Count("kernel") is therefore not the number of passes;
    // HookThread::passes is.
    void Add(const std::string& e)
    {
        std::lock_guard<std::mutex> g(m_m);
        // Repeated kernel passes collapse into one entry.
        if (e == "kernel" && !m_events.empty() && m_events.back() == "kernel")
            return;
        m_events.push_back(e);
    }
    // Returns a copy made under the lock, so a test can walk the list while threads keep adding to
    // it.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> g(m_m);
        return m_events;
    }
    int Count(const std::string& e)
    {
        std::lock_guard<std::mutex> g(m_m);
        return static_cast<int>(std::count(m_events.begin(), m_events.end(), e));
    }

private:
    std::mutex m_m;
    std::vector<std::string> m_events;
};

class HookThread : public Thread {
public:
    explicit HookThread(Recorder& r) : m_r(r) {}
    // Stop has to be called here, not left to the base destructor: by then the members the hooks
    // use are gone and virtual calls no longer reach these overrides.
    ~HookThread() override { Stop(); }
    const char* GetThreadName() override { return "HookThread"; }

    // The results, the delay and the kernel function are plain fields that the running thread
    // reads without a lock, so set them before Start. The atomics below are written by the hooks
    // and may be read at any time.
    int prepareResult = 0;
    int prepareDelayMS = 0;
    int initResult = 0;
    std::function<void(HookThread&)> kernel;
    std::atomic<int> passes{0};
    std::atomic<std::thread::id> kernelThread{};
    std::atomic<std::thread::id> finishThread{};
    std::atomic<std::thread::id> finalizeThread{};

protected:
    int _Prepare() override
    {
        m_r.Add("prepare");
        OS::SleepMS(prepareDelayMS);
        return prepareResult;
    }
    int _Initialize() override
    {
        m_r.Add("init");
        return initResult;
    }
    int _Kernel() override
    {
        m_r.Add("kernel");
        kernelThread = std::this_thread::get_id();
        // Raised before the kernel function is called, so a pass that throws or hangs still counts
        // and the function sees 1 in its first pass. kernelThread is stored earlier still, so
        // whoever has seen a pass can read the id.
        ++passes;
        if (kernel)
            kernel(*this);
        else
            OS::SleepMS(1);
        return 0;
    }
    int _Finalize() override
    {
        // The event shows before the id is stored, so a test that waits for "finalize" must also
        // join the thread before it reads finalizeThread.
        m_r.Add("finalize");
        finalizeThread = std::this_thread::get_id();
        return 0;
    }
    int _Finish() override
    {
        m_r.Add("finish");
        finishThread = std::this_thread::get_id();
        return 0;
    }

private:
    Recorder& m_r;
};

using Events = std::vector<std::string>;

// Captures stdout while f runs. GoogleTest allows one stdout capture at a time, so calls must not
// nest. A failed ASSERT inside f leaves only f, and the capture is still ended.
std::string CaptureLog(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}


TEST(ThreadTest, HookOrderOnSuccess)
{
    Recorder r;
    HookThread t(r);
    EXPECT_EQ(t.GetState(), Thread::kStopped);
    ASSERT_EQ(t.Start(true), 0);
    EXPECT_EQ(t.GetState(), Thread::kRunning);
    // Three passes prove that the loop repeats; they still show as a single "kernel" event below.
    ASSERT_TRUE(WaitUntil([&] { return t.passes.load() >= 3; }));
    EXPECT_EQ(t.Start(true), 0); // already running: nothing new
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_EQ(r.Events(), (Events{"prepare", "init", "kernel", "finalize", "finish"}));
    EXPECT_EQ(t.GetState(), Thread::kStopped);
    // The kernel and _Finalize run on the new thread, but _Finish runs on the thread that called
    // Stop, after the join.
    EXPECT_NE(t.kernelThread.load(), std::this_thread::get_id());
    EXPECT_EQ(t.finalizeThread.load(), t.kernelThread.load());
    EXPECT_EQ(t.finishThread.load(), std::this_thread::get_id());
    EXPECT_EQ(t.Stop(), 0); // second stop: nothing
    EXPECT_EQ(r.Count("finish"), 1);
}

TEST(ThreadTest, RestartRunsInitializeAgain)
{
    Recorder r;
    HookThread t(r);
    ASSERT_EQ(t.Start(true), 0);
    ASSERT_TRUE(WaitUntil([&] { return t.passes.load() >= 1; }));
    ASSERT_EQ(t.Stop(), 0);
    ASSERT_EQ(t.Start(true), 0);
    // passes is not reset between runs, so it could not tell the second run from the first. Two
    // inits with "kernel" as the last event can only come from the second run's loop.
    ASSERT_TRUE(WaitUntil([&] { return r.Count("init") == 2 && r.Events().back() == "kernel"; }));
    ASSERT_EQ(t.Stop(), 0);
    EXPECT_EQ(r.Count("finalize"), 2);
    EXPECT_EQ(r.Count("finish"), 2);
}

TEST(ThreadTest, StartsFromTwoThreadsAtOnceMakeOnePlatformThread)
{
    Recorder r;
    HookThread t(r);
    // A slow _Prepare holds both callers inside Start together.
    t.prepareDelayMS = 50;
    std::thread other([&] { EXPECT_EQ(t.Start(true), 0); });
    EXPECT_EQ(t.Start(true), 0);
    other.join();
    ASSERT_TRUE(WaitUntil([&] { return t.passes.load() >= 1; }));
    ASSERT_EQ(t.Stop(), 0);
    EXPECT_EQ(r.Count("prepare"), 1);
    // A second platform thread would have left a "finalize" of its own.
    EXPECT_EQ(r.Count("finalize"), 1);
    EXPECT_EQ(r.Count("finish"), 1);
}

TEST(ThreadTest, PrepareFailureStartsNothing)
{
    Recorder r;
    HookThread t(r);
    t.prepareResult = -1;
    std::string out = CaptureLog([&] { EXPECT_EQ(t.Start(true), -1); });
    EXPECT_NE(out.find("Thread::Start(): _Prepare() failed, HookThread"), std::string::npos) << out;
    EXPECT_EQ(t.GetState(), Thread::kStopped);
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_EQ(r.Events(), Events{"prepare"});
}

TEST(ThreadTest, InitFailureStopsItself)
{
    Recorder r;
    HookThread t(r);
    t.initResult = 1;
    std::string out = CaptureLog([&] {
        // Start reports success although _Initialize is going to fail; the failure shows only in
        // the log, the hook order and the final state.
        ASSERT_EQ(t.Start(true), 0);
        // "finalize" is the last hook here, so waiting for it makes sure the thread has stopped
        // itself and the Stop below finds no hook left to run.
        ASSERT_TRUE(WaitUntil([&] { return r.Count("finalize") == 1; }));
        EXPECT_EQ(t.Stop(), 0); // reaps the ended thread, no hook
    });
    EXPECT_NE(out.find("Thread Initialize failed!! Stop Thread..."), std::string::npos) << out;
    EXPECT_EQ(r.Events(), (Events{"prepare", "init", "finish", "finalize"}));
    EXPECT_EQ(t.passes.load(), 0);
    EXPECT_EQ(t.GetState(), Thread::kStopped);
    EXPECT_EQ(t.finishThread.load(), t.finalizeThread.load()); // both on the thread itself
}

TEST(ThreadTest, StopFromInsideKernel)
{
    Recorder r;
    HookThread t(r);
    std::atomic<bool> finishedBeforeReturn{false};
    t.kernel = [&](HookThread& self) {
        self.Stop();
        // Read right after the inner Stop: a thread that stops itself runs _Finish before that
        // call returns, which is why "finish" comes ahead of "finalize" in this test.
        finishedBeforeReturn = r.Count("finish") == 1;
    };
    ASSERT_EQ(t.Start(true), 0);
    ASSERT_TRUE(WaitUntil([&] { return r.Count("finalize") == 1; }));
    EXPECT_TRUE(finishedBeforeReturn.load());
    EXPECT_EQ(t.passes.load(), 1);
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_EQ(r.Events(), (Events{"prepare", "init", "kernel", "finish", "finalize"}));
}

TEST(ThreadTest, ThrowingKernelIsLoggedAndLoopGoesOn)
{
    Recorder r;
    HookThread t(r);
    t.kernel = [](HookThread& self) {
        OS::SleepMS(1);
        // passes is already raised, so pass 1 throws the GException and pass 2 the other one; the
        // four passes awaited below produce each kind twice.
        if (self.passes.load() % 2)
            throw GException("bad state");
        throw std::runtime_error("other");
    };
    std::string out = CaptureLog([&] {
        ASSERT_EQ(t.Start(true), 0);
        ASSERT_TRUE(WaitUntil([&] { return t.passes.load() >= 4; }));
        EXPECT_EQ(t.Stop(), 0);
    });
    EXPECT_NE(out.find("Thread::_Run(): GException, thread name: HookThread"), std::string::npos);
    EXPECT_NE(out.find("Thread::_Run(): unknown exception, thread name: HookThread"), std::string::npos);
    EXPECT_EQ(r.Events(), (Events{"prepare", "init", "kernel", "finalize", "finish"}));
}

TEST(ThreadTest, StartPausedThenResume)
{
    Recorder r;
    HookThread t(r);
    ASSERT_EQ(t.Start(false), 0);
    // Start(false) may return before the new thread has reached its pause, so the state is polled
    // and not read once.
    ASSERT_TRUE(WaitUntil([&] { return t.GetState() == Thread::kPaused; }));
    EXPECT_EQ(t.passes.load(), 0);
    t.Resume();
    ASSERT_TRUE(WaitUntil([&] { return t.passes.load() >= 1; }));
    EXPECT_EQ(t.Stop(), 0);
}

TEST(ThreadTest, StopOnNeverStartedThreadCallsNoHook)
{
    Recorder r;
    {
        HookThread t(r);
        EXPECT_EQ(t.Stop(), 0);
    }
    // The destructor calls Stop as well, so the empty list covers two stops of a thread that never
    // ran.
    EXPECT_TRUE(r.Events().empty());
}

TEST(ThreadTest, DestructorOfDerivedClassStopsRunningThread)
{
    Recorder r;
    {
        HookThread t(r);
        ASSERT_EQ(t.Start(true), 0);
        ASSERT_TRUE(WaitUntil([&] { return t.passes.load() >= 1; }));
    }
    EXPECT_EQ(r.Events().back(), "finish");
}

// Starts t with a kernel that hangs until `release`, and stops it with a join bound that
// runs out; returns what Stop wrote to stderr.
std::string StopAHungThread(HookThread& t, std::atomic<bool>& release)
{
    t.kernel = [&](HookThread&) {
        while (!release.load())
            OS::SleepMS(1);
    };
    // Short, so that Stop's join runs out while the kernel still hangs.
    t.SetJoinTimeoutMS(50);
    EXPECT_EQ(t.Start(true), 0);
    // Without this wait Stop could come before the kernel is entered; the thread would then end
    // normally and the join would succeed.
    EXPECT_TRUE(WaitUntil([&] { return t.passes.load() >= 1; }));
    testing::internal::CaptureStderr();
    EXPECT_EQ(t.Stop(), -1);
    return testing::internal::GetCapturedStderr();
}

TEST(ThreadTest, StopGivesUpOnAHungKernelAfterTheBound)
{
    Recorder r;
    HookThread t(r);
    std::atomic<bool> release{false};
    EXPECT_NE(StopAHungThread(t, release).find("pthread_join() failed"), std::string::npos);
    EXPECT_EQ(r.Count("finish"), 0);
    release = true;
    // The released thread still has to wake, leave its loop and finalize, which the 50 ms bound
    // might not cover on a busy machine.
    t.SetJoinTimeoutMS(5000);
    EXPECT_EQ(t.Stop(), 0); // reaps it now and runs the _Finish it owed
    EXPECT_EQ(r.Count("finish"), 1);
    EXPECT_EQ(t.Start(true), 0);
    EXPECT_EQ(t.Stop(), 0);
    EXPECT_EQ(r.Count("finish"), 2);
}

TEST(ThreadTest, RestartAfterATimedOutStopFinishesTheOldRunFirst)
{
    Recorder r;
    HookThread t(r);
    std::atomic<bool> release{false};
    StopAHungThread(t, release);
    release = true;
    t.SetJoinTimeoutMS(5000);
    // No Stop comes in between: Start itself has to join the old thread and run its outstanding
    // _Finish before it calls _Prepare again.
    ASSERT_EQ(t.Start(true), 0);
    EXPECT_EQ(t.Stop(), 0);
    Events e = r.Events();
    auto finish = std::find(e.begin(), e.end(), "finish");
    ASSERT_NE(finish, e.end());
    // Counting begins at the first "finish". In the order prepare, init, kernel, finalize, finish,
    // prepare and so on, one "prepare" follows it; had the new run prepared first, the count would
    // be 0.
    EXPECT_EQ(std::count(finish, e.end(), "prepare"), 1); // the old run finished before the new one prepared
    EXPECT_EQ(r.Count("finish"), 2);
}

// A pool that creates its members in _Prepare. Member number failingMember gets a failing _Prepare
// of its own; -1 matches no index, so all of them start.
class TestPool : public ThreadPool {
public:
    TestPool(Recorder& r, int members, int failingMember) : m_r(r), m_members(members), m_failing(failingMember) {}
    // Plain pointers for the tests to look at. The pool deletes the threads, so these must not be
    // followed after its Stop or its destruction.
    std::vector<HookThread*> threads;
    bool prepareFails = false;

protected:
    int _Prepare() override
    {
        if (prepareFails)
            return -1;
        for (int i = 0; i < m_members; ++i) {
            auto* t = new HookThread(m_r);
            if (i == m_failing)
                t->prepareResult = -1;
            threads.push_back(t);
            AddThread(t);
        }
        return 0;
    }

private:
    Recorder& m_r;
    int m_members;
    int m_failing;
};

TEST(ThreadPoolTest, StartsAndStopsAllMembers)
{
    Recorder r;
    TestPool pool(r, 3, -1);
    ASSERT_EQ(pool.Start(), 0);
    for (HookThread* t : pool.threads)
        ASSERT_TRUE(WaitUntil([&] { return t->passes.load() >= 1; }));
    EXPECT_EQ(pool.Stop(), 0);
    EXPECT_EQ(r.Count("finish"), 3);
    EXPECT_EQ(pool.GetThreadCount(), 0u); // _Finish deleted them
}

TEST(ThreadPoolTest, FailingMemberLeavesEarlierRunningAndMutexFree)
{
    Recorder r;
    // On the heap so that the test can destroy the pool and count the "finish" events afterwards.
    auto* pool = new TestPool(r, 3, 1);
    std::string out = CaptureLog([&] { EXPECT_EQ(pool->Start(), -1); });
    // Members start in order: 0 is running, 1 fails in _Prepare, and 2 is never reached. All three
    // stay registered, and only member 0 has a _Finish to run when the pool goes.
    EXPECT_EQ(pool->threads[0]->GetState(), Thread::kRunning);
    EXPECT_EQ(pool->threads[2]->GetState(), Thread::kStopped);
    // The pool's mutex is free: another thread can use the pool.
    std::atomic<size_t> count{0};
    // This takes a second thread, since a recursive mutex would let the thread that called Start
    // in again even if it were still held.
    std::thread other([&] { count = pool->GetThreadCount(); });
    other.join();
    EXPECT_EQ(count.load(), 3u);
    delete pool; // stops the running member before deleting it
    EXPECT_EQ(r.Count("finish"), 1);
}

TEST(ThreadPoolTest, PrepareFailure)
{
    Recorder r;
    TestPool pool(r, 2, -1);
    pool.prepareFails = true;
    EXPECT_EQ(pool.Start(), -1);
    EXPECT_EQ(pool.GetThreadCount(), 0u);
}


struct WatchDogFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(WatchDogThread::s_instance.load(), nullptr);
        dog = WatchDogThread::newInstance();
        dog->SetTiming(20, 3000);
    }
    void TearDown() override
    {
        WatchDogThread* d = WatchDogThread::s_instance.load();
        // Cleared before the delete, so nobody can load a pointer to an instance that is being
        // destroyed. The next SetUp also requires it to be null.
        WatchDogThread::s_instance = nullptr;
        delete d;
    }
    WatchDogThread* dog = nullptr;
};

std::atomic<int> g_stalls{0};
// user must point to a std::atomic<int>, as the cast from void* checks nothing. The tests read
// that counter while callbacks are still adding to it.
void OnStall(void* user)
{
    ++g_stalls;
    ++*static_cast<std::atomic<int>*>(user);
}


TEST_F(WatchDogFixture, FrozenThreadGetsCallbackFromThirdStrikeOn)
{
    Recorder r;
    HookThread frozen(r); // never started: its counter never moves
    HookThread busy(r);
    std::atomic<int> frozenCalls{0};
    std::atomic<int> busyCalls{0};
    ASSERT_EQ(busy.Start(true), 0);
    std::string out = CaptureLog([&] {
        ASSERT_EQ(dog->AddThread(&frozen, 40, &OnStall, &frozenCalls), 0);
        ASSERT_EQ(dog->AddThread(&busy, 40, &OnStall, &busyCalls), 0);
        EXPECT_EQ(dog->AddThread(&busy, 40), -1); // already watched
        EXPECT_EQ(dog->GetState(), Thread::kRunning);
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitUntil([&] { return frozenCalls.load() >= 3; }));
        // Three time-outs of 40 ms pass before the first callback.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
        // The busy thread makes a pass about every millisecond, far inside its 40 ms limit, so it
        // draws no callback.
        EXPECT_EQ(busyCalls.load(), 0);
        EXPECT_FALSE(dog->IsForcingExit());
        busy.Stop(); // unregisters itself
        EXPECT_EQ(dog->GetEntryCount(), 1u);
        // The dog holds a pointer to frozenCalls, which goes out of scope before TearDown deletes
        // the dog, so the entry has to be gone first.
        dog->RemoveThread(frozen.GetHandle());
        EXPECT_EQ(dog->GetEntryCount(), 0u);
    });
    EXPECT_NE(out.find("watch dog callback to thread [HookThread]"), std::string::npos);
    EXPECT_NE(out.find("WatchDogThread::RemoveThread(): thread [HookThread]"), std::string::npos);
}

// Three frozen entries in the order C, A, B, struck on every cycle; A's second callback removes A.
struct RemovalTally {
    WatchDogThread* dog = nullptr;
    const Thread* a = nullptr;
    std::atomic<int> cCalls{0}, aCalls{0}, bCalls{0};
    // -1 means not recorded yet; OnC and the waiting test both test for it.
    std::atomic<int> cAtRemoval{-1}, bAtRemoval{-1}, bTwoCyclesLater{-1};
};
void OnC(void* user)
{
    auto* t = static_cast<RemovalTally*>(user);
    // C is called first in a cycle, so its count already includes the cycle in which A is removed,
    // while B's does not. If all three get their first call in the same cycle, A's second call
    // records C at 2 and B at 1. C's call number 4 then comes after B's calls in cycles 2 and 3
    // and reads 3, a difference of 2. Skipping B once would give 1.
    const int c = ++t->cCalls;
    if (t->cAtRemoval >= 0 && t->bTwoCyclesLater < 0 && c == t->cAtRemoval + 2)
        t->bTwoCyclesLater = t->bCalls.load();
}
void OnA(void* user)
{
    auto* t = static_cast<RemovalTally*>(user);
    // True once only. Both counts are taken before the removal, so they belong to the cycle in
    // which the entry goes.
    if (++t->aCalls != 2)
        return;
    t->cAtRemoval = t->cCalls.load();
    t->bAtRemoval = t->bCalls.load();
    t->dog->RemoveThread(t->a);
}
void OnB(void* user) { ++static_cast<RemovalTally*>(user)->bCalls; }

TEST_F(WatchDogFixture, CallbackRemovingItsEntryDoesNotSkipTheNext)
{
    Recorder r;
    HookThread c(r), a(r), b(r); // never started: their counters never move
    RemovalTally tally;
    tally.dog = dog;
    tally.a = &a;
    CaptureLog([&] {
        // The order of these calls matters: the arithmetic in OnC relies on C being checked before
        // A, and B right after A.
        ASSERT_EQ(dog->AddThread(&c, 0, &OnC, &tally), 0);
        ASSERT_EQ(dog->AddThread(&a, 0, &OnA, &tally), 0);
        ASSERT_EQ(dog->AddThread(&b, 0, &OnB, &tally), 0);
        ASSERT_TRUE(WaitUntil([&] { return tally.bTwoCyclesLater.load() >= 0; }));
        // Stops the callbacks before the counts are compared and before tally, which they write
        // to, goes out of scope.
        dog->Stop();
    });
    EXPECT_EQ(dog->GetEntryCount(), 2u);
    // B is checked in the cycle that removed A and in the next one.
    EXPECT_EQ(tally.bTwoCyclesLater.load() - tally.bAtRemoval.load(), 2);
}

TEST(WatchDogDeathTest, FrozenThreadWithoutCallbackEndsTheProcess)
{
    // This style runs the test binary again for the child instead of only forking, which suits a
    // process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, so its dog is never deleted and does not touch the
    // parent's instance. The long sleep only gives the dog time to act: if the block reaches its
    // end, the test fails. The text is looked for in the child's stderr.
    EXPECT_DEATH(
        {
            Recorder r;
            HookThread frozen(r);
            WatchDogThread* dog = WatchDogThread::newInstance();
            dog->SetTiming(10, 100);
            dog->AddThread(&frozen, 20);
            OS::SleepMS(10000);
        },
        "forced exit");
}

} // namespace
