/*
 * Layers the unit states so that shared behaviour sits in base classes and a concrete class mostly
 * binds an id and overrides what differs. Three bases, one for each state type, carry the default
 * transition rule; below them, intermediate classes add the speed rule for postures or a common
 * entry for resting, swinging and one-shot actions. Since what changes per unit is kept in the
 * StateManager handed to each call, one set of objects can serve many units. MakeUnitStates builds
 * that set.
 */
#pragma once
// The shared state objects of the unit state machine: each holds only its id and decides
// which transitions it allows and what entering, updating and leaving do to a manager.
#include "Game/game/entities/Actors/StateManager.h"

#include <vector>

// Default rule for directions: another movement state is accepted as long as the movement track is
// unlocked.
class StateMovement : public IBaseState {
public:
    using IBaseState::IBaseState;
    bool CanTransition(IBaseState* target, StateManager* manager) override;
};

// Default rule for postures. Classes derived directly from this one, such as the airborne, landing
// and death postures, do not follow speed and leave only by their own requests or by one from
// outside.
class StatePosture : public IBaseState {
public:
    using IBaseState::IBaseState;
    bool CanTransition(IBaseState* target, StateManager* manager) override;
    // Requests the posture that the owner's speed, stance and water call for.
    static void ChangePostureBySpeedInUpdate(StateManager* manager);
};

// Default rule for actions, with an entry that just plays the animation. DODGE, BLOCK and
// HURT_HEAVY use it unchanged.
class StateAction : public IBaseState {
public:
    using IBaseState::IBaseState;
    void OnEnter(StateManager* manager) override;
    bool CanTransition(IBaseState* target, StateManager* manager) override;
};

class StateMoveForward : public StateMovement {
public:
    StateMoveForward() : StateMovement(MOVEMENT_STATE_FORWARD) {}
};
class StateMoveBack : public StateMovement {
public:
    StateMoveBack() : StateMovement(MOVEMENT_STATE_BACKWARD) {}
};
class StateMoveLeft : public StateMovement {
public:
    StateMoveLeft() : StateMovement(MOVEMENT_STATE_LEFT) {}
};
class StateMoveRight : public StateMovement {
public:
    StateMoveRight() : StateMovement(MOVEMENT_STATE_RIGHT) {}
};
// The one movement state with an entry of its own, needed because the posture may still be RUN
// when the unit stops.
class StateMoveStop : public StateMovement {
public:
    StateMoveStop() : StateMovement(MOVEMENT_STATE_STOP) {}
    void OnEnter(StateManager* manager) override;
};

// Postures that follow the owner's speed only while it moves (SWIM, LOOT, SIT, SLEEP and the
// two ready postures).
class StatePostureWhileMoving : public StatePosture {
public:
    using StatePosture::StatePosture;
    // Runs the speed rule only if movement is not STOP and no posture is pending, so moving off is
    // what ends a rest.
    void PreUpdate(StateManager* manager) override;
};
// Postures that always follow the owner's speed (STAND, WALK, RUN).
class StatePostureBySpeed : public StatePosture {
public:
    using StatePosture::StatePosture;
    // Runs the speed rule at rest as well, which makes these three postures the hub the others
    // return to.
    void PreUpdate(StateManager* manager) override;
};

