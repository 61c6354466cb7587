/*
 * Moves a player's fish and reacts to what it hits. UpdateNormalMoving is the centre: it takes
 * either the plain straight-line step or the physics step, where speed is worked out, collisions
 * are tested and UpdateRebound may redirect the fish before the physics finishes. The stop timer
 * ties several methods together: UpdateStopCounter advances it, GetUnitSpeed turns it into a
 * fading speed, and SyncPosition clears it when the fish has speed. PredictMove steers from
 * movement records instead of placing the fish.
 */
#include "Game/game/entities/Actors/Player.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/data/MoveInfo.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Milliseconds PredictMove looks ahead; with its 0.001 factor, a record of speed 6 is projected 6
// units onward.
const unsigned Player::STATE_HEART_TIME = 1000;

namespace {

void OneShotEffect(const char* path, const eng::core::vector3d<float>& at)
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!effects)
        return;
    const int handle = effects->CreateEffectInstance(path);
    if (handle < 0)
        return;
    effects->SetPosition(handle, at);
    effects->SetVisible(handle, true);
    // No handle is kept for the caller, so the effect has to remove itself when it ends.
    effects->SetDestroyWhenFinish(handle, true);
}
} // namespace

Player::Player(int kind) : GameUnit(kind)
{
    // The item array has no initializer of its own, so without this fill its slots would hold
    // garbage until item data arrives.
    std::fill(std::begin(m_items), std::end(m_items), -1);
    SetMovingStatus(false);
}

Player::~Player()
{
    DestroyAuraEffects();
    DropTombstoneEffect();
    ReleasePlayerRings();
}

void Player::Update(int dt)
{
    GameUnit::Update(dt);
    // Without a server object or ground the fever clock simply runs. It may overshoot: 10 ms left
    // with dt 16 becomes -6, and a negative value is not counted down further until SetLevel sets
    // a new time.
    const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
    // Only a pause that holds the units (its second flag) holds the fever clock.
    if (!(ground && ground->m_pauseWithSafeRing) && m_levelFeverTime >= 0)
        m_levelFeverTime -= dt;
    UpdatePlayerAuraEffect(dt);
}

void Player::UpdatePosition(int dt)
{
    GameUnit::UpdatePosition(dt);
}

void Player::PredictMove(MoveInfo& info, int)
{
    vec3 dir(info.dirX, info.dirY, info.dirZ);
    const float len = dir.getLength();
    // A record without direction cannot be normalized; its speed is zeroed in the caller's record
    // too, and the prediction stays at the recorded position.
    if (len == 0)
        info.speed = 0;
    else
        dir /= len;
    const vec3 predicted =
        vec3(info.x, info.y, info.z) + dir * (static_cast<float>(STATE_HEART_TIME) * info.speed * 0.001f);
    SetRotateY(info.yaw);
    SetRotatePitch(0);
    // The heading runs from where the fish is now, so drift is steered away rather than snapped.
    // With the fish at (3, 0, -4) and the prediction at (6, 0, 0), the offset (3, 0, 4) normalizes
    // to (0.6, 0, 0.8).
    vec3 d = predicted - GetPosition();
    d.Y = 0;
    if (d.getLength() != 0)
        d.normalize();
    SetSpeedDirection(d);
}

float Player::GetUnitSpeed() const
{
    if (m_auraHold[0] || m_auraHold[1] || HasOneOfFlag(UNIT_STATE_FLAGS, 0x16))
        return 0;
    float s = m_unitSpeed;
    // After a stop the speed fades linearly: a quarter of stopTime gone turns 8 into 6. The timer
    // grows by whole frames and can pass stopTime, making the factor negative, hence the clamp
    // below.
    if (!m_straightMove)
        s = s * (stopTime - static_cast<float>(m_stopTimer)) / stopTime;
    return s < 0 ? 0 : s;
}

void Player::SetLevel(int level)
{
    GameUnit::SetLevel(level);
    m_levelFeverTime = GetScaledFeverTime(level);
}

