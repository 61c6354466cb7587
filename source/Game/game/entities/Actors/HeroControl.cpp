// The hero's control schemes and the gestures they share.
#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "base/utils/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kCtlHalfPi = 1.5707963f;
constexpr int kKeySpeedUp = 19;
constexpr int kKeySwim = 20;

bool CtlKeyPressed(int key)
{
    CEventManager* events = CEventManager::s_instance.get();
    return events && events->IsPressed(static_cast<EVENT_OPERATION_DEFINE>(key));
}

bool CtlKeyHeld(int key, int frames = 1)
{
    CEventManager* events = CEventManager::s_instance.get();
    return events && events->IsHold(static_cast<EVENT_OPERATION_DEFINE>(key), frames);
}

// The name of the menu element that holds (or, released, held) a touch; null for none.
const char* CtlCaptureName(int touch, bool released)
{
    return ui::Hud().TouchOwner(touch, released);
}

bool CtlNameIs(const char* name, const char* wanted)
{
    return name && std::strcmp(name, wanted) == 0;
}

// Angle 0 points along +X and a quarter turn along -Z. The schemes undo this with atan2(X, Z)
// minus half pi: (1, 0, 0) gives half pi minus half pi, which is 0 again. Both forms must change
// together.
Hero::vec3 CtlSteerDirection(float angle)
{
    return {std::cos(angle), 0, -std::sin(angle)};
}

// A zero vector comes back unchanged instead of being divided by its length, so callers can get a
// direction of length 0.
Hero::vec3 CtlUnit(Hero::vec3 v)
{
    const float len = v.getLength();
    return len > 0 ? v / len : v;
}

void CtlClampToScreen(int& x, int& y)
{
    x = x < 0 ? 0 : (x > SCREEN_WIDTH ? SCREEN_WIDTH : x);
    y = y < 0 ? 0 : (y > SCREEN_HEIGHT ? SCREEN_HEIGHT : y);
}
} // namespace

bool Hero::ScenePoint(int x, int y, vec3& out) const
{
    return Get3DPositionFrom2DPoint({static_cast<float>(x), static_cast<float>(y)}, out);
}

// ---- gestures ----

int Hero::UpdateGameItemUse(int, int& x, int& y)
{
    if (!ui::Hud().MatchScreensUp())
        return -1;
    const bool needsShortHold = m_ctrlType == MOVE_PULL || m_ctrlType == MOVE_DPAD || m_ctrlType == MOVE_DPAD_2 ||
                                m_ctrlType == MOVE_DRAW_LINE || m_ctrlType == MOVE_TO_TARGET_DIR;
    for (int i = 0; i < CTouchPad::kSlots; ++i) {
        int ex = 0, ey = 0;
        if (!CTouchPad::GetTouchEndPoint(i, ex, ey))
            continue;
        const char* owner = CtlCaptureName(i, true);
        // Touches released over menu elements are ignored, apart from the named ones. The stick
        // element is allowed except in MOVE_DPAD.
        const bool allowed = !owner || (CtlNameIs(owner, "btnstick") && m_ctrlType != MOVE_DPAD) ||
                             CtlNameIs(owner, "btn") || CtlNameIs(owner, "btnIgm");
        if (!allowed)
            continue;
        int fx = 0, fy = 0, lx = 0, ly = 0;
        CTouchPad::GetFirstTouchPoint(i, fx, fy);
        CTouchPad::GetLastTouchPoint(i, lx, ly);
        const int tenth = SCREEN_HEIGHT / 10;
        // Each axis is tested by itself: on a screen 720 high, 71 pixels across and 71 down is
        // still a tap, while 72 on one axis is not.
        if (std::abs(lx - fx) >= tenth || std::abs(ly - fy) >= tenth)
            continue;
        // In these schemes a longer hold belongs to steering, so it must not throw an item as
        // well.
        if (needsShortHold && CTouchPad::GetTouchTime(i) >= holdingMoveCount)
            continue;
        x = ex;
        y = ey;
        return i;
    }
    return -1;
}

