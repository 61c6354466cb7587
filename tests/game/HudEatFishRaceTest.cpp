// The eat-fish race: the track built from the movie's line and the kills that end the match,
// points that run to their eat counts, and the target panel that keeps each player on one point
// while others leave and join, colours the player and the leader, and names the leader.
#include "Game/menu/DlgHudTarget.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/HudEatFishRace.h"
#include "Game/menu/IGM.h"
#include "support/ClipTreeMovie.h"
#include "support/InMatchDialogFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hud_eat_fish_race_test {

// The trailing dot lets clip names be appended directly, so kRank + "bgeatfish" is the path of a
// child of the rank clip.
const std::string kRank = "bgmodetarget.rank.";

std::string RaceMovie()
{
    // Parents are added ahead of the clips inside them. "bgline" is placed at x 100 and is 200
    // wide, which fixes the stop positions the tests expect.
    testkit::ClipTreeMovie m("IGM");
    m.Box("bgmodetarget", 0, 0, 960, 640);
    const std::string first = kRank + "playerrank01.";
    m.Box(kRank + "playerrank01", 600, 100, 900, 160).Box(first + "bg.animetrankme", 600, 100, 640, 140, 5);
    m.Text(first + "bg.animetrankme.txtPlayerRankme01", 600, 100).Text(first + "bg.animetrankme.txtPlayerRankme02", 600, 120);
    m.Text(first + "txtPlayerRanknumber", 650, 100).Text(first + "txtScore", 700, 100);
    m.Box(first + "bgfrist", 750, 100, 900, 160).Text(first + "bgfrist.txtfrist", 750, 100).Text(first + "bgfrist.txtnumber", 750, 130);
    const std::string track = kRank + "bgeatfish.";
    m.Box(kRank + "bgeatfish", 0, 200, 960, 260).Box(track + "bgwin", 0, 200, 20, 220, 3);
    m.Text(track + "textmid", 400, 240).Text(track + "textend", 800, 240);
    m.Place(track + "bgline", 100, 220).Box(track + "bgline", 0, 0, 200, 4);
    // Nine points: index 0 is plain "bgfish", the others are "bgfish01" to "bgfish08". The last
    // one, index 8, is the point the player's own fish runs on.
    for (int i = 0; i <= 8; ++i) {
        const std::string point = track + (i ? "bgfish0" + std::to_string(i) : std::string("bgfish"));
        m.Box(point, 0, 200, 16, 216);
        for (const char* colour : {".bgred", ".bggreen", ".bgblue"})
            m.Box(point + colour, 0, 200, 16, 216);
        m.Text(point + ".text01", 0, 216).Text(point + ".text02", 0, 216);
    }
    return m.Bytes();
}

class HudEatFishRaceTest : public testkit::InMatchDialogFixture {
protected:
    // The kill limit has to be set before the menus open: the track the tests read without calling
    // Init() is built by then, with one stop per kill.
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The limit is a global that outlives the test, so its old value is kept here and put back
        // in TearDown().
        savedKills = _i_kill_fish_times_to_finish_game;
        _i_kill_fish_times_to_finish_game = 20;
        EnterMatch(RaceMovie());
        game->SetGameModeID(35);
        // This id ties a score board row to the player: the row of user "me" is the one that gets
        // the green point.
        session->m_client.GetCurUser().m_userId = "me";
        OpenMenus();
        panel = MatchDlg<DlgHudTarget>(IGM::DLG_HUD_TARGET);
        ASSERT_NE(nullptr, panel);
        ground = ObjectServer::s_instance->GetPlayGround();
        ASSERT_NE(nullptr, ground);
    }
    void TearDown() override
    {
        _i_kill_fish_times_to_finish_game = savedKills;
        InMatchDialogFixture::TearDown();
    }
    // Replaces the whole board. The order of the rows matters, since the earlier of two equal
    // counts leads, and the "name-" prefix lets a test tell a shown name from a user id.
    void Board(const std::vector<std::pair<const char*, int>>& players)
    {
        ground->m_scoreBoard.clear();
        for (const auto& [user, eaten] : players) {
            ScoreBoardMember member;
            member.userId = user;
            member.kills = eaten;
            member.name = std::string("name-") + user;
            ground->m_scoreBoard.push_back(member);
        }
    }
    // A reference into the panel's own state, so a test that keeps it sees what later calls
    // change.
    const hudrace::st_eat_fish_rank_res& Track() const { return panel->GetMultiGroup().eatRes; }
    std::string Slot(int i) const { return panel->GetMultiGroup().eatSlots[i].user.m_id; }
    // The colour a shown point takes: 0 green (the player), 1 red (the leader), 2 blue.
    static int Colour(const hudrace::st_eat_fish_rank_point& p)
    {
        // Green is asked first and blue is only what remains, so a point with neither green nor
        // red visible also counts as 2.
        return p.bggreen->m_visible ? 0 : p.bgred->m_visible ? 1 : 2;
    }

    int savedKills = 0;
    DlgHudTarget* panel = nullptr;
    PlayGround* ground = nullptr;
};

