/*
 * Runs the local player's fish each frame: steering is let through only when control, holds and
 * the state of the match allow it, then the inherited update runs, and last the movement is
 * reported. Reports run on two separate clocks, one counting ticks of server time and one counting
 * elapsed milliseconds, the second being restarted when a packet has really gone out. The position
 * step is the inherited one, fed by the speed computed here and then held to the arena's bounds.
 * The steering scheme is shared state whose changes also switch the device's motion sensing.
 */
#include "Game/game/entities/Actors/Hero.h"

#include "Game/engine/3d/Model.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/entities/Actors/ItemStorage.h"

#include "Game/Network/CGameSession.h"
#include "Game/engine/CTouchPad.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/strings/TextFiller.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/LocalConfig.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "vkrn_client/GameServerSession.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {
constexpr uint16_t kLandingCode = 340;
constexpr const char* kGuideModel = "model/item/guide/guide.bdae";
constexpr float kHeroPi = 3.14159265f;

// Brings an angle difference into (-range, range].
float HeroWrap(float a, float range)
{
    // The remainder lies in [-range, range], and the lower end is moved to the upper so that each
    // angle has one form. With a range of pi, 3.5 becomes 3.5 - 6.283 = -2.783.
    a = std::remainder(a, 2 * range);
    return a <= -range ? a + 2 * range : a;
}

// The unit's own ground comes first and the registry's stands in until it is set. The result is
// null when there is neither, and callers must check it.
PlayGround* HeroPlayGround(const GameUnit& unit)
{
    if (unit.m_pPlayGround)
        return unit.m_pPlayGround;
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}
} // namespace

Hero::Hero(int kind) : Player(kind), m_itemStorage(std::make_unique<ItemStorage>(this))
{
    SetFlag(1, 2);
    int type = 0;
    CGameSession* session = CGameSession::s_instance.get();
    if (session) {
        const std::string key = FillText("%s_move_ctrl_type", {session->m_client.GetCurUser().m_userId.m_id});
        char value[16];
        // The scheme is stored per user. With no session or no stored value it stays 0, and atoi
        // also gives 0 for text that is not a number.
        if (CLocalConfig::GetLocalConfig(key.c_str(), value))
            type = std::atoi(value);
    }
    // No scheme has the number -1, so ApplyCtrlType sees the stored one as a change and switches
    // motion sensing on if it needs it.
    m_ctrlType = -1;
    ApplyCtrlType(type);
    m_preferredCtrlType = type;
    char roll[16], pitch[16];
    // The reference angles are stored in whole degrees and kept in radians: 45 becomes about
    // 0.785. Without a stored roll the present reference stays untouched; without a pitch only the
    // pitch falls back to 0.
    if (type == MOVE_DEVICE_MOTION && CLocalConfig::GetLocalConfig("move_ctrl_devicemotion_ref_roll", roll)) {
        CTouchPad::m_deviceAttitudeEularAngleRefer[0] = std::atoi(roll) * 0.017453292f;
        const bool hasPitch = CLocalConfig::GetLocalConfig("move_ctrl_devicemotion_ref_pitch", pitch);
        CTouchPad::m_deviceAttitudeEularAngleRefer[1] = hasPitch ? std::atoi(pitch) * 0.017453292f : 0.0f;
        CTouchPad::m_deviceAttitudeEularAngleRefer[2] = 0;
    }
    m_control = true;
    SetMovingStatus(false);
    // Nothing to report before the first move: the facing counts as sent.
    UpdateRotationY();
    UpdateRotationPitch();
    InitMoveInfo(m_lastSent);
    // The landing marker shows only where an item is thrown.
    m_guide = LoadHiddenSceneModel(kGuideModel);
}

Hero::~Hero()
{
    // The device's motion is read for this hero's steering only: it stops with the hero.
    if (m_ctrlType == MOVE_DEVICE_MOTION)
        CTouchPad::EnableDeviceMotion(false);
    ReleaseSceneModel(m_guide);
}