// A released drag longer than a tenth of the screen height asks for the speed-up. Callers pass the
// first slot to look at, so a scheme can leave out slot 0; a negative value starts at 0.
void Hero::UpdateTouchSpeedup(int, int first)
{
    for (int i = first < 0 ? 0 : first; i < CTouchPad::kSlots; ++i) {
        int ex = 0, ey = 0;
        if (!CTouchPad::GetTouchEndPoint(i, ex, ey))
            continue;
        const char* owner = CtlCaptureName(i, true);
        if (owner && !CtlNameIs(owner, "btnstick") && !CtlNameIs(owner, "btn") && !CtlNameIs(owner, "btnshows"))
            continue;
        int fx = 0, fy = 0, lx = 0, ly = 0;
        CTouchPad::GetFirstTouchPoint(i, fx, fy);
        CTouchPad::GetLastTouchPoint(i, lx, ly);
        const long long dx = lx - fx, dy = ly - fy;
        // Compares squares to avoid a root: with height 720, 72 pixels give 518400, which is not
        // above 518400, and 73 give 532900, which is. The wide type keeps the product by 100 from
        // overflowing.
        if ((dx * dx + dy * dy) * 100 > static_cast<long long>(SCREEN_HEIGHT) * SCREEN_HEIGHT)
            SpeedUp();
    }
}

// Decides whether the first finger means to steer. m_wantsToMove is worked out afresh on each
// call, and x and y receive the last touch point even when no finger is down.
void Hero::UpdateGameplayMove(int dt, int& x, int& y, bool start)
{
    m_wantsToMove = false;
    int fx = 0, fy = 0, lx = 0, ly = 0;
    if (CTouchPad::GetTouchPoint(0, lx, ly)) {
        m_holdMs += dt;
        CTouchPad::GetFirstTouchPoint(0, fx, fy);
        CTouchPad::GetLastTouchPoint(0, lx, ly);
        const int hold = IsDashGameMode() ? 80 : holdingMoveCount;
        const int moved = static_cast<int>(std::sqrt(static_cast<double>((lx - fx) * (lx - fx) + (ly - fy) * (ly - fy))));
        // Either a long enough hold or a shift of more than 10 pixels counts, so a quick drag need
        // not wait for the hold time.
        if (m_holdMs > hold || moved > 10) {
            m_wantsToMove = true;
            if (start) {
                SetMovingStatus(true);
                m_stopTimer = 0;
            }
        }
    } else {
        m_holdMs = 0;
        if (m_dashReady) {
            m_dashMs += dt;
            if (m_dashMs > 500) {
                m_dashMs = 0;
                m_autoDash = true;
            }
        }
    }
    CTouchPad::GetLastTouchPoint(0, x, y);
}

// ---- common steps ----

void Hero::StartMovingAlong(const vec3& d)
{
    // Has to be read before SetMovingStatus, or a start could not be told from a turn and its
    // message might be left out.
    const bool wasMoving = m_moving;
    SetMovingStatus(true);
    m_stopTimer = 0;
    m_moveDir = d;
    m_serverMoveDir = d;
    // The turn is measured from the last direction sent, not from the previous frame. Three turns
    // of 6 degrees therefore add up to 18 and are sent, though none would be by itself.
    if (!wasMoving || TurnDegrees(m_moveDir, m_lastSentDir) > 15.0f)
        SendMoveMessage();
}

void Hero::RequestThrowAt(int x, int y)
{
    vec3 at;
    // A point with no place in the scene makes no request and leaves an earlier one standing.
    if (ScenePoint(x, y, at)) {
        m_throwRequest = true;
        m_throwAt = at;
    }
}

void Hero::DoPendingThrow()
{
    if (!m_throwRequest)
        return;
    // The request is used up before the throw, so one tap throws at most once.
    m_throwRequest = false;
    UseGameItem(0, m_items[0], m_throwAt);
}

bool Hero::KeepsSwimming() const
{
    // UpdateMove_Keys runs after the scheme, so a scheme sees last frame's m_keySteering. Without
    // this test a touch scheme with no finger down would stop the fish that the keys are driving.
    return _g_auto_move || m_keySteering;
}

// ---- the game pad step ----

