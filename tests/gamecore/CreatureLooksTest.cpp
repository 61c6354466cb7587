// Creatures bound to their tables: missing rows along the chain, quest-giver icons, the emote
// queue, weapon names, pickup looks, robot name colours, kills and being eaten, and the pool of
// creature blocks under spawns and frees from several threads.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/ModelTestFixture.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/BareModel.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks how a creature takes its looks and state from table rows, create packets and unit values,
// and how its memory blocks are pooled. The first fixture gives each test a new table database;
// rows added there link by id from prototype to appearance to display to model, and InitCreature
// follows those links. The second fixture adds model files, a device and a scene, so that
// LoadModelsAndAnimations can build real bodies, rings and effects. The pool tests use no tables
// and work on the static counters of GameNPC. Globals that a test changes are put back at its end,
// since later tests share them.
template <class T>
void AddCreatureRow(T row)
{
    // The row is this call's own by-value copy, so the pointer handed to AddEntry is good only
    // until the function returns.
    DatabaseMgr::GetTable<T>(false)->AddEntry(&row);
}

class CreatureLooksTest : public ::testing::Test {
protected:
    // Each test starts with a new database, so rows reusing ids such as 10, 20 and 30 cannot mix
    // with those of an earlier test. The exchange in TearDown clears the shared pointer before the
    // old object is destroyed.
    void SetUp() override { DatabaseMgr::newInstance(); }
    void TearDown() override { delete DatabaseMgr::s_instance.exchange(nullptr); }

    // Prototype 10 → appearance 20 → display 30 (scale 150) → model 40 (plain or avatar body).
    static void AddChain(bool prototype, bool appearance, bool avatar = false)
    {
        NPCPrototype proto;
        proto.id = 10;
        proto.appearanceId = 20;
        // Bit 0x2000 set: not one of the home scenes' interactive creatures.
        proto.flags = 0x2002;
        if (prototype)
            AddCreatureRow(proto);
        NPCAppearance look;
        // Without a prototype there is no appearanceId to follow and the lookup goes to id 0, so
        // the row is stored under 0 in that case to be found at all.
        look.id = prototype ? 20 : 0;
        look.displayId = 30;
        if (appearance)
            AddCreatureRow(look);
        CreatureDisplayInfo display;
        display.id = 30;
        // The first column of c1_2 holds the id of the model row, and c7 below holds the id of the
        // extra row with the weapon displays.
        display.c1_2[0] = 40;
        // The scale is in percent: 150 makes the body 1.5 times its size, the factor the level
        // scale test compares against.
        display.scale = 150;
        display.c7 = 50;
        AddCreatureRow(display);
        CreatureModelData model;
        model.id = 40;
        model.c1 = avatar ? 0 : 1;
        AddCreatureRow(model);
        CreatureDisplayInfoExtra extra;
        extra.id = 50;
        // The array starts at column 4, so column 12 is index 8, 14 is index 10 and 15 is index
        // 11. Each value is its column times 100, which shows in a failure which column was read.
        extra.c4_21[12 - 4] = 1200;
        extra.c4_21[14 - 4] = 1400;
        extra.c4_21[15 - 4] = 1500;
        AddCreatureRow(extra);
    }
};

TEST_F(CreatureLooksTest, MissingRowsAlongTheChain)
{
    // The second row is the strict one: prototype 10 exists, yet a missing appearance must leave
    // m_proto null and the display at 0, so a failed bind leaves nothing half set.
    const struct {
        bool prototype;
        bool appearance;
        bool bound;
        bool hasProto;
        uint32_t display;
    } rows[] = {
        {true, true, true, true, 30},
        {true, false, false, false, 0},
        // A missing prototype reads the appearance of id 0.
        {false, true, true, false, 30},
        {false, false, false, false, 0},
    };
    for (const auto& row : rows) {
        // The tables are rebuilt for each row, because entries added by the row before would
        // otherwise still be there and nothing would be missing.
        delete DatabaseMgr::s_instance.exchange(nullptr);
        DatabaseMgr::newInstance();
        AddChain(row.prototype, row.appearance);
        GameNPC npc;
        SCOPED_TRACE(testing::Message() << row.prototype << row.appearance);
        EXPECT_EQ(row.bound, npc.InitCreature(10, 0));
        EXPECT_EQ(row.hasProto, npc.m_proto != nullptr);
        EXPECT_EQ(row.display, npc.m_displayId);
        // The display id is kept twice, in the member and in the unit value, and both must agree
        // after binding as well as after a failed bind.
        EXPECT_EQ(row.display, npc.GetUInt32Value(UNIT_DISPLAY_ID));
        EXPECT_EQ(row.bound ? 150 : 0, npc.GetScaleRate());
        EXPECT_FALSE(npc.IsNPC());
    }
}

