// The match configuration: its three sections, the optional parts told by the bytes left, the
// arena rectangle, and counts past the tables' capacities.
#include "Game/Network/CGameSession.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "authoring/LobbyBody.h"
#include "authoring/MatchConfigWriter.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The handler writes into tuning tables that outlive the session, so SetUp and TearDown both
// restore them. Otherwise a value received in one test would pass for a default in the next.
class MatchTuningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RestoreMatchTuning();
        session = CGameSession::newInstance();
        server = ObjectServer::newInstance();
    }
    void TearDown() override
    {
        // This runs a second time after the test that drops the registries itself, so the call has
        // to bear being repeated.
        testkit::DropActorRegistries();
        // Cleared before the delete so that the static pointer does not go on naming a destroyed
        // session.
        CGameSession::s_instance = nullptr;
        delete session;
        RestoreMatchTuning();
    }
    void Receive(const std::vector<uint8_t>& body)
    {
        CNetPacket<256> p(2384);
        p.Append(body.data(), body.size());
        session->HandlePacket(&p);
    }
    // Goes through the current server, so it must not be called once a test has dropped the
    // registries and set the server to null.
    PlayGround& Ground() { return *server->GetPlayGround(); }

    CGameSession* session = nullptr;
    ObjectServer* server = nullptr;
};

authoring::MatchConfig FullConfig()
{
    authoring::MatchConfig c;
    // Per-level values grow with the index, so a value taken from the wrong level shows: level 5
    // has speed 20 + 5 = 25 and energy 200 + 5 = 205, and level 3 has fever time 9003.
    for (size_t i = 0; i < c.levels.size(); ++i) {
        c.levels[i].speed = 20.0f + float(i);
        c.levels[i].energyMax = 200 + int32_t(i);
        c.levels[i].feverTime = 9000 + int32_t(i);
    }
    c.speedLevels[8] = 2.5f;
    c.groundY = -4;
    c.width = 300;
    c.height = 100;
    c.center[0] = 10;
    c.center[2] = -20;
    c.endScoreInTurn = 7;
    c.scaleItem = 1.5f;
    c.needOverTime = true;
    c.lockMove = true;
    c.aiTolerance = 2.5f;
    c.eliteNum[31] = 4;
    c.towerProtos[0] = 77;
    c.rescueTimeIncPerMin = 11;
    c.disableSpeedUp = true;
    c.specialItems = {{501, 30}, {502, 45}};
    c.canReborn = true;
    c.remainTimeToScore = 12;
    return c;
}

TEST_F(MatchTuningTest, AWholeConfigurationSetsEverySectionAndTheArena)
{
    Receive(authoring::WriteMatchConfig(FullConfig()));
    EXPECT_EQ(25.0f, _fishSpeed[5]);
    EXPECT_EQ(205, _fishEnergyMax[5]);
    EXPECT_EQ(9003, _fever_time[3]);
    EXPECT_EQ(2.5f, _speedLevels[8]);
    EXPECT_EQ(-4.0f, _ground_y);
    EXPECT_EQ(7, _end_game_score_in_turn);
    // The rectangle is the centre plus and minus half the size.
    EXPECT_EQ(-140.0f, Ground().m_minX);
    // On x the centre 10 and width 300 give 10 + 150 = 160; on z the centre -20 and height 100
    // give -20 - 50 = -70.
    EXPECT_EQ(160.0f, Ground().m_maxX);
    EXPECT_EQ(-70.0f, Ground().m_minZ);
    EXPECT_EQ(30.0f, Ground().m_maxZ);
    EXPECT_EQ(1.5f, _scale_item);
    EXPECT_TRUE(_b_need_ot);
    EXPECT_TRUE(Ground().m_bNeedOverTime);
    EXPECT_TRUE(_b_lock_move);
    EXPECT_EQ(2.5f, _i_ai_tolerance);
    EXPECT_EQ(4, _i_elite_num[31]);
    EXPECT_EQ(77, _i_ai_tower_proto_id[0]);
    EXPECT_EQ(11, _i_rescue_teammate_time_inc_per_min);
    EXPECT_TRUE(_b_disable_speed_up);
    EXPECT_EQ(2, _i_special_item_num);
    // The second item is the one checked: its id and its cooldown sit in separate tables under the
    // same index, which must stay in step.
    EXPECT_EQ(502u, _match_special_item_list[1][0]);
    EXPECT_EQ(45, _special_item_cd[1]);
    EXPECT_TRUE(_b_can_reborn);
    EXPECT_TRUE(Ground().m_bCanReborn);
    EXPECT_EQ(12, _i_remain_time_convert_score);
}