void Hero::UpdateGamePad(int dt)
{
    // Dash state is dropped as well, so no dash left over from before the death goes on after the
    // rebirth.
    if (m_bFakeDeathCinematic) {
        StopMove();
        m_dashReady = false;
        m_autoDash = false;
        m_dashQueued = false;
        return;
    }
    if (IsDashGameMode()) {
        m_slide = true;
        // Dash mode has a single scheme and sets it each frame, whatever the player prefers. The
        // preference is not overwritten and applies again outside that mode.
        ApplyCtrlType(MOVE_TO_TARGET_DIR);
        UpdateDashIdle(dt);
    } else if (m_preferredCtrlType != m_ctrlType) {
        ApplyCtrlType(m_preferredCtrlType);
    }
    switch (m_ctrlType) {
    case MOVE_CLICK_TARGET_POS:
        s_clickIsMove = true;
        UpdateMove_CLICK_TARGET_POS_Solution(dt);
        break;
    case MOVE_PULL:
        UpdateMove_Pull_Solution(dt);
        break;
    case MOVE_DPAD:
    case MOVE_DPAD_2:
        UpdateMove_DPad_Solution(dt);
        break;
    case MOVE_DEVICE_MOTION:
        UpdateMoveDeviceMotion(dt);
        break;
    case MOVE_CLICK_MOVE_POS:
        UpdateMove_CLICK_MOVE_POS_Solution(dt);
        break;
    case MOVE_DRAW_LINE:
        UpdateMove_Draw_Line_Solution(dt);
        break;
    case MOVE_TO_TARGET_DIR:
        UpdateMove_To_Target_Dir_Solution(dt);
        break;
    default:
        break;
    }
    Update_GameController_Solution();
    UpdateMove_Keys();
    DisplayTouchEffect(dt);
}

// A fish that stands still for _i_max_idle_time is sent off on a short dash straight ahead. A
// limit below 1 turns this off.
void Hero::UpdateDashIdle(int dt)
{
    if (_i_max_idle_time < 1)
        return;
    if (m_moving) {
        m_idleMs = 0;
    } else {
        m_idleMs += dt;
        if (m_idleMs >= _i_max_idle_time) {
            m_idleMs = 0;
            // BeginDash has to come first, since it fills in the m_dashTarget that MoveTo then
            // uses.
            BeginDash(GetPosition() + GetDirectionTar());
            MoveTo(m_dashTarget, false, true, 0);
        }
    }
    if (m_idleMs != 0)
        m_forceMoveTipMs = _i_max_idle_time - m_idleMs + 1000;
    ui::Hud().ShowForceMoveTip(m_idleMs != 0, m_forceMoveTipMs);
}

// ---- the schemes ----

void Hero::UpdateMove_DPad_Solution(int dt)
{
    int tx = 0, ty = 0;
    if (UpdateGameItemUse(dt, tx, ty) >= 0)
        RequestThrowAt(tx, ty);
    else if (m_moving)
        UpdateTouchSpeedup(dt, 1);
    bool wanted = false;
    vec3 d;
    if (CtlKeyHeld(kKeySwim) && !_b_lock_move) {
        wanted = true;
        d = CtlSteerDirection(m_steerAngle);
    }
    if (!_b_lock_move && CtlKeyPressed(kKeySpeedUp))
        SpeedUp();
    // A throw takes up the whole frame: the fish is neither steered nor stopped, so an item can be
    // thrown without breaking the swim. This stands before the lock test, so throwing also works
    // while movement is locked.
    if (m_throwRequest) {
        DoPendingThrow();
        return;
    }
    if (_b_lock_move)
        return;
    if (!wanted) {
        if (!KeepsSwimming())
            StopMove();
        return;
    }
    if (m_moving && m_moveDir == d)
        return;
    StartMovingAlong(d);
}

// The fish swims toward the point under the finger, renewed each frame. The tap is noted first but
// thrown at the end, after movement, and also when movement is locked.
void Hero::UpdateMove_Pull_Solution(int dt)
{
    int tx = 0, ty = 0;
    if (UpdateGameItemUse(dt, tx, ty) >= 0)
        RequestThrowAt(tx, ty);
    if (!_b_lock_move) {
        int x = 0, y = 0;
        UpdateGameplayMove(dt, x, y, true);
        CtlClampToScreen(x, y);
        vec3 p;
        const bool hasPoint = ScenePoint(x, y, p);
        if (CtlKeyPressed(kKeySpeedUp))
            SpeedUp();
        if (m_wantsToMove && hasPoint) {
            m_stopTimer = 0;
            MoveTo(p, false, true, 0);
            const vec3 v = CtlUnit(p - GetPosition());
            m_steerAngle = std::atan2(v.X, v.Z) - kCtlHalfPi;
            ui::Hud().ShowPullPadAt(static_cast<float>(x), static_cast<float>(y));
        } else if (!KeepsSwimming()) {
            StopMove();
        } else {
            ui::Hud().HidePullPad();
        }
    }
    DoPendingThrow();
}

