/*
 * Tracks up to four fingers and hands each change to the menus as well as to polling game code.
 * TouchBegin and TouchEnd find a slot by touch id, while MovePoint and EndPoint take the slot
 * number directly; all four alter the record under s_lock and call the menus after releasing it.
 * Update then publishes what must last a frame: release flags, end points, the slot 0 touch and
 * the start of the movement. The point getters read the records themselves, so they can see a
 * change before the next Update.
 */
#include "Game/engine/CTouchPad.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/Application.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/Screens.h"
#include "eng/IDevice.h"
#include "eng/video/IRenderTarget.h"
#include "eng/video/IVideoDriver.h"

#include <cstdlib>
#include <cstring>

bool CTouchPad::m_bIsStarted = false;
CTouchPad::CurrentTouch CTouchPad::s_CurrentTouch = {0, 0, 0};
bool CTouchPad::g_bEventReleasedAbove2[kSlots] = {};
float CTouchPad::m_deviceAttitudeEularAngle[3] = {0, 0, 0};
float CTouchPad::m_deviceAttitudeEularAngleRefer[3] = {0.5235988f, 0, 0};
bool CTouchPad::isJoyStickEnable = false;
float CTouchPad::m_JoyStick_Data[3] = {0, 0, 0};
int CTouchPad::joyStickKeycode = 0;
Mutex CTouchPad::s_lock;
CTouchPad::TouchRecord CTouchPad::m_TouchPoint[kSlots] = {};
int CTouchPad::s_endPoint[kSlots][2] = {};
CTouchPad::ViewportMapping CTouchPad::s_mapping = {false, 0, 0, 0, 0, 0, 0};

namespace {

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < CTouchPad::kSlots;
}

// One touch event for the menu managers, sent after the pad's lock is let go.
struct MenuEvent {
    bool send = false;
    int cursor = 0;
    float x = 0;
    float y = 0;
    int state = 0;
    int kind = 0;
};

// A begin is sent with state 1 and kind 0, a move with -1 and 1, an end with 0 and 2. Setting send
// tells a real event from the default one, which ForwardToMenus drops.
MenuEvent MakeEvent(int cursor, int x, int y, int state, int kind)
{
    MenuEvent e;
    e.send = true;
    e.cursor = cursor;
    e.x = (float)x;
    e.y = (float)y;
    e.state = state;
    e.kind = kind;
    return e;
}

// Call this with s_lock released, so that a menu handler which queries the pad can take the lock
// itself.
void ForwardToMenus(const MenuEvent& e)
{
    if (e.send)
        ui::Game().CursorToMenus(e.cursor, e.x, e.y, e.state, e.kind);
}

MenuEvent MoveRecord(CTouchPad::TouchRecord& r, int slot, int x, int y)
{
    // The first move after an Update keeps where this frame's movement started.
    if (!r.fresh) {
        r.lastX = r.x;
        r.lastY = r.y;
        r.fresh = 1;
    }
    r.x = (int16_t)x;
    r.y = (int16_t)y;
    // The distance is measured from the first point: 5 pixels off on either axis is still a click,
    // 6 is a drag. Moving back does not turn a drag into a click again.
    if (r.dragOrClick != 1 && (std::abs(x - r.firstX) > 5 || std::abs(y - r.firstY) > 5))
        r.dragOrClick = 1;
    return MakeEvent(slot, x, y, -1, 1);
}

// The record keeps its last point: that is where the slot's release is reported.
MenuEvent EndRecord(CTouchPad::TouchRecord& r, int slot, int x, int y)
{
    // Clearing the id frees the slot for the next begin at once. The sign change keeps the click
    // or drag verdict readable after the end: 2 becomes -2.
    r.touchId = 0;
    r.fresh = 1;
    r.down = 0;
    r.dragOrClick = -r.dragOrClick;
    r.released = 1;
    return MakeEvent(slot, x, y, 0, 2);
}

} // namespace

void CTouchPad::Init()
{
    ScopedLock<Mutex> lock(s_lock);
    std::memset(g_bEventReleasedAbove2, 0, sizeof(g_bEventReleasedAbove2));
    std::memset(s_endPoint, 0, sizeof(s_endPoint));
}

void CTouchPad::Start()
{
    ScopedLock<Mutex> lock(s_lock);
    m_bIsStarted = true;
}

void CTouchPad::Stop()
{
    ScopedLock<Mutex> lock(s_lock);
    if (!m_bIsStarted)
        return;
    m_bIsStarted = false;
    s_CurrentTouch = CurrentTouch{0, 0, 0};
}

