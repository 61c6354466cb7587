/*
 * Drives one thrown item from launch to removal. The constructor turns the item's row into flight
 * values, loads the model and starts the throw's effects; after that each UpdateBullet() call runs
 * one frame in a fixed order: bounce, flight, rest, end, hit, model. Flight and rest look for a
 * unit through CheckHitUnit(), and the unit found goes to BulletHit(), which applies the team
 * rules before ReportHit() sends anything. Finish() only sets a flag; the object lives on while
 * its end effect plays, and m_explosionElapsed, restarted at that moment, widens the reach and
 * weakens the hit.
 */
#include "Game/game/entities/Actors/GameItemBullet.h"

#include "Game/Network/CGameSession.h"
#include "Game/data/SoundRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/engine/physics/PhysicsGeom.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cmath>
#include <string>

// Milliseconds over which Land() spreads the change from the thrown scale to the target scale.
int _default_landed_time = 500;
// Milliseconds in which Reach() grows from the start radius to the full one. Both times are
// divisors, so their users raise them to at least 1.
int _default_explosion_effect_time = 700;
float _default_explosion_effect_radius = 8.0f;
float _default_explosion_effect_start_radius = 0.0f;

namespace {
using BulletVec = eng::core::vector3d<float>;

// Height is ignored, so an arc's climb does not use up its range.
float BulletFlatDistance(const BulletVec& a, const BulletVec& b)
{
    const float dx = a.X - b.X;
    const float dz = a.Z - b.Z;
    return std::sqrt(dx * dx + dz * dz);
}

// A zero vector comes back unchanged instead of being divided by zero; callers such as
// UpdateModel() then see a direction of 0, 0.
BulletVec BulletNormalised(BulletVec v)
{
    const float length = v.getLength();
    return length > 0 ? v * (1.0f / length) : v;
}

// Without a running game the mode is 0, which matches none of the modes tested here.
int BulletGameMode()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return game ? game->GetGameModeID() : 0;
}

// The modes in which big fish slow bullets and reach further.
bool BulletBigFishMode(int mode)
{
    return mode == 27 || mode == 28 || mode == 30 || mode == 36;
}

// Looked up afresh by GUID on each use, since the shooter may leave while its bullet is still
// under way. Callers must accept null.
GameUnit* BulletShooter(uint64_t guid)
{
    return dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(guid));
}
} // namespace

GameItemBullet::GameItemBullet(uint64_t shooter, int item, const vec3& start, const vec3& scale, const vec3& dir,
                               const NPCPrototype* row, unsigned bulletId, float speed)
    : GameUnit(KIND_UNIT), m_shooterGuid(shooter), m_proto(row), m_itemId(item), m_pos(start), m_origin(start),
      m_dir(dir), m_flightDir(dir), m_scale(scale), m_bulletId(0)
{
    Init(row, speed);
    m_bulletId = bulletId;
}

// Only the flight effect needs releasing: the end effect was created as a one-shot that destroys
// itself when finished.
GameItemBullet::~GameItemBullet()
{
    ReleaseFlightEffect();
    if (ObjectMgr* mgr = ObjectMgr::s_instance.get())
        mgr->RaiseCollisionChanged();
}

