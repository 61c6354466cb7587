// A game unit's frame of movement: the physics step along its direction, the play ground's floor,
// the facing, the end of a glide, the chase of another unit and the wandering of computer fish in
// the home tank.
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Aquarium/TankRandom.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "base/thread/System.h"
#include "eng/scene/CSceneManager.h"

#include <algorithm>
#include <initializer_list>

namespace {
// The rings are drawn a little inside the fish.
constexpr float kSafeRingScale = 0.8f;
// Creature rows that turn slowly.
constexpr float kSlowTurnRate = 25.0f;

int StepGameMode()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
}

bool StepModeIn(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// A zero vector comes back unchanged instead of being divided by its length, which matters when a
// chaser sits exactly on its target.
GameUnit::vec3 StepNormalised(GameUnit::vec3 v)
{
    const float len = v.getLength();
    return len > 0 ? v / len : v;
}
} // namespace

// A unit held by its auras returns before anything moves, its rings included. Without a ground, or
// while the ground's safe ring pause is on, only the rings are placed.
void GameUnit::UpdatePosition(int dt)
{
    if (IsOutOfControlByAuraState())
        return;
    // The hero is made before the match's arena and reaches it through the registry.
    const PlayGround* ground = m_pPlayGround;
    if (!ground && ObjectServer::s_instance)
        ground = ObjectServer::s_instance->GetPlayGround();
    if (ground && !ground->m_pauseWithSafeRing) {
        const vec3 before = GetPosition();
        if (!m_bFakeDeathCinematic && !m_inFakeTeleport && m_normalMoving)
            UpdateNormalMoving(dt);
        // The trail follows the position actually reached, not the wish to move: a fish pressed
        // against something, or one whose step was skipped for fake death, counts as still and its
        // swim trail pauses.
        if (IsKind(KIND_PLAYER) || (IsKind(KIND_NPC) && m_isAI))
            UpdateSwimTrail(GetPosition() != before);
    }
    PlaceSafeStatusRings();
}

// Units that are not creatures are held at the floor's height in each mode. A creature is held
// there only if it is computer-driven, the spawn switch is on and the mode is not in the list.
bool GameUnit::KeptOnFloor(int mode) const
{
    if (!IsKind(KIND_NPC))
        return true;
    return m_isAI && _b_spawn_ai_on_ground && !StepModeIn(mode, {27, 28, 30, 36});
}

// The order is fixed: direction and speed go in before preUpdate, collision works between the two
// physics halves, and the floor is applied after postUpdate has moved the unit. The result is
// false on each path.
bool GameUnit::UpdateNormalMoving(int dt)
{
    if (const NPCPrototype* proto = GetProto(); proto && (proto->id == 43 || proto->id == 49))
        m_physics.turnRate = kSlowTurnRate;
    if (m_gone || m_hasMoveTarget)
        return false;
    const float step = static_cast<float>(dt);
    m_physics.speedDirection = m_moveDir;
    // A unit that is not moving still runs the physics step, with speed 0. A sprint of 1.5 on a
    // unit speed of 2 gives 3.
    m_physics.speed = m_sprint * (m_moving ? GetUnitSpeed() : 0.0f);
    m_physics.preUpdate(step);
    const int mode = StepGameMode();
    // The flag is set here and not cleared again in this step, so collision stays off for the
    // creature afterwards.
    if (m_isAI && StepModeIn(mode, {32, 33, 38, 39, 40, 41}))
        m_skipCollision = true;
    if (!m_skipCollision && m_isAI)
        UpdateCollision(false, false);
    m_physics.postUpdate(step);
    if (KeptOnFloor(mode)) {
        // Both the current and the next position are set, so that neither keeps a height the step
        // produced.
        m_physics.position.Y = _ground_y;
        m_physics.nextPosition.Y = _ground_y;
    }
    m_forceGroundUpdate = false;
    // Fleeing takes precedence: a unit with an escape GUID does not chase, though its chase GUID
    // is kept.
    if (!m_escapeGuid && m_chaseGuid)
        UpdateChase(dt);
    FaceAfterStep();
    ArriveAtGlide(dt, m_unitSpeed);
    return false;
}

