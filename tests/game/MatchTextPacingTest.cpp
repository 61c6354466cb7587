// The pacing of floating texts: combat logs by age and per unit, item packs at their beat, and
// quest lines in blocks of 2 to 6 once no pack waits.
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/Draw2dMsgMgr.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fixture for the combat-log tests: a server with the object manager as client, units on chosen
// teams, and a log manager driven by explicit times through UpdateAt, so no real clock is
// involved. A log names its target only by GUID, and each unit counts the logs shown on it, which
// is what the tests read.
class MatchTextPacingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
    }
    void TearDown() override { testkit::DropActorRegistries(); }
    // Spawns a creature and sets its team, which decides whether its logs are spaced out (other
    // team than the hero) or shown together. Serials must differ within a test, as they form the
    // GUID.
    Unit* Creature(uint32_t serial, int team)
    {
        CNetPacket<16> none;
        Unit* unit = server->SpawnUnit(MakeGuid(KIND_NPC, serial), none, true);
        static_cast<GameUnit*>(unit)->m_team = team;
        return unit;
    }
    // The log is allocated here and handed to AddCombatLog; the tests never delete it themselves.
    static CombatLog* Log(uint64_t target, uint32_t created)
    {
        auto* log = new CombatLog();
        log->targetGuid = target;
        log->createTime = created;
        return log;
    }

    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    CombatLogMgr logs;
};

// Both logs are made at 1000, so age alone would let both show at 1251. Only the first does; the
// second needs more than 100 ms after it, which 1351 does not reach and 1352 does.
TEST_F(MatchTextPacingTest, LogsOfOneEnemyShowAtLeast100MsApart)
{
    testkit::PlaceTestHero({0, 0, 0})->m_team = 1;
    Unit* enemy = Creature(5, 2);
    const uint32_t t0 = 1000;
    logs.AddCombatLog(Log(enemy->GetGUID(), t0));
    logs.AddCombatLog(Log(enemy->GetGUID(), t0));
    logs.UpdateAt(t0 + 250);
    EXPECT_EQ(0, enemy->m_combatLogsShown) << "younger than 251 ms";
    logs.UpdateAt(t0 + 251);
    EXPECT_EQ(1, enemy->m_combatLogsShown);
    logs.UpdateAt(t0 + 351);
    EXPECT_EQ(1, enemy->m_combatLogsShown) << "100 ms is not more than 100";
    logs.UpdateAt(t0 + 352);
    EXPECT_EQ(2, enemy->m_combatLogsShown);
    EXPECT_EQ(0u, logs.Count());
}

// The hero and a unit of the same team get two logs each. All four show in the single update at
// 251, without the gap an enemy's logs need.
TEST_F(MatchTextPacingTest, LogsOfTheFocusSideShowTogether)
{
    Hero* hero = testkit::PlaceTestHero({0, 0, 0});
    hero->m_team = 1;
    Unit* friendUnit = Creature(6, 1);
    for (Unit* unit : {static_cast<Unit*>(hero), friendUnit}) {
        logs.AddCombatLog(Log(unit->GetGUID(), 0));
        logs.AddCombatLog(Log(unit->GetGUID(), 0));
    }
    logs.UpdateAt(251);
    EXPECT_EQ(2, hero->m_combatLogsShown);
    EXPECT_EQ(2, friendUnit->m_combatLogsShown);
}

TEST_F(MatchTextPacingTest, StaleLogsAndLogsOfGoneUnitsAreDropped)
{
    testkit::PlaceTestHero({0, 0, 0})->m_team = 1;
    Unit* enemy = Creature(5, 2);
    Unit* leaving = Creature(7, 2);
    logs.AddCombatLog(Log(enemy->GetGUID(), 0));
    // Only 1 ms old at the update below, so it is the missing unit and not its age that gets this
    // log dropped.
    logs.AddCombatLog(Log(leaving->GetGUID(), 2000));
    logs.AddCombatLog(nullptr);
    server->DeleteCreature(leaving->GetGUID());
    logs.UpdateAt(2001);
    EXPECT_EQ(0, enemy->m_combatLogsShown) << "older than 2,000 ms: never shown";
    EXPECT_EQ(0u, logs.Count());
    // The clock wraps: a log made just before the wrap is young just after it.
    logs.AddCombatLog(Log(enemy->GetGUID(), 0xFFFFFF00u));
    // In unsigned arithmetic 0x100 - 0xFFFFFF00 is 0x200, an age of 512 ms: past the 251 needed to
    // show and well under the 2,000 limit.
    logs.UpdateAt(0x100);
    EXPECT_EQ(1, enemy->m_combatLogsShown);
}

