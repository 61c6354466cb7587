// What a player reads from character entries, achievement lists and item counts, and the
// timing of its fake death up to the rebirth request and the focus hand-off.
#include "Game/Network/CGameSession.h"
#include "Game/data/CreatureRows.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/game/Game.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Base for the packet and fake death tests, with one fresh player for each. The values TearDown
// resets are global tuning and match state, and the achievement table is shared too, so a value
// left behind would change the timing or the results of later tests.
class PlayerPacketsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        DatabaseMgr::GetTable<Achievement>(false, true);
        _fake_death_time = 0;
        _can_rescue_teammate = false;
        _b_can_reborn = false;
    }
    // The length is passed along, so zero bytes inside the packed integers do not cut the body
    // short.
    static void Fill(CNetPacket<512>& packet, const std::string& bytes) { packet.Append(bytes.data(), bytes.size()); }

    Player player{KIND_PLAYER};
};

TEST_F(PlayerPacketsTest, TheCharacterEntryEndsWhereItSays)
{
    // The optional values are numbered like the fields they fill, so 85 is expected in field 85.
    // An entry that ends after the fixed part leaves that field at 0.
    const std::string optional = testkit::BodyWriter().i32(85).i32(86).i32(87).i32(88).str();
    const std::string beyond = "--more--";
    const struct {
        const char* name;
        std::string tail;
        int64_t endDelta;  // from the end of the tail
        uint32_t value85;
        uint32_t readTo;   // past the entry, relative to the end of the tail
    } cases[] = {
        {"ends after the fixed fields", "", 0, 0, 0},
        {"carries the optional values", optional, 0, 85, 0},
        {"carries more that is skipped", optional + beyond, 0, 85, 0},
        {"claims an end past the buffer", optional, 1000, 85, 0},
    };
    for (const auto& c : cases) {
        testkit::CharacterEntry entry;
        entry.name = "Dory";
        entry.display = 0;
        // The values are put at uneven places to catch a shifted read: look 3 arrives in field 40,
        // equipment 26 in field 67 and the first weapon in field 24.
        entry.looks[3] = 7;
        entry.equipment[26] = 466;
        entry.weapon[0] = 2;
        entry.value72 = 72;
        entry.tail = c.tail;
        std::string bytes = testkit::WriteCharacterEntry(entry);
        if (c.endDelta) {
            // The entry is written twice: once to learn its length, then again with an end 1000
            // bytes past it.
            entry.end = int64_t(bytes.size()) + c.endDelta;
            bytes = testkit::WriteCharacterEntry(entry);
        }
        CNetPacket<512> packet;
        // Four more bytes stand for the next record. For an honest end exactly these four must
        // remain, even when the entry carries bytes the reader does not know.
        Fill(packet, bytes + "next");
        Player fish{KIND_PLAYER};
        fish.LoadFromCharacterListPacket(packet);
        EXPECT_EQ("Dory", fish.m_name) << c.name;
        EXPECT_EQ(7u, fish.GetUInt32Value(40)) << c.name;
        EXPECT_EQ(466u, fish.GetUInt32Value(67)) << c.name;
        EXPECT_EQ(2u, fish.GetUInt32Value(24)) << c.name;
        EXPECT_EQ(72u, fish.GetUInt32Value(72)) << c.name;
        EXPECT_EQ(c.value85, fish.GetUInt32Value(85)) << c.name;
        // The next record is where the next reader starts (the bad end stops at the buffer's end).
        EXPECT_EQ(c.endDelta ? 0u : 4u, packet.Remaining()) << c.name;
    }
}

TEST_F(PlayerPacketsTest, ACutCharacterEntryKeepsWhatItDoesNotCarry)
{
    player.m_name = "Old";
    // Field 41 is a mark set in advance. None of the cuts reaches the data for it, so it must
    // still be 9 after each one.
    player.SetU32Value(41, 9);
    testkit::CharacterEntry entry;
    entry.display = 30;
    const std::string bytes = testkit::WriteCharacterEntry(entry);
    // The same player reads all three cuts, the longest last. Only that one holds the whole name
    // and the display id, which is why both are checked after the loop.
    for (size_t cut : {size_t(2), size_t(5), size_t(40)}) {
        CNetPacket<512> packet;
        Fill(packet, bytes.substr(0, cut));
        player.LoadFromCharacterListPacket(packet);
        EXPECT_EQ(9u, player.GetUInt32Value(41)) << cut;
    }
    EXPECT_EQ("Nemo", player.m_name);  // whole in the 40-byte cut
    EXPECT_EQ(30u, player.m_displayId);
}