void Player::SyncPosition(const vec3& position, const vec3& face, const vec3& moveDir, float speed, float sprint,
                          bool moveState, INetPacket& packet)
{
    GameUnit::SyncPosition(position, face, moveDir, speed, sprint, moveState, packet);
    // A fish still under way must not keep an old fade, or GetUnitSpeed would go on slowing it.
    if (GetSpeed() > 0)
        m_stopTimer = 0;
}

void Player::PreTeleport()
{
    ++m_teleports;
    m_forceGroundUpdate = true;
    SetPrimAnm(nullptr);
    SetSecAnm(nullptr);
    m_targetGuid = 0;
    m_enemies.clear();
    m_pStateMgr->SetState(0x98, 0);
}

void Player::SetMovingStatus(bool moving)
{
    // Repeated reports of the same status stop here, so the dash trace, the sound and the immortal
    // effect react to changes alone.
    if (moving == m_moving)
        return;
    if (IsDashGameMode()) {
        if (moving && m_pModel && !m_speedTrace && m_speedTraceHandle <= 0 && AnimTraceMgr::s_instance) {
            m_speedTraceHandle = AnimTraceMgr::s_instance->StartAnimTrace("model/npc/creature/bigenzoom.bdae", 0,
                                                                          false, nullptr, nullptr);
            m_speedTrace = true;
        }
        const PlayGround* ground = m_pPlayGround;
        if (ground && ground->m_matchBegun) {
            if (moving)
                Play3DSfx(21);
            m_immortalEffect = !moving;
        }
    }
    m_moving = moving;
}

// ---- the movement step ----

float Player::SpeedWithTrace(float speed, int left)
{
    // With speed 5, 300 ms left gives 0, 250 ms gives 10, and 0 ms gives 5 again.
    if (left > 250)
        return 0;
    if (left >= 1)
        return speed * 2;
    return speed;
}

void Player::UpdateStopCounter(int dt)
{
    if (m_moving) {
        m_stopTimer = 0;
        return;
    }
    // A timer that has run out returns here, which limits the stop message to one per stop; moving
    // again rearms it.
    if (static_cast<float>(m_stopTimer) >= stopTime)
        return;
    m_stopTimer += dt;
    if (static_cast<float>(m_stopTimer) >= stopTime && IsLocalHero())
        SendMoveMessage();
}

void Player::UpdateStraightMove(int dt)
{
    m_physics.preUpdate(static_cast<float>(dt));
    const vec3 at = GetPosition();
    vec3 toTarget = m_moveTarget - at;
    // On the target itself the old direction is kept, avoiding a division by zero; the overshoot
    // test below then holds the fish in place.
    if (toTarget.getLength() != 0)
        m_moveDir = toTarget / toTarget.getLength();
    const float step = static_cast<float>(dt) * (GetUnitSpeed() * m_speedFactor) * 0.001f;
    const vec3 delta = m_moveDir * step;
    // A step longer than the remaining way lands on the target: with 3 units left and a step of 5,
    // the fish does not swim past. Comparing squared lengths gives the same order.
    const vec3 next = delta.getLengthSQ() > toTarget.getLengthSQ() ? m_moveTarget : at + delta;
    SetPosition(next);
    vec3 facing = delta;
    if (facing.getLength() != 0)
        facing.normalize();
    SetDirection(facing, 0);
}

