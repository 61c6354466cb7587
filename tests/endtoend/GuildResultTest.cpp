// A guild contest in the running client against the local server: the room's members are in two
// guilds, the hero catches the second player, the server ends the match with a board of two
// sides, and after the game-over banner the guild result shows both guilds (the client's side
// named by its next member in a guild), the winner's and the loser's look and the honour each
// earned; its button hands on to the settlement.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/IGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace guildresult {

constexpr uint64_t kGuildOtherFish = 0x480A00000006ULL;
// The contest the account's list holds first, and the room kind of a guild contest.
constexpr int kGuildContestId = 101, kGuildContestKind = 3;
const std::string kGuildScreen = "IGM.moduleFamilysettlement.";

struct GuildSeen {
    uint64_t playingFrame = 0, catchFrame = 0, resultFrame = 0, tapFrame = 0, settlementFrame = 0;
    std::string name[2], honour[2];
    bool honourShown[2] = {}, captured = false;
    int look[2] = {-1, -1};
};

DlgBase* GuildMatchScreen(unsigned slot)
{
    IGM* igm = IGM::s_instance.get();
    return igm ? igm->GetDlg(slot) : nullptr;
}

std::string SideClip(int side, const char* name)
{
    return kGuildScreen + "bggroup0" + std::to_string(side + 1) + "." + name;
}

void ReadSide(int side, GuildSeen& seen)
{
    seen.name[side] = testkit::MatchFieldText(SideClip(side, "txtfamilyname").c_str());
    seen.honour[side] = testkit::MatchFieldText(SideClip(side, "txtfamilyhonor").c_str());
    const fplayer::character* panel = testkit::MatchClip(SideClip(side, "bgfamilynumber").c_str());
    seen.honourShown[side] = panel && panel->m_visible;
    const fplayer::character* look = testkit::MatchClip(SideClip(side, "bgwinlose").c_str());
    seen.look[side] = look ? look->get_current_frame() : -1;
}

} // namespace guildresult

TEST(EndToEnd, AGuildContestEndsOnBothGuildsThenTheSettlement)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("guild",
                                            "lobby.users = coral:10002:Coral,tide:10003:Tide\n"
                                            "lobby.guilds = 10002:501:Kelp Riders,10003:502:Tide Pool\n"
                                            "rooms.contest = 101\nrooms.contest_kind = 3\n"
                                            "account.contest_kind = 2\naccount.team = 0\n"
                                            "match.other_in_room = 1\naccount.other_team = 0\n"
                                            "match.extra_members = 10003:1\n"
                                            "match.board_rows = 10003:1\n"
                                            "match.board_sides = 10:0:10:1,0:1:0:0\n",
                                            error))
        << error;

    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    guildresult::GuildSeen seen;
    testkit::RgbaImage shot;
    float tapX = 0, tapY = 0;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        // The road enters its room without the contest screen, which would have chosen the
        // contest and its kind as the room record holds them.
        if (!IGM::s_instance) {
            game.m_gameInfo.m_attrs[12].m_type = 1;
            game.m_gameInfo.m_attrs[12].m_int = guildresult::kGuildContestKind;
            game.m_gameInfo.m_attrs[13].m_type = 1;
            game.m_gameInfo.m_attrs[13].m_int = guildresult::kGuildContestId;
            return;
        }
        if (!testkit::CatchOnceMatchPlays(frame.number, road, session, guildresult::kGuildOtherFish, seen.playingFrame,
                                          seen.catchFrame))
            return;
        DlgBase* result = guildresult::GuildMatchScreen(IGM::DLG_GUILD_MATCH_RESULT);
        if (!seen.resultFrame) {
            if (!result || !result->IsShow())
                return;
            seen.resultFrame = frame.number;
        }
        if (!seen.captured && frame.number == seen.resultFrame + 20) {
            guildresult::ReadSide(0, seen);
            guildresult::ReadSide(1, seen);
            seen.captured = frame.read(shot);
            testkit::EndToEndRun::ScreenPointOf(
                testkit::MatchClip((guildresult::kGuildScreen + "btnnextgame").c_str()), tapX, tapY);
            testkit::EndToEndRun::Touch(true, tapX, tapY);
            seen.tapFrame = frame.number;
            return;
        }
        if (seen.tapFrame && frame.number == seen.tapFrame + 2)
            testkit::EndToEndRun::Touch(false, tapX, tapY);
        DlgBase* settlement = guildresult::GuildMatchScreen(IGM::DLG_GAME_RESULT);
        if (seen.tapFrame && !seen.settlementFrame && settlement && settlement->IsShow() && result &&
            !result->IsShow())
            seen.settlementFrame = frame.number;
    });
    run.StopWhen([&] { return seen.settlementFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_NE(seen.catchFrame, 0u) << "the match never played";
    ASSERT_NE(seen.resultFrame, 0u) << "no guild result after the game over";
    EXPECT_NE(testkit::LineWith(lines, {"CL_GET_USER_INFO", "10003"}), "") << "the member's record was never asked for";
    EXPECT_NE(testkit::LineWith(lines, {"CL_GET_GUILD_INFO", "502"}), "") << "the guild was never asked for";
    ASSERT_TRUE(seen.captured);
    // The client is in no guild: its side takes the name of its next member's guild.
    EXPECT_EQ("Kelp Riders", seen.name[0]);
    EXPECT_EQ("Tide Pool", seen.name[1]);
    EXPECT_EQ(0, seen.look[0]) << "the side whose rank counter is 0 won";
    EXPECT_EQ(1, seen.look[1]);
    // The contest pays its won set's first value to the winner and its lost set's to the loser.
    EXPECT_TRUE(seen.honourShown[0]);
    EXPECT_EQ("10", seen.honour[0]);
    EXPECT_TRUE(seen.honourShown[1]);
    EXPECT_EQ("20", seen.honour[1]);
    ASSERT_NE(seen.settlementFrame, 0u) << "the button never handed on to the settlement";
    // The two sides' logos, names and honour, and their win and loss looks; not the heads, which
    // wait on portraits, or the count-down.
    const struct {
        int y, h;
        const char* name;
    } parts[] = {{55, 62, "guild_result_sides"}, {190, 30, "guild_result_looks"}};
    for (const auto& part : parts) {
        const std::string mismatch = testkit::matchReference(testkit::cropImage(shot, 50, part.y, 380, part.h),
                                                             testkit::ReferencePath(std::string(part.name) + ".png"),
                                                             part.name, 8, 0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}
