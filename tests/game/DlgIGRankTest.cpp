// The live score table through a match movie of both its layouts: the free layout's eight rows in
// board order with gaps for unknown users, the team layout's four rows per side with both scores
// and the winner's mark, the columns by mode, the row animation, the switch, and the card a
// portrait opens.
#include "Game/menu/DlgIGRank.h"

#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "support/ClipTreeMovie.h"
#include "support/MatchEndFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace dlg_ig_rank_test {

const std::string kTable = "modelrank.";
const std::string kTeam = kTable + "teammodelrank.newteamrank.";
const std::string kFree = kTable + "freegoldmodelrank.";
constexpr int kAnimFrames = 4;
const char* const kRowTexts[] = {"txtAPRaakSubRink", "txtAPRaakSubPlayer", "txtAPRaakSubEat",
                                 "txtAPRaakSubScore", "txtlv", "txtScore", "txtAPRaakSubSlash"};

std::string RowName(bool team, int k)
{
    char name[24];
    if (team)
        std::snprintf(name, sizeof name, k < 4 ? "bgteamblue%02d" : "bgteamred%02d", k % 4 + 1);
    else
        std::snprintf(name, sizeof name, "bggoldblue%02d", k + 1);
    return (team ? kTeam : kFree) + name;
}

std::string TableMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("modelrank", 100, 60, 860, 580).Box(kTable + "bgback", 100, 60, 140, 100);
    for (bool team : {false, true}) {
        const std::string root = team ? kTeam : kFree;
        for (const char* header : {"txtteam01", "txtteam02", "txtfreegold01"})
            for (const char* t : {"txtAPRaakRink", "txtAPRaakPlayer", "txtAPRaaKD", "txtAPRaakScore"})
                m.Text(root + header + "." + t, 120, 70);
        for (int k = 0; k < DlgIGRank::kRows; ++k) {
            const std::string row = RowName(team, k);
            m.Box(row, 120, 100 + k * 50, 840, 140 + k * 50);
            for (const char* t : kRowTexts)
                m.Text(row + "." + t, 130, 105 + k * 50);
            for (const char* c : {"displaycallback", "btnIcon", "bgvip", "bglv", "bgblue"})
                m.Box(row + "." + c, 400, 100 + k * 50, 440, 140 + k * 50);
            m.Box(row + "." + (team ? "bgteamme" : "bgAPRaakredline"), 120, 100 + k * 50, 840, 140 + k * 50);
            char anim[16];
            std::snprintf(anim, sizeof anim, "anim%02d", k + 1);
            m.Timeline(root + anim, kAnimFrames);
        }
    }
    for (const char* t : {"txtteamA", "txtteamB", "txtscoreA", "txtscoreB"})
        m.Text(kTeam + t, 300, 70);
    m.Box(kTeam + "APwinA", 120, 60, 160, 80).Box(kTeam + "APwinB", 700, 60, 740, 80);
    return m.Bytes();
}

class DlgIGRankTest : public testkit::MatchEndFixture {
protected:
    DlgIGRankTest() : MatchEndFixture({{161, "Score"}}) {}
    void SetUp() override
    {
        SetUpMatchEnd(TableMovie());
        table = MatchDlg<DlgIGRank>(IGM::DLG_IG_RANK);
        ASSERT_NE(nullptr, table);
        ObjectMgr::s_instance->SetFocusHeroGuid(hero);
    }
    void TearDown() override
    {
        g_showDlgIGRank = true;
        MatchEndFixture::TearDown();
    }
    std::string Row(bool team, int k, const char* field) { return Text(RowName(team, k) + "." + field); }
    bool RowVisible(bool team, int k, const char* clip) { return Visible(RowName(team, k) + "." + clip); }
    // A board record of a user the room does not know.
    void Stranger(uint32_t id, int team, int32_t score)
    {
        ScoreBoardMember row;
        row.userId = id;
        row.value1 = team;
        row.score = score;
        row.name = "x";
        Ground().m_scoreBoard.push_back(row);
    }

    DlgIGRank* table = nullptr;
};