bool Player::UpdateNormalMoving(int dt)
{
    if (m_bDead || m_gone || m_hasMoveTarget)
        return false;
    if (m_straightMove) {
        UpdateStraightMove(dt);
        return false;
    }
    // Counting comes before GetUnitSpeed so that this step already uses the updated fade.
    UpdateStopCounter(dt);
    float speed = GetUnitSpeed() * m_speedFactor;
    if (m_speedTrace) {
        int handle = m_speedTraceHandle;
        const int left = AnimTraceMgr::s_instance ? AnimTraceMgr::s_instance->GetLeftTime(handle) : m_speedTraceLeft;
        speed = SpeedWithTrace(speed, left);
    }
    m_physics.speedDirection = m_moveDir;
    m_physics.speed = speed;
    m_physics.preUpdate(static_cast<float>(dt));
    const bool collisionBefore = m_forceCollision;
    if (!m_skipCollision) {
        // The rebound consumes the collision result and rewrites the physics positions, so both
        // calls belong between preUpdate and postUpdate.
        UpdateCollision(false, false);
        UpdateRebound();
    }
    m_physics.postUpdate(static_cast<float>(dt));
    const Game* game = Game::getInstance();
    if (!game || !game->GetLGM()) {
        m_physics.position.Y = _ground_y;
        m_physics.nextPosition.Y = _ground_y;
    }
    m_forceGroundUpdate = false;
    if (m_escapeGuid)
        UpdateEscape(dt);
    else if (m_chaseGuid)
        UpdateChase(dt);
    SetDirection(FacingTarget(), 0);
    ArriveAtGlide(dt, speed);
    // True when this step changed the force-collision flag, for instance when a wall rebound
    // cleared it.
    return m_forceCollision != collisionBefore;
}

eng::core::vector3d<float> Player::FacingTarget() const
{
    // A zero move direction (never steered) leaves the facing as it is.
    return (IsLocalHero() || m_freeMotion) && m_moveDir != eng::core::vector3d<float>() ? m_moveDir
                                                                                        : GetDirectionTar();
}

// ---- rebounds ----

bool Player::ReboundOnGoalWall(const vec3& normal)
{
    const ObjectMgr* mgr = ObjectMgr::s_instance.get();
    Player* focus = mgr ? const_cast<ObjectMgr*>(mgr)->GetFocusHero() : nullptr;
    // Truncation demands a unit normal lying fully along Z: 0.98 becomes 0 and is refused, so
    // slanted walls take the ordinary bounce.
    if (focus != this || !IsDashGameMode() || std::fabs(std::trunc(normal.Z)) != 1.0f)
        return false;
    const int gain = g_hero_newest_score - g_hero_score_before_move;
    if (gain > 0) {
        if (FontMgr* fonts = FontMgr::s_instance.get()) {
            char text[128];
            const char* format = CStringManager::GetString(1209);
            FillText(text, sizeof(text), format ? format : "%d", {gain});
            fonts->autoDraw2dText(text, {SCREEN_WIDTH * 0.5f, SCREEN_HEIGHT * 0.2f, 0}, eng::video::SColor(0xFF00FFFF),
                                  18, 0.75f, 3, FontMgr::FONT_TTF, FONT_STYLE_SHADOW,
                                  eng::video::SColor(0xFF000000), false, 0);
        }
    }
    m_gamepadMove = false;
    m_moveDir = normal;
    SetDirection(normal, 0);
    return true;
}

void Player::UpdateRebound()
{
    if (!m_slide || !m_collision.hit)
        return;
    // Clearing the flag makes each hit count once; a hit that is not a wall is dropped without a
    // bounce.
    m_collision.hit = false;
    if (!m_collision.wall)
        return;
    m_collision.wall = false;
    m_forceCollision = false;
    m_physics.position = m_collision.contact;
    m_physics.nextPosition = m_collision.reflected;
    vec3 n = m_collision.normal;
    if (n.getLength() != 0)
        n.normalize();
    if (ReboundOnGoalWall(n))
        return;
    if (CGamePhysics* physics = CGamePhysics::s_instance.get()) {
        _Intersect_Info hit;
        hit.point.Z = 1.0f;
        // The path from the fish to the reflected point may itself cross a goal wall, which also
        // sends the fish straight back. Its normal is flattened first: (0, 0.6, 0.8) becomes (0,
        // 0, 1) and passes the goal test.
        if (physics->_IntersectTestLine(GetPosition(), m_physics.nextPosition, m_physicsFlags, this, &hit, false, false,
                                        false, GetPhysicsLevel())) {
            vec3 h = hit.normal;
            h.Y = 0;
            if (h.getLength() != 0)
                h.normalize();
            if (ReboundOnGoalWall(h))
                return;
        }
    }
    MoveTo(m_collision.reflected, false, true, 0);
    Play3DSfx(83);
    OneShotEffect("Effects/didiver/player/wave.beff", GetPosition());
}
