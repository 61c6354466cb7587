// The final ranking through a match movie of its clips: the free and team layouts, dragging the
// list, the one like and its sparkles, the count-down, and the buttons gated by level.
#include "Game/menu/DlgGameRank.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/root.h"
#include "support/ClipTreeMovie.h"
#include "support/MatchEndFixture.h"
#include "vkrn_client/GameServerMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace dlg_game_rank_test {

const std::string kRank = "HUD_PAIMING.";
const std::string kList = kRank + "teammode.gameteammoderank.";
constexpr int kLineHeight = 40;

std::string LinePath(int k)
{
    char name[32];
    std::snprintf(name, sizeof name, "bgteamrankline%02d", k + 1);
    return kList + name;
}

std::string RankMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("HUD_PAIMING", 0, 0, 960, 640);
    m.Box(kRank + "teammode", 0, 0, 960, 560).Box(kRank + "teammode.bgrank", 0, 100, 960, 500);
    m.Place(kRank + "teammode.gameteammoderank", 0, 100);
    for (int k = 0; k < DlgGameRank::kLines; ++k) {
        const std::string l = LinePath(k);
        m.Place(l, 0, k * kLineHeight).Box(l, 0, 0, 900, kLineHeight).Box(l + ".bgrankline", 0, 0, 900, kLineHeight);
        for (const char* text : {"txtMatchResultSubRank", "txtMatchResultSubName", "txtMatchResultKillNum",
                                 "txtMatchResultSubScore", "txtMatchResultSubGood", "txtteamrankbouns", "txtlv"})
            m.Text(l + "." + text, 0, 10);
        for (const char* clip : {"displaycallback", "bgAPRaakblueline", "btnIcon", "bgvip", "bglv", "bghand", "bgblue"})
            m.Box(l + "." + clip, 0, 0, 30, 30);
        for (const char* like : {"btnAddGoodyellow", "btnAddGoodblue"})
            m.Box(l + "." + like, 800, 0, 840, 30, 2).Text(l + "." + like + ".txtadd", 800, 5);
        m.Timeline(l + ".bgstar01", 3).Timeline(l + ".bgstar02", 3);
        char anim[32];
        std::snprintf(anim, sizeof anim, "anim%02d", k + 1);
        m.Timeline(kRank + "teammode." + anim, 5);
    }
    m.Box(kRank + "goldmode", 0, 0, 10, 10);
    for (const char* b : {"btnmatchresultback", "btnnextgame", "btnexit", "btnbackhall"}) {
        m.Box(kRank + b, 0, 580, 100, 620).Box(kRank + b + ".bgMatchResultNext", 0, 580, 100, 620, 4);
        m.Text(kRank + b + ".txtMatchResultNext", 0, 590);
    }
    m.Box(kRank + "btnmatchresultshop", 200, 580, 300, 620, 4);
    m.Text(kRank + "txtMatchResultCount", 800, 20);
    m.Box("moudelobserveresult", 0, 0, 960, 640);
    return m.Bytes();
}

class DlgGameRankTest : public testkit::MatchEndFixture {
protected:
    void SetUp() override
    {
        SetUpMatchEnd(RankMovie());
        rank = MatchDlg<DlgGameRank>(IGM::DLG_GAME_RANK);
        ASSERT_NE(nullptr, rank);
        scaling_Y_swf = 1;
        self->m_level = 12;
        self->m_userId = 22u;
    }
    void TearDown() override
    {
        g_bToShopMenuDirectly = false;
        g_bToGameHallDirectly = false;
        MatchEndFixture::TearDown();
    }

    // A player of the score board known to the room and to the platform client's room.
    ScoreBoardMember& Player(uint32_t id, int team, int32_t score, const std::string& name)
    {
        ScoreBoardMember& row = AddRow(id, team, score, name);
        RoomUserInfo info;
        info.m_userId = row.userId;
        info.m_name = name;
        session->m_client.OnGSUserJoinRoom(session->m_client.GetCurRoom().m_roomId, info);
        return row;
    }
    std::string Line(int k, const char* field) { return Text(LinePath(k) + "." + field); }
    bool LineVisible(int k, const char* clip) { return Visible(LinePath(k) + "." + clip); }
    fplayer::character* LineClip(int k, const char* clip) { return Clip(LinePath(k) + "." + clip); }
    float ListY() { return GetClipMember(Clip("HUD_PAIMING.teammode.gameteammoderank"), "_y"); }
    void Click(fplayer::character* ch) { rank->onClicked(nullptr, ch, 0, RoradeVO::Cursor()); }
    void DragTo(int line, float y)
    {
        RoradeVO::Cursor at;
        at.y = y;
        rank->onDragged(nullptr, rank->m_lines[line].dragArea, 0, at);
    }

