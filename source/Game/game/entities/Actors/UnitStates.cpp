/*
 * Implements the rules of a unit's three parallel state tracks: movement, posture and action. A
 * state object keeps nothing about the unit; it reads and changes the StateManager passed in, so
 * the tracks affect each other only through that manager's states, locks, blend times and
 * animation instances. CanTransition is the gate, PreUpdate picks a posture from speed and stance,
 * and the enter, update and exit hooks ask for follow-up states. Order matters around locks: a
 * state must be requested before its track is locked and after it is unlocked, because the
 * transition rules here refuse a locked track.
 */
#include "Game/game/entities/Actors/UnitStates.h"

#include "Game/engine/3d/Model.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/entities/Actors/Unit.h"
#include "base/thread/System.h"

#include <cmath>

namespace {
// Posture speeds above this run; at or below it a moving unit walks.
constexpr float kUnitStateRunSpeed = 2.55f;
constexpr unsigned kParrySparkVisual = 53;
constexpr unsigned kLandingDustVisual = 20;

// A null state yields false, so callers may dereference the target once this has returned true.
bool IsStateOfType(const IBaseState* state, STATE_TYPE type)
{
    return state && StateManager::TypeOf(state->GetId()) == type;
}

// The movement animation keeps showing the current movement.
void KeepMoveAnim(StateManager* manager)
{
    // This also undoes an override: LANDING may show FORWARD for a unit that is not moving
    // forward, and the entry of LANDRUN brings the real movement back through here.
    manager->SetAnimState(STATE_TYPE_MOVEMENT, manager->GetState(STATE_TYPE_MOVEMENT));
}

// The hero's own fish blends its body at once while its upper body still plays.
void ApplyHeroUpperBodyRule(StateManager* manager)
{
    const Unit* owner = manager->GetOwner();
    const Model* model = owner ? owner->GetModel() : nullptr;
    if (owner && owner->GetKind() == KIND_HERO && model && !(model->GetFlags() & Model::MF_UPPER_ENDED))
        manager->SetStateBlendTime(STATE_TYPE_POSTURE, false, 1);
}

// The same test as in ApplyHeroUpperBodyRule, but returned, so that the run posture can choose
// between two blend times.
bool HeroUpperBodyPlaying(StateManager* manager)
{
    const Unit* owner = manager->GetOwner();
    const Model* model = owner ? owner->GetModel() : nullptr;
    return owner && owner->GetKind() == KIND_HERO && model && !(model->GetFlags() & Model::MF_UPPER_ENDED);
}

// Stance 1 leads to the melee ready posture and 2 to the ranged one. A missing owner counts as 0,
// which makes both ready postures fall back to STAND.
int CombatStance(StateManager* manager) { return manager->GetOwner() ? manager->GetOwner()->m_attackState : 0; }

bool IsReadyPosture(int id) { return id == POSTURE_STATE_MELEE_READY || id == POSTURE_STATE_RANGE_READY; }

// Tells a start from rest apart from a change of pace: WALK to RUN or RUN to WALK gives false, so
// the entry animation is not played again.
bool CameFromStandingOrReady(StateManager* manager)
{
    const int last = manager->GetLastState(STATE_TYPE_POSTURE);
    return last == POSTURE_STATE_STAND || IsReadyPosture(last);
}

bool Unlocked(StateManager* manager, STATE_TYPE type) { return !manager->IsLocked(type); }

bool OwnerMoves(StateManager* manager)
{
    const Unit* owner = manager->GetOwner();
    // There is no minimum speed here, unlike the posture choice; the squared length is enough
    // because only its sign matters.
    return owner && owner->GetVelocity().getLengthSQ() > 0.0f;
}
} // namespace

// ---- movement ----

bool StateMovement::CanTransition(IBaseState* target, StateManager* manager)
{
    // Asking for the direction already active is refused, so it does not restart. The lock is held
    // during a jump and from death until revival.
    return IsStateOfType(target, STATE_TYPE_MOVEMENT) && target != this && Unlocked(manager, STATE_TYPE_MOVEMENT);
}