// Players and other units that are not computer creatures look along their movement and keep their
// last facing when the direction is zero. A computer creature is turned here only towards its face
// target.
void GameUnit::FaceAfterStep()
{
    const bool aiCreature = IsKind(KIND_NPC) && m_isAI;
    if (!aiCreature) {
        if (m_moveDir != vec3())
            SetDirection(m_moveDir, 0);
        return;
    }
    if (!m_faceTarget || m_primPlaying || !ObjectServer::s_instance)
        return;
    const Unit* target = ObjectServer::s_instance->GetUnit(m_faceTargetGuid);
    if (!target)
        return;
    // The height difference is dropped so that the creature turns level. A target at an offset of
    // (3, 5, 4) gives (3, 0, 4), length 5, and so the direction (0.6, 0, 0.8). One straight above
    // or below leaves a zero vector and the facing stays.
    vec3 way = target->GetPosition() - GetPosition();
    way.Y = 0;
    if (way != vec3())
        SetDirection(StepNormalised(way), 0);
}

void GameUnit::UpdateChase(int)
{
    const ObjectMgr* mgr = ObjectMgr::s_instance.get();
    const Unit* found = mgr ? mgr->GetUnit(m_chaseGuid) : nullptr;
    const auto* target = dynamic_cast<const GameUnit*>(found);
    // Only a GameUnit carries m_gone, so another kind of unit counts as present as long as the
    // registry finds it. The chase ends for good once the target is missing, gone or dead.
    const bool gone = target ? target->m_gone : found == nullptr;
    if (!found || gone || found->IsDead()) {
        m_chaseGuid = 0;
        return;
    }
    // The goal is one unit of distance towards the target, not the target itself, and is worked
    // out anew on each chase step: from X 5 with the target at X 15 it is X 6.
    MoveTo(GetPosition() + StepNormalised(found->GetPosition() - GetPosition()), false, true, 0);
}

bool GameUnit::InsideHomeTank() const
{
    const vec3 at = GetPosition();
    return at.X >= aquarium_min_x && at.X <= aquarium_max_x && at.Y >= aquarium_min_y && at.Y <= aquarium_max_y &&
           at.Z >= aquarium_min_z && at.Z <= aquarium_max_z;
}

// Without a body, root node or scene the answer is false, so false does not prove that the unit is
// drawn; ShotStart checks for the body itself.
bool GameUnit::ModelCulled() const
{
    eng::scene::ISceneNode* node = m_pModel ? m_pModel->GetRootNode() : nullptr;
    eng::scene::CSceneManager* scene = modelsupport::EngSceneMgr();
    return node && scene && scene->isCulled(node);
}

// Height drifts by at most 2 from the present one while x and z may land anywhere, each 0.1 clear
// of the walls. At a height of 5 under a ceiling of 6, a draw of +1.8 is cut from 6.8 to 5.9.
GameUnit::vec3 GameUnit::GenerateAIPatrol() const
{
    const float y = std::clamp(GetPosition().Y + tankrandom::Randf(-2.0f, 2.0f), aquarium_min_y + 0.1f,
                               aquarium_max_y - 0.1f);
    // One draw per statement: the order of a call's arguments is the compiler's choice.
    const float x = tankrandom::Randf(aquarium_min_x + 0.1f, aquarium_max_x - 0.1f);
    const float z = tankrandom::Randf(aquarium_min_z + 0.1f, aquarium_max_z - 0.1f);
    return vec3(x, y, z);
}

// A fish inside the tank and not culled keeps its course, so new routes start out of sight or
// outside the walls. The point is drawn before the speed, and swapping them would change what a
// given random sequence produces.
void GameUnit::UpdateAI(int)
{
    if (InsideHomeTank() && !ModelCulled())
        return;
    const vec3 point = GenerateAIPatrol();
    SetUnitSpeed(tankrandom::Randf(0.75f, 1.25f));
    MoveTo(point, false, true, 0);
}

void GameUnit::PlaceSafeStatusRings()
{
    for (Model* ring : m_safeRingModels) {
        if (!ring || !ring->IsVisible())
            continue;
        ring->SetPosition(GetPosition());
        // The scale follows the fish's own: an applied scale of 2 gives rings of 1.6.
        ring->SetScale(m_appliedScale * kSafeRingScale);
    }
}