TEST_F(CreatureLooksTest, GiverStatusNamesTheHeadIcon)
{
    // Only 1, 3, 5 and 7 have an icon among the statuses tried. The second row with status 7
    // differs only in its disable reason, which is enough to take the icon away, and 8 and -1
    // check values outside the known ones.
    const struct {
        int status;
        unsigned disable;
        const char* icon;
    } rows[] = {
        {0, 0, ""},
        {1, 0, "ui/icons/head/ui_head_questlowLevel.png"},
        {2, 0, ""},
        {3, 0, "ui/icons/head/ui_head_questunfinished.png"},
        {5, 0, "ui/icons/head/ui_head_questavailable.png"},
        {7, 0, "ui/icons/head/ui_head_questfinished.png"},
        {7, 1, ""},
        {8, 0, ""},
        {-1, 0, ""},
    };
    for (const auto& row : rows) {
        GameNPC npc;
        npc.m_giverStatus = row.status;
        npc.m_disableReason = row.disable;
        EXPECT_EQ(row.icon, npc.GetHeadIconName()) << row.status << "/" << row.disable;
    }
}

TEST_F(CreatureLooksTest, AFifthEmoteIsDroppedAndTheQueuePlaysInOrder)
{
    CreatureAnimation wave;
    wave.id = 3;
    wave.c1 = "wave";
    AddCreatureRow(wave);
    GameNPC npc;
    // The first four calls queue row 3 and the fifth brings 77, so the count of 4 shows that the
    // newest entry is the one refused.
    for (unsigned i = 0; i < 5; ++i)
        npc.AddCinematicEmote(i < 4 ? 3 : 77, 100);
    EXPECT_EQ(4u, npc.CinematicEmoteCount());
    // The first waits out its delay, then plays; the rest follow, none read past the queue.
    npc.UpdateCinematicEmote(101);
    // An update of 101 uses up the delay of 100 but plays nothing yet; the next update, even with
    // 0 elapsed, starts the emote. One emote can therefore need two updates.
    EXPECT_TRUE(npc.m_cinematicAnims.empty());
    npc.UpdateCinematicEmote(0);
    // An emote with a row adds two animations, its own and then the return to idle, and leaves the
    // queue as it starts, so the count falls from 4 to 3.
    ASSERT_EQ(2u, npc.m_cinematicAnims.size());
    EXPECT_EQ("wave", npc.m_cinematicAnims[0].first);
    EXPECT_EQ("idle", npc.m_cinematicAnims[1].first);
    EXPECT_EQ(3u, npc.CinematicEmoteCount());
    // A new emote goes behind the waiting ones.
    npc.AddCinematicEmote(77, 0);
    EXPECT_EQ(4u, npc.CinematicEmoteCount());
    // Four emotes are waiting and each takes at most two updates here, so 20 rounds are more than
    // enough to empty the queue.
    for (int i = 0; i < 20; ++i)
        npc.UpdateCinematicEmote(101);
    // The total below is four waves of two entries each, the first included, plus one lone idle
    // for row 77: 2 * 4 + 1 = 9.
    EXPECT_EQ(0u, npc.CinematicEmoteCount());
    // Three more waves and the missing row 77 (only the idle return).
    EXPECT_EQ(2u * 4 + 1, npc.m_cinematicAnims.size());
    EXPECT_FALSE(npc.IsCinematic());

    npc.AddCinematicEmote(3, 0);
    // The flag is set after the emote is queued, so the empty queue can only come from the update
    // noticing the movement.
    npc.m_moveToPosition = true;
    npc.UpdateCinematicEmote(10);
    EXPECT_EQ(0u, npc.CinematicEmoteCount()) << "moving clears the queue";
}