void Hero::LoadModelsAndAnimations()
{
    Player::LoadModelsAndAnimations();
    if (m_pModel)
        m_pModel->SwitchModelLOD(0);
}

void Hero::Render()
{
    Player::Render();
    RenderDebugInfo();
}

void Hero::RenderDebugInfo()
{
    FontMgr* fonts = FontMgr::s_instance.get();
    if (!g_show_debug_info || !m_immortal || !fonts)
        return;
    // Adding 1 before the cut keeps the count from showing 0 while time is left: 400 ms shows 1
    // and 2500 ms shows 3.
    const std::string seconds = std::to_string(int(float(m_immortalLeft) * 0.001f + 1));
    const eng::core::position2d<int> at(int(scaling_X * 240), int(scaling_Y * 160));
    fonts->drawText2d(seconds.c_str(), at, eng::video::SColor(0xFF00FF00u), 16, 1.5f, FontMgr::FONT_TTF,
                      FONT_STYLE_OUTLINE, eng::video::SColor(0xFF000000u), false, false, nullptr, true);
}

// Motion sensing is touched only on a real change, so repeating the current scheme, as BindHud
// does, costs nothing. The old scheme must still be in m_ctrlType during the comparison, so it is
// overwritten last.
void Hero::ApplyCtrlType(int type)
{
    if (type != m_ctrlType) {
        if (type == MOVE_DEVICE_MOTION)
            CTouchPad::EnableDeviceMotion(true);
        else if (m_ctrlType == MOVE_DEVICE_MOTION)
            CTouchPad::EnableDeviceMotion(false);
    }
    m_ctrlType = type;
}

void Hero::SetMoveCtrlSolution(int type)
{
    ApplyCtrlType(type);
    // A scheme set during a dash mode applies at once but does not replace the player's
    // preference.
    if (!IsDashGameMode())
        m_preferredCtrlType = type;
}

// Under MOVE_TO_TARGET_DIR a request to take control away is ignored, except for an observer.
void Hero::SetControl(bool on)
{
    m_control = on || (m_ctrlType == MOVE_TO_TARGET_DIR && !IsGameObserver());
}

void Hero::SetMovingStatus(bool moving)
{
    Player::SetMovingStatus(moving);
    // UpdateMoveheart reads this state to tell a standing hero from a swimming one, so it has to
    // change together with the moving flag.
    m_pStateMgr->SetState(moving ? MOVEMENT_STATE_FORWARD : MOVEMENT_STATE_STOP, 0);
}

// ---- the frame ----

void Hero::Update(int dt)
{
    if (IsGameObserver()) {
        m_control = false;
        SetVisible(false);
    }
    PlayGround* ground = HeroPlayGround(*this);
    if (!ground)
        return;
    // The timer runs through all unpaused overtime, but a level is taken from it only while one of
    // the four effects is on. The division drops the fraction and the level ends at 8: with an
    // increase time of 5000, 12000 ms gives level 2. When the effect ends the last level stays.
    if (ground->m_inOverTime && !ground->m_paused) {
        m_speedSetMs += dt;
        if (HasEffect(14) || HasEffect(15) || HasEffect(73) || HasEffect(76))
            m_speedLevel = std::min(m_speedSetMs / _speedSetIncreaseTime, 8);
    }
    if (!IsDashGameMode() && CTouchPad::joyStickKeycode != m_controllerKey && (CTouchPad::joyStickKeycode & 0x40))
        ui::Hud().SpecialItemKeyPressed();
    // The holds here are the ones that make GetUnitSpeed return 0. A held hero is not steered and
    // is stopped if still moving; a pause alone blocks the steering without stopping it.
    const bool held = m_auraHold[0] || m_auraHold[1] || HasOneOfFlag(UNIT_STATE_FLAGS, 0x16);
    if (m_control && !held && ground->Playing() && !ground->m_paused && !m_gamepadBlocked) {
        UpdateGamePad(dt);
        ui::Hud().HeroSteered();
    } else if (held && m_moving) {
        StopMove();
    }
    // The senders follow the inherited update so that they report the state this frame leaves
    // behind.
    Player::Update(dt);
    UpdateThrowItemAciton();
    UpdateMoveheart(dt);
    SendMoveOnTick();
    if (IsGameObserver()) {
        StopRenderName();
        // A watcher whose followed fish went away follows the next one.
        if (ObjectMgr* objects = ObjectMgr::s_instance.get(); objects && !objects->GetFocusUnit())
            SwitchToNextFocusPlayer(0);
    } else {
        UpdateUnitName();
    }
}