TEST_F(PlayerPacketsTest, AnAchievementTheTableLacksIsReadAndDropped)
{
    // Rows 11 and 13 exist and 12 is left out on purpose.
    for (uint32_t id : {11u, 13u}) {
        Achievement row;
        row.id = id;
        row.c1_5[0] = int32_t(id * 10);
        DatabaseMgr::GetTable<Achievement>(false)->AddEntry(&row);
    }
    testkit::BodyWriter w;
    w.i32(3);
    for (int32_t id : {11, 12, 13}) {
        // Each entry takes 4 + 1 + 10 x 4 = 45 bytes. The unknown entry 12 has to be read to its
        // end all the same, or entry 13 would be read from the wrong place.
        w.i32(id).u8(id == 13 ? 1 : 0);
        for (int k = 0; k < 10; ++k)
            w.i32(id * 100 + k);
    }
    CNetPacket<512> packet;
    Fill(packet, w.str() + testkit::BodyWriter().i32(11).str());  // a fourth entry cut short
    player.LoadAchievement(packet);
    ASSERT_EQ(2u, player.m_achievements.size());
    EXPECT_EQ(11u, player.m_achievements[0].id);
    // 110 comes from the table row and not from the packet: a kept achievement joins its row with
    // the flag and the ten values that were sent.
    EXPECT_EQ(110, player.m_achievements[0].c1_5[0]);
    EXPECT_FALSE(player.m_achievements[0].Completed());
    EXPECT_EQ(13u, player.m_achievements[1].id);
    EXPECT_TRUE(player.m_achievements[1].Completed());
    EXPECT_EQ(1309, player.m_achievements[1].values[9]);
}

TEST_F(PlayerPacketsTest, ItemCountsKeepSixteenSlots)
{
    // The number of slots is the sent count held between 0 and 16, whatever the packet really
    // carries. Slots without a value read -1. One player goes through all the rows, so the 5 from
    // the first row must be gone after the empty second one.
    const struct {
        std::vector<int32_t> values;
        int32_t count;
        int slots;
        int slot0, slot2, slot15;
    } cases[] = {
        {{5, -1}, 2, 2, 5, -1, -1},
        {{}, 0, 0, -1, -1, -1},
        {std::vector<int32_t>(20, 3), 20, 16, 3, 3, 3},
        {{4}, 1000000, 16, 4, -1, -1},  // the count far beyond the packet
        {{4}, -5, 0, -1, -1, -1},
    };
    for (const auto& c : cases) {
        testkit::BodyWriter w;
        w.i32(c.count);
        for (int32_t v : c.values)
            w.i32(v);
        CNetPacket<512> packet;
        Fill(packet, w.str());
        player.SetItemsInfo(packet);
        EXPECT_EQ(c.slots, player.GetItemSlotNum()) << c.count;
        EXPECT_EQ(c.slot0, player.GetIteamsInfo()[0]) << c.count;
        EXPECT_EQ(c.slot2, player.GetIteamsInfo()[2]) << c.count;
        EXPECT_EQ(c.slot15, player.GetIteamsInfo()[15]) << c.count;
    }
    const int copied[4] = {1, 2, 3, 4};
    // The count says nine but the array holds four. The slot number follows the count, while only
    // four values are copied and slot 4 stays at -1.
    player.SetItemsInfo(copied, 9);
    EXPECT_EQ(9, player.GetItemSlotNum());
    EXPECT_EQ(4, player.GetIteamsInfo()[3]);
    EXPECT_EQ(-1, player.GetIteamsInfo()[4]);
}

