// What a unit shows and plays: attack ranges, the animation choice, stand states, weapon sounds
// and their pitch, the cast bar and the combat numbers' text.
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/NPC.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vec = eng::core::vector3d<float>;

// Targets are found through the global actor registry and display data through the global tables,
// so both are emptied after each test to keep rows and units from leaking into the next.
class UnitCombatTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        testkit::DropActorRegistries();
        delete DatabaseMgr::s_instance.exchange(nullptr);
    }
    // A drawn unit the attacker targets.
    Unit* Target(uint32_t kind, vec at)
    {
        // A player target has to be a real Player, while every other kind is a plain GameUnit of
        // that kind.
        Unit* unit = kind == KIND_PLAYER ? new Player(KIND_PLAYER) : new GameUnit(static_cast<int>(kind));
        // The serial grows with each call, so a row's GUID cannot resolve to the target of an
        // earlier row. The unit must be registered too, as the attacker holds only the GUID.
        unit->SetGUID(MakeGuid(kind, ++m_serial));
        unit->SetPosition(at);
        ObjectMgr::instance()->AddUnit(unit);
        return unit;
    }
    uint32_t m_serial = 0;
};

TEST_F(UnitCombatTest, MeleeReachGrowsWithTheTargetsSize)
{
    // Rows bracket each reach from both sides. A plain unit is reached up to between 1.32 and
    // 1.33, a player about one further. Size 3 with factor 2 adds 6, giving a limit between 7.3
    // and 7.4. With factor 0 the size still counts once, so 4.3 is in reach, and a factor of -1
    // does not stretch it to 4.4.
    const struct {
        uint32_t kind;
        float sizeFactor;
        float size;
        float distance;
        bool inRange;
    } rows[] = {
        {KIND_UNIT, 0, 0, 1.32f, true},   {KIND_UNIT, 0, 0, 1.33f, false},  {KIND_PLAYER, 0, 0, 2.32f, true},
        {KIND_PLAYER, 0, 0, 2.4f, false}, {KIND_NPC, 2, 3, 7.3f, true},     {KIND_NPC, 2, 3, 7.4f, false},
        {KIND_NPC, 0, 3, 4.3f, true},     {KIND_NPC, -1, 3, 4.4f, false},
    };
    for (const auto& row : rows) {
        GameUnit attacker(KIND_NPC);
        attacker.Init();
        Unit* target = Target(row.kind, {row.distance, 0, 0});
        target->SetF32Value(UNIT_TARGET_SIZE_FACTOR, row.sizeFactor);
        target->SetF32Value(UNIT_TARGET_SIZE, row.size);
        attacker.SetTargetGuid(target->GetGUID());
        EXPECT_EQ(row.inRange, attacker.MeleeAttackInRange()) << row.kind << " at " << row.distance;
    }
    // Without a target a unit is out of melee range, but it does not count as having lost track of
    // one.
    GameUnit alone(KIND_NPC);
    EXPECT_FALSE(alone.MeleeAttackInRange());
    EXPECT_TRUE(alone.MeleeAttackOutRange());
    EXPECT_FALSE(alone.OutOfTrackingRange());
}

TEST_F(UnitCombatTest, RangedAttacksWantTheTargetAheadBetween4And12)
{
    // The archer looks along +X from the origin. Both limits are exclusive, so 4 and 12 themselves
    // fail. {6, 0, 5} and {5, 0, 6} are both about 7.8 away, at some 40 and 50 degrees, and pass;
    // {-1, 0, 8} is about 8.1 away but slightly behind, and fails.
    const struct {
        vec at;
        bool inRange;
    } rows[] = {{{8, 0, 0}, true}, {{4, 0, 0}, false}, {{12, 0, 0}, false}, {{-8, 0, 0}, false}, {{6, 0, 5}, true},
                {{5, 0, 6}, true},   {{-1, 0, 8}, false}};
    for (const auto& row : rows) {
        GameUnit archer(KIND_NPC);
        archer.SetDirectionAtOnce({1, 0, 0});
        archer.SetTargetGuid(Target(KIND_UNIT, row.at)->GetGUID());
        EXPECT_EQ(row.inRange, archer.RangeAttackInRange()) << row.at.X << "," << row.at.Z;
    }
}

