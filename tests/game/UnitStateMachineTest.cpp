// A unit's three layered states: answers of a request, the one-frame delay, locks, the hero's
// action queue, death and revival, the posture chosen by speed.
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/UnitStates.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh non-player unit and direct access to its state manager. SetState and
// SetCustomState only ask for a state and return an answer code; Update makes pending states
// current. Tests therefore read the answer first, then step the manager and look at the layers.
class UnitStateMachineTest : public ::testing::Test {
protected:
    // Runs after each test because some of them place a hero in registries that are shared beyond
    // the fixture.
    void TearDown() override { testkit::DropActorRegistries(); }

    GameUnit unit{KIND_NPC};
    // This reference is initialised from the unit, so it has to stay declared after it: members
    // are built in the order of their declaration.
    StateManager& states = *unit.GetStateManager();
};

TEST_F(UnitStateMachineTest, AFreshManagerStandsStillAndIdles)
{
    // The full state joins one value from each of the three layers. As they share no bits, 5 | 8 |
    // 2048 is also their sum, 2061.
    EXPECT_EQ(5 | 8 | 2048, states.GetCurrentFullState());
    EXPECT_EQ(2061, states.GetCurrentFullState());
    EXPECT_STREQ("POSTURE_STATE_SWIM", StateManager::FindState(POSTURE_STATE_SWIM)->GetStateName());
    EXPECT_STREQ("UNKOWN STATE", IBaseState::NameOf(3000));
}

// An id that is refused as unknown must leave no trace, so the full state is still 2061 after all
// the requests.
TEST_F(UnitStateMachineTest, IdsWithoutAStateObjectAnswer3)
{
    // Mask values pass the group tests but index far past the 30-slot tables.
    for (int id : std::initializer_list<int>{0, 7, POSTURE_STATE_MASK, ACTION_STATE_MASK, POSTURE_STATE_RIDE, POSTURE_STATE_SLIDE, 9, 0x80000,
                   ACTION_STATE_IDLE | 8})
        EXPECT_EQ(StateManager::SET_UNKNOWN, states.SetState(id, 0)) << id;
    EXPECT_EQ(2061, states.GetCurrentFullState());
}

TEST_F(UnitStateMachineTest, AnAcceptedStateBecomesCurrentInTheNextUpdate)
{
    // The answer 0 means accepted, not entered: until the next update the layer still reports idle
    // and the hit is seen only as the next state. The 77, 12 and 555 passed here are read back
    // below as animation, sound and target.
    EXPECT_EQ(0, states.SetCustomState(ACTION_STATE_MELEE_HIT, 77, 0, 3, 90, 0, 12, 555, 4, 2));
    EXPECT_EQ(ACTION_STATE_IDLE, states.GetState(STATE_TYPE_ACTION));
    EXPECT_EQ(ACTION_STATE_MELEE_HIT, states.GetNextState(STATE_TYPE_ACTION));
    // Asked again while pending: accepted, parameters kept.
    EXPECT_EQ(0, states.SetState(ACTION_STATE_MELEE_HIT, 99));
    // Entering the hit also asks for the melee-ready posture. That request is made during this
    // update, so it is still pending afterwards and would become current one update later.
    states.Update(33);
    EXPECT_EQ(ACTION_STATE_MELEE_HIT, states.GetState(STATE_TYPE_ACTION));
    EXPECT_EQ(ACTION_STATE_IDLE, states.GetLastState(STATE_TYPE_ACTION));
    const StateAnimInstance& anim = states.GetCurStateAnimInstance(STATE_TYPE_ACTION);
    EXPECT_EQ(77, anim.animationId);
    EXPECT_EQ(12, anim.sound);
    EXPECT_EQ(555u, anim.targetGuid);
    EXPECT_EQ(1, anim.playMode) << "a swing plays once";
    EXPECT_TRUE(states.NeedPlayEnteredAnim(STATE_TYPE_ACTION));
    EXPECT_TRUE(states.IsStateLevelChanged(STATE_TYPE_ACTION));
    EXPECT_EQ(POSTURE_STATE_MELEE_READY, states.GetNextState(STATE_TYPE_POSTURE)) << "the swing readies the weapon";
    states.Update(33);
    EXPECT_FALSE(states.NeedPlayEnteredAnim(STATE_TYPE_ACTION)) << "per-frame flags last one frame";
    // Both updates count towards the elapsed time, including the one that entered the state: 33 +
    // 33 = 66.
    EXPECT_EQ(66, states.GetStateElapsed(STATE_TYPE_ACTION));
}