// A flagged game item in the first slot turns the HUD's item button on for the match; other
// slots, unflagged items and types past 93 do not.
TEST_F(PlayerPacketsTest, AFlaggedItemInTheFirstSlotMarksTheMatchAsHoldingOne)
{
    ObjectServer::instance()->ClearAllObjects();
    PlayGround* ground = ObjectServer::instance()->GetPlayGround();
    ASSERT_NE(nullptr, ground);
    NPCPrototype flagged, plain;
    flagged.flags = 0x4000;
    // An item value is an index into this list. With 95 entries, index 94 exists and is flagged,
    // so the row that uses it is turned down by the limit of 93 and not by the end of the list.
    ground->m_itemList.assign(95, &plain);
    ground->m_itemList[5] = &flagged;
    ground->m_itemList[94] = &flagged;
    const struct {
        int values[4];
        bool marked;
    } cases[] = {
        {{6, 5, 5, 5}, false}, // only the first slot counts
        {{94, 0, 0, 0}, false},
        {{-1, 0, 0, 0}, false},
        {{5, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        // Cleared before each row, because the player only needs to turn the mark on and an
        // earlier row could otherwise answer for a later one.
        _b_has_game_item = false;
        player.SetItemsInfo(c.values, 4);
        EXPECT_EQ(c.marked, _b_has_game_item) << c.values[0];
    }
    _b_has_game_item = false;
    CNetPacket<512> packet;
    Fill(packet, testkit::BodyWriter().i32(1).i32(5).str());
    player.SetItemsInfo(packet);
    EXPECT_TRUE(_b_has_game_item) << "the server's count packet too";
    _b_has_game_item = false;
    // The list points at the two local prototypes, so the registries are dropped while these still
    // exist.
    testkit::DropActorRegistries();
}

class FakeDeathTest : public PlayerPacketsTest {
protected:
    // A hero whose rebirth requests are counted.
    struct CountingHero : Hero {
        CountingHero() : Hero(KIND_HERO) {}
        void SendCanReborn() override { ++requests; }
        int requests = 0;
    };
};

TEST_F(FakeDeathTest, TheRebirthRequestFollowsStickTimeCountDownAndASecond)
{
    _fake_death_time = 5000;
    _b_can_reborn = true;
    // Declared before the heroes and therefore destroyed after them, so their ground outlives
    // them.
    PlayGround ground;
    CountingHero hero;
    hero.m_pModel = new Model();  // the unit owns its model
    hero.SetPlayGround(&ground);
    hero.EnterFakeDeathCinematic(7, false);
    EXPECT_TRUE(hero.IsInFakeDeath());
    EXPECT_STREQ("model/item/bone/bone.bdae", hero.m_deathModel);
    // 1000 ms of stick time, the 5000 ms count down and one more second make 7000. The timer has
    // to go past that: at exactly 7000 nothing is asked, and the single millisecond that follows
    // brings the request.
    for (int t = 0; t < 7000; t += 100)
        hero.UpdateFakeDeathCinematic(100);
    EXPECT_EQ(0, hero.requests);
    hero.UpdateFakeDeathCinematic(1);
    EXPECT_EQ(1, hero.requests);
    hero.UpdateFakeDeathCinematic(100);  // asked once until the server answers
    EXPECT_EQ(1, hero.requests);

    // A paused arena holds the timer after the stick time.
    CountingHero paused;
    paused.m_pModel = new Model();
    paused.SetPlayGround(&ground);
    paused.EnterFakeDeathCinematic(7, false);
    // 1500 is past the stick time but well short of 7000. The 10000 ms given during the pause
    // would be enough for a request if they counted.
    paused.UpdateFakeDeathCinematic(1500);
    ground.m_paused = true;
    paused.UpdateFakeDeathCinematic(10000);
    EXPECT_EQ(1500, paused.m_cinematicTimer);
    EXPECT_EQ(0, paused.requests);
}

// The drawn-object manager keeps a fish in its death scene updating, so the scene plays; only
// a unit whose own dead bit is set takes the rebirth step instead.
TEST_F(FakeDeathTest, TheManagerPlaysTheDeathSceneOfAFishDeadForTheMatch)
{
    ObjectMgr* objects = ObjectMgr::newInstance();
    PlayGround ground;
    auto* eaten = new Player(KIND_PLAYER);
    eaten->SetGUID(MakeGuid(KIND_PLAYER, 31));
    eaten->m_pModel = new Model();
    eaten->SetPlayGround(&ground);
    auto* corpse = new Player(KIND_PLAYER);
    corpse->SetGUID(MakeGuid(KIND_PLAYER, 32));
    corpse->m_pModel = new Model();
    corpse->SetPlayGround(&ground);
    // The manager works on the units it was given, and the test does not delete them itself.
    ASSERT_TRUE(objects->AddUnit(eaten));
    ASSERT_TRUE(objects->AddUnit(corpse));
    _can_rescue_teammate = true;  // so the scene does not end at once
    eaten->EnterFakeDeathCinematic(0, false);
    corpse->EnterFakeDeathCinematic(0, false);
    // Both fish are in the same scene; this call alone sets them apart. One update of 100 ms then
    // moves the timer of the first and leaves the other at 0.
    corpse->OnDead();
    objects->UpdateUnits(100);
    EXPECT_EQ(100, eaten->m_cinematicTimer);
    EXPECT_EQ(0, corpse->m_cinematicTimer) << "a unit dead by its own bit takes the rebirth step";
    // The ground is a local while the units stay with the manager, so they are detached from it
    // before the registries are dropped.
    eaten->SetPlayGround(nullptr);
    corpse->SetPlayGround(nullptr);
    testkit::DropActorRegistries();
}

TEST_F(FakeDeathTest, AfterTheStickTimeTheFocusGoesToTheNextLivingTeammate)
{
    ObjectMgr::newInstance();
    _can_rescue_teammate = true;
    PlayGround ground;
    Player dead{KIND_PLAYER}, enemy{KIND_PLAYER}, gone{KIND_PLAYER}, mate{KIND_PLAYER};
    dead.m_pModel = new Model();
    for (Player* p : {&dead, &enemy, &gone, &mate}) {
        p->m_team = 1;
        p->SetPlayGround(&ground);
        // The list order matters: after the dead fish come one from another team and one already
        // dead, and both must be passed over to reach the mate.
        ground.m_unitList.push_back(p);
    }
    // The loop put everybody on team 1, so the exceptions have to be set after it.
    enemy.m_team = 2;
    gone.m_bDead = true;
    dead.m_bFocus = true;
    dead.EnterFakeDeathCinematic(0, false);
    // 999 ms is one short of the stick time, and the next single millisecond hands the focus over.
    dead.UpdateFakeDeathCinematic(999);
    EXPECT_FALSE(mate.m_bFocus);
    dead.UpdateFakeDeathCinematic(1);
    EXPECT_TRUE(mate.m_bFocus);
    EXPECT_FALSE(enemy.m_bFocus);
    EXPECT_STREQ("model/item/tombstone.bdae", dead.m_deathModel);
    testkit::DropActorRegistries();
}

} // namespace