// The track has one stop per kill along "bgline"; a point runs right at 50 pixels a second and
// stops on its stop; a count past the track leaves it where it is.
TEST_F(HudEatFishRaceTest, PointsRunAlongTheTrackToTheirCounts)
{
    const hudrace::st_eat_fish_rank_res& res = Track();
    ASSERT_EQ(20u, res.track.size());
    // The 200 units of the line are shared by 20 kills, so the stops lie 10 apart: 100, 110, 120
    // and so on.
    EXPECT_FLOAT_EQ(100, res.track[0].X);
    EXPECT_FLOAT_EQ(110, res.track[1].X);
    EXPECT_EQ("20", Text(kRank + "bgeatfish.textend"));
    // The middle label shows half the limit: 20 kills give 10.
    EXPECT_EQ("10", Text(kRank + "bgeatfish.textmid"));
    for (const auto& point : res.points)
        ASSERT_FALSE(point.root->m_visible);

    // A copy, so the counts set below leave the panel's own race alone. The clip pointers in it
    // still lead to the movie's clips, which is why their "_x" can be read back.
    hudrace::st_eat_fish_rank_res race = res;
    hudrace::st_eat_fish_rank_point& p = race.points[0];
    SetClipMember(p.root, "_x", 100);
    p.setNum(nullptr, 2, 4); // stop 4 at x 140
    EXPECT_EQ("4", std::string(RoradeVO::GetText(p.text01)));
    EXPECT_TRUE(p.text01->m_visible);
    EXPECT_FALSE(p.text02->m_visible);
    // 400 ms at 50 pixels a second is 20 pixels, from 100 to 120. The next 1000 ms would add 50
    // and reach 170, but the stop at 140 cuts the run short.
    race.updateRank(400);
    EXPECT_FLOAT_EQ(120, GetClipMember(p.root, "_x"));
    EXPECT_TRUE(p.moving);
    race.updateRank(1000);
    EXPECT_FLOAT_EQ(140, GetClipMember(p.root, "_x")) << "never past its stop";
    EXPECT_FALSE(p.moving);
    EXPECT_EQ(4, p.curIndex);

    p.setNum(nullptr, 0, 25);
    race.updateRank(100);
    EXPECT_FLOAT_EQ(140, GetClipMember(p.root, "_x")) << "beyond the track: stays";
    EXPECT_FALSE(p.moving);
    // A negative count is raised to the first stop, so it never becomes an index before the track.
    p.setNum(nullptr, 1, -3);
    EXPECT_EQ(0, p.targetIndex);

    race.reset();
    EXPECT_TRUE(race.track.empty());
    EXPECT_EQ(nullptr, race.points[0].root);
    race.updateRank(100); // nothing bound: nothing moves
}

TEST_F(HudEatFishRaceTest, AKillCountBeyondAnyMatchBuildsNoTrack)
{
    // The limit sizes the track, so a huge one must be refused and not allocated. Init() runs
    // again each time and must also drop the 20 stops built in SetUp(); a limit of 0 leaves
    // nothing to divide the line by.
    _i_kill_fish_times_to_finish_game = 2000000000;
    panel->Init();
    EXPECT_TRUE(Track().track.empty());
    _i_kill_fish_times_to_finish_game = 0;
    panel->Init();
    EXPECT_TRUE(Track().track.empty());
}

