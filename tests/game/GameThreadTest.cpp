/*
 * Tests the frame pacer against a fake clock, then the real game thread with a stub game, a null
 * video driver and a resource step that moves straight on. In the threaded tests the test thread
 * plays the UI thread: it starts and interrupts the game, and has to serve the game thread's
 * queued UI calls while it waits. Both sides meet in atomics and a mutex-guarded log of game
 * steps. The fixture puts its replacements in before GameInit and takes them out after GameEnd,
 * because they sit in process-wide state. The last test covers the resource path buffer.
 */
#include "Game/app/ApplicationImpl.h"
#include "Game/app/GameThread.h"
#include "Game/app/ShellServices.h"
#include "Game/app/StartupIncludes.h"
#include "Game/game/ResourceUpdater.h"
#include "Game/app/UiDispatcher.h"
#include "Game/engine/CTouchPad.h"
#include "eng/video/IVideoDriver.h"
#include "support/WorkingDirectoryListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- Pacing, with an injected clock and sleeper ----

struct FakeTime {
    uint32_t now = 1000;
    std::vector<uint32_t> sleeps;
    FramePacer Pacer()
    {
        // Both lambdas capture this, so the FakeTime must outlive its pacer and stay where it is.
        return FramePacer([this] { return now; },
                          [this](uint32_t ms) {
                              sleeps.push_back(ms);
                              // Sleeping moves the fake clock on, as a real sleep would, so the
                              // tests run without waiting.
                              now += ms;
                          });
    }
};

TEST(FramePacerTest, SleepsTheRestOfThe33MsBudget)
{
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.Start();
    t.now += 10; // the frame's work
    // 10 ms of the 33 are used, so 23 are slept and the clock goes from 1010 to 1033, where the
    // next frame begins.
    EXPECT_EQ(pacer.Pace(), 23u);
    t.now += 33;
    EXPECT_EQ(pacer.Pace(), 0u) << "a frame of 33 ms or more is followed by no sleep";
    t.now += 50;
    EXPECT_EQ(pacer.Pace(), 0u);
    // The two zero results left no entry: the sleeper is not called when there is nothing to
    // sleep.
    EXPECT_EQ(t.sleeps, (std::vector<uint32_t>{23}));
}

TEST(FramePacerTest, PeriodStaysSteadyWithConstantWork)
{
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.Start();
    const uint32_t begin = t.now;
    for (int i = 0; i < 10; ++i) {
        t.now += 10;
        pacer.Pace();
    }
    // Ten frames of 10 ms work and 23 ms sleep make 330 ms. Were the reference taken before the
    // sleep, the second frame would seem to have used 23 + 10 = 33 ms and get no sleep.
    EXPECT_EQ(t.sleeps, std::vector<uint32_t>(10, 23)) << "the reference is taken after the sleep";
    EXPECT_EQ(t.now - begin, 330u);
}

TEST(FramePacerTest, ClockSetBackCapsTheSleepAndWrapIsSafe)
{
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.Start();
    // The clock falls from 1000 to 500, an elapsed time of -500 ms. The rest of the budget would
    // come to 533 ms without the cap at 33.
    t.now -= 500;
    EXPECT_EQ(pacer.Pace(), 33u);

    t.now = 0xFFFFFFF0u; // just before the 32-bit wrap
    pacer.Start();
    // The start is 16 ms before the wrap, so the clock now reads 10. Unsigned subtraction still
    // gives 26 ms elapsed, which leaves 7.
    t.now += 26; // wraps
    EXPECT_EQ(pacer.Pace(), 7u);
}

// ---- The game thread with a fake game ----

std::mutex g_gameLogMutex;
// Written by the game thread and the test thread, so access goes through RecordGameStep and
// GameLog, which take the mutex.
std::vector<std::string> g_gameLog;
std::atomic<int> g_frames{0};
std::atomic<bool> g_inFrame{false};
// Set when CleanCaches is entered while DoFrame is still running on the game thread.
std::atomic<bool> g_cleanRacedAFrame{false};
std::atomic<bool> g_quitNow{false}; // the game asks to quit at its next frame