// Stretches a point inside the sub-viewport to the full screen; the caller holds s_lock, as Update
// rewrites s_mapping. With width 800, widthDiff 160 and originX 80, x = 100 gives 20 * 960 / 800 =
// 24, and x = 880 gives 960. Without a usable mapping the point stays unchanged.
void CTouchPad::MapToScreen(int& x, int& y)
{
    const ViewportMapping& m = s_mapping;
    if (!m.mapped || m.width <= 0 || m.height <= 0)
        return;
    x = (int)(((float)((x - m.originX) * (m.width + m.widthDiff)) + 0.5f) / (float)m.width);
    y = (int)(((float)((y - m.originY) * (m.height + m.heightDiff)) + 0.5f) / (float)m.height);
}

// Runs from Update so that the touch handlers need only the stored copy and do not have to ask the
// video driver themselves.
void CTouchPad::CaptureViewportMapping()
{
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    const eng::video::IRenderTarget* target = driver ? driver->getCurrentRenderTarget() : nullptr;
    if (!target || !target->getSubViewportFlag()) {
        s_mapping.mapped = false;
        return;
    }
    s_mapping = ViewportMapping{true,
                                target->getSize().Width,
                                target->getSize().Height,
                                target->getOrigin().X,
                                target->getOrigin().Y,
                                target->getMargin().Width,
                                target->getMargin().Height};
}

void CTouchPad::TouchBegin(int x, int y, bool doubleTap, long touchId)
{
    MenuEvent event;
    {
        ScopedLock<Mutex> lock(s_lock);
        if (!m_bIsStarted)
            return;
        MapToScreen(x, y);
        // The test comes after the mapping because the limits are full-screen ones. A finger
        // already held and now reported outside is ignored too, so its record stays at the last
        // point inside.
        if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT)
            return;
        if (Game::IsHaveInstance())
            Game::getInstance()->ResetTouchIdleCountDown();
        int freeSlot = -1;
        // The search goes on past the first free slot, since the same id may be held in a later
        // one. With all four slots held by other ids, freeSlot stays -1 and the touch is dropped
        // without a menu event.
        for (int slot = 0; slot < kSlots; ++slot) {
            if (m_TouchPoint[slot].touchId == 0) {
                if (freeSlot < 0)
                    freeSlot = slot;
            } else if (m_TouchPoint[slot].touchId == (int32_t)touchId) {
                // A begin for an id that is already held counts as a move; the -2 then keeps it
                // from also opening a new slot.
                event = MoveRecord(m_TouchPoint[slot], slot, x, y);
                freeSlot = -2;
                break;
            }
        }
        if (freeSlot >= 0) {
            TouchRecord& r = m_TouchPoint[freeSlot];
            // The whole record is reset so that the time, release flag and drag state of the
            // slot's previous finger do not carry over.
            r = TouchRecord{};
            r.firstX = r.x = r.lastX = (int16_t)x;
            r.firstY = r.y = r.lastY = (int16_t)y;
            r.down = 1;
            r.doubleTap = doubleTap ? 1 : 0;
            r.fresh = 1;
            r.dragOrClick = 2;
            r.touchId = (int32_t)touchId;
            event = MakeEvent(freeSlot, x, y, 1, 0);
        }
    }
    ForwardToMenus(event);
}

void CTouchPad::MovePoint(int slot, int x, int y)
{
    if (!ValidSlot(slot))
        return;
    MenuEvent event;
    {
        ScopedLock<Mutex> lock(s_lock);
        // Coordinates given by slot number are stored as they come; only the calls by touch id go
        // through MapToScreen.
        event = MoveRecord(m_TouchPoint[slot], slot, x, y);
    }
    ForwardToMenus(event);
}

void CTouchPad::TouchEnd(int x, int y, long touchId)
{
    MenuEvent event;
    {
        ScopedLock<Mutex> lock(s_lock);
        if (!m_bIsStarted)
            return;
        MapToScreen(x, y);
        for (int slot = 0; slot < kSlots; ++slot) {
            // The test against 0 keeps an id of 0 from matching a free slot.
            if (m_TouchPoint[slot].touchId != 0 && m_TouchPoint[slot].touchId == (int32_t)touchId) {
                event = EndRecord(m_TouchPoint[slot], slot, x, y);
                break;
            }
        }
    }
    ForwardToMenus(event);
}

void CTouchPad::EndPoint(int slot, int x, int y)
{
    if (!ValidSlot(slot))
        return;
    MenuEvent event;
    {
        ScopedLock<Mutex> lock(s_lock);
        event = EndRecord(m_TouchPoint[slot], slot, x, y);
    }
    ForwardToMenus(event);
}