void StateMoveStop::OnEnter(StateManager* manager)
{
    // The posture is still RUN at this moment, so the legs keep the direction they had: going from
    // FORWARD to STOP while running leaves FORWARD as the shown movement.
    if (manager->GetState(STATE_TYPE_POSTURE) == POSTURE_STATE_RUN)
        manager->SetAnimState(STATE_TYPE_MOVEMENT, manager->GetLastState(STATE_TYPE_MOVEMENT));
}

// ---- postures ----

bool StatePosture::CanTransition(IBaseState* target, StateManager* manager)
{
    if (!IsStateOfType(target, STATE_TYPE_POSTURE) || target == this)
        return false;
    // Ready postures are for a unit at rest. A melee swing made on the move asks for MELEE_READY
    // too, and this check refuses it, leaving WALK or RUN in place.
    if (IsReadyPosture(target->GetId()) && manager->GetState(STATE_TYPE_MOVEMENT) != MOVEMENT_STATE_STOP)
        return false;
    return Unlocked(manager, STATE_TYPE_POSTURE);
}

void StatePosture::ChangePostureBySpeedInUpdate(StateManager* manager)
{
    // A dead owner is skipped so that leftover velocity or stance cannot request a living posture.
    Unit* owner = manager->GetOwner();
    if (!owner || owner->IsDead())
        return;
    int chosen;
    if (manager->GetState(STATE_TYPE_MOVEMENT) == MOVEMENT_STATE_STOP) {
        // At rest the stance outranks water: a stopped swimmer with stance 1 gets MELEE_READY, not
        // SWIM. The result may equal the current posture, which CanTransition then refuses as a
        // change to itself.
        const int stance = CombatStance(manager);
        chosen = stance == 2   ? POSTURE_STATE_RANGE_READY
                 : stance == 1 ? POSTURE_STATE_MELEE_READY
                 : owner->IsSwimming() ? POSTURE_STATE_SWIM
                                       : POSTURE_STATE_STAND;
    } else {
        const float speed = owner->GetVelocity().getLength();
        // Water comes first here, then speed: 2.6 runs, 2.55 still walks, and a speed below
        // 0.000001 stands even though a movement state is set.
        chosen = owner->IsSwimming()           ? POSTURE_STATE_SWIM
                 : speed > kUnitStateRunSpeed  ? POSTURE_STATE_RUN
                 : std::fabs(speed) < 0.000001f ? POSTURE_STATE_STAND
                                                : POSTURE_STATE_WALK;
        if (manager->GetState(STATE_TYPE_POSTURE) == chosen)
            return;
    }
    manager->SetState(chosen, 0);
}

void StatePostureWhileMoving::PreUpdate(StateManager* manager)
{
    // A posture already pending wins over the speed rule. While movement is STOP nothing is
    // chosen, which is what lets a unit stay seated or asleep.
    if (manager->GetState(STATE_TYPE_MOVEMENT) != MOVEMENT_STATE_STOP && !manager->GetNextState(STATE_TYPE_POSTURE))
        ChangePostureBySpeedInUpdate(manager);
}

void StatePostureBySpeed::PreUpdate(StateManager* manager)
{
    // There is no movement check, so the stopped branch is reached as well; that is how RUN gets
    // back to STAND or to a ready posture.
    if (!manager->GetNextState(STATE_TYPE_POSTURE))
        ChangePostureBySpeedInUpdate(manager);
}

void StatePostureStand::OnEnter(StateManager* manager)
{
    // Only a run that lasted longer than 1500 gets the stopping animation; after a shorter one the
    // unit simply stands.
    if (manager->GetLastState(STATE_TYPE_POSTURE) == POSTURE_STATE_RUN &&
        manager->GetLastStateElapsed(STATE_TYPE_POSTURE) > 1500)
        manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
    const int lastMove = manager->GetLastState(STATE_TYPE_MOVEMENT);
    // After a sidestep both blend settings are cut to 1, whereas the hero rule below changes only
    // one of them.
    if (lastMove == MOVEMENT_STATE_LEFT || lastMove == MOVEMENT_STATE_RIGHT) {
        manager->SetStateBlendTime(STATE_TYPE_POSTURE, true, 1);
        manager->SetStateBlendTime(STATE_TYPE_POSTURE, false, 1);
    }
    ApplyHeroUpperBodyRule(manager);
    if (Unit* owner = manager->GetOwner())
        owner->ResetIdleAnimTimer();
}