TEST_F(CreatureLooksTest, WeaponNamesAndDisplaysOfAvatarBodies)
{
    AddChain(true, true, true);
    // Class 2 chooses the name by subclass, and subclass 21 falls back to "stave". With class 4
    // the slot decides instead: 15 gives "thrown" and 14 gives "stave". Slot 12 has no weapon
    // values and also ends at "stave".
    const struct {
        int slot;
        uint32_t itemClass;
        uint32_t subclass;
        const char* name;
    } rows[] = {
        {13, 2, 0, "1h"},      {13, 2, 3, "dagger"}, {13, 2, 7, "stave"},  {13, 2, 10, "2h"},
        {13, 2, 13, "polearm"}, {14, 2, 16, "bow"},   {14, 2, 17, "crossbow"}, {15, 2, 18, "gun"},
        {15, 2, 20, "thrown"}, {13, 2, 21, "stave"}, {15, 4, 0, "thrown"}, {14, 4, 0, "stave"},
        {12, 2, 0, "stave"},
    };
    for (const auto& row : rows) {
        GameNPC npc;
        ASSERT_TRUE(npc.InitCreature(10, 0));
        // No model is loaded in this test, so the avatar flag is set by hand; the same creature is
        // asked again with the flag off and must then give an empty name.
        npc.m_isAvatar = true;
        if (row.slot >= 13 && row.slot <= 15) {
            // Each weapon slot owns two values, class first and subclass second, so slot 14 uses
            // offsets 2 and 3. The class shares its word with other bits: 0x70000 is set above it
            // to prove that only the low part is compared.
            npc.SetU32Value(UNIT_WEAPON_FIRST + unsigned(row.slot - 13) * 2, 0x70000u | row.itemClass);
            npc.SetU32Value(UNIT_WEAPON_FIRST + unsigned(row.slot - 13) * 2 + 1, row.subclass);
        }
        EXPECT_EQ(row.name, npc.GetWeaponTypeName(row.slot)) << row.slot << "/" << row.subclass;
        npc.m_isAvatar = false;
        EXPECT_EQ("", npc.GetWeaponTypeName(row.slot));
    }
    GameNPC npc;
    ASSERT_TRUE(npc.InitCreature(10, 0));
    // The argument counts weapon slots from 0 and maps to extra columns 14, 15 and 12 in that
    // order, not in ascending columns. An index beyond the three gives 0 and not a neighbouring
    // column.
    EXPECT_EQ(1400, npc.GetWeaponDisplayInfo(0));
    EXPECT_EQ(1500, npc.GetWeaponDisplayInfo(1));
    EXPECT_EQ(1200, npc.GetWeaponDisplayInfo(2));
    EXPECT_EQ(0, npc.GetWeaponDisplayInfo(3));
}

TEST_F(CreatureLooksTest, PickupLooksByItemType)
{
    // Size and transform are separate answers: type 18 has the larger size of 3 like -1 and 5, yet
    // needs no transform effect like 10, 12 and 28.
    const struct {
        int itemType;
        float size;
        bool transform;
    } rows[] = {
        {-1, 3.0f, true}, {10, 2.0f, false}, {12, 2.0f, false}, {18, 3.0f, false}, {28, 2.0f, false}, {5, 3.0f, true},
    };
    for (const auto& row : rows) {
        GameNPC npc(row.itemType);
        npc.SetF32Value(UNIT_TARGET_SIZE, 2.0f);
        EXPECT_FLOAT_EQ(row.size, npc.GetSize()) << row.itemType;
        EXPECT_EQ(row.transform, npc.NeedTransformEffect()) << row.itemType;
    }
}

TEST_F(CreatureLooksTest, BeansHoldNeighbouringFramesAndCoinsSpinTogether)
{
    // A loop of 99 ms holds four frames: consecutive beans take consecutive ones, then wrap.
    const int first = GameNPC::NextBeanPhase(99);
    const int second = GameNPC::NextBeanPhase(99);
    EXPECT_EQ((first + 1) % 4, second);
    EXPECT_EQ(0, GameNPC::NextBeanPhase(0)) << "a loop without length holds frame 0";

    // The reset opens a new frame but keeps the angle, so advancing by 0 reads where the spin
    // stands now.
    GameNPC::ResetCoinSpinFrame();
    const int start = GameNPC::AdvanceCoinSpin(0);
    GameNPC::ResetCoinSpinFrame();
    // 750 ms give 90 degrees, which makes a full turn 3000 ms. The modulo covers a start of 270 or
    // more, where the angle wraps past 360.
    const int quarter = GameNPC::AdvanceCoinSpin(750);
    EXPECT_EQ((start + 90) % 360, quarter);
    // A second call in the same frame returns the angle unchanged; without that, the coins would
    // spin faster the more of them there are.
    EXPECT_EQ(quarter, GameNPC::AdvanceCoinSpin(750)) << "once per frame for every coin";
    PlayGround ground;
    ground.Update(33);
    EXPECT_EQ((quarter + 90) % 360, GameNPC::AdvanceCoinSpin(750)) << "the play ground's frame starts the next turn";
}

TEST_F(CreatureLooksTest, RobotNameColourByTeam)
{
    // The reference matters only in the rows with team -1: against reference 1 the colour is cyan,
    // while with both at -1 it falls back to the colour of team 1.
    const struct {
        int team;
        int reference;
        eng::video::SColor colour;
    } rows[] = {
        {1, 1, g_playerNameColor[1]},
        {2, 1, g_playerNameColor[2]},
        {-1, 1, eng::video::SColor(0, 255, 255, 255)}, // opaque cyan
        {-1, -1, g_playerNameColor[1]},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.colour, GameNPC::TeamNameColour(row.team, row.reference)) << row.team << "/" << row.reference;
}