TEST_F(UnitCombatTest, AttacksEnterTheirStates)
{
    GameUnit unit(KIND_NPC);
    // Set by hand to show that starting a melee attack ends the approach to the target.
    unit.m_moveToTarget = true;
    unit.StartMeleeAttack();
    EXPECT_FALSE(unit.m_moveToTarget);
    EXPECT_EQ(1, unit.m_attackState);
    // The attack only queues its posture, so the next state is read, not the current one.
    EXPECT_EQ(96, unit.GetStateManager()->GetNextState(STATE_TYPE_POSTURE));
    // The posture changes to the ranged one even though the attack state does not follow.
    unit.StartRangeAttack();
    EXPECT_EQ(104, unit.GetStateManager()->GetNextState(STATE_TYPE_POSTURE));
    EXPECT_EQ(1, unit.m_attackState) << "a unit without a ranged weapon name stays in melee";
}

TEST_F(UnitCombatTest, NoPrimaryMarkerStopsThePrimaryAndRestartsTheSecondary)
{
    // A request is made through SetPrimAnm or SetSecAnm and taken up by the next UpdateAnim, which
    // moves it into the current name.
    GameUnit unit(KIND_PLAYER);
    unit.m_pModel = new Model();
    unit.SetSecAnm("swim");
    unit.UpdateAnim(16);
    EXPECT_EQ("swim", unit.m_curSecAnm);
    unit.SetPrimAnm("bite");
    unit.UpdateAnim(16);
    EXPECT_EQ("bite", unit.m_curPrimAnm);
    EXPECT_TRUE(unit.m_primPlaying);
    unit.OnRevive(); // asks for "999"
    unit.SetSecAnm("swim");
    // Stages a bite in mid-play, so that the marker has a running primary to stop.
    unit.m_primPlaying = true;
    unit.m_curPrimAnm = "bite";
    unit.UpdateAnim(16);
    EXPECT_EQ("999", unit.m_curPrimAnm);
    // The marker is used up as a request, so it is not applied again next frame.
    EXPECT_TRUE(unit.m_primAnm.empty());
    EXPECT_EQ("swim", unit.m_curSecAnm) << "the secondary starts again";
}

TEST_F(UnitCombatTest, AUnitNeverCutsItsRunningPrimaryShort)
{
    GameUnit unit(KIND_NPC);
    unit.m_pModel = new Model();
    unit.SetPrimAnm("attack");
    unit.UpdateAnim(16);
    // Both are needed to stage a running primary: the unit believes it is playing, and the model
    // has not reported its end.
    unit.m_primPlaying = true;
    unit.m_pModel->SetFlags(unit.m_pModel->GetFlags() & ~Model::MF_MAIN_ENDED);
    unit.SetPrimAnm("hurt");
    unit.UpdateAnim(16);
    EXPECT_EQ("attack", unit.m_curPrimAnm) << "waits for the model to finish";
    // The request is kept, not dropped, and takes over on the first update after the model sets
    // its ended flag.
    EXPECT_EQ("hurt", unit.m_primAnm);
    unit.m_pModel->SetFlags(unit.m_pModel->GetFlags() | Model::MF_MAIN_ENDED);
    unit.UpdateAnim(16);
    EXPECT_EQ("hurt", unit.m_curPrimAnm);
}

TEST_F(UnitCombatTest, StandStatesChangeOnlyOnAChange)
{
    GameUnit unit(KIND_NPC);
    // A new unit already has stand state 0, so setting 0 changes nothing and returns false.
    EXPECT_FALSE(unit.SetStandState(0));
    EXPECT_TRUE(unit.SetStandState(2));
    EXPECT_EQ(120, unit.GetStateManager()->GetNextState(STATE_TYPE_POSTURE));
    // The value 7 is stored and reported as a change, but queues no posture, so the one from state
    // 2 remains.
    EXPECT_TRUE(unit.SetStandState(7));
    EXPECT_EQ(7, unit.GetStandState());
    EXPECT_EQ(120, unit.GetStateManager()->GetNextState(STATE_TYPE_POSTURE)) << "no state for other values";
}

