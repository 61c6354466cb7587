// A unit's animations from its states: the state-to-animation map, enter and loop layers, the
// action queue of models with an upper-body layer, speed and weapon names.
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/System.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Column c2_4[0] is the loop flag and c2_4[1] the weapon state. The default weapon state of 0
// makes a row that leaves a unit's weapons as they are.
void AddAnimation(uint32_t id, const char* name, bool loops, uint32_t weaponState = 0)
{
    CreatureAnimation row;
    row.id = id;
    row.c1 = name;
    row.c2_4[0] = loops ? 1 : 0;
    row.c2_4[1] = weaponState;
    DatabaseMgr::GetTable<CreatureAnimation>(false)->AddEntry(&row);
}

// Moves the application clock forward.
void AdvanceAppTime(int ms) { System::s_appStartTime -= ms; }

// A fish whose unit owns a bare model; `upper` gives the model an upper-body layer.
class AnimationManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The map and the row table are reached through static calls and serve every unit. The
        // fish already exists here, because a fixture's members are built before SetUp, so no test
        // may rely on rows being present at its construction.
        AnimationManager::InitStateAnimMap();
        AddAnimation(1, "stand", true);
        AddAnimation(36, "swim_forward", true);
        AddAnimation(42, "combat01", false, 2);
        AddAnimation(48, "combat02", false, 2);
        AddAnimation(72, "combat_critical", false);
        AddAnimation(88, "combat_ready", true);
        AddAnimation(159, "hurt", false);
        AddAnimation(500, "cast", false);
        AddAnimation(501, "channel", true);
    }
    void TearDown() override
    {
        testkit::DropActorRegistries();
        // exchange empties the global pointer before the delete runs, so nothing can find the
        // table while it dies, and the next test starts without these rows. The fish is still
        // alive at this point, since members are destroyed after TearDown.
        delete DatabaseMgr::s_instance.exchange(nullptr);
    }
    void GiveModel(bool upper)
    {
        fish.m_pModel = new Model();
        // The blend flag is set before Init, because the tests that pass true expect the action
        // queue to exist as soon as this returns.
        fish.m_pModel->m_blendFlags = upper ? ANIM_BLEND_UPPER : 0;
        anims.Init();
    }
    // One frame of states then animations.
    void Frame()
    {
        // States go first so that a state requested before the frame already has its animation
        // when the frame ends. Tests that need the two halves apart call the managers themselves.
        states.Update(33);
        anims.Update(33);
    }

    GameUnit fish{KIND_NPC};
    // Both references are taken from the fish, so it has to stay declared above them.
    StateManager& states = *fish.GetStateManager();
    AnimationManager& anims = *fish.GetAnimationManager();
};

TEST_F(AnimationManagerTest, TheMapHoldsItsNinetyKeys)
{
    EXPECT_EQ(90u, AnimationManager::StateAnimCount());
    const struct {
        // A key is either a posture joined with a movement or an action, alone or with a flag. For
        // a key marked absent the enter and loop numbers are placeholders and are not compared.
        int key;
        bool present;
        int enter, loop;
    } rows[] = {
        {POSTURE_STATE_WALK | MOVEMENT_STATE_STOP, false, 0, 0},
        {POSTURE_STATE_LANDING | MOVEMENT_STATE_BACKWARD, false, 0, 0},
        {POSTURE_STATE_SWIM | MOVEMENT_STATE_STOP, true, 13, 37},
        {POSTURE_STATE_RANGE_READY | MOVEMENT_STATE_STOP, true, 83, 60},
        {ACTION_STATE_IDLE, true, -1, 1},
        {ACTION_STATE_HURT | ACTIONFLAG_01, true, 155, 0},
        {ACTION_STATE_SPELL_GO, true, -2, -2},
        {ACTION_STATE_MELEE_CRITICAL | ACTIONFLAG_01, false, 0, 0},
    };
    for (const auto& row : rows) {
        const std::pair<int, int>* anim = AnimationManager::FindStateAnim(row.key);
        // The assertion stops the test on a wrong presence, so the pair below is read only when it
        // was both expected and found.
        ASSERT_EQ(row.present, anim != nullptr) << row.key;
        if (anim) {
            EXPECT_EQ(row.enter, anim->first) << row.key;
            EXPECT_EQ(row.loop, anim->second) << row.key;
        }
    }
}

TEST_F(AnimationManagerTest, AKeyTheMapLacksChangesNothing)
{
    GiveModel(false);
    fish.SetPrimAnm("before");
    fish.SetSecAnm("loop before");
    // Walk with stop is one of the keys shown above to be absent. Both layers were given distinct
    // names first, so a change to either one shows.
    anims.SetAnimationByState(POSTURE_STATE_WALK | MOVEMENT_STATE_STOP, &states, STATE_TYPE_POSTURE);
    EXPECT_EQ("before", fish.m_primAnm);
    EXPECT_EQ("loop before", fish.m_secAnm);
}