QuestProcessMsg Quest(int kind, uint32_t quest, const std::string& text)
{
    QuestProcessMsg msg;
    msg.kind = kind;
    msg.questId = quest;
    msg.text = text;
    return msg;
}

// A block counts the first line plus the further lines of the same quest. One line alone shows
// nothing, one further line makes the minimum of 2, and six further lines make 7, of which at most
// 6 fit. The test reads the result through the return value and the timer, not through a line
// count.
TEST(Draw2dMsgMgrTest, QuestLinesShowInBlocksOfTwoToSix)
{
    const struct {
        int further;
        int shown;
    } cases[] = {{0, 0}, {1, 2}, {6, 6}};
    for (const auto& c : cases) {
        Draw2dMsgMgr messages;
        messages.AddQuestMsg(Quest(QuestProcessMsg::FIRST_LINE, 3, "quest"));
        for (int i = 0; i < c.further; ++i)
            messages.AddQuestMsg(Quest(QuestProcessMsg::FURTHER_LINE, 3, "line " + std::to_string(i)));
        // Belongs to quest 4, so it must not complete quest 3's block: in the case without further
        // lines, two messages are queued and still nothing shows.
        messages.AddQuestMsg(Quest(QuestProcessMsg::FURTHER_LINE, 4, "another quest"));
        EXPECT_EQ(c.shown > 0 ? 1 : 0, messages.CheckQuestProcessMsg()) << c.further;
        EXPECT_EQ(0u, messages.QuestMsgCount()) << "the vector is freed either way";
        EXPECT_EQ(c.shown > 0 ? Draw2dMsgMgr::kQuestShowMs : 0, messages.Timer());
    }
}

// The first pack leaves at the first update, and each later step waits until more than 500 ms have
// passed since the last one. Quest lines get their turn only when the pack queue is empty.
TEST(Draw2dMsgMgrTest, PacksLeaveAtTheirBeatThenQuestLinesFollow)
{
    Draw2dMsgMgr messages;
    messages.AddQuestMsg(Quest(QuestProcessMsg::FIRST_LINE, 3, "quest"));
    messages.AddQuestMsg(Quest(QuestProcessMsg::FURTHER_LINE, 3, "line"));
    messages.AddMsgPack(new ItemMsgPacket{1, 50, 0, 0, ""}, false);
    messages.AddMsgPack(new ItemMsgPacket{2, 70, 0, 0, ""}, true);
    // A null pack is not queued: the count is 0 after the two real ones are taken.
    messages.AddMsgPack(nullptr, false);
    messages.Update(1);
    EXPECT_EQ(1, messages.PacksTaken());
    EXPECT_EQ(70u, messages.LastPack().value) << "a first pack goes to the front";
    EXPECT_EQ(2u, messages.QuestMsgCount()) << "quest lines wait while packs are queued";
    messages.Update(500);
    EXPECT_EQ(1, messages.PacksTaken()) << "500 ms is the beat";
    // Brings the wait to 501 ms, just over the beat, so the second pack leaves.
    messages.Update(1);
    EXPECT_EQ(2, messages.PacksTaken());
    EXPECT_EQ(0u, messages.PackCount());
    messages.Update(501);
    EXPECT_EQ(0u, messages.QuestMsgCount()) << "the quest block was shown";
    EXPECT_EQ(Draw2dMsgMgr::kQuestShowMs, messages.Timer());
}

} // namespace
