#pragma once
#include "Common/thread/GameThreadId.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class ApplicationImpl;

// Shell state shared by the UI thread and the game thread. Each flag is written by one
// side and read by the other.
extern ApplicationImpl* g_pApplication;
extern std::atomic<int> g_nAppExit;
extern std::atomic<bool> g_gameThreadEnd;
extern std::atomic<bool> m_bIsAppPaused;
extern std::atomic<bool> g_ReadyToStartUp;
extern std::atomic<bool> g_isInterrupted;
extern std::atomic<bool> g_memoryWarning;
extern std::atomic<bool> g_softInterrupt;
extern std::atomic<bool> g_showReefGemPlus;
// The web portal is open (UI thread writes, the menus read).
extern std::atomic<bool> g_inReefGemPlus;
// The portal page to open: set by the requesting menu on the game thread before it raises
// g_showReefGemPlus, read on the UI thread after.
extern std::string g_strReefGemPage;
// The page's query text, set with the page.
extern std::string g_strReefGemParams;
// The portal's error page is wanted: the shell loads it at its next step and clears the flag.
extern std::atomic<bool> g_showReefGemPlusError;
extern std::atomic<bool> g_bShowAdWall;
// The offer wall to open, set by the game before it raises g_bShowAdWall.
extern std::atomic<int> g_iAdWallIndex;
extern std::atomic<bool> g_bGoToEmail;
// The mail the friend screen asks for, set on the game thread before it raises g_bGoToEmail.
extern std::string g_emailAddress;
extern std::string g_emailSubject;
extern std::string g_emailBody;
extern std::atomic<bool> g_isMotionUpdateEnabled;
extern std::atomic<bool> hasGameThread;
// Set when the application resigns active; the store's purchase flow reads and clears it.
extern std::atomic<bool> g_bInterruptedInPurchasing;
extern char g_AppPath[1024];

// The 33 ms frame budget: after a frame, the rest of the budget is slept. The reference for
// the next frame is taken after the sleep, so the period stays steady while frames are short.
class FramePacer {
public:
    static constexpr int kFrameBudgetMS = 33;
    using Clock = std::function<uint32_t()>;
    using Sleep = std::function<void(uint32_t)>;

    FramePacer(Clock now, Sleep sleep);
    // Takes the reference time.
    void Start();
    // After a frame's work: sleeps the rest of the budget; returns the milliseconds slept.
    uint32_t Pace();

private:
    Clock m_now;
    Sleep m_sleep;
    uint32_t m_last;
};

// What the platform shell lends the game thread. Unset members do nothing; an unset clock
// or sleep uses the monotonic clock and a real sleep.
struct GameThreadHooks {
    std::function<bool()> makeContextCurrent;
    std::function<void()> releaseContext;
    FramePacer::Clock now;
    FramePacer::Sleep sleep;
    // The movie player's, on the UI thread: a playing movie pauses while the application is
    // inactive and goes on when it is active again.
    std::function<void()> suspendMovie;
    std::function<void()> resumeMovie;
};
void SetGameThreadHooks(const GameThreadHooks& hooks);

// The game thread ends by itself after this many frames (0: no limit).
void SetGameFrameLimit(uint64_t frames);
uint64_t GameFrameCount();

// Where the application's resources are: copied into g_AppPath (with a trailing '/').
void SetApplicationResourceDir(const char* dir);
// Changes the working directory to g_AppPath; false (nothing done) when there is none.
bool ChangeCurrentDirToApplicationDir();

// UI thread: creates and initialises the application. False when start-up cannot go on
// (the display could not be opened); the message has been printed.
bool GameInit();
// UI thread: starts the game thread. False (printed) when it cannot be created.
bool StartGameThread();
// Game thread: one frame of the application.
void GameLoop();
void GamePause();
void GameResume();
// UI thread: ends and joins the game thread, serving the UI calls it waits for meanwhile,
// then deletes the application.
void GameEnd();
// Game thread (after a memory warning, all = true) or UI thread (background, false): the
// UI thread first has the game thread park, so the two never run the game at once.
void GameCleanCache(bool all);

// UI-thread life cycle.
void ApplicationWillResignActive();
void ApplicationDidBecomeActive();
void ApplicationDidEnterBackground();
void ApplicationDidReceiveMemoryWarning();
void ApplicationWillTerminate();

// The game thread's body, in pieces for tests that drive it on their own thread.
// Waits (bounded by the end flag) until start-up is allowed; false when asked to end.
bool GameThreadWaitForStartUp();
// One iteration: interrupt wait, memory warning, at most one modal request, or a frame.
// False once the thread must end.
bool GameThreadIteration(FramePacer& pacer);
// True while the game thread runs (between StartGameThread and its last act).
bool IsGameThreadRunning();