void StatePostureWalk::OnEnter(StateManager* manager)
{
    if (CameFromStandingOrReady(manager))
        manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
    ApplyHeroUpperBodyRule(manager);
}

void StatePostureRun::OnEnter(StateManager* manager)
{
    const Unit* owner = manager->GetOwner();
    const float speed = owner ? owner->GetVelocity().getLength() : 0.0f;
    // At a speed of 10 or more the starting animation is skipped, even from a standstill.
    if (CameFromStandingOrReady(manager) && speed < 10.0f)
        manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
    // The hero's case must be tested first: coming from STAND with the upper body still playing,
    // the blend has to be 1 and not the slower 300.
    if (HeroUpperBodyPlaying(manager))
        manager->SetStateBlendTime(STATE_TYPE_POSTURE, false, 1);
    else if (manager->GetLastState(STATE_TYPE_POSTURE) == POSTURE_STATE_STAND)
        manager->SetStateBlendTime(STATE_TYPE_POSTURE, false, 300);
}

void StatePostureSwim::OnEnter(StateManager* manager)
{
    if (manager->GetLastState(STATE_TYPE_POSTURE) == POSTURE_STATE_LANDING)
        manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
    KeepMoveAnim(manager);
    ApplyHeroUpperBodyRule(manager);
}

void StatePostureResting::OnEnter(StateManager* manager)
{
    KeepMoveAnim(manager);
    manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
}

void StatePostureMeleeReady::OnEnter(StateManager* manager)
{
    KeepMoveAnim(manager);
    ApplyHeroUpperBodyRule(manager);
}

void StatePostureMeleeReady::Update(StateManager* manager)
{
    // Stance 2 also goes to STAND first; from there the speed rule picks RANGE_READY while the
    // unit is at rest.
    if (CombatStance(manager) != 1)
        manager->SetState(POSTURE_STATE_STAND, 0);
}

void StatePostureRangeReady::OnEnter(StateManager* manager)
{
    KeepMoveAnim(manager);
    manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
}

void StatePostureRangeReady::Update(StateManager* manager)
{
    const int stance = CombatStance(manager);
    // Unlike the melee posture, this one changes straight to the other ready posture without
    // passing through STAND.
    if (stance == 1)
        manager->SetState(POSTURE_STATE_MELEE_READY, 0);
    else if (stance != 2)
        manager->SetState(POSTURE_STATE_STAND, 0);
}

bool StatePostureJump::CanTransition(IBaseState* target, StateManager* manager)
{
    // The only way out of the air is LANDING, so speed changes or a swing's request for
    // MELEE_READY cannot cut the jump short.
    return target && target->GetId() == POSTURE_STATE_LANDING && Unlocked(manager, STATE_TYPE_POSTURE);
}

void StatePostureJump::OnEnter(StateManager* manager)
{
    manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
    // The lock keeps the direction fixed while airborne. OnExit must release it, or the unit could
    // no longer change its movement after the jump.
    manager->SetLock(STATE_TYPE_MOVEMENT, true);
    KeepMoveAnim(manager);
    ApplyHeroUpperBodyRule(manager);
}

void StatePostureJump::OnExit(StateManager* manager) { manager->SetLock(STATE_TYPE_MOVEMENT, false); }

void StatePostureDrop::OnEnter(StateManager* manager) { KeepMoveAnim(manager); }

void StatePostureDrop::Update(StateManager* manager)
{
    // A short fall keeps the DROP posture; once more than 500 has elapsed it becomes a JUMP and
    // takes on that state's movement lock and its single exit.
    if (manager->GetStateElapsed(STATE_TYPE_POSTURE) > 500)
        manager->SetState(POSTURE_STATE_JUMP, 0);
}

void StatePostureDrop::OnExit(StateManager* manager) { KeepMoveAnim(manager); }