void CTouchPad::Update(int frameMs)
{
    ScopedLock<Mutex> lock(s_lock);
    // Done even while the pad is stopped, so the mapping is current when touches are accepted
    // again.
    CaptureViewportMapping();
    if (!m_bIsStarted)
        return;
    for (int slot = 0; slot < kSlots; ++slot) {
        TouchRecord& r = m_TouchPoint[slot];
        // Each release is moved from the record to the published flag and cleared below, so it is
        // seen from this Update until the next one.
        g_bEventReleasedAbove2[slot] = r.released != 0;
        // If x went from 100 to 110 and 120 since the last Update, last stays at 100 for this
        // frame and the movement reads 20. A following frame without a move sets last to 120, and
        // the movement reads 0.
        if (r.fresh) {
            r.fresh = 0;
        } else if (r.down) {
            r.lastX = r.x;
            r.lastY = r.y;
        }
        if (r.touchId != 0)
            r.touchTime += frameMs;
        r.released = 0;
    }
    // Only slot 0 feeds this copy, so IsPadTouched does not report a finger held in another slot.
    s_CurrentTouch = CurrentTouch{m_TouchPoint[0].x, m_TouchPoint[0].y, m_TouchPoint[0].down};
    for (int slot = 0; slot < kSlots; ++slot) {
        if (g_bEventReleasedAbove2[slot]) {
            s_endPoint[slot][0] = m_TouchPoint[slot].x;
            s_endPoint[slot][1] = m_TouchPoint[slot].y;
        }
    }
}

bool CTouchPad::IsPadTouched()
{
    ScopedLock<Mutex> lock(s_lock);
    return m_bIsStarted && s_CurrentTouch.down != 0;
}

int CTouchPad::GetCurrentTouchedPoints()
{
    ScopedLock<Mutex> lock(s_lock);
    int n = 0;
    for (const TouchRecord& r : m_TouchPoint)
        n += r.touchId != 0 ? 1 : 0;
    return n;
}

bool CTouchPad::GetTouchPoint(int slot, int& x, int& y)
{
    if (!ValidSlot(slot))
        return false;
    ScopedLock<Mutex> lock(s_lock);
    const TouchRecord& r = m_TouchPoint[slot];
    // For a free slot x and y are left untouched, unlike in GetFirstTouchPoint and
    // GetLastTouchPoint, which fill them for a valid slot even when they return false.
    if (r.touchId == 0)
        return false;
    x = r.x;
    y = r.y;
    return true;
}

bool CTouchPad::GetFirstTouchPoint(int slot, int& x, int& y)
{
    if (!ValidSlot(slot))
        return false;
    ScopedLock<Mutex> lock(s_lock);
    const TouchRecord& r = m_TouchPoint[slot];
    x = r.firstX;
    y = r.firstY;
    return r.touchId != 0;
}

bool CTouchPad::GetLastTouchPoint(int slot, int& x, int& y)
{
    if (!ValidSlot(slot))
        return false;
    ScopedLock<Mutex> lock(s_lock);
    const TouchRecord& r = m_TouchPoint[slot];
    x = r.lastX;
    y = r.lastY;
    return r.touchId != 0;
}

bool CTouchPad::GetTouchEndPoint(int slot, int& x, int& y)
{
    if (!ValidSlot(slot))
        return false;
    ScopedLock<Mutex> lock(s_lock);
    // The end point can be had only in the frame that reports the release; IsPadReleased reads the
    // same flag.
    if (!g_bEventReleasedAbove2[slot])
        return false;
    x = s_endPoint[slot][0];
    y = s_endPoint[slot][1];
    return true;
}

bool CTouchPad::IsPadReleased(int slot)
{
    if (!ValidSlot(slot))
        return false;
    ScopedLock<Mutex> lock(s_lock);
    return g_bEventReleasedAbove2[slot];
}

bool CTouchPad::IsDoubleTap(int slot)
{
    if (!ValidSlot(slot))
        return false;
    ScopedLock<Mutex> lock(s_lock);
    // Holds while the finger is down and has not become a drag; IsDoubleRelease is the counterpart
    // for the negated value after the end.
    return m_TouchPoint[slot].doubleTap && m_TouchPoint[slot].dragOrClick == 2;
}

bool CTouchPad::IsDoubleRelease(int slot)
{
    if (!ValidSlot(slot))
        return false;
    ScopedLock<Mutex> lock(s_lock);
    return m_TouchPoint[slot].doubleTap && m_TouchPoint[slot].dragOrClick == -2;
}

int CTouchPad::GetTouchTime(int slot)
{
    if (!ValidSlot(slot))
        return 0;
    ScopedLock<Mutex> lock(s_lock);
    // The time grows by the frame time in each Update while the finger is held, and stays readable
    // after the end until the slot is reused or reset.
    return m_TouchPoint[slot].touchTime;
}

void CTouchPad::ResetForInterrupt()
{
    {
        ScopedLock<Mutex> lock(s_lock);
        s_CurrentTouch = CurrentTouch{0, 0, 0};
        // Fingers vanish here without an end event to the menus and without a release being
        // published.
        for (TouchRecord& r : m_TouchPoint)
            r = TouchRecord{};
    }
    g_recoverFromInterrupt = true;
}

void CTouchPad::EnableDeviceMotion(bool on)
{
    enableDeviceMotion(on);
}