TEST_F(AnimationManagerTest, SwimmingForwardClearsTheEnterLayerAndLoops)
{
    GiveModel(false);
    fish.m_water.state = 4;
    fish.m_water.level = 10;
    fish.SetPrimAnm("before");
    // The posture gets a frame of its own before the movement is added, so the second frame looks
    // up swimming together with moving forward. The loop name then comes from row 36, the one row
    // called swim_forward.
    states.SetState(POSTURE_STATE_SWIM, 0);
    Frame();
    states.SetState(MOVEMENT_STATE_FORWARD, 0);
    Frame();
    EXPECT_EQ("999", fish.m_primAnm) << "enter -1 clears the primary";
    EXPECT_EQ("swim_forward", fish.m_secAnm);
}

TEST_F(AnimationManagerTest, ASpellWithItsOwnNonLoopingAnimationFallsBackToIdle)
{
    GiveModel(false);
    // 500 is the id of the row "cast", which does not loop, so it goes to the primary layer. The
    // secondary becomes "idle", a name that no row of this table has.
    states.SetCustomState(ACTION_STATE_SPELL_CHANT, 500, 0, 0, 150, 0, 0, 0, 0, -1);
    Frame();
    EXPECT_EQ("cast", fish.m_primAnm);
    EXPECT_EQ("idle", fish.m_secAnm);
    EXPECT_EQ(500, anims.GetActionRecord().animationId);
    EXPECT_FALSE(anims.IsLoopedAction());

    GameUnit other(KIND_NPC);
    other.m_pModel = new Model();
    // Row 501 does loop, so its name lands on the secondary layer instead. This unit has managers
    // of its own, which Frame() does not drive, hence the two updates by hand.
    other.GetStateManager()->SetCustomState(ACTION_STATE_SPELL_CHANT, 501, 0, 0, 150, 0, 0, 0, 0, -1);
    other.GetStateManager()->Update(33);
    other.GetAnimationManager()->Update(33);
    EXPECT_EQ("channel", other.m_secAnm) << "a looping row of its own loops";
    EXPECT_TRUE(other.GetAnimationManager()->IsLoopedAction());
}

TEST_F(AnimationManagerTest, ARowWithAWeaponStateSwitchesTheWeapons)
{
    GiveModel(false);
    fish.m_showWeapons = true;
    // A non-zero display id gives the fish a weapon to show. The unarmed unit below lacks it, and
    // its switch to state 2 therefore leaves 0.
    fish.m_weaponDisplayIds[0] = 7;
    states.SetState(ACTION_STATE_MELEE_CRITICAL, 0);
    Frame();
    EXPECT_EQ(0u, anims.GetWeaponState()) << "the critical row keeps the weapons";
    states.SetState(ACTION_STATE_MELEE_OFFHAND_HIT, 0);
    // The row may arrive after the state was requested, as long as it is there when the frame
    // picks the animation.
    AddAnimation(54, "combat_offhand", false, 2);
    Frame();
    EXPECT_EQ(2u, anims.GetWeaponState());
    EXPECT_EQ(2u, anims.GetLastWeaponState());
    anims.SwitchWeaponState(5);
    EXPECT_EQ(5u, anims.GetWeaponState());
    EXPECT_EQ(2u, anims.GetLastWeaponState()) << "5 is not remembered";
    // Going in, the current state is 5 and the remembered one 2. Reloading keeps the 5 and resets
    // the remembered state to 0.
    anims.ReloadWeaponState();
    EXPECT_EQ(5u, anims.GetWeaponState());
    EXPECT_EQ(0u, anims.GetLastWeaponState());

    GameUnit unarmed(KIND_NPC);
    unarmed.m_showWeapons = true;
    unarmed.GetAnimationManager()->SwitchWeaponState(2);
    EXPECT_EQ(0u, unarmed.GetAnimationManager()->GetWeaponState()) << "no weapon to show";
    unarmed.GetAnimationManager()->SwitchWeaponState(4);
    EXPECT_EQ(4u, unarmed.GetAnimationManager()->GetWeaponState()) << "the special weapon needs none";
}