bool StatePostureLanding::CanTransition(IBaseState* target, StateManager* manager)
{
    // A null target reads as id 0, the value that m_afterLandingStates also uses for an empty
    // slot.
    const int id = target ? target->GetId() : 0;
    return (id == POSTURE_STATE_LANDSTAND || id == POSTURE_STATE_LANDRUN) && Unlocked(manager, STATE_TYPE_POSTURE);
}

void StatePostureLanding::OnEnter(StateManager* manager)
{
    manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
    const int move = manager->GetState(STATE_TYPE_MOVEMENT);
    // Left and right keep their own animation. The other movements, including BACKWARD and STOP,
    // show FORWARD for the length of the landing.
    if (move != MOVEMENT_STATE_LEFT && move != MOVEMENT_STATE_RIGHT)
        manager->SetAnimState(STATE_TYPE_MOVEMENT, MOVEMENT_STATE_FORWARD);
    manager->SetStateBlendTime(STATE_TYPE_POSTURE, false, 1);
}

void StatePostureLanding::Update(StateManager* manager)
{
    Unit* owner = manager->GetOwner();
    if (!owner)
        return;
    // The owner decides what follows a landing. The slots may mix state types, since an id alone
    // tells its type, but a posture among them has to be LANDSTAND or LANDRUN to pass
    // CanTransition. The slots are read here and not cleared.
    for (int id : owner->m_afterLandingStates)
        if (id)
            manager->SetState(id, 0);
}

void StatePostureLanding::OnExit(StateManager* manager)
{
    // The dust a landing on dry ground raised (aura visual 20) settles.
    if (SpellEffectMgr* spells = SpellEffectMgr::s_instance.get(); spells && manager->GetOwner())
        spells->RemoveAurasEffect(manager->GetOwner()->GetGUID(), kLandingDustVisual);
}

bool StatePostureLandStand::CanTransition(IBaseState* target, StateManager* manager)
{
    const int id = target ? target->GetId() : 0;
    return (id == POSTURE_STATE_STAND || id == POSTURE_STATE_LANDRUN) && Unlocked(manager, STATE_TYPE_POSTURE);
}

void StatePostureLandStand::OnEnter(StateManager* manager)
{
    manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
    const int lastMove = manager->GetLastState(STATE_TYPE_MOVEMENT);
    const bool sideways = lastMove == MOVEMENT_STATE_LEFT || lastMove == MOVEMENT_STATE_RIGHT;
    // If the last movement was LEFT and the landing did not switch the animation to FORWARD, LEFT
    // stays visible; otherwise the legs show STOP. OnExit replaces this override with the real
    // movement.
    if (sideways && manager->GetAnimState(STATE_TYPE_MOVEMENT) != MOVEMENT_STATE_FORWARD)
        manager->SetAnimState(STATE_TYPE_MOVEMENT, lastMove);
    else
        manager->SetAnimState(STATE_TYPE_MOVEMENT, MOVEMENT_STATE_STOP);
}

void StatePostureLandStand::Update(StateManager* manager)
{
    manager->SetState(POSTURE_STATE_STAND, 0);
    manager->SetState(MOVEMENT_STATE_STOP, 0);
}

void StatePostureLandStand::OnExit(StateManager* manager) { KeepMoveAnim(manager); }

void StatePostureLandRun::OnEnter(StateManager* manager)
{
    manager->SetPlayEnteredAnim(STATE_TYPE_POSTURE);
    KeepMoveAnim(manager);
}

void StatePostureLandRun::Update(StateManager* manager)
{
    // Running has no place after a backward landing, so that one continues as WALK. The speed rule
    // of the new posture corrects the choice from then on.
    const bool back = manager->GetState(STATE_TYPE_MOVEMENT) == MOVEMENT_STATE_BACKWARD;
    manager->SetState(back ? POSTURE_STATE_WALK : POSTURE_STATE_RUN, 0);
}

bool StatePostureDead::CanTransition(IBaseState* target, StateManager* manager)
{
    return target && target->GetId() == POSTURE_STATE_REVIVE && Unlocked(manager, STATE_TYPE_POSTURE);
}