// A robot's name shows only to its own side, while the interface is shown and its name counter
// runs, in a game room.
TEST_F(CreatureLooksTest, ARobotNameShowsToItsSideWhileTheInterfaceDoes)
{
    Game game(nullptr, nullptr);
    CGameSession* session = CGameSession::newInstance();
    session->m_gameRoom.m_roomId = 5;
    ObjectServer::newInstance()->AddClient(ObjectMgr::newInstance());
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    hero->m_team = 1;
    // Each row after the first changes one condition from the case that shows the name, so a
    // failure points at the single check behind it.
    const struct {
        const char* what;
        int team;
        int nameCount;
        bool interface;
        bool shows;
    } rows[] = {
        {"own side", 1, 1, true, true},
        {"interface hidden", 1, 1, false, false},
        {"name counter off", 1, 0, true, false},
        {"other side", 2, 1, true, false},
    };
    // The interface switch is a static of Game and outlives this test, so its value is kept here
    // and put back after the loop.
    const bool interface = Game::m_bShowInterface;
    for (const auto& row : rows) {
        GameNPC robot;
        robot.m_isAI = true;
        robot.m_team = row.team;
        robot.SetU32Value(8, 1);
        robot.m_nameCount = row.nameCount;
        Game::m_bShowInterface = row.interface;
        EXPECT_EQ(row.shows, robot.ShowsTeamName()) << row.what;
    }
    Game::m_bShowInterface = interface;
    testkit::DropActorRegistries();
    // The static pointer is cleared before the session is deleted, so nothing can reach the dead
    // session through it.
    CGameSession::s_instance = nullptr;
    delete session;
}

TEST_F(CreatureLooksTest, CreateLayerBindsTheCreature)
{
    AddChain(true, true);
    // The layers are read in the order they are joined: the unit's part first, then the creature's
    // own part with entry, item type and robot flag.
    const std::string body = testkit::WriteGameUnitCreateLayer({}) +
                             testkit::WriteGameNpcCreateLayer(10, 18, true);
    CNetPacket<512> packet;
    packet.Append(body.data(), body.size());
    GameNPC npc;
    npc.LoadFromCreatePacket(packet);
    EXPECT_EQ(10u, npc.m_entry);
    EXPECT_EQ(18, npc.GetItemType());
    EXPECT_TRUE(npc.m_isAI);

    // A layer cut short keeps what it lacks.
    const std::string cut = testkit::WriteGameUnitCreateLayer({});
    CNetPacket<512> shortPacket;
    shortPacket.Append(cut.data(), cut.size());
    GameNPC bare;
    bare.LoadFromCreatePacket(shortPacket);
    EXPECT_EQ(-1, bare.GetItemType());
    EXPECT_EQ(0u, bare.m_entry);
}

TEST_F(CreatureLooksTest, ASpawnedCreatureIsImmortalForTheSpawnTime)
{
    const int saved = _immortal_time_npc_spawn;
    // The time has to be changed before the creature is made, because no other call comes between
    // construction and the check of m_immortalLeft.
    _immortal_time_npc_spawn = 1234;
    GameNPC npc;
    EXPECT_TRUE(npc.IsProtected());
    EXPECT_EQ(npc.m_immortalLeft, 1234);
    EXPECT_EQ(npc.m_level, 0);
    _immortal_time_npc_spawn = saved;
}

// A creature's kill grows its killer a level and counts nothing; being eaten makes it dead and
// gone at once (no longer immortal); one created dead is eaten as soon as its body is built.
TEST_F(CreatureLooksTest, KilledEatenAndCreatedDead)
{
    Game game(nullptr, nullptr);
    GameUnit killer(KIND_PLAYER);
    killer.m_level = 1;
    GameNPC killed;
    // The killer gains its level directly, 1 to 2, while the kill count, the sum of killed levels
    // and the creature's own deaths stay at 0.
    killed.BeKilled(&killer);
    EXPECT_TRUE(killed.m_gone);
    EXPECT_EQ(2, killer.m_level);
    EXPECT_EQ(0, killer.m_kills);
    EXPECT_EQ(0, killer.m_killedLevelSum);
    EXPECT_EQ(0, killed.m_deaths);
    // m_gone, set by the first kill, is what makes the repeat harmless; otherwise a kill reported
    // twice would raise the killer to level 3.
    killed.BeKilled(&killer);
    EXPECT_EQ(2, killer.m_level) << "a creature already gone grows no one";

    GameNPC eaten;
    // In sight (a shown model): a unit out of sight skips its show.
    eaten.m_pModel = new testkit::BareModel();
    ASSERT_TRUE(eaten.IsProtected()) << "immortal for the spawn time";
    eaten.EnterFakeDeathCinematic(0x480A00000007ULL, true);
    EXPECT_TRUE(eaten.IsInFakeDeath());
    EXPECT_TRUE(eaten.IsDead());
    EXPECT_TRUE(eaten.m_gone);
    EXPECT_FALSE(eaten.IsProtected());
    EXPECT_EQ(0x480A00000007ULL, eaten.m_fakeDeathKillerGuid);

    AddChain(true, true);
    testkit::GameUnitCreateLayer layer;
    // The unit layer says dead, but at that point there is no body to show. Loading the packet
    // therefore only leaves the show pending, and LoadModelsAndAnimations starts it and clears
    // m_fakeDeathWhenPlaying.
    layer.dead = true;
    const std::string body = testkit::WriteGameUnitCreateLayer(layer) + testkit::WriteGameNpcCreateLayer(10, -1, false);
    CNetPacket<512> packet;
    packet.Append(body.data(), body.size());
    GameNPC createdDead;
    createdDead.LoadFromCreatePacket(packet);
    ASSERT_FALSE(createdDead.IsInFakeDeath());
    createdDead.LoadModelsAndAnimations();
    EXPECT_TRUE(createdDead.IsInFakeDeath());
    EXPECT_FALSE(createdDead.m_fakeDeathWhenPlaying);
}