void RecordGameStep(const std::string& s)
{
    std::lock_guard<std::mutex> lock(g_gameLogMutex);
    g_gameLog.push_back(s);
}

std::vector<std::string> GameLog()
{
    std::lock_guard<std::mutex> lock(g_gameLogMutex);
    // Returns a copy made under the lock, so a test can compare it while the game thread goes on
    // logging.
    return g_gameLog;
}

class NullDriver : public eng::video::IVideoDriver {
public:
    bool beginScene(bool, bool, eng::video::SColor) override { return true; }
    bool endScene() override { return true; }
    const eng::core::dimension2d<eng::s32>& getScreenSize() const override { return m_size; }
    const wchar_t* getName() const override { return L"null"; }
    eng::core::dimension2d<eng::s32> m_size;
};

eng::video::IVideoDriver* MakeDriver(eng::IDevice*)
{
    return new NullDriver();
}

// Stands in for the game: it counts frames, logs the hide, show and clean calls, and detects
// cleaning that overlaps a frame. The other callbacks are empty because the thread's behaviour is
// tested, not the game's.
class ThreadGame : public Application {
public:
    ThreadGame(ApplicationImplBase* owner, Display* display) : Application(owner, display) {}
    void DoInit() override {}
    void DoLoad(void*) override {}
    void DoFrame() override
    {
        g_inFrame = true;
        // Keeps the frame open long enough for an overlapping CleanCaches to be noticed.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ++g_frames;
        g_inFrame = false;
        if (g_quitNow.load())
            RequestQuit();
    }
    void DoRender() override {}
    void DoUpdateMusic() override {}
    void SetOrientation(bool) override {}
    void OnHide() override { RecordGameStep("OnHide"); }
    void OnShow() override { RecordGameStep("OnShow"); }
    void CleanCaches(bool all) override
    {
        if (g_inFrame.load())
            g_cleanRacedAFrame = true;
        RecordGameStep(all ? "clean all" : "clean");
    }
    void OnKeyPressed(int) override {}
    void OnKeyReleased(int) override {}
    void OnPointerDragged(int, int, int) override {}
    void OnPointerPressed(int, int, int) override {}
    void OnPointerReleased(int, int, int) override {}
    void OnPointerCancelled(int, int, int) override {}
    void OnWindowSizeChanged(int, int) override {}
    int GetLanguage() const override { return 0; }
    void OnKeyboardShow(int, int) override {}
    void OnKeyboardHide(int, int) override {}
    void OnKeyboardChange(int) override {}
};

// Replaces the resource update: it does no work and only sets the state that lets start-up go on
// to opening the packs.
void PacksCurrent(eng::video::IVideoDriver*)
{
    ApplicationImpl::Instance()->SetState(ApplicationImpl::STATE_OPEN_PACKS);
}

Application* MakeGame(ApplicationImplBase* owner, Display* display)
{
    Application::m_display = display;
    return new ThreadGame(owner, display);
}

// The test thread is the UI thread: it serves the game thread's calls while it waits.
template <class Pred>
bool WaitFor(Pred pred, uint32_t ms = 5000)
{
    // Returns whether the predicate held within the time limit. A plain sleep here would leave the
    // game thread stuck in any UI call it waits on. With a predicate that is always false this is
    // a timed wait that still serves calls.
    return UiDispatcher::Instance().ServeUntil(pred, ms);
}

class GameThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(g_gameLogMutex);
            g_gameLog.clear();
        }
        g_frames = 0;
        g_cleanRacedAFrame = false;
        g_quitNow = false;
        // The makers are global, so the old set is kept here and put back in TearDown.
        saved = eng::video::getVideoDriverMakers();
        eng::video::getVideoDriverMakers() = {MakeDriver, MakeDriver, MakeDriver};
        ApplicationImpl::s_updateResources = &PacksCurrent;
        ApplicationImpl::s_createGame = &MakeGame;
        ResetShellServices();
        ResetFlags();
        GameThreadHooks hooks;
        // Ignores the requested time and sleeps 1 ms, so frames follow each other quickly but the
        // thread still yields.
        hooks.sleep = [](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
        SetGameThreadHooks(hooks);
        // Must happen on the test thread, since the thread bound here is the one that serves UI
        // calls.
        UiDispatcher::Instance().BindToCurrentThread();
        ASSERT_TRUE(GameInit());
    }
    void TearDown() override
    {
        // Runs first, while the dispatcher is still bound and the hooks are in place, because the
        // game thread may need both until it ends. Some tests have called GameEnd already, so a
        // second call must do no harm.
        GameEnd();
        UiDispatcher::Instance().Unbind();
        SetGameThreadHooks(GameThreadHooks());
        SetGameFrameLimit(0);
        eng::video::getVideoDriverMakers() = saved;
        ApplicationImpl::s_updateResources = &ResourceUpdater::update;
        ApplicationImpl::s_createGame = &ApplicationImpl::CreateDefaultGame;
        ResetShellServices();
        ResetFlags();
    }
    // These flags are globals shared by all tests in the process. They are reset before and after
    // each test so that a leftover exit or interrupt request cannot steer the next one.
    static void ResetFlags()
    {
        g_nAppExit = 0;
        g_gameThreadEnd = false;
        m_bIsAppPaused = false;
        g_ReadyToStartUp = false;
        g_isInterrupted = false;
        g_memoryWarning = false;
        g_softInterrupt = false;
        g_showReefGemPlus = false;
        g_bShowAdWall = false;
        g_bGoToEmail = false;
        hasGameThread = false;
    }
    // Starts the thread and returns once two frames have run, so tests begin with a thread in its
    // steady loop. A failed ASSERT leaves only this helper, not the calling test.
    void StartRunning()
    {
        g_ReadyToStartUp = true;
        ASSERT_TRUE(StartGameThread());
        ASSERT_TRUE(WaitFor([] { return g_frames.load() >= 2; }));
    }

    eng::video::SVideoDriverMakers saved;
};

TEST_F(GameThreadTest, WaitsForStartUpThenWalksIntoTheRunningState)
{
    ASSERT_TRUE(StartGameThread());
    // Gives the thread time to run a frame wrongly; the state must still be 0 afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_pApplication->GetState(), 0) << "no frame before the application is active";
    g_ReadyToStartUp = true;
    ASSERT_TRUE(WaitFor([] { return g_frames.load() >= 1; }));
    EXPECT_EQ(g_pApplication->GetState(), 7);
}

TEST_F(GameThreadTest, EndsAfterItsFrameLimit)
{
    SetGameFrameLimit(5);
    g_ReadyToStartUp = true;
    ASSERT_TRUE(StartGameThread());
    ASSERT_TRUE(WaitFor([] { return !IsGameThreadRunning(); }));
    EXPECT_EQ(GameFrameCount(), 5u);
    EXPECT_EQ(gameThreadId.load(), (pthread_t)0);
}

TEST_F(GameThreadTest, AThreadThatEndsAtOnceLeavesNoStaleId)
{
    // Each run ends as soon as it starts; its id must not outlive it, or no restart would follow.
    SetGameFrameLimit(1);
    g_ReadyToStartUp = true;
    // Whether a stale id remains depends on timing, so one run could pass by luck; 200 runs make a
    // failure likely to show.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(StartGameThread());
        ASSERT_TRUE(WaitFor([] { return !IsGameThreadRunning(); }));
        ASSERT_EQ(gameThreadId.load(), (pthread_t)0) << "run " << i;
    }
}

TEST_F(GameThreadTest, NoFrameWhileInterruptedAndGameEndStillReturns)
{
    StartRunning();
    ApplicationWillResignActive();
    EXPECT_TRUE(hasGameThread.load());
    // Lets a frame already under way finish before the count is taken; otherwise it could be
    // mistaken for a frame run during the interrupt.
    WaitFor([] { return false; }, 20);
    const int frames = g_frames.load();
    // With 1 ms sleeps a running thread would add many frames in 50 ms, so an unchanged count
    // means it is parked.
    WaitFor([] { return false; }, 50);
    EXPECT_EQ(g_frames.load(), frames);
    EXPECT_EQ(GameLog(), (std::vector<std::string>{"OnHide"}));

    const auto start = std::chrono::steady_clock::now();
    GameEnd();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900))
        << "the end signal wakes the interrupt wait";
    EXPECT_FALSE(IsGameThreadRunning());
    EXPECT_EQ(g_pApplication, nullptr);
}