void StatePostureDead::OnEnter(StateManager* manager)
{
    // STOP has to be requested before the lock, because StateMovement::CanTransition refuses a
    // locked track.
    manager->SetState(MOVEMENT_STATE_STOP, 0);
    manager->SetLock(STATE_TYPE_MOVEMENT, true);
    manager->SetLock(STATE_TYPE_ACTION, true);
}

void StatePostureRevive::OnEnter(StateManager* manager)
{
    // Both locks taken at death must go first, or the STOP and IDLE requests below would be
    // refused.
    manager->SetLock(STATE_TYPE_MOVEMENT, false);
    manager->SetLock(STATE_TYPE_ACTION, false);
    manager->SetAllBlendTimes(0);
    manager->SetState(MOVEMENT_STATE_STOP, 0);
    manager->SetState(ACTION_STATE_IDLE, 0);
    manager->ClearActionQueue();
}

void StatePostureRevive::Update(StateManager* manager) { manager->SetState(POSTURE_STATE_STAND, 0); }

void StatePostureRevive::OnExit(StateManager* manager) { manager->SetAllBlendTimes(0); }

// ---- actions ----

bool StateAction::CanTransition(IBaseState* target, StateManager* manager)
{
    // The target may be this same state, so two MELEE_HIT actions in a row are allowed and the
    // second plays afresh.
    if (!IsStateOfType(target, STATE_TYPE_ACTION))
        return false;
    // A flinch is dropped while the unit moves, so it does not disturb the movement.
    if (target->GetId() == ACTION_STATE_HURT && manager->GetState(STATE_TYPE_MOVEMENT) != MOVEMENT_STATE_STOP)
        return false;
    return Unlocked(manager, STATE_TYPE_ACTION);
}

void StateAction::OnEnter(StateManager* manager) { manager->SetPlayEnteredAnim(STATE_TYPE_ACTION); }

bool StateActionIdle::CanTransition(IBaseState* target, StateManager* manager)
{
    // Idle adds the check for itself that the base leaves out; repeated IDLE requests therefore
    // have no effect.
    return target != this && StateAction::CanTransition(target, manager);
}

void StateActionSwing::OnEnter(StateManager* manager)
{
    manager->SetState(POSTURE_STATE_MELEE_READY, 0);
    manager->SetPlayEnteredAnim(STATE_TYPE_ACTION);
    manager->CurrentAnim(STATE_TYPE_ACTION).playMode = 1;
}

void StateActionMeleeHit::OnEnter(StateManager* manager)
{
    StateActionSwing::OnEnter(manager);
    // Gives roughly half of the normal swings ACTIONFLAG_01, on top of the shared swing setup.
    if (System::Rand(0, 100) > 50)
        manager->SetActionFlag(ACTIONFLAG_01);
}

void StateActionRangeShoot::OnEnter(StateManager* manager)
{
    manager->SetState(POSTURE_STATE_RANGE_READY, 0);
    manager->SetPlayEnteredAnim(STATE_TYPE_ACTION);
    manager->CurrentAnim(STATE_TYPE_ACTION).playMode = 1;
}

// The shot put the unit in RANGE_READY, so the posture animation is marked for renewal once the
// action ends.
void StateActionRangeShoot::OnExit(StateManager* manager) { manager->SetStateAnimNeedUpdate(STATE_TYPE_POSTURE); }

void StateActionOnce::OnEnter(StateManager* manager)
{
    StateAnimInstance& anim = manager->CurrentAnim(STATE_TYPE_ACTION);
    // Only an unset mode becomes 1; a mode of 2 already on the instance stays 2.
    if (anim.playMode == 0)
        anim.playMode = 1;
    manager->SetPlayEnteredAnim(STATE_TYPE_ACTION);
}

bool StateActionSpellChant::CanTransition(IBaseState* target, StateManager* manager)
{
    const int id = target ? target->GetId() : 0;
    // HURT, DODGE, PARRY and BLOCK are not on this list, so being attacked does not break the
    // chant's animation.
    return (id == ACTION_STATE_IDLE || id == ACTION_STATE_SPELL_GO || id == ACTION_STATE_DYING) &&
           Unlocked(manager, STATE_TYPE_ACTION);
}

void StateActionSpellChant::Update(StateManager* manager)
{
    if (OwnerMoves(manager))
        manager->SetState(ACTION_STATE_IDLE, 0);
}