void Hero::UpdateMove_CLICK_TARGET_POS_Solution(int dt)
{
    int ex = 0, ey = 0;
    // The release is handled before the press, with the state kept from earlier frames. A finger
    // that never set m_touchDown, because it began on a menu element, neither moves nor steers the
    // fish.
    if (CTouchPad::GetTouchEndPoint(0, ex, ey)) {
        if (m_swiping) {
            if (!_g_auto_move)
                StopMove();
            m_swiping = false;
        } else if (m_touchDown && !CtlCaptureName(0, true)) {
            TapToMove(ex, ey);
        }
        m_touchDown = false;
    }
    int x = 0, y = 0;
    if (CTouchPad::GetTouchPoint(0, x, y) && CTouchPad::GetLastTouchPoint(0, x, y)) {
        if (!m_touchDown && !CtlCaptureName(0, false)) {
            m_touchDown = true;
            m_touchStartX = x;
            m_touchStartY = y;
        }
        // A touch has to last 100 ms before it can become a swipe, so a short one stays a tap for
        // TapToMove.
        if (m_touchDown && CTouchPad::GetTouchTime(0) > 99)
            SwipeSteer(x, y);
    }
    (void)dt;
    if (CtlKeyPressed(kKeySpeedUp))
        SpeedUp();
}

void Hero::TapToMove(int x, int y)
{
    vec3 target;
    if (!ScenePoint(x, y, target))
        return;
    m_clickTarget = target;
    const vec3 v = target - GetPosition();
    // Squared distance: a tap within 3 units of the fish stops it, as the direction to so near a
    // point would be erratic.
    if (v.getLengthSQ() <= 9.0f) {
        StopMove();
        return;
    }
    const vec3 d = CtlUnit(v);
    m_moveDir = d;
    m_serverMoveDir = d;
    SetMovingStatus(true);
    m_stopTimer = 0;
    m_steerAngle = std::atan2(d.X, d.Z) - kCtlHalfPi;
    SendMoveMessage();
}

void Hero::SwipeSteer(int x, int y)
{
    const long long dx = x - m_touchStartX, dy = y - m_touchStartY;
    const long long c = dx * dx + dy * dy;
    if (!m_swiping) {
        // The swipe starts at a thirtieth of the screen height, which is 24 pixels for 720. Once
        // it has begun this test is skipped, so the finger may come back close to its start and
        // still steer.
        if (c * 900 < static_cast<long long>(SCREEN_HEIGHT) * SCREEN_HEIGHT)
            return;
        m_swiping = true;
    }
    // A finger exactly on its starting point gives no angle, so the last direction stays.
    if (c <= 0)
        return;
    // Screen y grows downward, hence the reversed subtraction: a finger moved up gives a positive
    // second value, as the up keys do in UpdateMove_Keys.
    m_steerAngle = NormAngle(static_cast<float>(dx), static_cast<float>(m_touchStartY - y));
    StartMovingAlong(CtlSteerDirection(m_steerAngle));
}

// Drawing and following are separate: UpdateGameplayMoveDrawLine adds points to m_path, and this
// method walks them with m_pathIndex, where -1 means no path. Lifting the finger ends the drawing
// but the fish swims on to the last point.
void Hero::UpdateMove_Draw_Line_Solution(int dt)
{
    if (CtlKeyPressed(kKeySpeedUp))
        SpeedUp();
    int tx = 0, ty = 0;
    if (UpdateGameItemUse(dt, tx, ty) >= 0)
        RequestThrowAt(tx, ty);
    UpdateGameplayMoveDrawLine(dt);
    if (m_pathIndex >= 0) {
        const int before = m_pathIndex;
        if (m_moving)
            MoveTo(m_waypoint, false, true, 0);
        const vec3 at = GetPosition();
        const float dx = at.X - m_waypoint.X, dz = at.Z - m_waypoint.Z;
        // A point counts as reached when it is closer than one frame's travel: at 16 ms and speed
        // 500 that is 8 units. A smaller limit would let the fish jump past the point and turn
        // back. Height is left out.
        if (std::sqrt(dx * dx + dz * dz) < static_cast<float>(dt) * GetUnitServerSpeed() / 1000.0f)
            ++m_pathIndex;
        if (m_pathIndex >= static_cast<int>(m_path.size())) {
            EndPath();
        } else if (m_pathIndex != before || m_pathIndex == 0) {
            m_waypoint = m_path[static_cast<size_t>(m_pathIndex)];
            m_stopTimer = 0;
            if (m_pathIndex != before)
                MoveTo(m_waypoint, false, true, 0);
        }
    }
    DoPendingThrow();
}

