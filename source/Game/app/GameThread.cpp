#include "Game/app/GameThread.h"

#include "Game/app/AppBridges.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/app/UiDispatcher.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

ApplicationImpl* g_pApplication = nullptr;
std::atomic<int> g_nAppExit{0};
std::atomic<bool> g_gameThreadEnd{false};
std::atomic<bool> m_bIsAppPaused{false};
std::atomic<bool> g_ReadyToStartUp{false};
std::atomic<bool> g_isInterrupted{false};
std::atomic<bool> g_memoryWarning{false};
std::atomic<bool> g_softInterrupt{false};
std::atomic<bool> g_showReefGemPlus{false};
std::atomic<bool> g_inReefGemPlus{false};
std::string g_strReefGemPage;
std::string g_strReefGemParams;
std::atomic<bool> g_showReefGemPlusError{false};
std::atomic<bool> g_bShowAdWall{false};
std::atomic<int> g_iAdWallIndex{0};
std::atomic<bool> g_bGoToEmail{false};
std::string g_emailAddress;
std::string g_emailSubject;
std::string g_emailBody;
std::atomic<bool> g_isMotionUpdateEnabled{false};
std::atomic<bool> hasGameThread{false};
std::atomic<bool> g_bInterruptedInPurchasing{false};
char g_AppPath[1024] = {};
std::mutex* movieMutex = nullptr;

namespace {
std::mutex s_interruptMutex;
std::condition_variable s_interruptSignal;

std::atomic<bool> s_bExecutingGamePause{false};
std::atomic<bool> s_bExecutingGameResume{false};

// The UI thread asks the game thread to park (background cache cleaning); the game thread
// acknowledges with s_parked and waits until the request is withdrawn.
std::atomic<bool> s_parkRequested{false};
std::atomic<bool> s_parked{false};

std::thread s_thread;
std::atomic<bool> s_threadRunning{false};
// Set by the creator once it has stored the new thread's id; the thread waits for it, so its
// own clearing of the id always comes after that store.
std::atomic<bool> s_idPublished{false};
std::atomic<uint64_t> s_frameLimit{0};
std::atomic<uint64_t> s_frames{0};

// A thread that waits for the other gives up after this long rather than hang.
const uint32_t kJoinLimitMS = 10000;
const uint32_t kParkLimitMS = 5000;

std::mutex& HooksMutex()
{
    static std::mutex m;
    return m;
}
GameThreadHooks& Hooks()
{
    static GameThreadHooks hooks;
    return hooks;
}
GameThreadHooks CopyHooks()
{
    std::lock_guard<std::mutex> lock(HooksMutex());
    return Hooks();
}

void SignalInterrupt()
{
    {
        std::lock_guard<std::mutex> lock(s_interruptMutex);
    }
    s_interruptSignal.notify_all();
}

// Game thread: parks while the UI thread cleans the caches.
void ServeParkRequest()
{
    if (!s_parkRequested.load())
        return;
    std::unique_lock<std::mutex> lock(s_interruptMutex);
    s_parked = true;
    UiDispatcher::Instance().Wake();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kParkLimitMS);
    while (s_parkRequested.load() && !g_gameThreadEnd.load()) {
        if (s_interruptSignal.wait_until(lock, deadline) == std::cv_status::timeout)
            break;
    }
    s_parked = false;
}

// Game thread: one modal request on the UI thread. A request the UI thread did not serve
// is dropped rather than retried each iteration.
void PerformModal(void (*op)(), std::atomic<bool>& request, const char* what)
{
    if (!UiDispatcher::Instance().RunAndWait(op)) {
        LOG_W("%s: the UI thread did not take the request", what);
        request = false;
        g_softInterrupt = false;
    }
}

void ThreadRoutine()
{
    s_idPublished.wait(false);
    const GameThreadHooks hooks = CopyHooks();
    if (GameThreadWaitForStartUp()) {
        FramePacer pacer(hooks.now, hooks.sleep);
        pacer.Start();
        while (GameThreadIteration(pacer)) {
        }
    }
    if (hooks.releaseContext)
        hooks.releaseContext();
    gameThreadId = 0;
    s_threadRunning = false;
    UiDispatcher::Instance().Wake();
}
} // namespace

FramePacer::FramePacer(Clock now, Sleep sleep) : m_now(std::move(now)), m_sleep(std::move(sleep)), m_last(0)
{
    if (!m_now)
        m_now = [] { return OS::GetTimeMS(); };
    if (!m_sleep)
        m_sleep = [](uint32_t ms) { OS::SleepMS(ms); };
}