void Hero::SendMoveOnTick()
{
    const Game* game = Game::getInstance();
    if (!game)
        return;
    // Server time is cut into whole ticks and one report goes out per tick unless one is forced.
    // With a tick of 1000, times 5000 to 5999 all give 5 and the next report waits for 6000. A
    // clock that steps back sends nothing until it passes the last tick.
    const uint32_t t = static_cast<uint32_t>(static_cast<uint64_t>(game->GetServerTime()) / STATE_HEART_TIME);
    if (t <= m_moveSecond && !m_forceSend)
        return;
    m_moveSecond = t;
    m_forceSend = false;
    // A hero that has stopped but is still gliding out, its timer between 1 and stopTime, is
    // reported with its target as if it moved towards one.
    const bool easing = !m_moving && m_stopTimer >= 1 && static_cast<float>(m_stopTimer) <= stopTime;
    if (m_moveWithTarget || easing)
        SendMoveWithTargetMessage();
    else
        SendMoveMessage();
}

// Two reasons to report: a full heartbeat interval while moving or forced, or a marked turn more
// than 100 ms after the last report. The counters are not reset here but in OnHeartbeatSent, so
// without a session the attempt is repeated next frame.
void Hero::UpdateMoveheart(int dt)
{
    m_turnMs += dt;
    const bool standing = m_pStateMgr->GetState(STATE_TYPE_MOVEMENT) == MOVEMENT_STATE_STOP;
    if (!standing || m_forceHeartbeat) {
        m_heartbeatMs += dt;
        if (m_heartbeatMs >= static_cast<int>(STATE_HEART_TIME)) {
            UpdateRotationY();
            UpdateRotationPitch();
            if (CGameSession* session = CGameSession::s_instance.get())
                session->SendPlayerState(m_pStateMgr->GetCurrentFullState(), this, true);
            // Leaving here keeps one frame from sending both a heartbeat and a turn.
            return;
        }
    }
    if (m_turnMs <= 100)
        return;
    UpdateRotationY();
    UpdateRotationPitch();
    // Wrapping avoids false turns at the seam: a yaw of 3.1 against a sent -3.1 differs by 6.2,
    // which wraps to about -0.083. The limits below are 10 degrees of yaw and 5 of pitch.
    const float dy = HeroWrap(GetRotationY() - m_lastSent.yaw, kHeroPi);
    const float dp = HeroWrap(GetRotationPitch() - m_lastSent.pitch, kHeroPi / 2);
    bool turned = std::fabs(dy) > 0.17453294f || std::fabs(dp) > 0.08726647f;
    if (!standing && IsMoving() && std::fabs(m_steerAngle - m_lastSentSteer) > 5.0f)
        turned = true;
    if (turned)
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendStartTurn(this);
}

// Later turns are measured against what was really sent, so slow turning adds up until it passes a
// limit instead of being lost between frames.
void Hero::OnHeartbeatSent(const MoveInfo& sent)
{
    m_lastSent = sent;
    m_lastSentSteer = m_steerAngle;
    m_heartbeatMs = 0;
    m_turnMs = 0;
}

void Hero::SendLandingOnGround()
{
    MoveInfo info;
    InitMoveInfo(info);
    if (CGameSession* session = CGameSession::s_instance.get()) {
        CNetPacket<64> out(kLandingCode);
        info.write(out);
        session->SendGamePacket(out);
    }
    // The landing packet counts as a report for both clocks, while m_lastSent keeps the earlier
    // record and turns are still measured from that.
    m_heartbeatMs = 0;
    m_turnMs = 0;
}