// An eaten pickup fades while its "disappear" plays (coins and beans from 300 ms on); the show
// ends once both are over, with the body hidden.
TEST_F(CreatureLooksTest, AnEatenPickupFadesAndItsShowEnds)
{
    Game game(nullptr, nullptr);
    const struct {
        int item;
        // The update runs in steps of 33 ms and the window is 34 wide. With 0 the fade must begin
        // on the first step, at 33; with 301 the step at 297 is too early and the one at 330 is
        // the first allowed.
        int fadeFromMs;
    } rows[] = {{-1, 0}, {7, 0}, {18, 301}, {10, 301}};
    for (const auto& row : rows) {
        GameNPC pickup(row.item);
        auto* body = new testkit::BareModel();
        pickup.m_pModel = body;
        pickup.EnterFakeDeathCinematic(0x480A00000007ULL, true);
        ASSERT_TRUE(pickup.IsInFakeDeath()) << row.item;
        // The start of -1 means no fade was seen, and it fails the lower bound below for every
        // row, including those with 0.
        int elapsed = 0, fadeSeenAt = -1;
        // The limit of 5000 ms keeps a show that does not end from hanging the test; the check
        // after the loop then reports it.
        while (pickup.IsInFakeDeath() && elapsed < 5000) {
            pickup.UpdateFakeDeathCinematic(33);
            elapsed += 33;
            // The state is read before the body's own fade advances, so the step that starts the
            // fade is the one recorded.
            if (fadeSeenAt < 0 && body->FadeState() == 2)
                fadeSeenAt = elapsed;
            body->UpdateFade(33);
            // The bare body has no "disappear" to play: its one-shot ends here.
            if (elapsed >= 600)
                pickup.m_primPlaying = false;
        }
        SCOPED_TRACE(testing::Message() << "item " << row.item);
        EXPECT_FALSE(pickup.IsInFakeDeath()) << "the show ends once the fade is over";
        EXPECT_GE(fadeSeenAt, row.fadeFromMs);
        EXPECT_LT(fadeSeenAt, row.fadeFromMs + 34);
        EXPECT_FALSE(body->GetRootNode()->isVisible());
    }
}

TEST_F(CreatureLooksTest, LevelScalesFollowTheDisplayScale)
{
    AddChain(true, true);
    GameNPC bound;
    bound.InitCreature(10, 0);
    // This creature has no rows bound, so its level scale carries no display scale and serves as
    // the base for the ratio of 150 / 100.
    GameNPC bare;
    for (int level : {0, 1, 5}) {
        bound.m_isAI = bare.m_isAI = level != 0;
        EXPECT_FLOAT_EQ(bound.GetLevelScale(level), 1.5f * bare.GetLevelScale(level)) << level;
    }
}