void FramePacer::Start()
{
    m_last = m_now();
}

uint32_t FramePacer::Pace()
{
    // Signed difference: a clock that went back gives a negative time, capped below.
    const int32_t elapsed = (int32_t)(m_now() - m_last);
    int64_t sleep = (int64_t)kFrameBudgetMS - elapsed;
    if (sleep > kFrameBudgetMS)
        sleep = kFrameBudgetMS;
    uint32_t slept = 0;
    if (sleep >= 1) {
        slept = (uint32_t)sleep;
        m_sleep(slept);
    }
    m_last = m_now();
    return slept;
}

void SetGameThreadHooks(const GameThreadHooks& hooks)
{
    std::lock_guard<std::mutex> lock(HooksMutex());
    Hooks() = hooks;
    // The frame time is measured on the clock that paces the frames (installed while no
    // game thread runs); none leaves the game on its own clock.
    Game::SetClock(hooks.now);
}

void SetGameFrameLimit(uint64_t frames)
{
    s_frameLimit = frames;
    s_frames = 0;
}

uint64_t GameFrameCount()
{
    return s_frames.load();
}

void SetApplicationResourceDir(const char* dir)
{
    g_AppPath[0] = '\0';
    if (!dir || !*dir)
        return;
    const size_t len = std::strlen(dir);
    const bool slash = dir[len - 1] == '/';
    // The path, a '/' when missing and the terminating zero must fit.
    if (len + (slash ? 0 : 1) + 1 > sizeof(g_AppPath)) {
        LOG_C("resource directory path too long: %zu bytes", len);
        return;
    }
    std::memcpy(g_AppPath, dir, len);
    g_AppPath[len] = '\0';
    if (!slash) {
        g_AppPath[len] = '/';
        g_AppPath[len + 1] = '\0';
    }
}

bool ChangeCurrentDirToApplicationDir()
{
    if (!g_AppPath[0])
        return false;
    if (chdir(g_AppPath) != 0) {
        LOG_C("cannot change to the resource directory %s", g_AppPath);
        return false;
    }
    return true;
}

bool GameInit()
{
    ChangeCurrentDirToApplicationDir();
    if (!movieMutex)
        movieMutex = new std::mutex();
    g_pApplication = new ApplicationImpl();
    if (!g_pApplication->Init(SCREEN_WIDTH, SCREEN_HEIGHT))
        return false;
    g_nAppExit = 0;
    return true;
}

bool StartGameThread()
{
    if (s_threadRunning.load())
        return true;
    if (s_thread.joinable())
        s_thread.join(); // a thread that ended by itself
    g_gameThreadEnd = false;
    s_threadRunning = true;
    s_idPublished = false;
    try {
        s_thread = std::thread(&ThreadRoutine);
    } catch (const std::system_error& e) {
        s_threadRunning = false;
        std::fprintf(stderr, "pthread_create: %s\n", e.what());
        return false;
    }
    gameThreadId = s_thread.native_handle();
    s_idPublished = true;
    s_idPublished.notify_all();
    return true;
}

bool IsGameThreadRunning()
{
    return s_threadRunning.load();
}

bool GameThreadWaitForStartUp()
{
    while (!g_ReadyToStartUp.load()) {
        if (g_gameThreadEnd.load())
            return false;
        ServeParkRequest();
        OS::SleepMS(1);
    }
    return true;
}

bool GameThreadIteration(FramePacer& pacer)
{
    // No frame runs while the application is inactive; wake at least once a second.
    while (g_isInterrupted.load()) {
        ServeParkRequest();
        {
            std::unique_lock<std::mutex> lock(s_interruptMutex);
            s_interruptSignal.wait_for(lock, std::chrono::seconds(1), [] {
                return !g_isInterrupted.load() || g_gameThreadEnd.load() || s_parkRequested.load();
            });
        }
        if (g_gameThreadEnd.load())
            return false;
    }
    ServeParkRequest();
    if (g_gameThreadEnd.load())
        return false;

    if (g_memoryWarning.exchange(false))
        GameCleanCache(true);

    if (g_showReefGemPlus.load() && !g_softInterrupt.load()) {
        g_softInterrupt = true;
        PerformModal(&AppDelegate_updateReefGemPlus, g_showReefGemPlus, "web portal");
    } else if (g_bShowAdWall.load() && !g_softInterrupt.load()) {
        g_softInterrupt = true;
        PerformModal(&AppDelegate_showAdWall, g_bShowAdWall, "offer wall");
    } else if (g_bGoToEmail.load()) {
        PerformModal(&AppDelegate_updateEmail, g_bGoToEmail, "mail composer");
    } else {
        const GameThreadHooks hooks = CopyHooks();
        if (hooks.makeContextCurrent)
            hooks.makeContextCurrent();
        GameLoop();
        // An ending thread does not sleep out its last frame.
        if (!g_gameThreadEnd.load())
            pacer.Pace();
    }
    return !g_gameThreadEnd.load();
}