// Ten players in a free match: the first eight records fill the rows in board order (the table
// never sorts), ranked by position; the hero's row loses its marker and shows its band; a user
// the room does not know leaves its row at the reset texts.
TEST_F(DlgIGRankTest, FreeLayoutShowsTheFirstEightInBoardOrder)
{
    for (int i = 0; i < 10; ++i) {
        if (i == 3) {
            Stranger(90, 0, 999);
            continue;
        }
        AddRow(uint32_t(31 + i), 0, 100 - i, "\x12p" + std::to_string(i) + "\x13",
               i == 1 ? hero->GetGUID() : 0).kills = i;
    }
    _UserId second;
    second = 32u;
    session->m_gameRoom.GetGameRoomUser(second)->m_level = 17;
    table->Show(true);
    ASSERT_TRUE(table->IsShow());
    EXPECT_TRUE(table->IsSoloLayout());
    EXPECT_TRUE(Visible("modelrank.freegoldmodelrank"));
    EXPECT_FALSE(Visible("modelrank.teammodelrank.newteamrank"));
    for (int k = 0; k < DlgIGRank::kRows; ++k) {
        SCOPED_TRACE(k);
        if (k == 3) {
            EXPECT_EQ("", Row(false, k, "txtAPRaakSubPlayer")) << "a gap for the unknown user";
            EXPECT_FALSE(RowVisible(false, k, "btnIcon"));
            continue;
        }
        EXPECT_EQ(std::to_string(k + 1), Row(false, k, "txtAPRaakSubRink"));
        EXPECT_EQ("p" + std::to_string(k), Row(false, k, "txtAPRaakSubPlayer")) << "markup bytes dropped";
        EXPECT_EQ(std::to_string(100 - k), Row(false, k, "txtAPRaakSubScore"));
        EXPECT_EQ(std::to_string(k), Row(false, k, "txtAPRaakSubEat"));
        EXPECT_EQ("Score", Row(false, k, "txtScore"));
        EXPECT_EQ(k != 1, RowVisible(false, k, "bgAPRaakredline"));
        EXPECT_EQ(k == 1, RowVisible(false, k, "bgblue"));
    }
    EXPECT_EQ("17", Row(false, 1, "txtlv"));
}

// The team layout: the hero's side on the blue rows, the other side on the red rows, in board
// order; an unknown user takes no row, a fifth of one side gets none and nothing is written past
// the last row; the winner's mark follows the side scores, a tie going to the hero's side.
TEST_F(DlgIGRankTest, TeamLayoutPlacesFourPerSideAndMarksTheLeader)
{
    game->SetGameModeID(7);
    hero->m_team = 1;
    const struct {
        uint32_t id;
        int team;
    } records[] = {{31, 0}, {32, 1}, {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 0}, {38, 0}};
    for (const auto& r : records)
        AddRow(r.id, r.team, 10, "p" + std::to_string(r.id), r.id == 33 ? hero->GetGUID() : 0);
    Ground().m_scoreBoard.insert(Ground().m_scoreBoard.begin() + 1, ScoreBoardMember{});
    Ground().m_scoreBoard[1].userId = 99u; // not in the room
    Ground().m_scoreBoard[1].value1 = 1;
    Ground().m_scoreBoard.resize(8);
    const struct {
        int own, other;
        bool winA;
    } scores[] = {{5, 3, true}, {4, 4, true}, {2, 9, false}};
    for (const auto& s : scores) {
        SCOPED_TRACE(testing::Message() << s.own << " to " << s.other);
        Ground().m_seatValues[1] = s.own;
        Ground().m_seatValues[0] = s.other;
        table->Show(true);
        EXPECT_FALSE(table->IsSoloLayout());
        EXPECT_EQ(std::to_string(s.own), Text(kTeam + "txtscoreA"));
        EXPECT_EQ(std::to_string(s.other), Text(kTeam + "txtscoreB"));
        EXPECT_EQ(s.winA, Visible(kTeam + "APwinA"));
        EXPECT_EQ(!s.winA, Visible(kTeam + "APwinB"));
        table->Show(false);
    }
    table->Show(true);
    // Board after the insert and cut: 31(0) 99(1, unknown) 32 33 34 35 36(1) 37(0).
    const char* expected[] = {"p32", "p33", "p34", "p35", "p31", "p37", "", ""};
    const char* ranks[] = {"3", "4", "5", "6", "1", "8", "", ""};
    for (int k = 0; k < DlgIGRank::kRows; ++k) {
        EXPECT_EQ(expected[k], Row(true, k, "txtAPRaakSubPlayer")) << "row " << k;
        EXPECT_EQ(ranks[k], Row(true, k, "txtAPRaakSubRink")) << "row " << k;
    }
    EXPECT_FALSE(RowVisible(true, 1, "bgteamme")) << "the hero's own row";
    EXPECT_TRUE(RowVisible(true, 0, "bgteamme"));
    EXPECT_EQ("/", Row(true, 0, "txtAPRaakSubSlash"));
}