void Hero::EndPath()
{
    m_pathIndex = -1;
    m_path.clear();
    // No touch begins at -1, so the next finger counts as a new line even if it lands on the same
    // pixel as the last one.
    m_lineFirst[0] = m_lineFirst[1] = -1;
    m_lineLast[0] = m_lineLast[1] = -1;
    m_wantsToMove = false;
    StopMove();
}

void Hero::UpdateGameplayMoveDrawLine(int dt)
{
    m_wantsToMove = false;
    int x = 0, y = 0, fx = 0, fy = 0;
    if (!CTouchPad::GetTouchPoint(0, x, y)) {
        if ((m_holdMs < 1 || m_holdMs >= holdingMoveCount) && m_moving)
            m_wantsToMove = false;
        m_holdMs = 0;
        return;
    }
    m_holdMs += dt;
    CTouchPad::GetLastTouchPoint(0, x, y);
    CTouchPad::GetFirstTouchPoint(0, fx, fy);
    // A changed first point is the sign of a new touch, so the old path is thrown away before the
    // new one is collected.
    if (m_lineFirst[0] != fx || m_lineFirst[1] != fy) {
        EndPath();
        m_lineFirst[0] = fx;
        m_lineFirst[1] = fy;
        m_lineLast[0] = fx;
        m_lineLast[1] = fy;
    }
    const int lx = m_lineLast[0], ly = m_lineLast[1];
    const bool fresh = m_path.empty();
    // After the first points, another is added only when the finger is at least 11 pixels from the
    // last one, which keeps a resting finger from filling the path.
    if (!fresh && static_cast<int>(std::sqrt(static_cast<double>((x - lx) * (x - lx) + (y - ly) * (y - ly)))) < 11)
        return;
    vec3 p;
    // An empty path gets the place where the finger went down and then the present one. Both are
    // set to ground height so that the path stays level.
    if (fresh && ScenePoint(fx, fy, p)) {
        p.Y = _ground_y;
        m_path.push_back(p);
    }
    if (ScenePoint(x, y, p)) {
        p.Y = _ground_y;
        m_path.push_back(p);
        m_lineLast[0] = x;
        m_lineLast[1] = y;
    }
    if (m_path.empty())
        return;
    // Following starts at the first point. If a path is already being followed, new points just
    // lengthen it and the index stays.
    if (m_pathIndex == -1) {
        m_pathIndex = 0;
        m_waypoint = m_path[0];
    }
    SetMovingStatus(true);
    m_stopTimer = 0;
    m_wantsToMove = true;
}

void Hero::UpdateMoveDeviceMotion(int dt)
{
    int tx = 0, ty = 0;
    // The item is used at once rather than through a request, and a frame with a tap does not look
    // for speed-up drags.
    if (UpdateGameItemUse(dt, tx, ty) >= 0) {
        vec3 at;
        if (ScenePoint(tx, ty, at))
            UseGameItem(0, m_items[0], at);
    } else {
        UpdateTouchSpeedup(dt, 0);
    }
    if (!m_deviceMotionSteer)
        return;
    // Tilt is measured against the stored reference attitude, so the pose held at that time counts
    // as level.
    const float x = std::sin(CTouchPad::m_deviceAttitudeEularAngle[0] - CTouchPad::m_deviceAttitudeEularAngleRefer[0]);
    const float y = std::sin(CTouchPad::m_deviceAttitudeEularAngle[1] - CTouchPad::m_deviceAttitudeEularAngleRefer[1]) *
                    static_cast<float>(SCREEN_WIDTH) / static_cast<float>(SCREEN_HEIGHT);
    const float h = x * x + y * y;
    // Starting needs more tilt than going on, so a hand trembling near the limit does not switch
    // the fish on and off. A sine of 0.07 gives 0.0049 and starts it; 0.02 gives 0.0004, which is
    // too little to start but still steers a moving fish.
    if (!m_moving && h < 0.004f)
        return;
    // Almost level while moving keeps the last direction; it does not stop the fish.
    if (m_moving && h < 0.0003f)
        return;
    const vec3 d = CtlUnit(vec3(-y, 0, x));
    m_steerAngle = std::atan2(d.X, d.Z) - kCtlHalfPi;
    if (!m_moving || d != m_moveDir)
        StartMovingAlong(d);
}