void GameLoop()
{
    if (!m_bIsAppPaused.load() && g_pApplication)
        g_pApplication->Update();
    const uint64_t frames = ++s_frames;
    const uint64_t limit = s_frameLimit.load();
    if (limit != 0 && frames >= limit) {
        g_gameThreadEnd = true;
        SignalInterrupt();
    }
    if (g_pApplication && g_pApplication->WantToQuit()) {
        g_nAppExit = 1;
        g_gameThreadEnd = true;
        SignalInterrupt();
    }
}

void GamePause()
{
    if (s_bExecutingGamePause.exchange(true))
        return;
    if (!m_bIsAppPaused.load()) {
        m_bIsAppPaused = true;
        if (!g_nAppExit.load() && g_pApplication)
            g_pApplication->Suspend();
    }
    s_bExecutingGamePause = false;
}

void GameResume()
{
    if (s_bExecutingGameResume.exchange(true))
        return;
    if (m_bIsAppPaused.load() && !g_nAppExit.load() && g_pApplication) {
        g_pApplication->Resume();
        m_bIsAppPaused = false;
    }
    s_bExecutingGameResume = false;
}

void GameEnd()
{
    g_nAppExit = 1;
    g_gameThreadEnd = true;
    SignalInterrupt();
    if (s_thread.joinable()) {
        // The game thread may be waiting on a UI call: keep serving them until it ends.
        const bool ended = UiDispatcher::Instance().ServeUntil([] { return !s_threadRunning.load(); }, kJoinLimitMS);
        if (!ended) {
            LOG_C("the game thread did not end within %u ms; leaving it and the application", kJoinLimitMS);
            s_thread.detach();
            return;
        }
        s_thread.join();
    }
    if (g_pApplication) {
        const GameThreadHooks hooks = CopyHooks();
        if (hooks.makeContextCurrent)
            hooks.makeContextCurrent();
        delete g_pApplication;
        g_pApplication = nullptr;
    }
    delete movieMutex;
    movieMutex = nullptr;
}

void GameCleanCache(bool all)
{
    ApplicationImpl* app = g_pApplication;
    if (!app)
        return;
    if (IsGameThread() || !s_threadRunning.load()) {
        app->CleanCaches(all);
        return;
    }
    // Another thread: the game thread parks first so the game is never touched by both.
    s_parkRequested = true;
    SignalInterrupt();
    const bool parked = UiDispatcher::Instance().ServeUntil(
        [] { return s_parked.load() || !s_threadRunning.load(); }, kParkLimitMS);
    if (parked)
        app->CleanCaches(all);
    else
        LOG_C("cache cleaning skipped: the game thread did not park");
    s_parkRequested = false;
    SignalInterrupt();
}

void ApplicationWillResignActive()
{
    g_bInterruptedInPurchasing = true;
    g_ReadyToStartUp = false;
    g_isInterrupted = true;
    if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
        sound->PauseAllSounds(100);
        sound->ApplicationWillResignActive();
    }
    if (const auto suspend = CopyHooks().suspendMovie)
        suspend();
    GamePause();
    hasGameThread = gameThreadId.load() != 0;
}

void ApplicationDidBecomeActive()
{
    // Fingers held when the application went inactive are gone; the reset also raises
    // g_recoverFromInterrupt.
    CTouchPad::ResetForInterrupt();
    if (const auto resume = CopyHooks().resumeMovie)
        resume();
    GameResume();
    if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
        sound->ApplicationDidBecomeActive();
        sound->ResumeAllSounds(1000);
    }
    if (hasGameThread.load() && gameThreadId.load() == 0 && !g_nAppExit.load())
        StartGameThread();
    g_ReadyToStartUp = true;
    if (g_isInterrupted.load()) {
        g_isInterrupted = false;
        SignalInterrupt();
    }
}

void ApplicationDidEnterBackground()
{
    GameCleanCache(false);
}

void ApplicationDidReceiveMemoryWarning()
{
    g_memoryWarning = true;
}

void ApplicationWillTerminate()
{
    GameEnd();
}