TEST_F(MatchTuningTest, ABodyEndingAfterTheFirstSectionLeavesTheRestAsItWas)
{
    // These three presets differ from both the defaults and the sent values, so a field that was
    // reset is told apart from one that was left alone.
    _scale_item = 3.0f;
    _i_remain_time_convert_score = 99;
    _special_item_cd[1] = 5;
    Receive(authoring::WriteMatchConfig(FullConfig(), 15));
    EXPECT_EQ(25.0f, _fishSpeed[5]);
    EXPECT_EQ(7, _end_game_score_in_turn);
    EXPECT_EQ(160.0f, Ground().m_maxX);
    EXPECT_EQ(3.0f, _scale_item);
    EXPECT_EQ(99, _i_remain_time_convert_score);
    EXPECT_EQ(5, _special_item_cd[1]);
    EXPECT_FALSE(_b_need_ot);
    // Every cut of the body keeps what it holds and leaves the rest.
    const std::vector<uint8_t> whole = authoring::WriteMatchConfig(FullConfig());
    // The bound is inclusive, so the last round sends the whole body. That is why the final field,
    // kept at 99 by the short body above, is expected to be 12 afterwards.
    for (size_t n = 0; n <= whole.size(); ++n)
        Receive(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)));
    EXPECT_EQ(12, _i_remain_time_convert_score);
}

// With 127 bytes left at the wave tables none of the three is read (each needs 128); the field
// after them is read from there.
TEST_F(MatchTuningTest, WaveTablesNeedTheirWholeBytes)
{
    // The 6 would be overwritten by 33, the first number of the tail, if the table were read from
    // too few bytes.
    _i_elite_num[0] = 6;
    std::vector<uint8_t> body = authoring::WriteMatchConfig(FullConfig(), 46);
    std::vector<uint8_t> tail = authoring::LobbyBody().I32(33).I32(44).bytes();
    // The two numbers take 8 bytes and zeros fill the rest up to 127, one byte short of a table.
    // As no table consumes anything, 33 and 44 are still next in line for the two fields that
    // follow.
    tail.resize(127, 0);
    body.insert(body.end(), tail.begin(), tail.end());
    Receive(body);
    EXPECT_EQ(6, _i_elite_num[0]);
    EXPECT_EQ(0, _i_ai_tower_proto_id[0]);
    EXPECT_EQ(33, _i_rescue_teammate_time_inc_per_min);
    EXPECT_EQ(44, _invisible_alpha_changed_dist_far);
}