// The common resting point: landing, revival and an ended combat stance all lead here, and the
// speed rule then picks something better if needed.
class StatePostureStand : public StatePostureBySpeed {
public:
    StatePostureStand() : StatePostureBySpeed(POSTURE_STATE_STAND) {}
    void OnEnter(StateManager* manager) override;
};
// Plays its starting animation only when coming from STAND or a ready posture, not when slowing
// down from a run.
class StatePostureWalk : public StatePostureBySpeed {
public:
    StatePostureWalk() : StatePostureBySpeed(POSTURE_STATE_WALK) {}
    void OnEnter(StateManager* manager) override;
};
// Chooses its blend by where it came from and whether the hero's upper body is still busy.
class StatePostureRun : public StatePostureBySpeed {
public:
    StatePostureRun() : StatePostureBySpeed(POSTURE_STATE_RUN) {}
    void OnEnter(StateManager* manager) override;
};
// Stays in force when the swimmer stops, because the speed rule is not consulted at rest.
class StatePostureSwim : public StatePostureWhileMoving {
public:
    StatePostureSwim() : StatePostureWhileMoving(POSTURE_STATE_SWIM) {}
    void OnEnter(StateManager* manager) override;
};
// SIT, SLEEP, LOOT: the movement animation stays, the posture plays its entry.
class StatePostureResting : public StatePostureWhileMoving {
public:
    using StatePostureWhileMoving::StatePostureWhileMoving;
    void OnEnter(StateManager* manager) override;
};
class StatePostureSit : public StatePostureResting {
public:
    StatePostureSit() : StatePostureResting(POSTURE_STATE_SIT) {}
};
class StatePostureSleep : public StatePostureResting {
public:
    StatePostureSleep() : StatePostureResting(POSTURE_STATE_SLEEP) {}
};
class StatePostureLoot : public StatePostureResting {
public:
    StatePostureLoot() : StatePostureResting(POSTURE_STATE_LOOT) {}
};
// Lasts while the owner's stance is 1 and it stays put; movement hands the choice back to the
// speed rule.
class StatePostureMeleeReady : public StatePostureWhileMoving {
public:
    StatePostureMeleeReady() : StatePostureWhileMoving(POSTURE_STATE_MELEE_READY) {}
    void OnEnter(StateManager* manager) override;
    void Update(StateManager* manager) override;
};
// The counterpart for stance 2. Its entry plays an animation, which the melee one does not ask
// for.
class StatePostureRangeReady : public StatePostureWhileMoving {
public:
    StatePostureRangeReady() : StatePostureWhileMoving(POSTURE_STATE_RANGE_READY) {}
    void OnEnter(StateManager* manager) override;
    void Update(StateManager* manager) override;
};
// First part of the airborne chain: JUMP leads to LANDING, which leads to LANDSTAND or LANDRUN,
// and these return to the ground postures.
class StatePostureJump : public StatePosture {
public:
    StatePostureJump() : StatePosture(POSTURE_STATE_JUMP) {}
    bool CanTransition(IBaseState* target, StateManager* manager) override;
    void OnEnter(StateManager* manager) override;
    void OnExit(StateManager* manager) override;
};
// A fall without a jump. It keeps the default transition rule, so unlike JUMP it can end in other
// postures than LANDING.
class StatePostureDrop : public StatePosture {
public:
    StatePostureDrop() : StatePosture(POSTURE_STATE_DROP) {}
    void OnEnter(StateManager* manager) override;
    void Update(StateManager* manager) override;
    void OnExit(StateManager* manager) override;
};
// Waits for the follow-up states stored on the owner; with all slots empty it requests nothing
// itself.
class StatePostureLanding : public StatePosture {
public:
    StatePostureLanding() : StatePosture(POSTURE_STATE_LANDING) {}
    bool CanTransition(IBaseState* target, StateManager* manager) override;
    void OnEnter(StateManager* manager) override;
    void Update(StateManager* manager) override;
    void OnExit(StateManager* manager) override;
};
// Landing on the spot. It can still change to LANDRUN if the unit starts to run before it stands.
class StatePostureLandStand : public StatePosture {
public:
    StatePostureLandStand() : StatePosture(POSTURE_STATE_LANDSTAND) {}
    bool CanTransition(IBaseState* target, StateManager* manager) override;
    void OnEnter(StateManager* manager) override;
    void Update(StateManager* manager) override;
    void OnExit(StateManager* manager) override;
};
// Landing on the move; it takes no lock, so direction changes are accepted during it.
class StatePostureLandRun : public StatePosture {
public:
    StatePostureLandRun() : StatePosture(POSTURE_STATE_LANDRUN) {}
    void OnEnter(StateManager* manager) override;
    void Update(StateManager* manager) override;
};
// Holds the movement and action locks for as long as the unit is dead. Only REVIVE may follow, and
// REVIVE is what releases them.
class StatePostureDead : public StatePosture {
public:
    StatePostureDead() : StatePosture(POSTURE_STATE_DEAD) {}
    bool CanTransition(IBaseState* target, StateManager* manager) override;
    void OnEnter(StateManager* manager) override;
};
// A brief passage from DEAD to STAND that resets movement, action, the action queue and the blend
// times.
class StatePostureRevive : public StatePosture {
public:
    StatePostureRevive() : StatePosture(POSTURE_STATE_REVIVE) {}
    void OnEnter(StateManager* manager) override;
    void Update(StateManager* manager) override;
    void OnExit(StateManager* manager) override;
};