bool StateActionSpellGo::CanTransition(IBaseState* target, StateManager* manager)
{
    if (!IsStateOfType(target, STATE_TYPE_ACTION))
        return false;
    const int id = target->GetId();
    // Light reactions may not interrupt a cast. HURT_HEAVY still can, and so can another SPELL_GO.
    if (id == ACTION_STATE_HURT || id == ACTION_STATE_DODGE || id == ACTION_STATE_PARRY || id == ACTION_STATE_BLOCK)
        return false;
    return Unlocked(manager, STATE_TYPE_ACTION);
}

void StateActionEat::Update(StateManager* manager)
{
    if (OwnerMoves(manager))
        manager->SetState(ACTION_STATE_IDLE, 0);
}

void StateActionHurt::OnEnter(StateManager* manager)
{
    if (CombatStance(manager) == 1)
        manager->SetActionFlag(ACTIONFLAG_01);
    manager->SetPlayEnteredAnim(STATE_TYPE_ACTION);
}

void StateActionParry::OnEnter(StateManager* manager)
{
    if (SpellEffectMgr* spells = SpellEffectMgr::s_instance.get(); spells && manager->GetOwner())
        spells->AddSpellEffect(manager->GetOwner()->GetGUID(), kParrySparkVisual, 3, {0, 0, 0});
    StateAnimInstance& anim = manager->CurrentAnim(STATE_TYPE_ACTION);
    // The flag is added with OR so that bits already set on the instance survive.
    anim.animationFlags |= 2;
    anim.playMode = 1;
    manager->SetPlayEnteredAnim(STATE_TYPE_ACTION);
}

bool StateActionDying::CanTransition(IBaseState* target, StateManager* manager)
{
    // The action lock set on entry blocks even IDLE; the way out is the REVIVE posture, which
    // unlocks the track and then requests IDLE.
    return target && target->GetId() == ACTION_STATE_IDLE && Unlocked(manager, STATE_TYPE_ACTION);
}

void StateActionDying::OnEnter(StateManager* manager)
{
    // Both requests come before the locks, which would otherwise turn the stop down. DEAD takes
    // the same two locks on its own entry, and setting them twice does no harm because they are
    // plain on/off values.
    manager->SetState(MOVEMENT_STATE_STOP, 0);
    manager->SetState(POSTURE_STATE_DEAD, 0);
    manager->SetLock(STATE_TYPE_MOVEMENT, true);
    manager->SetLock(STATE_TYPE_ACTION, true);
    KeepMoveAnim(manager);
    manager->ClearActionQueue();
    StateAnimInstance& anim = manager->CurrentAnim(STATE_TYPE_ACTION);
    // Adds bits 2 and 8 and keeps the others.
    anim.animationFlags |= 0xA;
    anim.playMode = 2;
    manager->SetPlayEnteredAnim(STATE_TYPE_ACTION);
}

std::vector<IBaseState*> MakeUnitStates()
{
    // One object per id matters: the transition rules detect a change to the same state by
    // comparing pointers. A new state class needs an entry here to be part of the set.
    return {new StateMoveForward,           new StateMoveBack,          new StateMoveLeft,
            new StateMoveRight,             new StateMoveStop,          new StatePostureStand,
            new StatePostureSit,            new StatePostureWalk,       new StatePostureRun,
            new StatePostureJump,           new StatePostureDrop,       new StatePostureLanding,
            new StatePostureLandStand,      new StatePostureLandRun,    new StatePostureSwim,
            new StatePostureMeleeReady,     new StatePostureRangeReady, new StatePostureLoot,
            new StatePostureSleep,          new StatePostureDead,       new StatePostureRevive,
            new StateActionIdle,            new StateActionMeleeHit,    new StateActionMeleeOffhandHit,
            new StateActionMeleeHitCritical, new StateActionRangeShoot, new StateActionSpellChant,
            new StateActionSpellGo,         new StateActionHurt,        new StateActionDodge,
            new StateActionParry,           new StateActionBlock,       new StateActionHurtHeavy,
            new StateActionDying,           new StateActionEat};
}