// Order matters: the row's numbers come first, then the flight derived from them, then model,
// effects and animation, which read m_pos, m_scale and m_range. A null row leaves the member
// defaults, so the bullet lies still without a model.
void GameItemBullet::Init(const NPCPrototype* row, float speed)
{
    if (row) {
        // Bit 0 selects enemies as targets, bits 2-3 the flight mode, bit 6 keeps the flight
        // effect after landing, bits 8-9 the physics mode. Flags of 0x45, for example, give an
        // enemy-hitting slide that keeps its effect.
        const uint32_t flags = row->flags;
        m_hitsEnemies = (flags & 1u) != 0;
        m_flightMode = int((flags >> 2) & 3u);
        m_physicsMode = int((flags >> 8) & 3u);
        m_keepFlightEffect = (flags & 0x40u) != 0;
        // Row columns hold hundredths: a speed of 500 becomes 5 units per second. A speed passed
        // in goes through the same scaling, and 0 counts as given.
        m_speed = (speed >= 0 ? speed : float(row->c41)) * 0.01f;
        m_range = float(row->c42) * 0.01f;
        m_effectKind = int(row->c6_9[0]);
        m_lifetime = int(row->c21_28[0]);
        const vec3 thrown = m_scale.X > 0 ? m_scale : vec3(1, 1, 1);
        // The column is a percentage of the thrown scale: thrown at 2 with 150 gives 3. A result
        // that is not positive falls back to 1.
        m_targetScale = thrown * (row->c34_35[1] * 0.01f);
        if (!(m_targetScale.X > 0))
            m_targetScale = vec3(1, 1, 1);
    }
    // With no range in the row, m_dir holds the landing point rather than a direction. It is kept
    // as m_target, and range and flat direction are worked out from it.
    if (m_range == 0) {
        m_target = m_dir;
        m_range = BulletFlatDistance(m_origin, m_target);
        m_dir = BulletNormalised(vec3(m_target.X - m_origin.X, 0, m_target.Z - m_origin.Z));
    }
    // Solves a parabola that returns to its starting height after t seconds. Range 10 at speed 5
    // gives t = 2, m_accel = -10 and m_vy = 10, so the peak is 5, half the range. The range test
    // keeps t from being 0.
    if (m_speed > 0 && m_range > kLandedRange) {
        const float t = m_range / m_speed;
        m_accel = -4.0f * m_range / (t * t);
        m_vy = -0.5f * m_accel * t;
    }
    // An arc without range has landed where it starts (no 0/0 in its flight).
    if (m_flightMode == FLIGHT_ARC && !(m_range > kLandedRange))
        m_landed = true;
    if (row)
        LoadBulletModel(*row);
    // The team is remembered because Reaches() needs it even after the shooter is gone; it stays
    // -1 if the shooter is already missing.
    if (GameUnit* shooter = BulletShooter(m_shooterGuid))
        m_shooterTeam = shooter->GetTeamId();
    ShooterThrowEffect();
    SetPosition(m_pos);
    if (m_range > 0)
        m_flightEffect = ItemEffect(2, false);
    if (row)
        if (CTableCache<SoundSolution>* sounds = DatabaseMgr::GetTable<SoundSolution>())
            if (const SoundSolution* sound = sounds->GetEntry(int(row->c62_63[1])))
                m_soundSolution = *sound;
    PlayStateSound(1);
    SetSecAnm(m_range > 0 ? "fly" : "idle");
    if (m_pModel) {
        m_pModel->ForceUpdateBoundingBox();
        UpdateAnim(0);
    }
}

bool GameItemBullet::EndEffectAlive() const
{
    const EffectManager* effects = EffectManager::s_instance.get();
    return m_endEffect >= 0 && effects && effects->IsAlive(m_endEffect);
}

// Slots start at column 6 of the name block, so slot 2 reads c68_79[8]. With `once` the effect
// destroys itself when finished; otherwise the caller owns the handle and has to release it, as
// ReleaseFlightEffect() does.
int GameItemBullet::ItemEffect(int slot, bool once) const
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (!m_proto || !effects || slot < 0 || slot >= kItemEffectSlots)
        return -1;
    const std::string& file = m_proto->c68_79[6 + slot];
    if (file.empty())
        return -1;
    const int handle = effects->CreateEffectInstance(file.c_str());
    if (handle < 0)
        return -1;
    effects->SetPosition(handle, m_pos);
    effects->SetScale(handle, m_scale);
    effects->SetVisible(handle, true);
    effects->SetDestroyWhenFinish(handle, once);
    return handle;
}

// The range test on the item index comes first because the unit calls take it as it is.
void GameItemBullet::ShooterThrowEffect() const
{
    GameUnit* shooter = BulletShooter(m_shooterGuid);
    if (!shooter || m_itemId < 0 || m_itemId >= kGameItems)
        return;
    shooter->ReleaseItemEffect(m_itemId, 0);
    shooter->CreateGameItemEffect(m_itemId, 0, true);
}