    DlgGameRank* rank = nullptr;
};

// Every record of a free match takes its own line in list order: its rank from its team's rank
// value (its position when that is 0), its name without markup, its score or, in a match of kills
// to finish, its kills; a record the platform client does not know is filled from the record.
TEST_F(DlgGameRankTest, FreeLayoutFillsLinesInListOrder)
{
    Player(31, 2, 1500, "\x12" "Ann" "\x13").kills = 7;
    Player(32, 5, 900, "Bo");
    AddRow(33, 6, 100, "Stranger");
    Ground().m_seatRanks[2] = 0;
    Ground().m_seatRanks[5] = 3;
    rank->Show(true);
    EXPECT_EQ("1", Line(0, "txtMatchResultSubRank"));
    EXPECT_EQ("Ann", Line(0, "txtMatchResultSubName"));
    EXPECT_EQ("1500", Line(0, "txtMatchResultSubScore"));
    EXPECT_EQ("7", Line(0, "txtMatchResultKillNum"));
    EXPECT_EQ("4", Line(1, "txtMatchResultSubRank")) << "the team's rank value, counted from 0";
    EXPECT_EQ("3", Line(2, "txtMatchResultSubRank")) << "a record alone shows its position";
    EXPECT_EQ("Stranger", Line(2, "txtMatchResultSubName"));
    EXPECT_TRUE(LineVisible(0, "btnAddGoodyellow"));
    EXPECT_FALSE(LineVisible(2, "btnAddGoodyellow")) << "no like for a user the room does not know";
    EXPECT_EQ("", Line(3, "txtMatchResultSubName"));
    rank->Show(false);

    _i_kill_fish_times_to_finish_game = 10;
    rank->Show(true);
    EXPECT_EQ("7", Line(0, "txtMatchResultSubScore")) << "the kills stand for the score";
}

// The team layout puts the focus hero's side on lines 0 to 3 and the other on 4 to 7 in list
// order; a fifth record of one side is left out rather than written over the other side.
TEST_F(DlgGameRankTest, TeamLayoutPlacesFourPerSide)
{
    game->SetGameModeID(7);
    ObjectMgr::s_instance->SetFocusHeroGuid(hero);
    const struct {
        uint32_t id;
        int team;
    } records[] = {{31, 1}, {32, 0}, {33, 0}, {34, 0}, {35, 0}, {36, 0}, {37, 1}};
    for (const auto& r : records)
        Player(r.id, r.team, 100, "p" + std::to_string(r.id));
    rank->Show(true);
    const char* expected[] = {"p32", "p33", "p34", "p35", "p31", "p37", "", ""};
    for (int k = 0; k < DlgGameRank::kLines; ++k) {
        EXPECT_EQ(expected[k], Line(k, "txtMatchResultSubName")) << "line " << k;
        EXPECT_EQ(k < DlgGameRank::kLinesPerSide, LineVisible(k, "bgAPRaakblueline")) << "line " << k;
    }
    const auto placed = rank->PlacedRecords();
    EXPECT_EQ(6, placed[5]) << "the record after the dropped one still takes its side's next line";
}