// Each row names the states to enter first, the request made then and the answer expected: 0 is
// accepted, 1 is refused by the rules of the states involved, and 2 means that the layer is
// locked. The request itself is not stepped, so only its answer is tested.
TEST_F(UnitStateMachineTest, TransitionTable)
{
    struct Row {
        const char* what;
        // Order matters in this list. The landing rows enter the jump first and only then the
        // landing, each through its own request and update.
        std::vector<int> before; // made current first, in order
        int request;
        int answer;
    };
    const Row rows[] = {
        {"movement to another", {}, MOVEMENT_STATE_FORWARD, 0},
        {"movement to itself", {}, MOVEMENT_STATE_STOP, 1},
        {"ready only while stopped", {MOVEMENT_STATE_FORWARD}, POSTURE_STATE_MELEE_READY, 1},
        {"ready while stopped", {}, POSTURE_STATE_RANGE_READY, 0},
        {"hurt only while stopped", {MOVEMENT_STATE_FORWARD}, ACTION_STATE_HURT, 1},
        {"idle to idle", {}, ACTION_STATE_IDLE, 1},
        {"a hit again", {ACTION_STATE_MELEE_HIT}, ACTION_STATE_MELEE_HIT, 0},
        {"jump lands only", {POSTURE_STATE_JUMP}, POSTURE_STATE_STAND, 1},
        {"jump to landing", {POSTURE_STATE_JUMP}, POSTURE_STATE_LANDING, 0},
        {"jump locks movement", {POSTURE_STATE_JUMP}, MOVEMENT_STATE_FORWARD, 2},
        {"landing to landrun", {POSTURE_STATE_JUMP, POSTURE_STATE_LANDING}, POSTURE_STATE_LANDRUN, 0},
        {"landing to stand", {POSTURE_STATE_JUMP, POSTURE_STATE_LANDING}, POSTURE_STATE_STAND, 1},
        {"spell go refuses parry", {ACTION_STATE_SPELL_GO}, ACTION_STATE_PARRY, 1},
        {"spell go takes a hit", {ACTION_STATE_SPELL_GO}, ACTION_STATE_MELEE_HIT, 0},
        {"chant takes go", {ACTION_STATE_SPELL_CHANT}, ACTION_STATE_SPELL_GO, 0},
        {"chant refuses a hit", {ACTION_STATE_SPELL_CHANT}, ACTION_STATE_MELEE_HIT, 1},
        {"dead takes revive", {POSTURE_STATE_DEAD}, POSTURE_STATE_REVIVE, 0},
        {"dead refuses stand", {POSTURE_STATE_DEAD}, POSTURE_STATE_STAND, 1},
        {"dead locks movement", {POSTURE_STATE_DEAD}, MOVEMENT_STATE_FORWARD, 2},
        {"dead locks actions", {POSTURE_STATE_DEAD}, ACTION_STATE_MELEE_HIT, 2},
        {"dying locks actions", {ACTION_STATE_DYING}, ACTION_STATE_IDLE, 2},
    };
    for (const Row& row : rows) {
        // A new unit per row keeps locks apart; after a row that enters the dead posture, a shared
        // unit would answer 2 to the movement and action requests of later rows.
        GameUnit fish(KIND_NPC);
        StateManager& s = *fish.GetStateManager();
        for (int id : row.before) {
            ASSERT_EQ(0, s.SetState(id, 0)) << row.what << ": " << id;
            s.Update(33);
            // Makes sure that the preparation really took effect. If the state had not been
            // entered, the answer below would describe a transition from some other state and the
            // row would prove nothing.
            ASSERT_EQ(id, s.GetState(StateManager::TypeOf(id))) << row.what;
        }
        EXPECT_EQ(row.answer, s.SetState(row.request, 0)) << row.what;
    }
}