// Resetting the handle makes a second call harmless: Land() may release the effect before the
// destructor does.
void GameItemBullet::ReleaseFlightEffect()
{
    if (m_flightEffect >= 0)
        if (EffectManager* effects = EffectManager::s_instance.get())
            effects->DestoryEffectInstance(m_flightEffect);
    m_flightEffect = -1;
}

void GameItemBullet::MoveFlightEffect()
{
    EffectManager* effects = EffectManager::s_instance.get();
    if (m_flightEffect < 0 || !effects)
        return;
    effects->SetPosition(m_flightEffect, m_pos);
    effects->SetScale(m_flightEffect, m_scale);
}

void GameItemBullet::PlayStateSound(int state)
{
    Play3DSfx(int(GetSoundIDByState(state)));
}

// The handle is kept because EndEffectAlive() uses it to decide how long the explosion lasts and
// when the object may go. If no effect could be made it is -1, and the explosion is over at once.
void GameItemBullet::ShowEnd()
{
    m_endEffect = ItemEffect(3, true);
    PlayStateSound(2);
}

void GameItemBullet::LoadBulletModel(const NPCPrototype& row)
{
    const std::string& file = row.c81_82[0];
    if (file.empty())
        return;
    auto* model = new Model();
    if (!model->LoadModel(file.c_str())) {
        LOG_W("Thrown item %d: model %s did not load", m_itemId, file.c_str());
        // The entity has not taken the model yet at this point, so it must be deleted here.
        delete model;
        return;
    }
    if (!row.c81_82[1].empty())
        model->ChangeTexture("item", ("texture/" + row.c81_82[1]).c_str());
    SetModel(model);
    SceneMgr* scene = Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
    if (scene)
        RegisterModel(scene->GetRootSceneNode());
    model->StopFade();
    model->SetVisible(true);
    UpdateModel(0);
}

// Called on each frame before the end; the GetPhysicsGeom() test makes the registration happen
// once. From then on UpdateModel() keeps the geometry at the bullet's scale.
void GameItemBullet::BecomeObstacle()
{
    if (m_physicsMode != 1 || GetPhysicsGeom() || !(m_flightMode == FLIGHT_LIE || m_landed))
        return;
    if (RegisterPhyiscs())
        UpdatePhysicsGeom(&m_scale);
}

// ---- queries ----

int GameItemBullet::MaxBounces(int item, const NPCPrototype& row)
{
    // The row's own count applies only if its column 40 is 1. The larger number wins: item 52 with
    // a row count of 5 bounces 5 times, with a count of 1 it bounces 3 times.
    const int own = row.c37_40[3] == 1 ? int(row.c6_9[1]) : 0;
    int least = 0;
    if (item == 54)
        least = 6;
    else if (item == 53 || item == 70 || item == 83)
        least = 1;
    else if (item == 52)
        least = 3;
    return std::max(least, own);
}

int GameItemBullet::TimingClassAt(int explosionElapsedMs)
{
    // Both limits are inclusive: 100 ms is class 2, 101 and 250 are class 1, 251 is class 0.
    return explosionElapsedMs <= 100 ? 2 : explosionElapsedMs <= 250 ? 1 : 0;
}

int GameItemBullet::PowerAt(float progress)
{
    // Falls in a straight line from 100 at the start to 10 at the end; progress 0.5 gives 55. The
    // floor also covers a progress above 1.
    return std::max(10, 100 - int(90.0f * progress));
}

float GameItemBullet::GetSize() const
{
    float size = 2.0f * m_scale.X;
    if (m_pModel) {
        const eng::core::aabbox3d<float> box = m_pModel->GetBoundingBox();
        // Half the diagonal of the model's box. The minimum of 2 keeps a tiny or empty box from
        // making the bullet impossible to touch.
        size = (box.MaxEdge - box.MinEdge).getLength() * 0.5f;
    }
    return std::max(size, 2.0f);
}

