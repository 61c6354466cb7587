#pragma once
// The menu managers' common base: touches arrive on the UI thread and are queued per
// manager; the game thread replays them into the manager's movie once per frame. The
// class-wide capture tables tell which Flash character each touch slot holds.
#include "base/thread/DoubleBufferQueue.h"
#include "base/thread/RwLock.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <atomic>

namespace fplayer {
class character;
}

// Touches handed to the menus, counted for diagnostics.
extern std::atomic<int> g_evt_count;

class BaseMenu {
public:
    static constexpr int kCursors = 4;

    // Laid out as the player's cursor record, so an event is handed to the movie as one.
    struct ControllerEvent {
        float x = 0;
        float y = 0;
        float z = 0;
        // 1 pressed, -1 moved, 0 released.
        int state = 0;
        int cursorIndex = 0;
    };

    static void free_empty_func(ControllerEvent&) {}
    typedef DoubleBufferQueue<ControllerEvent, 128, &BaseMenu::free_empty_func, RwLock> EventQueue;

    BaseMenu();
    virtual ~BaseMenu();
    BaseMenu(const BaseMenu&) = delete;
    BaseMenu& operator=(const BaseMenu&) = delete;

    // Any thread. type 0 press, 1 move, 2 release; only the first move of a slot per frame is queued.
    virtual void SetCursorState(int cursor, float x, float y, float z, int state, int type);
    void ClearControllerEvents();

    // Game thread, once per frame: one buffer of queued events into the movie, in order.
    // Returns how many were replayed.
    int ReplayControllerEvents(RoradeVO* movie, int dt);
    // Called before each replayed event reaches the movie (the in-match manager's touch stick).
    virtual void DoSomeThingBeforeUpdateCursor(const ControllerEvent& event, int dt);

    // The capture rules for a movie event; false when the event must not reach the dialogs.
    static bool ApplyCapture(const RoradeVO::Event& event);

    static fplayer::character* GetCapture(int i);
    static fplayer::character* GetCaptureReleased(int i);
    static int GetFirstNotCapturedCursorID();
    static void ResetCaptured();
    static void ResetReleaseCaptured();
    static void ResetEventedMenu() { s_eventedBaseMenu = nullptr; }

    // The manager whose movie holds the current touch (game thread only).
    static BaseMenu* s_eventedBaseMenu;
    static fplayer::character* s_captured[kCursors];
    static fplayer::character* s_released_capture[kCursors];

protected:
    EventQueue m_controllerEvents;
    // Written on the UI thread, cleared on the game thread.
    std::atomic<bool> m_moveQueued[kCursors];
};