TEST_F(UnitStateMachineTest, DeathLocksUntilRevival)
{
    ASSERT_EQ(0, states.SetState(ACTION_STATE_DYING, 0));
    // The first update enters dying, and the second finds the dead posture current. As with other
    // follow-up states, it takes one update to ask for it and one more to enter it.
    states.Update(33);
    EXPECT_EQ(2, states.GetCurStateAnimInstance(STATE_TYPE_ACTION).playMode);
    EXPECT_EQ(0xAu, states.GetCurStateAnimInstance(STATE_TYPE_ACTION).animationFlags);
    states.Update(33);
    EXPECT_EQ(POSTURE_STATE_DEAD, states.GetState(STATE_TYPE_POSTURE));
    // The two kinds of refusal differ here. Movement and actions answer 2 because their layers are
    // locked, whereas the posture layer answers 1: it is still open, but the dead posture accepts
    // no swimming. That open layer is what lets the revive request through.
    EXPECT_EQ(2, states.SetState(MOVEMENT_STATE_FORWARD, 0));
    EXPECT_EQ(2, states.SetState(ACTION_STATE_EAT, 0));
    EXPECT_EQ(1, states.SetState(POSTURE_STATE_SWIM, 0));
    EXPECT_EQ(0, states.SetState(POSTURE_STATE_REVIVE, 0));
    states.Update(33); // revive: unlocks, asks for IDLE
    states.Update(33); // idle; revive asks for STAND
    // Enters the standing posture requested in the previous update. Only after this third step are
    // all layers back to normal, and movement is accepted again.
    states.Update(33);
    EXPECT_EQ(POSTURE_STATE_STAND, states.GetState(STATE_TYPE_POSTURE));
    EXPECT_EQ(ACTION_STATE_IDLE, states.GetState(STATE_TYPE_ACTION));
    EXPECT_EQ(0, states.SetState(MOVEMENT_STATE_FORWARD, 0));
}

TEST_F(UnitStateMachineTest, AResetDropsAPendingDeathSoARevivedUnitMovesAgain)
{
    // A unit created dead has DEAD pending; the dead update resets the manager every frame
    // without updating it. Were the pending slot kept, the unit would enter DEAD and lock
    // on its first frame after revival.
    ASSERT_EQ(0, states.SetState(POSTURE_STATE_DEAD, 0));
    states.Reset();
    // The value 0 marks an empty pending slot. The update that follows then has nothing to enter,
    // and the unit keeps standing with its movement unlocked.
    EXPECT_EQ(0, states.GetNextState(STATE_TYPE_POSTURE));
    states.Update(33);
    EXPECT_EQ(POSTURE_STATE_STAND, states.GetState(STATE_TYPE_POSTURE));
    EXPECT_EQ(0, states.SetState(MOVEMENT_STATE_FORWARD, 0));
}

TEST_F(UnitStateMachineTest, TheHerosSecondActionWaitsInTheQueueOnePerFrame)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    StateManager& s = *hero->GetStateManager();
    // The first action takes the pending slot and is answered with 0. The next two get 4, which
    // means queued, and the count of 2 below leaves out the pending hit.
    EXPECT_EQ(0, s.SetState(ACTION_STATE_MELEE_HIT, 0));
    EXPECT_EQ(4, s.SetCustomState(ACTION_STATE_EAT, 126, 0, 0, 150, 0, 7, 0, 0, -1));
    EXPECT_EQ(4, s.SetState(ACTION_STATE_RANGE_SHOOT, 0));
    EXPECT_EQ(2u, s.QueuedActions());
    // One update moves the line on by one place: the hit becomes current and the eating leaves the
    // queue for the pending slot. It becomes current only in the update after that.
    s.Update(33);
    EXPECT_EQ(ACTION_STATE_MELEE_HIT, s.GetState(STATE_TYPE_ACTION));
    EXPECT_EQ(ACTION_STATE_EAT, s.GetNextState(STATE_TYPE_ACTION)) << "the oldest moves up";
    s.Update(33);
    EXPECT_EQ(ACTION_STATE_EAT, s.GetState(STATE_TYPE_ACTION));
    EXPECT_EQ(126, s.GetCurStateAnimInstance(STATE_TYPE_ACTION).animationId) << "queued with its parameters";
    EXPECT_EQ(7, s.GetCurStateAnimInstance(STATE_TYPE_ACTION).sound);

    // Another unit: the pending action decides; dying replaces it.
    EXPECT_EQ(0, states.SetState(ACTION_STATE_SPELL_CHANT, 0));
    EXPECT_EQ(1, states.SetState(ACTION_STATE_MELEE_HIT, 0)) << "the pending chant refuses it";
    EXPECT_EQ(0, states.SetState(ACTION_STATE_DYING, 0));
    EXPECT_EQ(ACTION_STATE_DYING, states.GetNextState(STATE_TYPE_ACTION));
    EXPECT_EQ(0u, states.QueuedActions());
}