// A home-scene creature (flags 0x2 with 0x2000 clear) reacts to the hero within column 22 / 100.
TEST_F(CreatureLooksTest, InteractiveCreaturesPlayWhenTheHeroComesNearAndFaceIt)
{
    AddChain(true, true);
    // The row is copied out of the table and stored under id 11, so creature 10 keeps its flags.
    // Both share appearance 20 and with it the same display and model.
    NPCPrototype proto = *DatabaseMgr::GetTable<NPCPrototype>(false)->GetEntry(10);
    proto.id = 11;
    proto.flags = 0x8002;
    // The range is stored in hundredths: 500 means 5.0 units. The rows with 4.9 and 5.0 show that
    // the limit itself is already outside.
    proto.c21_28[22 - 21] = 500;
    AddCreatureRow(proto);
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    const struct {
        uint32_t entry;
        bool ai;
        float heroX;
        bool active;
    } rows[] = {{11, false, 4.9f, true}, {11, false, 5.0f, false}, {11, true, 1.0f, false}, {10, false, 1.0f, false}};
    for (const auto& row : rows) {
        GameNPC npc;
        npc.InitCreature(row.entry, 0);
        npc.m_isAI = row.ai;
        npc.SetPosition({10, 0, 10});
        // The hero stands 3 units higher on purpose. At 4.9 along X the full distance would be
        // about 5.7, beyond the range, so the row passes only if height is ignored.
        hero->SetPosition({10 + row.heroX, 3, 10});
        npc.SubUpdate(33);
        const bool active = npc.m_primAnm == "active_01" || npc.m_primAnm == "active_02";
        EXPECT_EQ(active, row.active) << row.entry << " ai " << row.ai << " at " << row.heroX << ": " << npc.m_primAnm;
        if (row.entry == 11 && !row.ai) {
            // The hero is on the positive X side in every row, so a direction near +X means the
            // creature has turned to him, also in the row where he is out of range.
            const eng::core::vector3d<float> facing = npc.GetDirectionTar();
            EXPECT_GT(facing.X, 0.8f) << "it turns towards the hero, near or not";
        }
    }
    testkit::DropActorRegistries();
}

// Robots carry the three safe-status rings, loaded once and hidden until their state shows one.
class CreatureRingsTest : public testkit::ModelTestFixture {
protected:
    // The base fixture comes up before the tables and goes down after them, so the tables are
    // always released while the model environment still exists.
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        DatabaseMgr::newInstance();
    }
    void TearDown() override
    {
        delete DatabaseMgr::s_instance.exchange(nullptr);
        ModelTestFixture::TearDown();
    }
};

TEST_F(CreatureRingsTest, RobotsLoadTheirRingsOnceAndHidden)
{
    for (const char* ring : GameNPC::s_playerRing)
        Write(ring, authoring::ModelFileBytes());
    // A creature whose display row is missing: no body, the rings all the same.
    NPCPrototype proto;
    proto.id = 10;
    proto.appearanceId = 20;
    AddCreatureRow(proto);
    NPCAppearance look;
    look.id = 20;
    look.displayId = 30;
    AddCreatureRow(look);
    for (bool ai : {true, false}) {
        GameNPC npc;
        ASSERT_TRUE(npc.InitCreature(10, 0));
        npc.m_isAI = ai;
        npc.LoadModelsAndAnimations();
        // The pointers are kept from the first load and compared after the second. For a plain
        // creature all three are null both times.
        Model* first[3] = {npc.m_safeRingModels[0], npc.m_safeRingModels[1], npc.m_safeRingModels[2]};
        for (Model* ring : first) {
            EXPECT_EQ(ring != nullptr, ai);
            if (!ring)
                continue;
            ASSERT_NE(ring->GetRootNode(), nullptr);
            EXPECT_FALSE(ring->GetRootNode()->isVisible());
            // The rings hang on the scene root and not on a body, which is why they can exist here
            // although this creature has none.
            EXPECT_EQ(ring->GetRootNode()->getParent(), sceneMgr->GetRootSceneNode());
        }
        EXPECT_EQ(npc.GetExpressionMgr() != nullptr, ai) << "robots have eyes, plain creatures not";
        npc.LoadModelsAndAnimations();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(npc.m_safeRingModels[i], first[i]) << "a ring in place is kept";
    }
}

