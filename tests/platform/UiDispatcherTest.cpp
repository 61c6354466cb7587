/*
 * Checks how UiDispatcher hands calls from other threads to the thread bound with
 * BindToCurrentThread. The test thread plays the UI thread, while spawned threads block in
 * RunAndWait until it serves them, their timeout expires or Close releases them. The lambdas
 * capture locals by reference, so every thread is joined before its test returns.
 */
#include "Game/app/UiDispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(UiDispatcherTest, RunsInlineOnTheUiThreadAndWithoutOne)
{
    UiDispatcher d;
    int ran = 0;
    EXPECT_TRUE(d.RunAndWait([&] { ++ran; })) << "no UI thread yet: the caller runs it";
    d.BindToCurrentThread();
    EXPECT_TRUE(d.IsUiThread());
    EXPECT_TRUE(d.RunAndWait([&] { ++ran; }));
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(d.Pending(), 0u);
}

TEST(UiDispatcherTest, OtherThreadsWaitUntilTheUiThreadHasRunTheCall)
{
    UiDispatcher d;
    d.BindToCurrentThread();
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    std::thread caller([&] {
        EXPECT_TRUE(d.RunAndWait([&] { ranOn = std::this_thread::get_id(); }));
        returned = true;
    });
    // The call runs inside this wait, on the test thread, which is what lets the caller return and
    // set the flag.
    EXPECT_TRUE(d.ServeUntil([&] { return returned.load(); }, 5000));
    caller.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(UiDispatcherTest, AQueuedCallTimesOutAndNeverRuns)
{
    UiDispatcher d;
    d.BindToCurrentThread();
    std::atomic<bool> ran{false};
    bool result = true;
    // The bound thread goes straight to join without serving, so the 20 ms wait has to expire.
    std::thread caller([&] { result = d.RunAndWait([&] { ran = true; }, 20); });
    caller.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(d.Pending(), 0u);
    // A call still queued after its caller gave up would run here.
    d.Serve();
    EXPECT_FALSE(ran.load());
}

TEST(UiDispatcherTest, CloseReleasesWaitersAndRefusesNewCalls)
{
    UiDispatcher d;
    d.BindToCurrentThread();
    bool result = true;
    std::thread caller([&] { result = d.RunAndWait([] {}, 5000); });
    // Close must meet a call already waiting; closing earlier would only test the refusal.
    while (d.Pending() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    d.Close();
    caller.join();
    // One second is far below the caller's own 5000 ms, so a timeout cannot pass for a release by
    // Close.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(result);
    std::thread late([&] { result = d.RunAndWait([] {}, 5000); });
    late.join();
    EXPECT_FALSE(result);
}

TEST(UiDispatcherTest, WaitersAreServedWhileTheUiThreadWaitsForThem)
{
    // The UI thread waits for a worker that itself needs two UI calls: serving while
    // waiting lets both finish.
    UiDispatcher d;
    d.BindToCurrentThread();
    std::atomic<int> calls{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        d.RunAndWait([&] { ++calls; });
        d.RunAndWait([&] { ++calls; });
        done = true;
        // Setting done queues no call, so the wake comes after it to have the condition looked at
        // again.
        d.Wake();
    });
    EXPECT_TRUE(d.ServeUntil([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(calls.load(), 2);
}

// The UI loop reads the wake count, looks at the game thread, then sleeps: a wake in between
// must end that sleep, or the loop would sleep its whole bound after the game thread ended.
TEST(UiDispatcherTest, AWakeAfterTheCountWasReadEndsTheNextWait)
{
    UiDispatcher d;
    d.BindToCurrentThread();
    const uint64_t seen = d.WakeCount();
    std::thread waker([&] { d.Wake(); });
    // Joining first puts the wake between reading the count and starting the wait.
    waker.join();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(d.ServeFor(60000, seen), 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "the wake was lost";
    EXPECT_NE(d.WakeCount(), seen);
}

} // namespace