TEST_F(UnitStateMachineTest, PostureFollowsSpeed)
{
    struct Row {
        float speed;
        int posture;
    };
    // The first two rows stand on either side of the boundary: 2.55 still walks and 2.56 already
    // runs. A speed of 0 stands, even though forward movement has been asked for.
    for (const Row& row : {Row{2.55f, POSTURE_STATE_WALK}, Row{2.56f, POSTURE_STATE_RUN}, Row{0.5f, POSTURE_STATE_WALK},
                           Row{0.0f, POSTURE_STATE_STAND}}) {
        GameUnit fish(KIND_NPC);
        StateManager& s = *fish.GetStateManager();
        fish.SetSpeedDirection({1, 0, 0});
        fish.SetSpeed(row.speed);
        s.SetState(MOVEMENT_STATE_FORWARD, 0);
        // Three updates are needed, because each change passes through the pending slot: one
        // enters the movement, one lets the standing posture choose by speed, and one enters the
        // posture it chose.
        s.Update(33); // forward becomes current
        s.Update(33); // stand's pre-update picks the posture
        s.Update(33);
        EXPECT_EQ(row.posture, s.GetState(STATE_TYPE_POSTURE)) << row.speed;
    }
    GameUnit fighter(KIND_NPC);
    fighter.m_attackState = 1;
    StateManager& s = *fighter.GetStateManager();
    // Calls the choice directly, without any update, so the result is read from the pending slot.
    // The speed was never set, and the attack state of 1 turns what would be standing into melee
    // ready.
    StatePosture::ChangePostureBySpeedInUpdate(&s);
    EXPECT_EQ(POSTURE_STATE_MELEE_READY, s.GetNextState(STATE_TYPE_POSTURE)) << "a stopped fighter readies";
}

TEST_F(UnitStateMachineTest, SwimAnimationsOnlyForPlayersAndComputerFish)
{
    AnimationStateManager& anims = *unit.GetAnimationStateManager();
    // The request for 3 is ignored and the state remains 2. The same request succeeds a few lines
    // below, once the unit counts as a computer player.
    anims.SetUnitState(3);
    EXPECT_EQ(2, anims.GetUnitState()) << "a plain creature keeps its state";
    unit.m_isAI = true;
    anims.SetUnitState(3);
    EXPECT_EQ("action_fish_turnleft", unit.m_primAnm);
    EXPECT_EQ("action_fish_move", unit.m_secAnm);
    // State 8 names only a primary animation. The secondary one still comes from state 3, so a
    // moving body keeps its swim animation under the dance.
    anims.SetUnitState(8);
    EXPECT_EQ("dance", unit.m_primAnm);
    EXPECT_EQ("action_fish_move", unit.m_secAnm) << "an empty name leaves the layer";
    // The id is recorded although no animation belongs to it, so GetUnitState can return a number
    // beyond the table. ResetState puts it to -1, meaning no state.
    anims.SetUnitState(40);
    EXPECT_EQ(40, anims.GetUnitState()) << "an id past the table plays nothing";
    anims.ResetState();
    EXPECT_EQ(-1, anims.GetUnitState());
}

} // namespace