TEST_F(UnitCombatTest, CreaturesSoundHigherTheBiggerTheyAre)
{
    DatabaseMgr::GetTable<CreatureDisplayInfo>(false, true);
    CTableCache<CreatureDisplayInfo>* displays = DatabaseMgr::GetTable<CreatureDisplayInfo>(false);
    // The steps sit at different sides of their limits: 300 already gets 1.3, while 400 still does
    // and only 401 gets 1.6. The player uses the same display row and stays at 1.0.
    const struct {
        uint32_t scale;
        float pitch;
    } rows[] = {{299, 1.0f}, {300, 1.3f}, {400, 1.3f}, {401, 1.6f}};
    for (const auto& row : rows) {
        CreatureDisplayInfo display;
        // The scale doubles as the id, so every row reads an entry of its own.
        display.id = row.scale;
        display.scale = row.scale;
        displays->AddEntry(&display);
        GameUnit creature(KIND_NPC), player(KIND_PLAYER);
        creature.SetU32Value(UNIT_DISPLAY_ID, row.scale);
        player.SetU32Value(UNIT_DISPLAY_ID, row.scale);
        EXPECT_FLOAT_EQ(row.pitch, creature.GetSfxPitch()) << row.scale;
        EXPECT_FLOAT_EQ(1.0f, player.GetSfxPitch()) << row.scale;
    }
    DatabaseMgr::GetTable<CreatureDisplayInfo>(false, true);
}

// A creature's prototype names its own sounds; the sounds its body's model data names fill the gaps.
TEST_F(UnitCombatTest, ASoundSetFromThePrototypeThenTheBody)
{
    // The prototype's set has only slot 0, the body's set has both. The body is reached in steps:
    // display 3 names model 4, whose c16 names set 9; the prototype names set 8 directly. With
    // both present, slot 0 gives 11 from the prototype and slot 1 falls back to 22.
    SoundSolution own, body;
    own.id = 8;
    own.sounds[0] = 11;
    body.id = 9;
    body.sounds[0] = 21;
    body.sounds[1] = 22;
    DatabaseMgr::GetTable<SoundSolution>(false)->AddEntry(&own);
    DatabaseMgr::GetTable<SoundSolution>(false)->AddEntry(&body);
    CreatureDisplayInfo display;
    display.id = 3;
    display.c1_2[0] = 4;
    DatabaseMgr::GetTable<CreatureDisplayInfo>(false)->AddEntry(&display);
    CreatureModelData model;
    model.id = 4;
    model.c16 = 9;
    DatabaseMgr::GetTable<CreatureModelData>(false)->AddEntry(&model);
    NPCPrototype proto;
    proto.c62_63[1] = 8;
    const struct {
        const char* what;
        uint32_t kind;
        bool proto;
        unsigned display;
        unsigned bitten, launch;
    } rows[] = {
        {"creature with both", KIND_NPC, true, 3, 11, 22},
        {"creature without a body row", KIND_NPC, true, 0, 11, 0},
        {"creature without a prototype", KIND_NPC, false, 3, 21, 22},
        {"a player has no prototype", KIND_PLAYER, true, 3, 21, 22},
    };
    for (const auto& row : rows) {
        // The class is NPC even in the player row: the kind alone makes the prototype be ignored.
        NPC unit(static_cast<int>(row.kind));
        unit.m_proto = row.proto ? &proto : nullptr;
        unit.SetU32Value(UNIT_DISPLAY_ID, row.display);
        unit.LoadSoundSolution();
        EXPECT_EQ(row.bitten, unit.GetSoundIDByState(0)) << row.what;
        EXPECT_EQ(row.launch, unit.GetSoundIDByState(1)) << row.what;
    }
}

TEST_F(UnitCombatTest, WeaponSoundsByTypeAndState)
{
    // The second argument is the state. State 3 gives a block sound for types 13 and 4, the flesh
    // impact for 5 and nothing for 18. A type as high as 99 still gets an edge sound in state 2.
    // Where there is no sound the result is an empty string, not null.
    EXPECT_STREQ("sound/sfx_weapon_blunt_block_1.wav", Unit::GetSoundStringByWeaponType(13, 3));
    EXPECT_STREQ("sound/sfx_weapon_edge_block_1.wav", Unit::GetSoundStringByWeaponType(4, 3));
    EXPECT_STREQ("sound/sfx_weapon_fist_impact_flesh_1.wav", Unit::GetSoundStringByWeaponType(5, 3));
    EXPECT_STREQ("sound/sfx_weapon_parry_swoosh_1.wav", Unit::GetSoundStringByWeaponType(12, 1));
    EXPECT_STREQ("", Unit::GetSoundStringByWeaponType(18, 3));
    EXPECT_STREQ("sound/sfx_weapon_edge_impact_flesh_critical.wav", Unit::GetSoundStringByWeaponType(99, 2));
    EXPECT_STREQ("", Unit::GetSoundStringByWeaponType(2, 4));
}