// Players keep their points; one who leaves frees the point for the next newcomer. The player's
// own fish runs on the ninth point in green, the leader (the earlier one of equals) in red.
TEST_F(HudEatFishRaceTest, PlayersKeepTheirPointsAsOthersLeaveAndJoin)
{
    Board({{"ann", 5}, {"me", 3}, {"bob", 5}});
    panel->SetEatFishNumInfo(2, 3, 0);
    EXPECT_EQ("ann", Slot(0));
    EXPECT_EQ("me", Slot(1));
    EXPECT_EQ("bob", Slot(2));
    EXPECT_EQ("", Slot(3));
    const auto& points = Track().points;
    EXPECT_EQ(1, Colour(points[0])) << "ann leads: first of the equals";
    EXPECT_EQ(2, Colour(points[2]));
    EXPECT_TRUE(points[0].root->m_visible);
    EXPECT_FALSE(points[1].root->m_visible) << "the player's slot lends its place to the own point";
    EXPECT_TRUE(points[8].root->m_visible);
    EXPECT_EQ(0, Colour(points[8]));
    EXPECT_EQ(3, points[8].targetIndex);
    EXPECT_FALSE(points[3].root->m_visible);

    // The rows now stand in another order than the slots. Bob is third in the slots but second on
    // the board, so slots have to be matched by user id and not by row.
    Board({{"cat", 1}, {"bob", 7}, {"me", 4}});
    panel->SetEatFishNumInfo(2, 3, 0);
    EXPECT_EQ("cat", Slot(0)) << "ann left: the newcomer takes her point";
    EXPECT_EQ("me", Slot(1));
    EXPECT_EQ("bob", Slot(2));
    EXPECT_EQ(7, panel->GetMultiGroup().eatSlots[2].count);
    // Bob's 7 is now the highest count, so red moves from point 0 to point 2 and the newcomer on
    // point 0 turns blue.
    EXPECT_EQ(1, Colour(points[2]));
    EXPECT_EQ(2, Colour(points[0]));

    // An empty board frees every slot, the player's included.
    Board({});
    panel->SetEatFishNumInfo(1, 0, 0);
    for (int i = 0; i < DlgHudTarget::kFishIcons; ++i)
        EXPECT_EQ("", Slot(i));
    EXPECT_FALSE(points[0].root->m_visible);
}

TEST_F(HudEatFishRaceTest, TheRankLineNamesTheLeaderUnlessItIsThePlayer)
{
    const std::string first = kRank + "playerrank01.";
    // "me" and "bob" are equal at 9 and "me" comes first, so the leader is the player and the
    // leader's line stays hidden.
    Board({{"ann", 6}, {"me", 9}, {"bob", 9}});
    panel->SetEatFishScoreInfo(3, 3, 9);
    EXPECT_FALSE(Visible(first + "bgfrist")) << "the player leads";
    EXPECT_EQ("9/20", Text(first + "txtScore"));
    EXPECT_EQ("/3", Text(first + "txtPlayerRanknumber"));
    // The rank shown is the one passed in: it reads 3 although the player leads this board.
    EXPECT_EQ("3", Text(first + "bg.animetrankme.txtPlayerRankme01"));

    Board({{"ann", 12}, {"me", 9}});
    panel->SetEatFishScoreInfo(2, 2, 9);
    EXPECT_TRUE(Visible(first + "bgfrist"));
    EXPECT_EQ("name-ann", Text(first + "bgfrist.txtfrist"));
    EXPECT_EQ("12/20", Text(first + "bgfrist.txtnumber"));

    // With no rows there is no leader to name.
    Board({});
    panel->SetEatFishScoreInfo(1, 0, 0);
    EXPECT_FALSE(Visible(first + "bgfrist"));
}

TEST_F(HudEatFishRaceTest, TeamMatchesRaceTheirSides)
{
    game->SetGameModeID(3);
    // The player's side is 1, so its 5 kills go to the green point 8. The other side's 8 kills
    // lead and run on point 0 in red. The score board is left empty: the counts come from
    // m_seatKills.
    hero->m_team = 1;
    ground->m_seatKills[0] = 8;
    ground->m_seatKills[1] = 5;
    panel->SetEatFishNumInfo(1, 2, 0);
    const auto& points = Track().points;
    EXPECT_EQ(1, Colour(points[0]));
    EXPECT_EQ(8, points[0].targetIndex);
    // Slot 1 belongs to the player's side, whose fish is drawn on point 8 instead.
    EXPECT_FALSE(points[1].root->m_visible);
    EXPECT_EQ(0, Colour(points[8]));
    EXPECT_EQ(5, points[8].targetIndex);
}

} // namespace hud_eat_fish_race_test