TEST_F(CreatureRingsTest, TheBaseCreatureTakesTheHerosBodyAtItsOwnDisplayScale)
{
    WriteFish();
    // The hero's body: display 100, a plain model row with the fish.
    CreatureDisplayInfo heroDisplay;
    heroDisplay.id = 100;
    heroDisplay.c1_2[0] = 200;
    AddCreatureRow(heroDisplay);
    CreatureModelData heroModel;
    heroModel.id = 200;
    heroModel.c1 = 1;
    heroModel.c2_15[0] = "model/fish/shark_h.bdae";
    AddCreatureRow(heroModel);
    // The base creature: prototype 10, appearance 20, display 30 at 150 %; prototype 11 has no display.
    for (uint32_t id : {10u, 11u}) {
        NPCPrototype proto;
        proto.id = id;
        proto.appearanceId = id + 10;
        AddCreatureRow(proto);
        NPCAppearance look;
        look.id = id + 10;
        look.displayId = id == 10 ? 30 : 31;
        AddCreatureRow(look);
    }
    CreatureDisplayInfo display;
    display.id = 30;
    display.scale = 150;
    AddCreatureRow(display);
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    // Puts the id of the display row made above into the hero's values, which links him to model
    // 200.
    hero->SetU32Value(6, 100);
    const int savedBase = _base_proto_id;
    const bool savedLooks = _b_base_looks_like_hero;
    // The hero's body needs all three: the entry equals the base id, the switch is on and the
    // creature's display row exists. The later rows each take one of these away.
    const struct {
        uint32_t entry;
        int base;
        bool looksLikeHero;
        bool heroBody;
    } rows[] = {{10, 10, true, true}, {10, 10, false, false}, {10, 11, true, false}, {11, 11, true, false}};
    for (const auto& row : rows) {
        _base_proto_id = row.base;
        _b_base_looks_like_hero = row.looksLikeHero;
        GameNPC npc;
        ASSERT_TRUE(npc.InitCreature(row.entry, 0));
        npc.LoadModelsAndAnimations();
        // The cast gives null both for a missing model and for one of another type, so the rows
        // without the hero's body need no separate check.
        auto* avatar = dynamic_cast<CAvatarModel*>(npc.GetModel());
        EXPECT_EQ(avatar != nullptr, row.heroBody) << row.entry << " base " << row.base << " " << row.looksLikeHero;
        if (!avatar)
            continue;
        ASSERT_NE(avatar->GetRootNode(), nullptr) << "the hero dressed it with its own body";
        // The hero's display sets no scale, so 1.5 can only be the 150 percent of the creature's
        // own display 30.
        EXPECT_FLOAT_EQ(npc.GetScale().X, 1.5f);
        EXPECT_FLOAT_EQ(npc.GetFloatValue(UNIT_TARGET_SIZE), 1.5f);
    }
    _base_proto_id = savedBase;
    _b_base_looks_like_hero = savedLooks;
    testkit::DropActorRegistries();
}

// A plain body carries the effects its model row hangs on its nodes, and a translucent one is
// drawn at seven tenths of its alpha.
TEST_F(CreatureRingsTest, APlainBodyCarriesItsRowEffectsAndATranslucentOneShowsAtSevenTenths)
{
    authoring::ModelFileSpec spec;
    spec.dummies.push_back({"dummy_fin", {0, 1, 0}});
    Write("model/npc/glow.bdae", authoring::ModelFileBytes(spec));
    WriteEffect("fx/glow.beff", -1);
    EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
    NPCPrototype proto;
    proto.id = 10;
    proto.appearanceId = 20;
    AddCreatureRow(proto);
    NPCAppearance look;
    look.id = 20;
    look.displayId = 30;
    // This column marks the look as translucent; the alpha checks at the end depend on it.
    look.c1_2[1] = 1;
    AddCreatureRow(look);
    CreatureDisplayInfo display;
    display.id = 30;
    display.c1_2[0] = 40;
    display.scale = 100;
    AddCreatureRow(display);
    CreatureModelData row;
    row.id = 40;
    row.c1 = 1;
    row.c2_15[0] = "model/npc/glow.bdae";
    // Node names start at index 1 and effect files at index 7, so a node and its effect are six
    // apart. The three pairs are a good one, one with an unknown node and one with an unknown
    // file.
    row.c2_15[1] = "dummy_fin";
    row.c2_15[7] = "fx/glow.beff";
    row.c2_15[2] = "dummy_missing";
    row.c2_15[8] = "fx/glow.beff";
    row.c2_15[3] = "dummy_fin";
    row.c2_15[9] = "fx/missing.beff";
    AddCreatureRow(row);
    GameNPC npc;
    ASSERT_TRUE(npc.InitCreature(10, 0));
    npc.LoadModelsAndAnimations();
    Model* body = npc.GetModel();
    ASSERT_NE(nullptr, body);
    // Each pair keeps its own slot: a pair that fails leaves its slot null and does not disturb
    // the others.
    ASSERT_NE(nullptr, body->m_attachedEffects[0]);
    EXPECT_EQ(body->GetRootNode()->getSceneNodeFromUID("dummy_fin"), body->m_attachedEffects[0]->getParent());
    EXPECT_EQ(nullptr, body->m_attachedEffects[1]) << "no such node";
    EXPECT_EQ(nullptr, body->m_attachedEffects[2]) << "no such file";
    EXPECT_FLOAT_EQ(0.7f, body->m_alphaFactor);
    // 255 * 0.7 is 178.5, cut down to 178, which is 0xB2.
    EXPECT_EQ(0xB2u, body->m_fadeColor.getAlpha());
}