TEST_F(UnitCombatTest, WeaponFoldNodes)
{
    // Three pairs of values give three nodes. An empty pair gives -1, while 2, 4 is filled but
    // gives -2. Pairs are not judged alone: 2, 1 gives 9 in first place in the fourth row, but -1
    // in second place after 2, 12 in the first row.
    const struct {
        uint32_t v24, v25, v26, v27, v28, v29;
        int nodes[3];
    } rows[] = {{2, 12, 2, 1, 0, 0, {7, -1, -1}}, {2, 9, 0, 0, 2, 17, {2, -1, 1}}, {2, 4, 2, 4, 2, 18, {-2, -2, 0}},
                {2, 1, 4, 5, 0, 0, {9, 10, -1}},  {0, 0, 4, 6, 0, 0, {-1, -2, -1}}};
    for (const auto& row : rows) {
        GameUnit unit(KIND_PLAYER);
        const uint32_t values[6] = {row.v24, row.v25, row.v26, row.v27, row.v28, row.v29};
        // The six values lie in consecutive fields, 24 to 29.
        for (unsigned i = 0; i < 6; ++i)
            unit.SetU32Value(24 + i, values[i]);
        unit.GetWeaponNodeWhenFold();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(row.nodes[i], unit.m_weaponNodes[i]) << row.v25 << " node " << i;
    }
}

TEST_F(UnitCombatTest, TheCastBarRunsAndAChannelStopsAtZero)
{
    GameUnit unit(KIND_PLAYER);
    // The arguments are start, end, type and cast id. A cast counts up: 100 + 850 is 950, and
    // another 100 would make 1,050, so it is held at 1,000.
    unit.SetSpellCastTime(100, 1000, Unit::CAST_CAST, 5);
    unit.UpdateSpellChantTime(850);
    EXPECT_EQ(950u, unit.m_castBar.progress);
    unit.UpdateSpellChantTime(100);
    EXPECT_EQ(1000u, unit.m_castBar.progress) << "limited to the end";
    unit.SetSpellCastTime(0, 500, Unit::CAST_CAST, 6);
    EXPECT_EQ(6u, unit.m_castBar.castId) << "the last bar had run out";
    unit.SetSpellCastTime(0, 900, Unit::CAST_CAST, 7);
    EXPECT_EQ(6u, unit.m_castBar.castId) << "a running bar of another cast stays";
    unit.SetSpellCastTime(900, 100, Unit::CAST_CHANNEL, 0);
    EXPECT_EQ(Unit::CAST_CAST, unit.m_castBar.type) << "start after end is ignored";

    // A channel counts down from its start, 300 - 200 = 100. It replaces cast 6 although that bar
    // has not run out, where cast 7 was turned away.
    unit.SetSpellCastTime(300, 800, Unit::CAST_CHANNEL, 0);
    unit.UpdateSpellChantTime(200);
    EXPECT_EQ(100u, unit.m_castBar.progress);
    unit.UpdateSpellChantTime(200);
    EXPECT_EQ(0, unit.m_castBar.type) << "would pass 0: stops and ends";
    EXPECT_EQ(0u, unit.m_castBar.progress);
    // A channel of no length does not start a bar.
    unit.SetSpellCastTime(0, 0, Unit::CAST_CHANNEL, 0);
    EXPECT_EQ(0, unit.m_castBar.type);
}

TEST_F(UnitCombatTest, CombatNumberTexts)
{
    // Type 3 puts a plus only before values above 0, while 14 and 16 put it before whatever comes,
    // hence "+0" and "+-5". The 0x8000 bit does not affect the choice: alone it acts like type 0,
    // which returns the given text.
    const struct {
        unsigned type;
        int value;
        const char* text;
    } rows[] = {{3, 25, "+25"}, {3, -25, "-25"}, {3, 0, "0"}, {14, 0, "+0"}, {0x8000 | 16, -5, "+-5"}, {0, 7, "kept"},
                {0x8000, 7, "kept"}};
    for (const auto& row : rows)
        EXPECT_EQ(row.text, Unit::CombatNumberText(row.type, row.value, "kept")) << row.type << " " << row.value;
}

} // namespace