// Holds only for certain items in the big-fish modes, while the focus hero's team has a present
// fish of level 5 or more. It is worked out anew each frame, so the speed returns once that fish
// is gone.
bool GameItemBullet::SlowedThisFrame() const
{
    const int mode = BulletGameMode();
    const bool slowItem = (m_itemId >= 50 && m_itemId <= 54) || (m_itemId >= 77 && m_itemId <= 79);
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    PlayGround* ground = MatchPlayGround();
    if (!BulletBigFishMode(mode) || !slowItem || !mgr || !ground)
        return false;
    const int team = mgr->GetFocusHeroTeamId();
    for (const GameUnit* unit : ground->m_unitList)
        if (unit && unit->GetTeamId() == team && unit->GetLevel() >= 5 && !unit->m_gone)
            return true;
    return false;
}

float GameItemBullet::Reach() const
{
    // With the default values, 350 ms gives p = 0.5 and a radius of 4 at scale 1. Before the
    // explosion p is 0, leaving only the start radius.
    const float p = std::min(1.0f, float(m_explosionElapsed) / float(std::max(1, _default_explosion_effect_time)));
    float r = _default_explosion_effect_start_radius +
              p * (_default_explosion_effect_radius - _default_explosion_effect_start_radius) * m_scale.X;
    // A slide has to touch units before any explosion, when the radius above is still 0 by
    // default, so half its size serves as the minimum.
    if (m_flightMode == FLIGHT_SLIDE && !BulletBigFishMode(BulletGameMode()))
        r = std::max(r, GetSize() * 0.5f * m_scale.X);
    return r;
}

bool GameItemBullet::Reaches(const GameUnit* unit, bool focusHero) const
{
    if (!unit || unit == this || unit->m_gone)
        return false;
    // An enemy-hitting bullet passes over creatures whose row has this bit set.
    if (m_hitsEnemies)
        if (const auto* npc = dynamic_cast<const NPC*>(unit); npc && npc->m_proto && (npc->m_proto->c45_60[7] & 0x400000u))
            return false;
    // A slide is strict about teams: with m_hitsEnemies it reaches only other teams, without it
    // only the shooter's own. Other flight modes are not filtered here and rely on the test in
    // BulletHit().
    if (m_flightMode == FLIGHT_SLIDE && (unit->GetTeamId() != m_shooterTeam) != m_hitsEnemies)
        return false;
    // m_elapsed advances only while the bullet is at rest, so flight time does not count toward
    // the delay, and a slide does not run this clock.
    if (unit->GetGUID() == m_shooterGuid && !(HitMode() == 3 && m_elapsed > kOwnHitDelayMs))
        return false;
    // Half the unit's size is added to the radius: a reach of 4 against a size of 3 touches within
    // 5.5, or 6.6 in the big-fish modes.
    float reach = Reach() + unit->GetSize() * 0.5f;
    if (BulletBigFishMode(BulletGameMode()))
        reach *= 1.2f;
    (void)focusHero;
    return (unit->GetPosition() - m_pos).getLength() < reach;
}

// Only hit modes 2 and 3 without physics touch units. The full scan returns the first match in the
// map's order, not the nearest. Timing class and power are stored only for the focus hero, so for
// another unit ReportHit() sends whatever they last held.
GameUnit* GameItemBullet::CheckHitUnit(bool focusHeroOnly)
{
    if ((HitMode() != 2 && HitMode() != 3) || m_physicsMode != 0)
        return nullptr;
    ObjectMgr* mgr = ObjectMgr::s_instance.get();
    if (!mgr)
        return nullptr;
    const auto record = [this] {
        m_timingClass = TimingClassAt(m_explosionElapsed);
        const float p =
            std::min(1.0f, float(m_explosionElapsed) / float(std::max(1, _default_explosion_effect_time)));
        m_power = PowerAt(p);
    };
    if (focusHeroOnly) {
        auto* hero = dynamic_cast<GameUnit*>(mgr->GetFocusHero());
        if (!Reaches(hero, true))
            return nullptr;
        record();
        return hero;
    }
    const uint64_t focusGuid = mgr->GetFocusHeroGuid();
    for (const auto& [guid, unit] : mgr->GetUnits()) {
        auto* gameUnit = dynamic_cast<GameUnit*>(unit);
        if (!Reaches(gameUnit, false))
            continue;
        if (guid == focusGuid)
            record();
        return gameUnit;
    }
    return nullptr;
}