// The list drags in steps of 10 to 50 units, never past its rest height or below its lowest: with
// four lines there is nothing to drag, with eight the list moves up by four lines.
TEST_F(DlgGameRankTest, DragStepsAndBounds)
{
    const struct {
        int players;
        float drag;
        float moved;
    } cases[] = {
        {8, -3, -10}, {8, -80, -50}, {8, 80, 0}, {4, -80, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, drag " << c.drag);
        Ground().m_scoreBoard.clear();
        for (int i = 0; i < c.players; ++i)
            AddRow(uint32_t(31 + i), i, 100, "p");
        rank->Show(true);
        const float rest = ListY();
        rank->onPressed(nullptr, rank->m_lines[0].dragArea, 0, RoradeVO::Cursor());
        DragTo(0, c.drag);
        EXPECT_FLOAT_EQ(rest + c.moved, ListY());
        rank->Show(false);
    }
    Ground().m_scoreBoard.clear();
    for (int i = 0; i < 8; ++i)
        AddRow(uint32_t(31 + i), i, 100, "p");
    rank->Show(true);
    const float rest = ListY();
    for (int i = 1; i <= 10; ++i)
        DragTo(0, -50.0f * float(i));
    EXPECT_FLOAT_EQ(rest - 4 * (kLineHeight - 3), ListY()) << "four lines' worth at most";
}

// One like a set-up: every like button goes and none returns on a refill; the server's
// confirmation plays the receiver line's sparkles once, with sound 77, and its count shows.
TEST_F(DlgGameRankTest, OneLikeAndItsSparkles)
{
    Player(31, 0, 100, "Ann");
    Player(32, 1, 90, "Bo");
    rank->Show(true);
    ASSERT_TRUE(LineVisible(1, "btnAddGoodyellow"));
    Click(rank->m_lines[1].btnGood);
    for (int k = 0; k < 2; ++k)
        EXPECT_FALSE(LineVisible(k, "btnAddGoodyellow")) << "line " << k;
    EXPECT_TRUE(rank->m_liked);
    rank->Show(false);
    rank->Show(true);
    EXPECT_FALSE(LineVisible(0, "btnAddGoodyellow")) << "a refill offers no second like";

    testkit::UiSoundTable::TakeQueued();
    session->m_client.OnAddGood(self->m_userId, "32");
    session->OnAddGood(self->m_userId, "32");
    EXPECT_EQ(std::vector<int>{77}, testkit::UiSoundTable::TakeQueued());
    rank->Update(16);
    EXPECT_EQ("1", Line(1, "txtMatchResultSubGood"));
    EXPECT_TRUE(LineVisible(1, "bgstar01"));
    EXPECT_TRUE(LineVisible(1, "bgstar02"));
    EXPECT_FALSE(LineVisible(0, "bgstar01"));
    for (int frame = 0; frame < 4; ++frame) {
        igm->GetMovie()->GetRoot()->advance(0.05f);
        rank->Update(16);
    }
    EXPECT_FALSE(LineVisible(1, "bgstar01")) << "the sparkles go when played out, and do not come back";
}

// The count-down shows whole seconds left and stops once more than a second past the wait: the
// last text written stays.
TEST_F(DlgGameRankTest, CountDownStopsPastTheWait)
{
    rank->Show(true);
    const struct {
        int since;
        const char* shown;
    } steps[] = {{0, "30"}, {29000, "1"}, {30999, "0"}, {29000, "1"}, {31000, "1"}, {45000, "1"}};
    for (const auto& s : steps) {
        Ground().m_sinceGameOver = s.since;
        rank->Update(16);
        EXPECT_EQ(s.shown, Text("HUD_PAIMING.txtMatchResultCount")) << s.since;
    }
}

// Below level 10 next game and the hall look disabled and their clicks do nothing; back returns
// to the dialog the ranking came from, and the shop leaves the match.
TEST_F(DlgGameRankTest, ButtonsGatedByLevel)
{
    self->m_level = 9;
    rank->Show(true);
    EXPECT_EQ(DlgGameRank::kDisabledFrame, Frame("HUD_PAIMING.btnnextgame.bgMatchResultNext"));
    EXPECT_EQ(DlgGameRank::kDisabledFrame, Frame("HUD_PAIMING.btnbackhall.bgMatchResultNext"));
    Click(rank->m_btnHall);
    EXPECT_FALSE(g_bToGameHallDirectly);
    EXPECT_TRUE(rank->IsShow());
    rank->onPressed(nullptr, rank->m_btnNext, 0, RoradeVO::Cursor());
    EXPECT_EQ(DlgGameRank::kDisabledFrame, Frame("HUD_PAIMING.btnnextgame.bgMatchResultNext"));
    EXPECT_FALSE(rank->BackToLastDlg()) << "the device's back does nothing";
    EXPECT_TRUE(rank->IsShow());

    DlgBase* from = igm->GetDlg(IGM::DLG_OBSERVER_RESULT);
    rank->SetLastDlg(from);
    Click(rank->m_btnBack);
    EXPECT_FALSE(rank->IsShow());
    EXPECT_TRUE(from->IsShow());
    EXPECT_EQ(nullptr, rank->GetLastDlg());

    rank->ShowNotEffect(true);
    Click(rank->m_btnShop);
    EXPECT_FALSE(rank->IsShow()) << "the shop leaves the match";
}

} // namespace dlg_game_rank_test
