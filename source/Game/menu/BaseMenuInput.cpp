/*
 * Brings touches from the UI thread to the movies and decides which character owns each finger.
 * ForwardCursorState offers a touch to the live managers, SetCursorState queues it, and
 * ReplayControllerEvents feeds the queued buffer to the movie, whose own events then come back
 * through ApplyCapture. The capture tables are shared by the managers and, unlike the queues,
 * carry no lock.
 */
#include "Game/menu/BaseMenu.h"

#include "Game/app/AppBridges.h"
#include "Game/app/StartupIncludes.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/MenuWGM.h"

std::atomic<int> g_evt_count{0};
Mutex BaseMenu::s_cursorForwardLock;

BaseMenu* BaseMenu::s_eventedBaseMenu = nullptr;
fplayer::character* BaseMenu::s_captured[BaseMenu::kCursors] = {};
fplayer::character* BaseMenu::s_released_capture[BaseMenu::kCursors] = {};

namespace {
bool ValidCursor(int i)
{
    return i >= 0 && i < BaseMenu::kCursors;
}
} // namespace

void BaseMenu::SetCursorState(int cursor, float x, float y, float z, int state, int type)
{
    if (!ValidCursor(cursor))
        return;
    // The exchange tests and sets the flag in one step: of three moves in a frame the first is
    // queued and two are dropped. The type is tested first, so a press or release neither sets the
    // flag nor is lost to it.
    if (type == 1 && m_moveQueued[cursor].exchange(true, std::memory_order_relaxed))
        return;
    ControllerEvent event;
    event.x = x;
    event.y = y;
    event.z = z;
    event.state = state;
    event.cursorIndex = cursor;
    m_controllerEvents.Put(event);
    g_evt_count.fetch_add(1, std::memory_order_relaxed);
}

void BaseMenu::ClearControllerEvents()
{
    m_controllerEvents.Clear();
}

void BaseMenu::ForwardCursorState(int cursor, float x, float y, int state, int type)
{
    ScopedLock<Mutex> handOver(s_cursorForwardLock);
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    BaseMenu* menus[] = {game ? game->GetIGM() : nullptr, WGM::s_instance.get(), game ? game->GetLGM() : nullptr,
                         STOREM::s_instance.get(), CGM::s_instance.get()};
    for (BaseMenu* menu : menus)
        if (menu)
            menu->SetCursorState(cursor, x, y, 0.0f, state, type);
}

void BaseMenu::DoSomeThingBeforeUpdateCursor(const ControllerEvent&, int) {}

int BaseMenu::ReplayControllerEvents(RoradeVO* movie, int dt)
{
    int count = m_controllerEvents.Swap();
    ControllerEvent event;
    // The hook runs even without a movie, so a null movie still drains the buffer.
    for (int i = 0; i < count && m_controllerEvents.Pop(event); ++i) {
        DoSomeThingBeforeUpdateCursor(event, dt);
        if (!movie)
            continue;
        RoradeVO::Cursor cursor;
        cursor.x = event.x;
        cursor.y = event.y;
        cursor.z = event.z;
        cursor.state = event.state;
        cursor.controller = event.cursorIndex;
        movie->UpdateCursor(cursor, event.cursorIndex);
    }
    return count;
}

bool BaseMenu::ApplyCapture(const RoradeVO::Event& event)
{
    int type = event.m_type;
    int c = event.m_controller;
    if (!ValidCursor(c))
        return false;
    if (type == RoradeVO::EVENT_PRESS) {
        // A slot still held at a press never saw its release, so the old character is recorded as
        // released: slot 1 holding A and pressed on B ends with A released and B captured.
        if (s_captured[c])
            s_released_capture[c] = s_captured[c];
        s_captured[c] = event.m_target;
    }
    // A press has just made these equal, so this stops moves and releases on a character other
    // than the captured one. Clearing the evented manager lets the next event claim it afresh.
    if (event.m_target != s_captured[c]) {
        s_eventedBaseMenu = nullptr;
        return false;
    }
    if (type == RoradeVO::EVENT_RELEASE || type == RoradeVO::EVENT_RELEASE_OUTSIDE) {
        s_captured[c] = nullptr;
        s_released_capture[c] = event.m_target;
    }
    return true;
}

fplayer::character* BaseMenu::GetCapture(int i)
{
    return ValidCursor(i) ? s_captured[i] : nullptr;
}

fplayer::character* BaseMenu::GetCaptureReleased(int i)
{
    return ValidCursor(i) ? s_released_capture[i] : nullptr;
}

// A released slot stays busy until ResetReleaseCaptured runs, because both tables must be empty
// for it; -1 when no slot is free.
int BaseMenu::GetFirstNotCapturedCursorID()
{
    for (int i = 0; i < kCursors; ++i)
        if (!s_captured[i] && !s_released_capture[i])
            return i;
    return -1;
}

void BaseMenu::ResetCaptured()
{
    for (fplayer::character*& c : s_captured)
        c = nullptr;
}

void BaseMenu::ResetReleaseCaptured()
{
    for (fplayer::character*& c : s_released_capture)
        c = nullptr;
}

// After an interruption no touch may stay held; the in-match manager keeps its queue.
void AppBridge_ResetMenusAfterInterrupt()
{
    BaseMenu::ResetReleaseCaptured();
    BaseMenu::ResetCaptured();
    BaseMenu::ResetEventedMenu();
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    BaseMenu* menus[] = {WGM::s_instance.get(), game ? game->GetLGM() : nullptr, STOREM::s_instance.get(),
                         CGM::s_instance.get()};
    for (BaseMenu* menu : menus)
        if (menu)
            menu->ClearControllerEvents();
}