// With a single record only the own side's score is written.
TEST_F(DlgIGRankTest, SingleRecordLeavesTheOtherScoreEmpty)
{
    game->SetGameModeID(7);
    hero->m_team = 0;
    AddRow(31, 0, 10, "Ann");
    Ground().m_seatValues[0] = 1234;
    Ground().m_seatValues[1] = 5;
    table->Show(true);
    EXPECT_EQ("1,234", Text(kTeam + "txtscoreA"));
    EXPECT_EQ("", Text(kTeam + "txtscoreB"));
}

// The columns by mode: gold modes leave the eat column empty; a match of kills to finish shows
// the eat counts in the score column.
TEST_F(DlgIGRankTest, ColumnsByMode)
{
    const struct {
        int mode;
        int killsToFinish;
        const char* eat;
        const char* score;
    } cases[] = {{1, 0, "7", "300"}, {5, 0, "", "300"}, {6, 0, "", "300"}, {35, 10, "7", "7"}};
    AddRow(31, 0, 300, "Ann").kills = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        game->SetGameModeID(c.mode);
        _i_kill_fish_times_to_finish_game = c.killsToFinish;
        table->Show(true);
        EXPECT_EQ(c.eat, Row(false, 0, "txtAPRaakSubEat"));
        EXPECT_EQ(c.score, Row(false, 0, "txtAPRaakSubScore"));
        table->Show(false);
    }
}

// The rows follow the board live while shown; the row animation ends once every row stands on
// its last frame; with the switch off the table never opens.
TEST_F(DlgIGRankTest, LiveRefreshAnimationAndSwitch)
{
    AddRow(31, 0, 300, "Ann");
    table->Show(true);
    EXPECT_TRUE(table->IsRankAnimRunning());
    Ground().m_scoreBoard[0].score = 450;
    table->Update(16);
    EXPECT_EQ("450", Row(false, 0, "txtAPRaakSubScore"));
    for (int k = 0; k < DlgIGRank::kRows; ++k)
        table->GetRow(k).anim->goto_frame(k == 5 ? 1 : kAnimFrames - 1);
    table->Update(16);
    EXPECT_TRUE(table->IsRankAnimRunning()) << "one row is still moving";
    table->GetRow(5).anim->goto_frame(kAnimFrames - 1);
    table->Update(16);
    EXPECT_FALSE(table->IsRankAnimRunning());
    table->Show(false);

    g_showDlgIGRank = false;
    table->Show(true);
    EXPECT_FALSE(table->IsShow());
}

// A tap on a row's portrait opens that player's card where the portrait was drawn; any other tap
// closes a shown card.
TEST_F(DlgIGRankTest, PortraitOpensThePlayersCard)
{
    AddRow(31, 0, 300, "Ann");
    table->Show(true);
    table->displayCallback(400, 100, 40, 40, DlgIGRank::kFreeRowIds, nullptr);
    auto* card = dynamic_cast<DlgPlayerLink*>(cgm->GetDlg(CGM::DLG_PLAYER_LINK));
    ASSERT_NE(nullptr, card);
    table->onClicked(nullptr, table->GetRow(0).btnIcon, 0, RoradeVO::Cursor());
    ASSERT_TRUE(card->IsShow());
    EXPECT_EQ(_UserId("31"), card->GetUserId());
    EXPECT_EQ("Ann", card->GetName());
    EXPECT_EQ(eng::core::rect<int>(400, 100, 440, 140), card->GetRect());
    card->Show(true);
    table->onClicked(nullptr, Clip(kTable + "bgback"), 0, RoradeVO::Cursor());
    EXPECT_FALSE(card->IsShow());
}

} // namespace dlg_ig_rank_test