// The fish follows a held finger and also heads for the point where it was lifted. Unlike
// StartMovingAlong, every change of direction is sent, however small.
void Hero::UpdateMove_CLICK_MOVE_POS_Solution(int)
{
    if (!CtlCaptureName(0, false) && !CtlCaptureName(0, true)) {
        int x = 0, y = 0;
        bool has = false;
        if (CTouchPad::GetTouchPoint(0, x, y))
            has = CTouchPad::GetLastTouchPoint(0, x, y);
        else
            has = CTouchPad::GetTouchEndPoint(0, x, y);
        vec3 target;
        if (has && ScenePoint(x, y, target)) {
            m_clickTarget = target;
            const vec3 v = target - GetPosition();
            if (v.getLengthSQ() <= 9.0f) {
                StopMove();
            } else {
                // Directions are kept normalised, so the raw vector is compared in that form.
                const vec3 d = CtlUnit(v);
                if (!(m_moving && d == m_moveDir)) {
                    SetMovingStatus(true);
                    m_stopTimer = 0;
                    m_moveDir = d;
                    m_serverMoveDir = d;
                    m_steerAngle = std::atan2(d.X, d.Z) - kCtlHalfPi;
                    SendMoveMessage();
                }
            }
        }
    }
    if (CtlKeyPressed(kKeySpeedUp))
        SpeedUp();
}

// Tells whether a point lies ahead, judging by Z alone. Facing +Z, a point 10 aside and 1 ahead
// gives about 0.10 and passes, while 10 aside and 0.5 ahead gives about 0.05 and fails. The fish's
// own position gives 0 and fails too.
bool Hero::PassesForwardTest(const vec3& point) const
{
    vec3 v = point - GetPosition();
    v.Y = 0;
    v = CtlUnit(v);
    const float forward = GetDirectionTar().Z > 0 ? 1.0f : -1.0f;
    return v.Z * forward >= 0.08f;
}

void Hero::UpdateMove_To_Target_Dir_Solution(int dt)
{
    ui::Hud().HidePullPad();
    const char* owner = CtlCaptureName(0, true);
    if (owner && !CtlNameIs(owner, "btnstick") && !CtlNameIs(owner, "btn"))
        return;
    int tx = 0, ty = 0;
    if (UpdateGameItemUse(dt, tx, ty) >= 0)
        RequestThrowAt(tx, ty);
    // DashStep drops the throw request when no dash is running, so the same tap starts a dash from
    // rest and throws an item during one.
    if (!_b_lock_move)
        DashStep(dt);
    // Read before the throw, since using the item may empty the slot.
    const bool realItem = m_items[0] != -1;
    const bool throwing = m_throwRequest;
    DoPendingThrow();
    // A tap during a dash may have been queued as the next dash as well. If it threw a real item,
    // the queued dash is cancelled; with an empty slot it stays.
    if (throwing && realItem && m_dashReady)
        m_dashQueued = false;
}

