#pragma once
// Stand-ins for the menu framework's managers: the base queues the touches the touch pad
// forwards, for the game thread. The menu framework's own code replaces them.
#include "base/thread/Mutex.h"
#include "base/thread/Singleton.h"

#include <vector>

struct CursorEvent {
    float x;
    float y;
    float z;
    // 1 press, -1 move, 0 release.
    int state;
    int cursor;
};

class BaseMenu {
public:
    virtual ~BaseMenu() {}
    // Any thread. kind 1 (a move): only the first move of each cursor per frame is queued.
    virtual void SetCursorState(int cursor, float x, float y, float z, int state, int kind);
    // Game thread: the events queued since the last call, oldest first; a new frame begins.
    std::vector<CursorEvent> TakeCursorEvents();

private:
    Mutex m_mutex;
    std::vector<CursorEvent> m_queue;
};

// The in-match menu manager (registered with the game).
class IGM : public BaseMenu {};
// The world menu manager.
class WGM : public BaseMenu, public Singleton<WGM> {};
// The store menu manager.
class STOREM : public BaseMenu, public Singleton<STOREM> {};
// The common menu manager.
class CGM : public BaseMenu, public Singleton<CGM> {};