// ---- flight ----

bool GameItemBullet::WallBetween(const vec3& next, vec3* point, vec3* normal) const
{
    CGamePhysics* physics = CGamePhysics::s_instance.get();
    if (!physics)
        return false;
    _Intersect_Info info;
    const PhyVec from(m_pos.X, m_pos.Y, m_pos.Z);
    if (!physics->_IntersectTestLine(from, next, 0xFFFFFFFFu, this, &info, false, false, false, 0))
        return false;
    if (point)
        *point = info.point;
    if (normal)
        *normal = info.normal;
    return true;
}

// Turns the heading without moving the bullet; Fly() then makes the frame's move along the new
// direction. If no wall lies within this step, nothing changes and no bounce is counted.
void GameItemBullet::Bounce(float step)
{
    vec3 next(m_pos.X + step * m_dir.X, _ground_y, m_pos.Z + step * m_dir.Z);
    vec3 hit;
    vec3 normal;
    if (!WallBetween(next, &hit, &normal))
        return;
    ++m_bounces;
    const vec3 n = BulletNormalised(vec3(normal.X, 0, normal.Z));
    // Mirrors the planned point at the wall. With a wall at X = 10, normal -1 and a planned X of
    // 10.5, the depth is 0.5 and the shift -1.1, giving 9.4. The extra 0.05 keeps the result clear
    // of the surface, so the new direction points away from it even at zero depth.
    next = next + n * (2.0f * (n.dotProduct(hit - next) + 0.05f));
    m_dir = BulletNormalised(next - hit);
    m_flightDir = m_dir;
    CreateEffectOnUnit("Effects/didiver/player/hit_ball.beff", nullptr);
    CSoundUtility::PlaySoundItem(CSoundUtility::GetSoundItemByName("sound/sfxgamerebound.wav", nullptr), nullptr, 0,
                                 true, 1.0f);
}

// Returning false means the bullet is at rest, which lets UpdateBullet() run its lifetime. A slide
// has no range limit and therefore returns true on each frame.
bool GameItemBullet::Fly(int dt, float step, bool bounced, bool slowed, GameUnit*& found, bool& wallEnded)
{
    if (m_flightMode == FLIGHT_LIE || m_landed)
        return false;
    if (m_flightMode != FLIGHT_SLIDE && BulletFlatDistance(m_pos, m_origin) >= m_range)
        return false;
    // Uses m_dir after a possible Bounce(), so the wall tests below look along the reflected path.
    const vec3 next(m_pos.X + step * m_dir.X, _ground_y, m_pos.Z + step * m_dir.Z);
    if (m_flightMode == FLIGHT_SLIDE && HitMode() != 0 && m_physicsMode == 0) {
        found = CheckHitUnit(false);
        // Effect kind 1 is a lasting bullet: it goes on through units and ends on one only when
        // slowed. The other kinds end at the first unit, or at a wall if there was none.
        if (found && (m_effectKind != 1 || slowed))
            Finish();
        if (!found && m_effectKind != 1 && WallBetween(next, nullptr, nullptr))
            Finish();
        // A lasting bullet item ends at a wall only once its bounces are used up; `bounced` is
        // true while some remain.
        if (m_effectKind == 1 && !m_finished && !bounced && IsBulletItem() && WallBetween(next, nullptr, nullptr)) {
            Finish();
            wallEnded = true;
        }
    }
    vec3 moved(next.X, _ground_y, next.Z);
    if (m_flightMode == FLIGHT_ARC) {
        // The height uses the upward speed from before this frame's change and is held at the
        // ground. A bullet that finished above still makes this last move.
        moved.Y = std::max(_ground_y, m_pos.Y + step * m_dir.Y + 0.001f * float(dt) * m_vy);
        m_vy += 0.001f * float(dt) * m_accel;
    }
    m_flightDir = BulletNormalised(moved - m_pos);
    m_pos = moved;
    SetPosition(m_pos);
    if (m_flightMode != FLIGHT_SLIDE && BulletFlatDistance(m_pos, m_origin) >= m_range)
        Land();
    return true;
}