TEST_F(GameThreadTest, ResumeRunsFramesAgain)
{
    StartRunning();
    ApplicationWillResignActive();
    WaitFor([] { return false; }, 20);
    const int frames = g_frames.load();
    ApplicationDidBecomeActive();
    EXPECT_TRUE(WaitFor([&] { return g_frames.load() > frames; }));
    EXPECT_EQ(GameLog(), (std::vector<std::string>{"OnHide", "OnShow"}));
}

TEST_F(GameThreadTest, LosingAndRegainingTheActiveStatePausesTheMovieAndForgetsHeldFingers)
{
    GameThreadHooks hooks;
    // SetGameThreadHooks is given a whole new set, so the short sleep from SetUp has to be
    // repeated beside the movie hooks.
    hooks.sleep = [](uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    hooks.suspendMovie = [] { RecordGameStep("suspendMovie"); };
    hooks.resumeMovie = [] { RecordGameStep("resumeMovie"); };
    SetGameThreadHooks(hooks);
    StartRunning();
    CTouchPad::Start();
    // Puts a finger down and sends no release, as happens when it is lifted while the application
    // is inactive.
    CTouchPad::TouchBegin(10, 10, false, 7);
    ASSERT_EQ(CTouchPad::GetCurrentTouchedPoints(), 1);

    ApplicationWillResignActive();
    EXPECT_EQ(GameLog(), (std::vector<std::string>{"suspendMovie", "OnHide"}));
    ApplicationDidBecomeActive();
    EXPECT_EQ(GameLog(), (std::vector<std::string>{"suspendMovie", "OnHide", "resumeMovie", "OnShow"}));
    EXPECT_EQ(CTouchPad::GetCurrentTouchedPoints(), 0) << "a finger lifted while inactive is never reported";
    CTouchPad::Stop();
}

TEST_F(GameThreadTest, PauseAndResumeAreNotRepeated)
{
    g_ReadyToStartUp = true;
    // No game thread runs in this test; one update from state 6 creates the game that the pause
    // and resume calls report to.
    g_pApplication->SetState(6);
    g_pApplication->Update(); // the game exists now
    GamePause();
    GamePause();
    GameResume();
    GameResume();
    EXPECT_EQ(GameLog(), (std::vector<std::string>{"OnHide", "OnShow"}));
    // From here the pause still sets its flag, but the resume gives up because the application is
    // exiting.
    g_nAppExit = 1;
    GamePause();
    GameResume();
    EXPECT_TRUE(m_bIsAppPaused.load()) << "a resume while exiting leaves the pause flag set";
}

TEST_F(GameThreadTest, ShutdownDuringAPendingUiCallCompletes)
{
    StartRunning();
    // The game thread asks for the web portal and waits for the UI thread, which is
    // busy in GameEnd: GameEnd serves the call, so neither waits for the other for good.
    g_showReefGemPlus = true;
    // Polls for at most about five seconds. WaitFor cannot be used, because it would serve the
    // very call that has to stay pending.
    for (int i = 0; i < 5000 && UiDispatcher::Instance().Pending() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // not serving: the call stays pending
    ASSERT_EQ(UiDispatcher::Instance().Pending(), 1u);
    const auto start = std::chrono::steady_clock::now();
    GameEnd();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(IsGameThreadRunning());
    EXPECT_FALSE(g_showReefGemPlus.load()) << "the request was served";
    EXPECT_FALSE(g_softInterrupt.load());
}

TEST_F(GameThreadTest, ModalRequestsOnePerIterationInPriorityOrder)
{
    UiDispatcher::Instance().Unbind(); // UI calls run inline on the game thread here
    // The test thread runs the iterations itself, so it takes the game thread's identity.
    gameThreadId = pthread_self();
    g_ReadyToStartUp = true;
    FakeTime t;
    FramePacer pacer = t.Pacer();
    pacer.Start();
    g_showReefGemPlus = true;
    g_bGoToEmail = true;
    g_memoryWarning = true;
    g_pApplication->SetState(6);
    g_pApplication->Update();
    // The counter may hold frames from earlier, so the checks below compare with this value and
    // not with zero.
    const uint64_t frames = GameFrameCount();

    ASSERT_TRUE(GameThreadIteration(pacer));
    EXPECT_FALSE(g_showReefGemPlus.load()) << "the web portal goes first";
    EXPECT_TRUE(g_bGoToEmail.load());
    EXPECT_FALSE(g_memoryWarning.load()) << "the warning is handled in the same iteration";
    EXPECT_EQ(GameLog(), (std::vector<std::string>{"clean all"}));
    EXPECT_EQ(GameFrameCount(), frames) << "an iteration with a modal request runs no frame";

    g_softInterrupt = true; // the mail request does not wait for the soft interrupt
    ASSERT_TRUE(GameThreadIteration(pacer));
    EXPECT_FALSE(g_bGoToEmail.load());
    // With both modal requests served, the third iteration is the first to run a frame.
    ASSERT_TRUE(GameThreadIteration(pacer));
    EXPECT_EQ(GameFrameCount(), frames + 1);
    // Cleared before TearDown, so that GameEnd does not find an id with no started thread behind
    // it.
    gameThreadId = 0;
}

TEST_F(GameThreadTest, BackgroundCleaningWaitsForTheGameThreadToPark)
{
    StartRunning();
    // Each call lands at a different point of the running frames, so repeating it gives an overlap
    // many chances to occur.
    for (int i = 0; i < 20; ++i)
        ApplicationDidEnterBackground();
    EXPECT_FALSE(g_cleanRacedAFrame.load());
    EXPECT_EQ(GameLog(), std::vector<std::string>(20, "clean"));
    const int frames = g_frames.load();
    EXPECT_TRUE(WaitFor([&] { return g_frames.load() > frames; })) << "the game thread runs on afterwards";
}

TEST_F(GameThreadTest, MemoryWarningIsHandledOnTheGameThread)
{
    StartRunning();
    ApplicationDidReceiveMemoryWarning();
    EXPECT_TRUE(WaitFor([] { return !g_memoryWarning.load(); }));
    // The flag may drop before the cleaning has been logged, so the log is waited for as well.
    EXPECT_TRUE(WaitFor([] { return GameLog().size() == 1; }));
    EXPECT_EQ(GameLog(), (std::vector<std::string>{"clean all"}));
}

TEST_F(GameThreadTest, GameQuitEndsTheThread)
{
    StartRunning();
    // The game asks to quit from inside its own frame, and the thread must then end without
    // GameEnd being called.
    g_quitNow = true;
    EXPECT_TRUE(WaitFor([] { return !IsGameThreadRunning(); }));
    EXPECT_EQ(g_nAppExit.load(), 1);
}

TEST(ApplicationDirTest, PathsThatDoNotFitAreRefused)
{
    // A missing closing slash is added, and one that is already there is not doubled.
    SetApplicationResourceDir("/tmp/x");
    EXPECT_STREQ(g_AppPath, "/tmp/x/");
    SetApplicationResourceDir("/tmp/y/");
    EXPECT_STREQ(g_AppPath, "/tmp/y/");
    SetApplicationResourceDir(std::string(1022, 'a').c_str()); // 1022 + '/' + zero fits
    EXPECT_EQ(std::strlen(g_AppPath), 1023u);
    // One character more needs 1023 + 1 + 1 = 1025 bytes. The path is then left empty, not cut
    // short, since a cut path would name another directory.
    SetApplicationResourceDir(std::string(1023, 'a').c_str());
    EXPECT_STREQ(g_AppPath, "");
    SetApplicationResourceDir(nullptr);
}

} // namespace