// A computer creature the server gives another body appears in it with a flash at its place.
TEST_F(CreatureRingsTest, AComputerCreatureGivenANewBodyAppearsWithAFlash)
{
    Write("model/npc/one.bdae", authoring::ModelFileBytes());
    WriteEffect("Effects/didiver/item/appear.beff", 500);
    EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
    EffectManager* effects = EffectManager::newInstance();
    NPCPrototype proto;
    proto.id = 10;
    proto.appearanceId = 20;
    AddCreatureRow(proto);
    NPCAppearance look;
    look.id = 20;
    look.displayId = 30;
    AddCreatureRow(look);
    // Both displays use model 40, so the change from 30 to 31 is a change of display id alone and
    // needs just one model file.
    for (uint32_t id : {30u, 31u}) {
        CreatureDisplayInfo display;
        display.id = id;
        display.c1_2[0] = 40;
        display.scale = 100;
        AddCreatureRow(display);
    }
    CreatureModelData row;
    row.id = 40;
    row.c1 = 1;
    row.c2_15[0] = "model/npc/one.bdae";
    AddCreatureRow(row);
    for (bool ai : {true, false}) {
        GameNPC npc;
        ASSERT_TRUE(npc.InitCreature(10, 0));
        npc.m_isAI = ai;
        npc.LoadModelsAndAnimations();
        npc.RegisterModel(sceneMgr->GetRootSceneNode());
        npc.SetPosition({3, 0, 4});
        // The next effect made takes the probe's slot with the next serial.
        int probe = effects->CreateEffectInstance("Effects/didiver/item/appear.beff");
        ASSERT_GE(probe, 0);
        // A handle keeps the slot in its high bits and the serial in the low 16. A probe of
        // 0x20007, for example, predicts 0x20008 for the next effect in that slot.
        const int next = (probe & ~0xFFFF) | ((probe & 0xFFFF) + 1);
        // The probe must be gone before the display changes, or its slot would be taken and the
        // predicted handle would not match.
        effects->DestoryEffectInstance(probe);
        npc.SetU32Value(UNIT_DISPLAY_ID, 31);
        npc.UpdateDisplay();
        EXPECT_EQ(31u, npc.m_displayId);
        EXPECT_EQ(ai, effects->IsAlive(next)) << "robot " << ai;
        if (ai)
            EXPECT_EQ(GameUnit::vec3(3, 0, 4), effects->GetAbsolutePosition(next));
    }
    testkit::DropSingleton<EffectManager>();
}

// ---- the pool of creature blocks ----

TEST(GameNpcPoolTest, ThirtyThreeFreedKeepThirtyTwoBlocks)
{
    // The pool is emptied first so that the counts below start from zero pooled blocks, whatever
    // earlier tests left behind.
    GameNPC::FreePool();
    const int before = GameNPC::s_npc_cur_cnt;
    std::vector<GameNPC*> made;
    for (int i = 0; i < 33; ++i)
        made.push_back(new GameNPC(-1));
    EXPECT_EQ(before + 33, GameNPC::s_npc_cur_cnt.load());
    // The maximum is a high-water mark that earlier tests may have pushed further, so it is only
    // checked from below.
    EXPECT_GE(GameNPC::s_npc_max_cnt.load(), before + 33);
    for (GameNPC* npc : made)
        delete npc;
    EXPECT_EQ(32u, GameNPC::PooledBlocks());
    // The current count covers pooled blocks as well as living creatures, which is why it falls by
    // one and not by 33.
    EXPECT_EQ(before + 32, GameNPC::s_npc_cur_cnt.load()) << "one block freed, 32 wait";
    // A new creature takes a pooled block.
    std::unique_ptr<GameNPC> again(new GameNPC(-1));
    EXPECT_EQ(31u, GameNPC::PooledBlocks());
    // Taking a block from the pool leaves the count as it was, since that block was already
    // counted while it waited.
    EXPECT_EQ(before + 32, GameNPC::s_npc_cur_cnt.load());
    again.reset();
    GameNPC::FreePool();
    EXPECT_EQ(before, GameNPC::s_npc_cur_cnt.load());
}

TEST(GameNpcPoolTest, SpawnsAndFreesFromSeveralThreads)
{
    GameNPC::FreePool();
    const int before = GameNPC::s_npc_cur_cnt;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // The blocks alone: taking and giving back is what the pool guards.
            for (int round = 0; round < 200; ++round) {
                std::vector<void*> made;
                // Four threads with 12 blocks each can hold 48 at once, more than the 32 the pool
                // keeps, so frees can also meet a full pool.
                for (int i = 0; i < 12; ++i)
                    made.push_back(GameNPC::operator new(sizeof(GameNPC)));
                for (void* block : made)
                    GameNPC::operator delete(block, sizeof(GameNPC));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // The numbers are read only after every thread has joined. No block is in use by then, so the
    // count exceeds its start by exactly the pooled ones.
    EXPECT_LE(GameNPC::PooledBlocks(), 32u);
    EXPECT_EQ(before + int(GameNPC::PooledBlocks()), GameNPC::s_npc_cur_cnt.load());
    GameNPC::FreePool();
    EXPECT_EQ(before, GameNPC::s_npc_cur_cnt.load());
}

} // namespace