// The status changes before the message is sent, so that the server is told of the stop. While the
// joystick is enabled the call does nothing.
void Hero::StopMove()
{
    if (!m_moving || CTouchPad::isJoyStickEnable)
        return;
    SetMovingStatus(false);
    SendMoveMessage();
    EndSpeedUp();
    ui::Hud().HidePullPad();
}

void Hero::UpdatePosition(int dt)
{
    PlayGround* ground = HeroPlayGround(*this);
    if (!ground)
        return;
    const vec3 before = GetPosition();
    // After the match ends the fish may still swim for the first part of the slow motion, until
    // the camera control time is reached.
    if (ground->Playing() || (ground->m_gameOver && ground->m_slowMotionTime < _i_client_camera_control_time))
        Player::UpdatePosition(dt);
    KeepInArena(*ground, before);
}

void Hero::KeepInArena(const PlayGround& ground, const vec3& before)
{
    // Bounds with no extent mean that no arena is set, and the fish is left free. The negated
    // comparisons also catch values that are not numbers, and std::clamp needs its lower bound not
    // above the upper.
    if (!(ground.m_minX < ground.m_maxX) || !(ground.m_minZ < ground.m_maxZ))
        return;
    // The arena's edge holds the fish as a wall would: it slides along, its way unchanged. A fish
    // put outside (the server places it) is not pulled in; it only cannot swim out.
    if (before.X < ground.m_minX || before.X > ground.m_maxX || before.Z < ground.m_minZ || before.Z > ground.m_maxZ)
        return;
    const vec3 at = GetPosition();
    vec3 held = at;
    // Each axis is held on its own, which gives the sliding: with X limited to 50, a step from
    // (49, 10) to (52, 13) in x and z ends at (50, 13). Height is not limited here.
    held.X = std::clamp(at.X, ground.m_minX, ground.m_maxX);
    held.Z = std::clamp(at.Z, ground.m_minZ, ground.m_maxZ);
    if (held != at)
        SetPosition(held);
}

// Supplies the speed that UpdateNormalMoving multiplies by the sprint. A hold of any kind gives 0
// before the tables are looked at.
float Hero::GetUnitSpeed() const
{
    if (m_auraHold[0] || m_auraHold[1] || HasOneOfFlag(UNIT_STATE_FLAGS, 0x16) || m_gamepadBlocked)
        return 0;
    const int level = ClampLevelIndex(m_level);
    float s = (m_level == 0 && !m_creatureFlag) ? _speed_item : _fishSpeed[level];
    // Update limits the level only from above, so both ends are held here before it indexes the
    // table.
    const int speedLevel = m_speedLevel < 0 ? 0 : (m_speedLevel > 8 ? 8 : m_speedLevel);
    s *= _speedLevels[speedLevel];
    // The speed fades in a straight line as the stop timer runs: a quarter of the way through
    // stopTime, 4 becomes 3. Past stopTime the factor turns negative, which the check below cuts
    // to 0. Movement towards a target does not fade.
    if (!m_moveWithTarget)
        s = s * (stopTime - static_cast<float>(m_stopTimer)) / stopTime;
    if (s < 0)
        s = 0;
    // The attribute works in thousandths, so 1200 makes the fish a fifth faster, while 0 leaves
    // the speed alone instead of stopping it.
    if (_b_active_attribute && m_attributeSpeed != 0)
        s = s * static_cast<float>(m_attributeSpeed) / 1000.0f;
    return s;
}

// Half the round trip the platform client measures with its keep-alives (0 before the first).
int Hero::GetPing() const
{
    // With no session the largest int is returned, so the connection ranks as slower than a
    // measured one; a session without a game server gives 0. A round trip of 90 gives 45.
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return 0x7FFFFFFF;
    const vkrn::GameServerSession* server = session->m_client.GetGameServerSession();
    return server ? int(server->GetRoundTrip() / 2) : 0;
}