// One step of the dash cycle. At rest, a hold longer than 200 ms turns the fish toward the finger,
// and a release starts the dash. While m_dashReady is set the dash runs, and late taps are queued
// for the next one.
void Hero::DashStep(int dt)
{
    int ex = 0, ey = 0;
    const bool released = CTouchPad::GetTouchEndPoint(0, ex, ey);
    CtlClampToScreen(ex, ey);
    vec3 p;
    const bool hasPoint = released && ScenePoint(ex, ey, p);
    int x = 0, y = 0;
    const bool holding = CTouchPad::GetTouchPoint(0, x, y) && !m_moving;
    if (holding) {
        m_holdMs += dt;
        if (m_holdMs > 200) {
            m_longPress = true;
            vec3 q;
            CTouchPad::GetLastTouchPoint(0, x, y);
            // Aiming is limited to points ahead. A finger that strays behind leaves the last good
            // aim in place, and that is the point used on release.
            if (ScenePoint(x, y, q) && PassesForwardTest(q)) {
                vec3 v = q - GetPosition();
                v.Y = 0;
                v = CtlUnit(v);
                SetDirection(v, 0);
                m_moveDir = v;
                m_serverMoveDir = v;
                m_longPressAt = q;
                m_longPressHasPoint = true;
            }
            return;
        }
    }
    // Checked before the input is judged, so a queued dash can start in the very step in which the
    // old one ends.
    if (m_dashReady && DashTargetReached())
        m_dashReady = false;
    // Worked out before the long-press flags are cleared below; the other way round, the aimed
    // point would be lost on release.
    const bool pressPoint = released && m_longPress && m_longPressHasPoint;
    if (pressPoint)
        p = m_longPressAt;
    const bool target = hasPoint || pressPoint;
    // A finger still held keeps its timer: a press grows into a long press across frames.
    if (!holding) {
        m_longPress = false;
        m_longPressHasPoint = false;
        m_holdMs = 0;
    }
    // A release with no scene point under it has nowhere to show the touch.
    if (target && m_autoDash == m_dashReady)
        ShowTouchEffect(p);
    if (m_dashReady) {
        if (!m_moving) {
            m_throwRequest = false;
            SetMovingStatus(true);
        }
        m_dashMs += dt;
        if (m_dashMs > 500) {
            m_dashMs = 0;
            m_autoDash = true;
        }
        // Releases in the first 500 ms of a dash are ignored. Later ones replace each other, so
        // the last tap decides where the next dash goes.
        if (m_autoDash && target) {
            m_dashQueued = true;
            m_dashAt = p;
        }
        return;
    }
    m_throwRequest = false;
    m_autoDash = false;
    if (m_dashQueued || target) {
        // A queued point goes before a new one. If it now lies behind the fish, it fails the
        // forward test and is dropped without a dash.
        const vec3 at = m_dashQueued ? m_dashAt : p;
        m_dashQueued = false;
        if (PassesForwardTest(at)) {
            m_dashMs = 0;
            BeginDash(at);
            g_hero_score_before_move = g_hero_newest_score;
            m_stopTimer = 0;
            MoveTo(at, false, true, 0);
            m_steerAngle = std::atan2(m_moveDir.X, m_moveDir.Z) - kCtlHalfPi;
            SendMoveMessage();
        }
        return;
    }
    if (m_moving) {
        // The timer is put one past stopTime before StopMove is called, where a starting move sets
        // it to 0.
        m_stopTimer = static_cast<int>(stopTime) + 1;
        StopMove();
    }
}

// Fixes the target and the level direction toward it. The direction must be taken from the
// starting position, because DashTargetReached compares what is left against it for the whole
// dash.
void Hero::BeginDash(const vec3& at)
{
    m_dashReady = true;
    m_dashTarget = at;
    // The arena's edge holds the fish: a point beyond it is reached at the edge.
    if (const PlayGround* ground = m_pPlayGround; ground && ground->m_minX < ground->m_maxX && ground->m_minZ < ground->m_maxZ) {
        m_dashTarget.X = std::clamp(at.X, ground->m_minX, ground->m_maxX);
        m_dashTarget.Z = std::clamp(at.Z, ground->m_minZ, ground->m_maxZ);
    }
    vec3 way = m_dashTarget - GetPosition();
    way.Y = 0;
    m_dashWay = CtlUnit(way);
}

// Reached or passed: nothing of the way is left ahead of the fish.
bool Hero::DashTargetReached() const
{
    vec3 left = m_dashTarget - GetPosition();
    left.Y = 0;
    // Overshooting needs no tolerance: on the way +Z with the target at 100, a fish at 103 has -3
    // left and has arrived. A target equal to the start gives a zero direction, so the product is
    // 0 and the dash ends at once.
    return left.dotProduct(m_dashWay) <= 0.0f;
}