void GameItemBullet::Land()
{
    m_landed = true;
    // m_target is filled only when Init() worked out the range from a landing point. Snapping to
    // it removes the overshoot of the last step; other bullets stay where the step took them.
    if (m_target != vec3(0, 0, 0))
        m_pos = m_target;
    m_pos.Y = _ground_y;
    SetPosition(m_pos);
    if (!m_keepFlightEffect)
        ReleaseFlightEffect();
    SetSecAnm("idle");
    // Scale change per millisecond: from 1 to 3 in 500 ms is 0.004, so a 16 ms frame adds 0.064.
    m_scaleStep = (m_targetScale.X - m_scale.X) / float(std::max(1, _default_landed_time));
}

void GameItemBullet::Finish()
{
    m_finished = true;
}

// Setting m_elapsed to the full lifetime makes the next frame at rest exceed it; an arc still in
// the air completes its flight first. Lasting bullets (kind 1) keep their own clock.
void GameItemBullet::EndByServer()
{
    m_serverEnded = true;
    if (m_effectKind != 1)
        m_elapsed = m_lifetime;
}

// Once finished, the flight part is skipped and only the explosion and its hits go on, until the
// end effect dies or a unit is found.
bool GameItemBullet::UpdateBullet(int dt)
{
    const bool slowed = SlowedThisFrame();
    // Speed 5 over 16 ms gives a step of 0.08, or 0.016 when slowed.
    const float step = m_speed * (slowed ? 0.2f : 1.0f) * float(dt) * 0.001f;
    GameUnit* found = nullptr;
    bool wallEnded = false;
    const bool wasFinished = m_finished;
    if (!m_finished) {
        bool bounced = false;
        if (m_flightMode == FLIGHT_SLIDE && HitMode() != 0 && m_physicsMode == 0 && m_proto &&
            m_bounces < MaxBounces(m_itemId, *m_proto)) {
            bounced = true;
            // A unit in reach takes precedence over the wall: the bullet turns only if nobody was
            // touched.
            if (!(found = CheckHitUnit(false)))
                Bounce(step);
        }
        const bool flew = Fly(dt, step, bounced, slowed, found, wallEnded);
        const bool landedNow = flew && m_landed;
        if (m_flightMode == FLIGHT_SLIDE) {
            // A slide counts no lifetime; the server's removal or the cap ends it.
            m_slideElapsed += dt;
            if ((m_serverEnded && m_effectKind != 1) || m_slideElapsed > kSlideLifeCapMs)
                Finish();
        } else if (!flew && !landedNow) {
            // At rest only the focus hero is tested, unlike in a slide, which scans all units.
            if (HitMode() != 0 && m_physicsMode == 0 && !m_finished) {
                if (GameUnit* hero = CheckHitUnit(true)) {
                    found = hero;
                    if (m_effectKind != 1 || slowed)
                        Finish();
                }
            }
            if (m_scale.X != m_targetScale.X) {
                const bool growing = m_targetScale.X > m_scale.X;
                m_scale += vec3(1, 1, 1) * (float(dt) * m_scaleStep);
                // The step rarely meets the target exactly, so passing it in either direction
                // snaps the scale to it and ends the change.
                if (growing ? m_scale.X >= m_targetScale.X : m_scale.X <= m_targetScale.X)
                    m_scale = m_targetScale;
            }
            m_elapsed += dt;
            if (m_elapsed > m_lifetime)
                Finish();
        }
        BecomeObstacle();
        MoveFlightEffect();
        if (m_finished && !wasFinished) {
            SetPrimAnm("disappear");
            UpdateAnim(0);
            // Restarted before the explosion check below, so its first test sees 0 ms: start
            // radius, class 2 and power 100. Time is added only after that test.
            m_explosionElapsed = 0;
            ShowEnd();
        }
    }
    if (EndEffectAlive()) {
        if (GameUnit* hero = CheckHitUnit(true))
            found = hero;
        m_explosionElapsed += dt;
    }
    BulletHit(found);
    UpdateModel(dt);
    if (!m_finished)
        return false;
    if (m_pModel)
        Entity3D::UnloadModel();
    // The object may go when the end effect is over, or earlier if this frame touched a unit or
    // ended on a wall. The effect, being a one-shot, plays on without it.
    if (!EndEffectAlive())
        return true;
    return found != nullptr || wallEnded;
}

