// The modes' running information: flag lines by side and unit, the ghost's time tip and turn, tower
// upgrade points, the end of a special event, the key units and the rounds.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/AutoTextLines.h"
#include "support/MatchSessionFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"
#include "support/ModeInfoFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

class GameSessionModeInfoTest : public testkit::ModeInfoSession {};

using Lines = std::vector<std::string>;

// The line by who took or returned the flag; without the unit only the lines that carry no name
// of a taker or returner show.
TEST_F(GameSessionModeInfoTest, FlagLinesFollowTheSideAndTheUnit)
{
    CNetPacket<16> none;
    Unit* carrier = server->SpawnUnit(MakeGuid(KIND_PLAYER, 2), none, false);
    ASSERT_NE(nullptr, carrier);
    const uint64_t known = carrier->GetGUID(), unknown = MakeGuid(KIND_PLAYER, 99);
    const struct {
        uint8_t taken;
        uint64_t unit;
        int team;
        uint8_t returned;
        Lines lines;
    } rows[] = {
        {1, known, 1, 0, {"ui297"}}, {1, known, 2, 0, {"ui295"}}, {0, known, 2, 1, {"ui300"}},
        {0, known, 2, 0, {"ui296"}}, {0, known, 1, 1, {"ui299"}}, {0, known, 1, 0, {"ui298"}},
        {1, unknown, 1, 0, {}},      {0, unknown, 2, 1, {}},      {0, unknown, 1, 1, {}},
        {0, unknown, 2, 0, {"ui296"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.lines, LinesOf(2416, BodyWriter().i32(7).u8(r.taken).guid(r.unit).i32(r.team).u8(r.returned).str()))
            << int(r.taken) << " " << (r.unit == known) << " " << r.team << " " << int(r.returned);
}

TEST_F(GameSessionModeInfoTest, TheGhostsTimeTipShowsBelowSixtySeconds)
{
    const struct {
        int turns, time, maxTurns;
        Lines lines;
    } rows[] = {{1, 60000, 4, {}}, {1, 59999, 4, {"ui303"}}, {2, 30000, 4, {"ui303"}},
                {3, 30000, 4, {"ui304"}}, {4, 30000, 4, {"ui305"}}, {5, 30000, 5, {"ui305"}}};
    for (const auto& r : rows)
        EXPECT_EQ(r.lines, LinesOf(2417, BodyWriter().u32(0).guid(0).u32(0).i32(r.turns).i32(r.time).i32(r.maxTurns)
                                            .str()))
            << r.turns << " " << r.time;
}

// The ghost's turn is kept for the current mode only: its GUID from the two words, its start
// the elapsed time back on the real-time clock.
TEST_F(GameSessionModeInfoTest, TheGhostsTurnIsKeptForTheCurrentModeOnly)
{
    game->m_gameInfo.m_attrs[2].m_type = 1;
    game->m_gameInfo.m_attrs[2].m_int = 4;
    const auto turn = [](int mode, uint8_t show) {
        return BodyWriter().i32(mode).i32(0x1234).i32(0x480A).u32(0).i32(5000).u8(show).str();
    };
    Receive(2428, turn(5, 1));
    EXPECT_EQ(0u, game->GetGhostGuid()) << "another mode's ghost";
    const uint32_t before = MatchClockNow();
    Receive(2428, turn(4, 1));
    const uint32_t after = MatchClockNow();
    EXPECT_EQ(0x480A00001234ULL, game->GetGhostGuid());
    EXPECT_TRUE(game->GetShowGhostLiveInfo());
    EXPECT_GE(game->GetGhostLiveBeginTime(), before - 5000);
    EXPECT_LE(game->GetGhostLiveBeginTime(), after - 5000);
    Receive(2428, turn(4, 0));
    EXPECT_FALSE(game->GetShowGhostLiveInfo());
}

// Upgrade points signal a change once some were held; with the focus player on the score board,
// only while the level before the automatic items holds at least its score.
TEST_F(GameSessionModeInfoTest, TowerUpgradePointsSignalAChange)
{
    PlayGround ground;
    CNetPacket<16> none;
    auto* focus = dynamic_cast<Player*>(server->SpawnUnit(MakeGuid(KIND_PLAYER, 3), none, false));
    ASSERT_NE(nullptr, focus);
    focus->m_userId = _UserId("diver");
    _i_auto_add_item_level = 5;
    const struct {
        int previous, points;
        bool onBoard;
        int score;
        bool hasEntry;
        int entry;
        bool signalled;
    } rows[] = {
        {-1, 3, false, 0, false, 0, false}, {0, 3, false, 0, false, 0, false}, {3, 3, false, 0, false, 0, false},
        {2, 3, false, 0, false, 0, true},   {2, 3, true, 40, false, 0, false}, {2, 3, true, 40, true, 39, false},
        {2, 3, true, 40, true, 40, true},
    };
    for (const auto& r : rows) {
        ground.m_scoreBoard.clear();
        if (r.onBoard) {
            ScoreBoardMember member;
            member.userId = focus->m_userId;
            member.score = r.score;
            ground.m_scoreBoard.push_back(member);
        }
        g_mapWeaponUpgradePoints.clear();
        if (r.hasEntry)
            g_mapWeaponUpgradePoints[3] = r.entry;
        EXPECT_EQ(r.signalled, CGameSession::TowerUpgradeSignalled(r.previous, r.points, ground, focus->GetGUID()))
            << r.previous << " " << r.points << " " << r.onBoard << " " << r.hasEntry << " " << r.entry;
    }
}

// The end of the storm takes it off the players and shows an empty end line: the storm names
// its texts only as it starts.
TEST_F(GameSessionModeInfoTest, ASpecialEventsEndShowsItsEndText)
{
    Receive(2432, BodyWriter().i32(1).u8(0).str());
    ASSERT_EQ(1u, testkit::ShownTexts(*fonts).size());
    EXPECT_EQ("ui1071", testkit::ShownTexts(*fonts)[0].text);
    fonts->ClearAllAutoText();
    PlayGround& ground = *server->GetPlayGround();
    hero->SetPlayGround(&ground);
    ground.AddUnit(hero);
    hero->m_stormEffect = 7;
    hero->m_stormSound = 9;
    Receive(2432, BodyWriter().i32(5).u8(0).str());
    EXPECT_EQ(0, hero->m_stormEffect);
    EXPECT_EQ(0, hero->m_stormSound);
    for (const auto& shown : testkit::ShownTexts(*fonts))
        EXPECT_EQ("", shown.text);
    fonts->ClearAllAutoText();
    Receive(2432, BodyWriter().i32(2).str());
    ASSERT_EQ(1u, testkit::ShownTexts(*fonts).size());
    EXPECT_EQ("ui1065", testkit::ShownTexts(*fonts)[0].text) << "a start by default";
}

// A tower's round values, weapon level and upgrade points, and a counted mode's round, are
// numbers the HUD, the pause screen and the wave sums count on from: a packet with one past
// its bound changes nothing.
TEST_F(GameSessionModeInfoTest, RoundsLevelsAndPointsPastTheirBoundsAreDropped)
{
    PlayGround& ground = *server->GetPlayGround();
    const int kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    const struct {
        int32_t value1, value2, level, points;
        bool kept;
    } rows[] = {
        {4, 5, 2, 10, true},  {kMax, 5, 2, 10, false}, {4, kMin, 2, 10, false},
        {4, 5, kMax, 10, false}, {4, 5, -1, 10, false}, {4, 5, 2, -7, false},
    };
    for (const auto& r : rows) {
        ground.ModifyTDModeInfo(1, 2, 3);
        g_mapWeaponUpgradePoints.clear();
        Receive(2416, BodyWriter().i32(19).i32(r.value1).i32(r.value2).guid(hero->GetGUID()).i32(r.level)
                          .i32(r.points).str());
        const std::array<int32_t, 3> want =
            r.kept ? std::array<int32_t, 3>{r.value1, r.value2, r.level} : std::array<int32_t, 3>{1, 2, 3};
        EXPECT_EQ(want, ground.m_towerInfo) << r.value1 << " " << r.value2 << " " << r.level << " " << r.points;
        EXPECT_EQ(r.kept ? 1u : 0u, g_mapWeaponUpgradePoints.size());
    }
    const std::pair<int32_t, bool> rounds[] = {{4, true}, {kMax, false}, {-2, false}};
    for (const auto& [round, kept] : rounds) {
        ground.ModifyTDModeInfo(1, 2, 3);
        Receive(2418, BodyWriter().i32(27).u8(0).i32(round).i32(0).str());
        const std::array<int32_t, 3> want =
            kept ? std::array<int32_t, 3>{round + 1, round + 1, 0} : std::array<int32_t, 3>{1, 2, 3};
        EXPECT_EQ(want, ground.m_towerInfo) << round;
    }
    g_mapWeaponUpgradePoints.clear();
}

// Another mode's round tip names the round, says when it is over, and gives its length in whole
// seconds whenever it has one, at its start as at its end.
TEST_F(GameSessionModeInfoTest, ARoundTipGivesTheRoundItsEndAndItsLength)
{
    testkit::UiStrings texts(500, {{461, "Round %d"}, {462, "is over"}, {444, "%d s"}});
    const struct {
        uint8_t starts;
        int32_t duration;
        const char* line;
    } rows[] = {
        {1, 30000, "Round 3 30 s"}, {1, 0, "Round 3"}, {0, 0, "Round 3 is over"}, {0, 5999, "Round 3 is over 5 s"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Lines{r.line}, LinesOf(2418, BodyWriter().i32(4).u8(r.starts).i32(3).i32(r.duration).str()))
            << int(r.starts) << " " << r.duration;
}

} // namespace