// The neutral action, and the one that chanting and eating fall back to when the owner moves.
class StateActionIdle : public StateAction {
public:
    StateActionIdle() : StateAction(ACTION_STATE_IDLE) {}
    bool CanTransition(IBaseState* target, StateManager* manager) override;
};
// Melee swings: ready the weapon, play once.
class StateActionSwing : public StateAction {
public:
    using StateAction::StateAction;
    void OnEnter(StateManager* manager) override;
};
// Calls the shared swing entry first and then adds its random flag; the off-hand and critical
// swings use that entry alone.
class StateActionMeleeHit : public StateActionSwing {
public:
    StateActionMeleeHit() : StateActionSwing(ACTION_STATE_MELEE_HIT) {}
    void OnEnter(StateManager* manager) override;
};
class StateActionMeleeOffhandHit : public StateActionSwing {
public:
    StateActionMeleeOffhandHit() : StateActionSwing(ACTION_STATE_MELEE_OFFHAND_HIT) {}
};
class StateActionMeleeHitCritical : public StateActionSwing {
public:
    StateActionMeleeHitCritical() : StateActionSwing(ACTION_STATE_MELEE_CRITICAL) {}
};
// Asks for RANGE_READY as the swings ask for MELEE_READY, with the same refusal while moving.
class StateActionRangeShoot : public StateAction {
public:
    StateActionRangeShoot() : StateAction(ACTION_STATE_RANGE_SHOOT) {}
    void OnEnter(StateManager* manager) override;
    void OnExit(StateManager* manager) override;
};
// EAT, SPELL_GO and SPELL_CHANT play in play mode 1 unless asked otherwise.
class StateActionOnce : public StateAction {
public:
    using StateAction::StateAction;
    void OnEnter(StateManager* manager) override;
};
// The strictest of the casting actions: it accepts only its finish, idling or death, and movement
// cancels it.
class StateActionSpellChant : public StateActionOnce {
public:
    StateActionSpellChant() : StateActionOnce(ACTION_STATE_SPELL_CHANT) {}
    bool CanTransition(IBaseState* target, StateManager* manager) override;
    void Update(StateManager* manager) override;
};
// More open than the chant, since new attacks and spells may replace it; moving does not end it.
class StateActionSpellGo : public StateActionOnce {
public:
    StateActionSpellGo() : StateActionOnce(ACTION_STATE_SPELL_GO) {}
    bool CanTransition(IBaseState* target, StateManager* manager) override;
};
// Movement ends it as it ends a chant, but the default rule applies, so other actions may
// interrupt it.
class StateActionEat : public StateActionOnce {
public:
    StateActionEat() : StateActionOnce(ACTION_STATE_EAT) {}
    void Update(StateManager* manager) override;
};
// Refused by the default rule while the unit moves; HURT_HEAVY has no such limit.
class StateActionHurt : public StateAction {
public:
    StateActionHurt() : StateAction(ACTION_STATE_HURT) {}
    void OnEnter(StateManager* manager) override;
};
class StateActionDodge : public StateAction {
public:
    StateActionDodge() : StateAction(ACTION_STATE_DODGE) {}
};
// Besides the animation, its entry starts a spell visual on the owner when the effect manager
// exists.
class StateActionParry : public StateAction {
public:
    StateActionParry() : StateAction(ACTION_STATE_PARRY) {}
    void OnEnter(StateManager* manager) override;
};
class StateActionBlock : public StateAction {
public:
    StateActionBlock() : StateAction(ACTION_STATE_BLOCK) {}
};
class StateActionHurtHeavy : public StateAction {
public:
    StateActionHurtHeavy() : StateAction(ACTION_STATE_HURT_HEAVY) {}
};
// Starts death on all three tracks at once: it stops movement, requests the DEAD posture and locks
// its own track.
class StateActionDying : public StateAction {
public:
    StateActionDying() : StateAction(ACTION_STATE_DYING) {}
    bool CanTransition(IBaseState* target, StateManager* manager) override;
    void OnEnter(StateManager* manager) override;
};

// One object of every state class (the caller owns them).
std::vector<IBaseState*> MakeUnitStates();