// ---- hits ----

void GameItemBullet::BulletHit(GameUnit* unit)
{
    // m_hitDone limits a bullet that is not lasting to one report, although the explosion may find
    // the same hero on many frames.
    if (!unit || m_hitDone || unit->m_gone)
        return;
    // The thaw lifts a freeze whoever threw it, before the team test spares anyone.
    if (unit->IsLocalHero() && unit->IsFrozen() && m_itemId == 13)
        for (int item : {5, 17, 23, 37, 45, 69, 71, 84, 89})
            unit->SendTriggerGameItemEffect(item, 0, 0, 0, 100);
    GameUnit* shooter = BulletShooter(m_shooterGuid);
    // A shooter that has left cannot be compared, so the team rules are skipped. In mode 4, two
    // fish that are both above level 1 spare each other.
    if (shooter && m_hitsEnemies) {
        if (unit->GetTeamId() == shooter->GetTeamId())
            return;
        if (BulletGameMode() == 4 && unit->GetLevel() > 1 && shooter->GetLevel() > 1)
            return;
    }
    const bool slideOnCreature = unit->IsKind(KIND_NPC) && m_flightMode == FLIGHT_SLIDE;
    // Hits on other players' fish are not reported from here; they only make the sound.
    if (unit->IsLocalHero() || slideOnCreature)
        ReportHit(*unit);
    // The biggest fish of the big-fish modes do not hear the hits.
    if (!(BulletBigFishMode(BulletGameMode()) && unit->GetLevel() > 4))
        PlayStateSound(3);
}

void GameItemBullet::ReportHit(GameUnit& unit)
{
    // The cooldown is the unit's own, so no two lasting bullets hit it in one spell.
    if (m_effectKind == 1) {
        if (unit.m_hitCooldown > 0)
            return;
    } else {
        m_hitDone = true;
    }
    unit.SendHitBullet(this);
    // The class and power recorded by CheckHitUnit() travel with the effect. A trigger parameter
    // below 1 is sent as -1.
    unit.SendTriggerGameItemEffect(m_itemId, m_shooterGuid, m_timingClass, m_triggerParam < 1 ? -1 : m_triggerParam,
                                   m_power);
    ++m_hitsReported;
    if (m_effectKind != 1)
        return;
    // The row's column sets the pause before this unit can be hit again; a value below 1 or a
    // missing row gives 1000.
    const int cooldown = m_proto && int(m_proto->c6_9[3]) >= 1 ? int(m_proto->c6_9[3]) : 1000;
    unit.m_hitCooldown = cooldown;
    // A lasting bullet's end effect flashes on each unit it hits.
    const int shot = ItemEffect(3, true);
    // ItemEffect() places the effect at the bullet, so it has to be moved to the unit afterwards.
    if (shot >= 0)
        EffectManager::s_instance->SetPosition(shot, unit.GetPosition());
}

void GameItemBullet::UpdateModel(int dt)
{
    if (!m_pModel)
        return;
    m_pModel->SetScale(m_scale);
    m_pModel->SetPosition(m_pos);
    if (GetPhysicsGeom())
        UpdatePhysicsGeom(&m_scale);
    if (m_flightMode == FLIGHT_SLIDE || m_flightMode == FLIGHT_ARC) {
        const bool flat = m_flightDir.X == 0 && m_flightDir.Z == 0;
        // Yaw is measured from the Z axis: a flight along +X gives 90 degrees. Without a flat
        // direction the model is turned to 270. A lying bullet skips this and keeps its rotation.
        const float yaw = flat ? 270.0f * float(M_PI) / 180.0f : std::atan2(m_flightDir.X, m_flightDir.Z);
        SetRotateY(yaw);
    }
    UpdateAnim(dt);
}