void Hero::ShowTouchEffect(const vec3& at)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects)
        return;
    // One touch effect exists at a time, so the old one is removed before its handle is
    // overwritten. A negative handle means there is none.
    if (m_touchEffect >= 0)
        effects->DestoryEffectInstance(m_touchEffect);
    m_touchEffect = effects->CreateEffectInstance("Effects/didiver/player/touch.beff");
    if (m_touchEffect < 0)
        return;
    effects->SetPosition(m_touchEffect, at);
    effects->SetVisible(m_touchEffect, true);
    effects->SetDestroyWhenFinish(m_touchEffect, true);
}

void Hero::Update_GameController_Solution()
{
    if (IsDashGameMode())
        return;
    const int key = CTouchPad::joyStickKeycode;
    // Buttons act on a change of the key code, not while held; otherwise the speed-up would switch
    // on and off every frame.
    if (key != m_controllerKey) {
        if (key & 0x10) {
            if (m_speedUpRunning && GetEnergyCost() >= 1)
                EndSpeedUp();
            else
                SpeedUp();
        }
        if (key & 0x20)
            AutoUseGameItem();
        if (key & 0x80) {
            // StopMove runs with the stick flag turned off, and the old value is put back
            // afterwards, so the stop does not change whether the stick is in use.
            const bool stick = CTouchPad::isJoyStickEnable;
            CTouchPad::isJoyStickEnable = false;
            StopMove();
            CTouchPad::isJoyStickEnable = stick;
        }
        m_controllerKey = key;
    }
    if (!CTouchPad::isJoyStickEnable)
        return;
    const vec3 d = CtlUnit(vec3(CTouchPad::m_JoyStick_Data[0], 0, CTouchPad::m_JoyStick_Data[1]));
    m_steerAngle = std::atan2(d.X, d.Z) - kCtlHalfPi;
    if (!m_moving || d != m_moveDir)
        StartMovingAlong(d);
}

// Held keys are added up into one direction, so opposite keys cancel and right with up gives the
// diagonal (1, 1). m_keySteering tells the touch schemes, through KeepsSwimming, to leave the fish
// alone.
void Hero::UpdateMove_Keys()
{
    // Operations 1 to 8: up, down, right, left, then up-left, up-right, down-left, down-right.
    static const int kWays[8][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    if (m_ctrlType == MOVE_TO_TARGET_DIR || m_ctrlType == MOVE_DEVICE_MOTION || IsDashGameMode()) {
        m_keySteering = false;
        return;
    }
    int right = 0, up = 0;
    for (int op = 1; op <= 8; ++op) {
        if (CtlKeyHeld(op, 0)) {
            right += kWays[op - 1][0];
            up += kWays[op - 1][1];
        }
    }
    // While locked, m_keySteering keeps its value, so keys released during the lock still lead to
    // a stop once it ends.
    if (_b_lock_move)
        return;
    if (right == 0 && up == 0) {
        // Stops once, on the frame the keys are let go. With no key steering before, the fish may
        // be under touch control and must not be stopped here.
        if (m_keySteering && !_g_auto_move)
            StopMove();
        m_keySteering = false;
        return;
    }
    m_keySteering = true;
    const float angle = NormAngle(static_cast<float>(right), static_cast<float>(up));
    const vec3 d = CtlSteerDirection(angle);
    if (m_moving && d == m_moveDir)
        return;
    m_steerAngle = angle;
    StartMovingAlong(d);
}

void Hero::DisplayTouchEffect(int dt)
{
    const bool touching = CTouchPad::IsPadTouched();
    // m_pressMs above 0 remembers a press, so the frame after a release still gets through to hide
    // the effect and reset the time. Later idle frames end here.
    if (!touching && m_pressMs == 0)
        return;
    EffectManager* effects = EffectManager::s_instance.get();
    int x = 0, y = 0;
    vec3 at;
    const bool onScene = CTouchPad::GetLastTouchPoint(0, x, y) && ScenePoint(x, y, at);
    // The mark disappears as soon as the finger leaves the scene or moves over the interface, even
    // though it is still down.
    if ((!onScene || _move_on_UI) && effects && m_touchEffect >= 0)
        effects->SetVisible(m_touchEffect, false);
    if (touching) {
        m_pressMs += dt;
        return;
    }
    if (effects && m_touchEffect >= 0)
        effects->SetVisible(m_touchEffect, false);
    m_pressMs = 0;
}