TEST_F(AnimationManagerTest, QueuedActionsWaitAtMost2500ms)
{
    GiveModel(true);
    ASSERT_NE(nullptr, anims.GetQueue());
    states.SetState(ACTION_STATE_MELEE_CRITICAL, 0);
    // Only the states are updated, not the whole frame, so the action goes into the queue by the
    // push and is not played first.
    states.Update(33);
    anims.PushToActionAnimationQueue();
    ASSERT_EQ(1u, anims.GetQueue()->size());
    // 3000 ms puts the queued action beyond the 2500 ms limit.
    AdvanceAppTime(3000);
    // The flag reports the upper-body animation as ended, which lets the update turn to the queue.
    // Without it the entry could be left waiting for a reason other than its age.
    fish.m_pModel->SetFlags(fish.m_pModel->GetFlags() | Model::MF_UPPER_ENDED);
    fish.SetPrimAnm("before");
    anims.Update(33);
    EXPECT_TRUE(anims.GetQueue()->empty());
    EXPECT_EQ("before", fish.m_primAnm) << "dropped without playing";

    // The same steps without moving the clock: the entry is fresh, so it plays, at the highest
    // speed allowed.
    states.SetState(ACTION_STATE_MELEE_CRITICAL, 0);
    states.Update(33);
    anims.PushToActionAnimationQueue();
    fish.m_pModel->SetFlags(fish.m_pModel->GetFlags() | Model::MF_UPPER_ENDED);
    anims.Update(33);
    EXPECT_EQ("combat_critical", fish.m_primAnm) << "a fresh one plays";
    EXPECT_FLOAT_EQ(AnimationManager::kMaxAnimScale, fish.m_primAnmSpeed) << "an animation already overdue";
}

TEST_F(AnimationManagerTest, TheQueueHoldsAtMostSixAfterAPush)
{
    GiveModel(true);
    for (int i = 0; i < 10; ++i) {
        // Rounds 0, 3, 6 and 9 push a hurt and the other six a critical hit. Ten pushes thus meet
        // the limit of six with both kinds of action in the queue.
        states.SetState(i % 3 ? ACTION_STATE_MELEE_CRITICAL : ACTION_STATE_HURT, 0);
        states.Update(33);
        anims.PushToActionAnimationQueue();
        EXPECT_LE(anims.GetQueue()->size(), 6u) << i;
    }
    EXPECT_EQ(6u, anims.GetQueue()->size());
}

TEST_F(AnimationManagerTest, ACriticalHitWhileMovingPlaysOnTheUpperBodyFrom230)
{
    GiveModel(true);
    // The movement state makes the unit count as moving, which sends the critical row to the upper
    // body and leaves the legs to the movement.
    states.SetState(MOVEMENT_STATE_FORWARD, 0);
    states.Update(33);
    const CreatureAnimation* row = DatabaseMgr::GetTable<CreatureAnimation>(false)->GetEntry(72);
    ASSERT_NE(nullptr, row);
    anims.PlayAnimationWithCombine(row);
    EXPECT_EQ("combat_critical", fish.m_pModel->m_upperAnimName);
    EXPECT_EQ(230, fish.m_pModel->m_upperStartOffset);
    EXPECT_FLOAT_EQ(AnimationManager::kMaxAnimScale, fish.m_pModel->m_upperTimeScale);
}

TEST_F(AnimationManagerTest, SpeedIsOneWithoutAModel)
{
    // GiveModel is not called here, so there is no model to take an animation's length from.
    const CreatureAnimation* row = DatabaseMgr::GetTable<CreatureAnimation>(false)->GetEntry(42);
    EXPECT_FLOAT_EQ(1.0f, anims.GetActionAnimationScale(row));
}

// A unit that names its weapon kind for every slot.
class ArmedFish : public GameUnit {
public:
    ArmedFish() : GameUnit(KIND_NPC) { m_showWeapons = true; }
    // The suffix reveals which slot was asked: 13 answers "1h", 14 answers "2h" and any other slot
    // "bow".
    std::string GetWeaponTypeName(int slot) const override { return slot == 13 ? "1h" : slot == 14 ? "2h" : "bow"; }
};

TEST_F(AnimationManagerTest, CombatNamesTakeTheWeaponKind)
{
    ArmedFish armed;
    const struct {
        const char* name;
        // The rows cover each slot by its suffix, then names that already end in a weapon kind and
        // must not get a second one, and a name that does not begin with "combat" and stays as it
        // is.
        const char* expected;
    } rows[] = {
        {"combat01", "combat01_1h"},         {"combat03_swing", "combat03_swing_2h"},
        {"combat_aim", "combat_aim_bow"},    {"combat_fire_fast", "combat_fire_fast_bow"},
        {"combat01_2h", "combat01_2h"},      {"combat_load_bow", "combat_load_bow"},
        {"swim_combat", "swim_combat"},      {"combat_critical", "combat_critical_1h"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, armed.GetAnimationManager()->CheckWeaponAnimation(row.name)) << row.name;
    // With the weapons hidden even a plain combat name is returned without a suffix.
    armed.m_showWeapons = false;
    EXPECT_EQ("combat01", armed.GetAnimationManager()->CheckWeaponAnimation("combat01"));
}

} // namespace