TEST_F(MatchTuningTest, CountsAreCappedAndTheSurplusPassedOver)
{
    // The first row's 9 speeds and 2 items are the sizes FullConfig gives; each later row pushes
    // one list past its usual size, and the last makes all three counts negative.
    const struct {
        const char* what;
        int32_t levels, speeds, items;
    } rows[] = {{"no levels", 0, 9, 2}, {"eight levels", 8, 9, 2}, {"eleven speeds", 6, 11, 2},
                {"forty-four items", 6, 9, 44}, {"negative counts", -3, -1, -5}};
    // Restoring first keeps a row from passing on values left by the row before it.
    for (const auto& row : rows) {
        RestoreMatchTuning();
        authoring::MatchConfig c = FullConfig();
        // A list is resized when the count can be a size. A negative count cannot, so it is
        // written through the separate count field instead.
        if (row.levels >= 0)
            c.levels.resize(size_t(row.levels), c.levels[5]);
        else
            c.levelCount = row.levels;
        if (row.speeds >= 0)
            c.speedLevels.resize(size_t(row.speeds), 2.5f);
        else
            c.speedLevelCount = row.speeds;
        // Two items are already there, so the row of 44 adds ids 602 to 643, two more than the 42
        // that are kept.
        if (row.items >= 0)
            for (int32_t i = int32_t(c.specialItems.size()); i < row.items; ++i)
                c.specialItems.push_back({uint32_t(600 + i), 9});
        else
            c.specialItemCount = row.items;
        // Negative counts are followed by no records at all.
        if (row.levels < 0)
            c.levels.clear();
        if (row.speeds < 0)
            c.speedLevels.clear();
        if (row.items < 0)
            c.specialItems.clear();
        Receive(authoring::WriteMatchConfig(c));
        // Whatever the counts, the fields after the lists are read from their place.
        EXPECT_EQ(7, _end_game_score_in_turn) << row.what;
        EXPECT_EQ(12, _i_remain_time_convert_score) << row.what;
        EXPECT_EQ(160.0f, Ground().m_maxX) << row.what;
        // Both ends matter: 44 must not be stored as it came, and -5 must not survive as a
        // negative count for later loops over the items.
        EXPECT_LE(_i_special_item_num, 42) << row.what;
        EXPECT_GE(_i_special_item_num, 0) << row.what;
    }
}

TEST_F(MatchTuningTest, NoLevelsStillReadsTheSpeedLevelsButNoFeverTimes)
{
    authoring::MatchConfig c = FullConfig();
    // The fever times travel with the levels, so an empty level list leaves speeds and fever times
    // at their defaults of 10 and 15000, while the speed levels have a count of their own and
    // still arrive.
    c.levels.clear();
    c.speedLevels[0] = 4.0f;
    Receive(authoring::WriteMatchConfig(c));
    EXPECT_EQ(4.0f, _speedLevels[0]);
    EXPECT_EQ(15000, _fever_time[0]);
    EXPECT_EQ(10.0f, _fishSpeed[0]);
    EXPECT_EQ(7, _end_game_score_in_turn);
}

TEST_F(MatchTuningTest, WithoutAPlayGroundNothingIsReadButWeaponUpgradesAreReset)
{
    // Both are given non-reset values first, so that the -1 and the empty map below can only come
    // from the handler.
    lastWeaponUpgradePoints = 5;
    g_mapWeaponUpgradePoints[1] = 2;
    testkit::DropActorRegistries();
    // The pointer is cleared along with the registries, which leaves nothing for Ground() to
    // reach; the checks below use the tables alone.
    server = nullptr;
    Receive(authoring::WriteMatchConfig(FullConfig()));
    EXPECT_EQ(10.0f, _fishSpeed[5]);
    EXPECT_EQ(-1, lastWeaponUpgradePoints);
    EXPECT_TRUE(g_mapWeaponUpgradePoints.empty());
}

TEST_F(MatchTuningTest, RestoringPutsTheDefaultsBack)
{
    Receive(authoring::WriteMatchConfig(FullConfig()));
    RestoreMatchTuning();
    EXPECT_EQ(10.0f, _fishSpeed[5]);
    EXPECT_EQ(15000, _fever_time[3]);
    EXPECT_EQ(1.0f, _i_ai_tolerance);
    EXPECT_EQ(0, _i_special_item_num);
    // The entries are cleared as well as the count, so the id 502 does not linger in the second
    // place.
    EXPECT_EQ(0u, _match_special_item_list[1][0]);
    EXPECT_FALSE(_b_lock_move);
    EXPECT_EQ(-1, lastWeaponUpgradePoints);
}

} // namespace
