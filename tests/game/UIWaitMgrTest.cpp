/*
 * Puts a UIWaitMgr through starting, ending, timing out, pausing and destroying waits, checking
 * which callback runs and that every callback object is deleted. The fixture records the indicator
 * switches through a view hook and gives waits callbacks that count into probes. Ending a wait
 * runs its callback at once but leaves the entry in the list, and the next Update drops it. Time
 * passes only by the amount handed to Update, so each case sets its own clock.
 */
#include "Game/app/ShellServices.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts its runs and its deletion; an action may reach back into the manager.
struct WaitProbe {
    int runs = 0;
    int deletes = 0;
};

// Belongs to the manager once passed to StartWait. It holds its probe by reference and writes to
// it on deletion, so the probe must outlive it: a test with a local probe has to end that wait
// before returning, because TearDown destroys the manager only later.
class ProbeCallback : public CallbackFuncBase {
public:
    explicit ProbeCallback(WaitProbe& probe, std::function<void()> action = {})
        : m_probe(probe), m_action(std::move(action))
    {
    }
    ~ProbeCallback() override { ++m_probe.deletes; }
    void Execute(void*) override
    {
        ++m_probe.runs;
        if (m_action)
            m_action();
    }

private:
    WaitProbe& m_probe;
    std::function<void()> m_action;
};

class UIWaitMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetShellServices();
        ShellViewHooks hooks;
        // The hook captures the fixture, so it must not be called once the fixture is gone.
        hooks.displayIndicator = [this](bool show, bool centred) {
            indicator.push_back(show);
            EXPECT_TRUE(centred);
        };
        SetShellViewHooks(hooks);
        waits = std::make_unique<UIWaitMgr>();
    }
    void TearDown() override
    {
        // Deleting the manager here, not in the fixture's destructor, matters: the probes are
        // declared after it and would be destroyed first, while pending callbacks still count into
        // them as they are deleted.
        waits.reset();
        ResetShellServices();
    }

    // A wait with the three probes as done, over-time and terminate callbacks.
    void Start(int id, uint64_t timeOut, bool indicatorOn = false, fplayer::character* anchor = nullptr)
    {
        // Each call makes three new callback objects, so one Start always adds up to three
        // deletions across the probes.
        waits->StartWait(id, timeOut, "", anchor, new ProbeCallback(done), new ProbeCallback(over),
                         new ProbeCallback(term), indicatorOn);
    }

    std::unique_ptr<UIWaitMgr> waits;
    std::vector<bool> indicator;
    WaitProbe done, over, term;
};

TEST_F(UIWaitMgrTest, NoWaitIdDeletesTheCallbacksAndStartsNothing)
{
    // An id of -1 is refused, yet the callbacks were already handed over, so StartWait itself has
    // to delete them or they would leak. The indicator stays untouched although it was asked for.
    Start(-1, 10, true);
    EXPECT_EQ(3, done.deletes + over.deletes + term.deletes);
    EXPECT_EQ(0, done.runs + over.runs + term.runs);
    EXPECT_TRUE(waits->m_waits.empty());
    EXPECT_TRUE(indicator.empty());
    waits->CancelWait(-1);
    EXPECT_TRUE(indicator.empty());
}

TEST_F(UIWaitMgrTest, EachWayOfEndingRunsItsOwnCallbackOnceAndDeletesTheOthers)
{
    // The end function is called twice per case, the second time on a wait that has already ended.
    struct Case {
        const char* name;
        std::function<void(UIWaitMgr&)> end;
        int doneRuns, overRuns, termRuns;
    };
    // Cancelling all counts as a reply and runs the done callback; terminating all runs the
    // terminate one. Update(11) passes the time-out of 10.
    const std::vector<Case> cases = {
        {"reply", [](UIWaitMgr& w) { w.CancelWait(4); }, 1, 0, 0},
        {"time-out", [](UIWaitMgr& w) { w.Update(11); }, 0, 1, 0},
        {"terminate", [](UIWaitMgr& w) { w.Terminate(4, false); }, 0, 0, 1},
        {"cancel all", [](UIWaitMgr& w) { w.CancelAll(); }, 1, 0, 0},
        {"terminate all", [](UIWaitMgr& w) { w.TerminateAll(true); }, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed counts and a new manager keep the sums below to this case alone.
        done = over = term = WaitProbe();
        waits.reset();
        waits = std::make_unique<UIWaitMgr>();
        Start(4, 10);
        ASSERT_TRUE(waits->IsWaiting());
        c.end(*waits);
        EXPECT_EQ(c.doneRuns, done.runs);
        EXPECT_EQ(c.overRuns, over.runs);
        EXPECT_EQ(c.termRuns, term.runs);
        // One callback was deleted after its run and two without running.
        EXPECT_EQ(3, done.deletes + over.deletes + term.deletes);
        // Ended but still listed until the next frame.
        EXPECT_FALSE(waits->IsWaiting());
        EXPECT_EQ(1u, waits->m_waits.size());
        // A second end finds no open wait.
        c.end(*waits);
        EXPECT_EQ(c.doneRuns + c.overRuns + c.termRuns, done.runs + over.runs + term.runs);
        // No time needs to pass for an ended entry to be dropped.
        waits->Update(0);
        EXPECT_TRUE(waits->m_waits.empty());
    }
}

TEST_F(UIWaitMgrTest, ARestartedIdReplacesTheOldWaitWhoseCallbacksNeverRun)
{
    Start(5, 100);
    WaitProbe newer;
    waits->StartWait(5, 100, "again", nullptr, new ProbeCallback(newer), nullptr, nullptr, false);
    EXPECT_TRUE(waits->IsWaiting(5));
    // The replaced wait is only marked as ended here; its callbacks live on until Update removes
    // the entry.
    EXPECT_EQ(0, done.deletes);
    waits->Update(1);
    EXPECT_EQ(3, done.deletes + over.deletes + term.deletes);
    EXPECT_EQ(0, done.runs + over.runs + term.runs);
    ASSERT_EQ(1u, waits->m_waits.size());
    EXPECT_EQ("again", waits->m_waits.front().m_text);
    waits->CancelWait(5);
    EXPECT_EQ(1, newer.runs);
}

TEST_F(UIWaitMgrTest, ATimeOutFiresOnlyOnceTheElapsedTimePassesIt)
{
    Start(1, 30000);
    // 29,999 + 1 makes exactly 30,000, which does not fire; the next millisecond makes 30,001 and
    // does.
    waits->Update(29999);
    waits->Update(1);
    EXPECT_EQ(0, over.runs) << "elapsed equal to the time-out is still in time";
    waits->Update(1);
    EXPECT_EQ(1, over.runs);

    // A time-out of 0 does not mean waiting for ever: elapsed 0 does not exceed it, but the first
    // frame of 16 does.
    WaitProbe zero;
    waits->StartWait(2, 0, "", nullptr, nullptr, new ProbeCallback(zero), nullptr, false);
    waits->Update(0);
    EXPECT_EQ(0, zero.runs);
    waits->Update(16);
    EXPECT_EQ(1, zero.runs);
}

TEST_F(UIWaitMgrTest, PausedWaitsKeepTheirTimeAndCannotTimeOut)
{
    Start(1, 100);
    // 60 stays 60 through the paused 1,000. After resuming, 40 more reaches exactly 100, and one
    // more fires.
    waits->Update(60);
    waits->InterruptAll();
    waits->Update(1000);
    EXPECT_EQ(0, over.runs);
    EXPECT_EQ(60u, waits->m_waits.front().m_elapsed);
    EXPECT_TRUE(waits->IsWaiting());
    waits->ResumeAll();
    waits->Update(40);
    EXPECT_EQ(0, over.runs);
    waits->Update(1);
    EXPECT_EQ(1, over.runs);
}

TEST_F(UIWaitMgrTest, TheIndicatorFollowsTheWaitsThatWantIt)
{
    Start(1, 100, true);
    waits->StartWait(2, 100, "", nullptr, nullptr, nullptr, nullptr, true);
    // The second wait finds the indicator already on, so the hook is called just once for both.
    EXPECT_EQ(std::vector<bool>{true}, indicator);
    // Ending one hides it, and the other brings it back at once.
    waits->CancelWait(1);
    EXPECT_EQ((std::vector<bool>{true, false, true}), indicator);
    EXPECT_TRUE(IsIndicatorShown());
    waits->CancelWait(2);
    EXPECT_FALSE(IsIndicatorShown());
    // A wait without the indicator leaves it alone; a reply to no wait only refreshes.
    indicator.clear();
    waits->StartWait(3, 100, "", nullptr, nullptr, nullptr, nullptr, false);
    waits->CancelWait(3);
    waits->CancelWait(77);
    EXPECT_TRUE(indicator.empty());
}

TEST_F(UIWaitMgrTest, TerminatingHidesTheIndicatorBeforeItsCallbackOnlyWhenAsked)
{
    for (bool hideFirst : {true, false}) {
        SCOPED_TRACE(hideFirst);
        // Only the services are reset between passes, not the manager, so the second pass restarts
        // id 6 while the ended wait of the first is still listed.
        ResetShellServices();
        bool shownInCallback = false;
        WaitProbe probe;
        waits->StartWait(6, 100, "", nullptr, nullptr, nullptr,
                         new ProbeCallback(probe, [&] { shownInCallback = IsIndicatorShown(); }), true);
        ASSERT_TRUE(IsIndicatorShown());
        waits->Terminate(6, hideFirst);
        EXPECT_EQ(1, probe.runs);
        // The flag decides only what the callback sees; afterwards the indicator is hidden either
        // way.
        EXPECT_EQ(!hideFirst, shownInCallback);
        EXPECT_FALSE(IsIndicatorShown());
    }
}

TEST_F(UIWaitMgrTest, TheAnchorShowsWhileTheWaitRuns)
{
    fplayer::character anchor(nullptr, nullptr, 1, 0);
    anchor.m_visible = false;
    waits->StartWait(8, 100, "", &anchor, nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(anchor.m_visible);
    waits->CancelWait(8);
    EXPECT_FALSE(anchor.m_visible);
    // The entry is still listed, so its pointer is cleared to keep it from reaching an anchor that
    // may be gone by the next frame.
    EXPECT_EQ(nullptr, waits->m_waits.front().m_anchor);
}

TEST_F(UIWaitMgrTest, CallbacksMayStartWaitsWhileTheListIsWalked)
{
    WaitProbe started;
    // The callback adds to the list while CancelAll is walking it, so the walk must survive
    // growth.
    waits->StartWait(1, 100, "", nullptr, new ProbeCallback(done, [&] {
        waits->StartWait(2, 100, "", nullptr, new ProbeCallback(started), nullptr, nullptr, false);
    }), nullptr, nullptr, false);
    waits->CancelAll();
    EXPECT_EQ(1, done.runs);
    EXPECT_EQ(1, started.runs) << "a wait started during the walk is visited too";
    EXPECT_FALSE(waits->IsWaiting());

    // A time-out that starts the next request keeps that one running.
    WaitProbe retry;
    waits->StartWait(3, 10, "", nullptr, nullptr, new ProbeCallback(over, [&] {
        waits->StartWait(3, 10, "", nullptr, nullptr, new ProbeCallback(retry), nullptr, false);
    }), nullptr, false);
    // The new wait has the same id and a time-out of 10, yet this same Update of 11 does not end
    // it; it needs an Update of its own.
    waits->Update(11);
    EXPECT_EQ(1, over.runs);
    EXPECT_TRUE(waits->IsWaiting(3));
    waits->Update(11);
    EXPECT_EQ(1, retry.runs);
}

TEST_F(UIWaitMgrTest, DestroyingTheManagerDeletesPendingCallbacksUnrun)
{
    Start(1, 100);
    Start(2, 100);
    waits->CancelWait(1);
    // Wait 1 has already run its done callback, so the count is kept to show that destruction adds
    // no run. The six deletions are three for each wait, ended or not.
    const int runs = done.runs;
    waits.reset();
    EXPECT_EQ(6, done.deletes + over.deletes + term.deletes);
    EXPECT_EQ(runs, done.runs + over.runs + term.runs);
}

} // namespace
