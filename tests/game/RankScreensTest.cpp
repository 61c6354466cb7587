// The rank screens through a lobby movie of their clips: the honour screen's detail page maps its
// rows to ranks and asks for pages of eight below rank 1000 as they scroll in, fills rows of one
// and two members and the own row, steps its tab through the view's boards (the eleventh is the
// friends' tab) and shows the reward tiers of the board's rules; the rank list's help page; and
// closing a screen forgets its pages so that they are asked again.
#include "Game/menu/CRankDetail.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgRankList.h"

#include "Game/app/GameThread.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace {
namespace test_RankScreensTest {

// One row of a list at its place: its texts, member slots and medal spot.
void AddRow(testkit::ClipTreeMovie& m, const std::string& row, int y)
{
    m.Box(row, 0, 0, 700, 70).Place(row, 0, y).Box(row + ".bgdi", 0, 0, 700, 70).Box(row + ".bgline", 0, 68, 700, 70);
    m.Text(row + ".txtrank", 10, 20).Text(row + ".txtnumber01", 560, 20).Box(row + ".callback", 10, 5, 60, 60);
    for (int n = 1; n <= 2; ++n) {
        const std::string k = std::to_string(n);
        m.Box(row + ".displaycallback0" + k, 80 + 240 * (n - 1), 5, 140 + 240 * (n - 1), 65);
        m.Box(row + ".bggender0" + k, 130 + 240 * (n - 1), 50, 140 + 240 * (n - 1), 60, 2);
        m.Text(row + ".txtplayername0" + k, 150 + 240 * (n - 1), 20);
        m.Text(row + ".txtplayername0" + std::to_string(n + 2), 150 + 240 * (n - 1), 40);
    }
}

void AddLayout(testkit::ClipTreeMovie& m, const std::string& layout, int visible)
{
    m.Box(layout, 60, 200, 800, 200 + visible * 80).Box(layout + ".mask", 60, 200, 780, 200 + visible * 80);
    m.Box(layout + ".bggroup", 60, 200, 780, 200 + 8 * 80).Box(layout + ".btnscroll", 60, 200, 780, 200 + visible * 80);
    m.Box(layout + ".bgScrollbargroup", 782, 200, 800, 520).Box(layout + ".bgScrollbargroup.btnBar", 782, 200, 800, 240, 3);
    for (int n = 1; n <= 8; ++n)
        AddRow(m, layout + ".bggroup.bgline0" + std::to_string(n), (n - 1) * 80);
}

void AddPage(testkit::ClipTreeMovie& m, const std::string& page)
{
    m.Box(page, 40, 140, 900, 620).Text(page + ".text", 60, 140).Text(page + ".txtrank", 60, 170);
    m.Text(page + ".txtplayer", 200, 170).Text(page + ".txtscore", 500, 170);
    AddLayout(m, page + ".paihang02", 4);
    AddLayout(m, page + ".paihang01", 3);
    m.Box(page + ".paihangkuang", 620, 200, 900, 480).Text(page + ".paihangkuang.txt01", 620, 200);
    m.Text(page + ".paihangkuang.txt02", 620, 220).Text(page + ".paihangkuang.txt03", 620, 460);
    for (int k = 1; k <= 5; ++k) {
        const std::string icon = page + ".paihangkuang.icon0" + std::to_string(k);
        m.Box(icon, 620, 240 + 40 * k, 900, 276 + 40 * k).Box(icon + ".callback", 620, 240 + 40 * k, 650, 270 + 40 * k);
        m.Text(icon + ".txt01", 660, 240 + 40 * k).Text(icon + ".txt02", 780, 240 + 40 * k);
    }
    AddRow(m, page + ".zijixianshi", 540);
}

void AddFrame(testkit::ClipTreeMovie& m, const std::string& screen, const std::string& tab, const char* tabText)
{
    m.Box(screen, 0, 0, 960, 640).Box(screen + ".bgtop", 0, 0, 960, 60).Text(screen + ".bgtop.text", 300, 10);
    m.Text(screen + ".bgtop.text01", 700, 10).Text(screen + ".bgtop.text02", 300, 30);
    m.Box(screen + ".btnbenzhou02", 40, 80, 160, 120, 3).Text(screen + ".btnbenzhou02.text", 40, 80);
    m.Box(screen + ".btnbenzhou03", 180, 80, 300, 120, 3).Text(screen + ".btnbenzhou03.text", 180, 80);
    m.Box(tab, 600, 80, 760, 120, 11).Text(tab + "." + tabText, 600, 80);
}

std::string RankMovie()
{
    testkit::ClipTreeMovie m("LGM");
    AddFrame(m, "gerenpaihang", "gerenpaihang.btnrank", "txt");
    m.Box("gerenpaihang.btnhistory", 780, 80, 900, 120, 3);
    AddPage(m, "gerenpaihang.group");
    AddFrame(m, "moduleRank", "moduleRank.btnbenzhou01", "text");
    m.Box("moduleRank.btnhelp", 900, 10, 950, 50, 3);
    AddPage(m, "moduleRank.bgplayerrankgroup");
    return m.Bytes();
}

USER_RANK_SCORE_INFO Entry(int32_t rank, std::vector<std::string> members)
{
    USER_RANK_SCORE_INFO entry;
    entry.rank = rank;
    entry.score = 1000 - rank;
    for (const std::string& id : members) {
        UserInfoBasic info;
        info.m_name = ("N" + id).c_str();
        info.m_gender = 1;
        entry.members.push_back({_UserId(id.c_str()), info});
    }
    return entry;
}

class RankScreensTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        SetUpLobby(RankMovie());
        ranks = CRankMgr::newInstance();
        honour = dynamic_cast<DlgRankHonor*>(lgm->GetDlg(LGM::DLG_RANK_HONOR));
        list = dynamic_cast<DlgRankList*>(lgm->GetDlg(LGM::DLG_RANK_LIST));
        ASSERT_NE(nullptr, honour);
        ASSERT_NE(nullptr, list);
        page = honour->GetDetail();
        ASSERT_NE(nullptr, page);
    }
    void TearDown() override
    {
        testkit::DropSingleton<CRankMgr>();
        LobbyScreenFixture::TearDown();
    }
    // View 0: board 42 this week and last week (players); view 1: guild board 43.
    void Views(size_t boardsOfFirst = 2)
    {
        LEADERBOARD_VIEW players;
        players.text1 = "Weekly";
        players.text2 = "Trophies";
        players.number2 = 1;
        for (size_t i = 0; i < boardsOfFirst; ++i) {
            SUB_LEADERBOARD sub;
            sub.text1 = "Tab " + std::to_string(i);
            sub.text2 = "Score";
            sub.leaderboard_id = i < 2 ? 42 : int32_t(100 + i);
            sub.score_type = int32_t(i % 2);
            players.subs.push_back(sub);
        }
        LEADERBOARD_VIEW guilds;
        guilds.number2 = 2;
        guilds.subs.resize(1);
        guilds.subs[0].leaderboard_id = 43;
        game->m_vecLeaderboardViews = {players, guilds};
        game->m_leaderboardLanguage = CStringManager::m_nLanguage;
        game->m_leaderboardTitle = "Boards";
        game->InitRankDetail();
    }
    // The own rank as answered a moment ago.
    void OwnRank(uint32_t board, uint32_t period, int32_t rank)
    {
        rank_detail_info* record = game->GetRankDetailInfo(board, period);
        ASSERT_NE(nullptr, record);
        record->rank = rank;
        record->updateTime = int64_t(std::time(nullptr));
        record->needRefresh = 0;
    }
    void Rewards(std::vector<LBReward> rewards) { ranks->SetData(rewards); }
    // Rewards of another board only: the pages choose the wide layout without the panel.
    // Board 42's detail page shown with its first page of eight rows, the player ranked `own`.
    BookImpl* FirstPageOfEight(int32_t own)
    {
        Views();
        OwnRank(42, 0, own);
        honour->ShowTarRankDetail(42, nullptr, 0);
        NoRewardsHere();
        Frames(2);
        std::vector<USER_RANK_SCORE_INFO> entries;
        for (int r = 1; r <= 8; ++r)
            entries.push_back(Entry(r, {std::to_string(20000 + r)}));
        ranks->PushBackRankDetail(42, 0, 8, 1, entries);
        honour->RefreshDetailBook();
        Frames(1);
        return page->GetCurBook();
    }

    void NoRewardsHere()
    {
        LBReward other;
        other.lb_ids = {99};
        ranks->SetData({other});
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            lgm->Update(16);
    }
    fplayer::character* Clip(const std::string& path) { return lgm->GetMovie()->Find(("LGM." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    std::string Row(int line, const char* field)
    {
        return Text("gerenpaihang.group.paihang02.bggroup.bgline0" + std::to_string(line) + "." + field);
    }
    std::vector<int> Requested(uint32_t board, uint32_t period)
    {
        std::vector<int> out;
        for (const auto& [rank, row] : game->GetRankDetailInfo(board, period)->details)
            if (row.bLoad)
                out.push_back(rank);
        return out;
    }

    testkit::UiStrings strings{2200, {{650, "Not ranked"}, {2177, "No. %d"}, {1211, "From %d"}}};
    CRankMgr* ranks = nullptr;
    DlgRankHonor* honour = nullptr;
    DlgRankList* list = nullptr;
    CRankDetail* page = nullptr;
};

// Rows show ranks 1 to 999, then, for a player ranked past 1004, the ranks from five above his.
TEST_F(RankScreensTest, RowsMapToRanksAndTheJumpFindsTheOwnRank)
{
    Views();
    NoRewardsHere();
    honour->ShowTarRankDetail(42, nullptr, 0);
    ASSERT_TRUE(page->IsShow());
    const struct {
        int own;
        int row;
        int rank;
    } cases[] = {{3, 0, 1}, {8, 2, 3}, {9, 0, 1}, {2000, 998, 999}, {2000, 999, 1995}, {2000, 1003, 1999}};
    for (const auto& c : cases) {
        OwnRank(42, 0, c.own);
        EXPECT_EQ(c.rank, page->RankKeyOfRow(c.row)) << c.own << " row " << c.row;
    }
}

// Scrolling asks each rank once, in runs of what is not yet asked, never rank 1000 or above.
TEST_F(RankScreensTest, PagesAreAskedOnceAndNeverFromRankAThousand)
{
    Views();
    OwnRank(42, 0, 2000);
    honour->ShowTarRankDetail(42, nullptr, 0);
    NoRewardsHere();
    Frames(2);
    ASSERT_NE(nullptr, page->GetCurBook());
    std::vector<int> first;
    for (int r = 1; r <= 8; ++r)
        first.push_back(r);
    EXPECT_EQ(first, Requested(42, 0));
    EXPECT_EQ(999, game->GetRankDetailInfo(42, 0)->totalCount) << "the first request opens the list";
    page->GetCurBook()->m_firstItemIdx = 996;
    page->SendGetRankDetail();
    std::vector<int> asked = Requested(42, 0);
    EXPECT_EQ(999, asked.back()) << "nothing from 1000 on";
    EXPECT_EQ(8u + 3u, asked.size());
    page->GetCurBook()->m_firstItemIdx = 999;
    page->SendGetRankDetail();
    EXPECT_EQ(asked, Requested(42, 0)) << "rows past 999 show the ranks around the own one, never asked";
}

// A page's start comes from the server: its last rank is counted wide and held to what an int
// holds, never wrapped to an empty list.
TEST_F(RankScreensTest, APageFarDownCountsItsLastRankWithoutOverflow)
{
    Views();
    const struct {
        unsigned requested, start;
        int total;
    } cases[] = {
        {8, 1, 999},
        {8, 0x7FFFFFFFu, INT32_MAX},
        {8, 0xFFFFFFF0u, INT32_MAX},
        {11, 0xFFFFFFF0u, 999 + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        std::vector<USER_RANK_SCORE_INFO> entries;
        for (int r = 1; r <= (c.start == 1 ? 8 : 3); ++r)
            entries.push_back(Entry(r, {std::to_string(20000 + r)}));
        ranks->PushBackRankDetail(42, 0, c.requested, c.start, entries);
        EXPECT_EQ(c.total, game->GetRankDetailInfo(42, 0)->totalCount);
    }
}

// A list of one answered page holds eight rows; scrolling them within its slots brings the next
// page, so the list grows as the player scrolls.
TEST_F(RankScreensTest, ScrollingTheFirstPageAsksForTheNext)
{
    BookImpl* book = FirstPageOfEight(9);
    ASSERT_NE(nullptr, book);
    ASSERT_EQ(8, book->m_itemCount);
    ASSERT_EQ(8u, Requested(42, 0).size());
    SetClipMember(book->m_pListClip, "_y", book->m_originPos - 2.5f * book->m_itemWidth);
    Frames(1);
    const std::vector<int> asked = Requested(42, 0);
    ASSERT_EQ(16u, asked.size()) << "two rows up asks the next page";
    EXPECT_EQ(16, asked.back());
}

// "Back to the top", and the own-rank jump for a player ranked within the first rows, bring a
// scrolled list back to its top.
TEST_F(RankScreensTest, TheQuickButtonsBringAScrolledListToTheTop)
{
    const struct {
        const char* button;
        int own;
    } cases[] = {{"btnbenzhou02", 9}, {"btnbenzhou03", 3}, {"btnbenzhou03", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " ranked " + std::to_string(c.own));
        BookImpl* book = FirstPageOfEight(c.own);
        ASSERT_NE(nullptr, book);
        // Scrolled by hand, without the frame that would ask for the next page.
        SetClipMember(book->m_pListClip, "_y", book->m_originPos - 2.5f * book->m_itemWidth);
        ASSERT_NE(book->m_originPos, GetClipMember(book->m_pListClip, "_y"));
        RoradeVO::Cursor at;
        page->onClicked(nullptr, Clip("gerenpaihang." + std::string(c.button)), 0, at);
        EXPECT_EQ(0, book->m_firstItemIdx);
        EXPECT_EQ(book->m_originPos, GetClipMember(book->m_pListClip, "_y"));
        honour->Show(false);
    }
}

// The gold medal fills its clip; silver and bronze stand 15 % and 18 % inside it on every side;
// other ranks draw no medal.
TEST(RankMedalTest, LowerMedalsAreDrawnInsetInTheirClip)
{
    const struct {
        int rank;
        eng::core::rect<int> at;
    } cases[] = {
        {1, {100, 200, 150, 240}}, {2, {107, 206, 142, 234}}, {3, {109, 207, 141, 232}},
        {0, {100, 200, 100, 200}}, {4, {100, 200, 100, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.at, MedalRect(100, 200, 50, 40, c.rank)) << "rank " << c.rank;
}

// One member fills the single name, two fill both; the player's own row shows his own name
// while the own entry has no members.
TEST_F(RankScreensTest, RowsShowOneOrTwoMembersAndTheOwnRowThePlayer)
{
    Views();
    OwnRank(42, 0, 0);
    session->m_client.GetCurUser().m_name = "Me";
    honour->ShowTarRankDetail(42, nullptr, 0);
    NoRewardsHere();
    Frames(1);
    ranks->PushBackRankDetail(42, 0, 8, 1,
                              {Entry(1, {"20001"}), Entry(2, {"20004"}), Entry(3, {"20005"}),
                               Entry(4, {"20002", "20003"}), Entry(5, {"10001"})});
    honour->RefreshDetailBook();
    EXPECT_EQ("", Row(1, "txtrank")) << "the medal shows rank 1";
    EXPECT_EQ("N20001", Row(1, "txtplayername03"));
    EXPECT_EQ("", Row(1, "txtplayername01"));
    EXPECT_EQ("4", Row(4, "txtrank"));
    EXPECT_EQ("N20002", Row(4, "txtplayername01"));
    EXPECT_EQ("N20003", Row(4, "txtplayername02"));
    EXPECT_EQ("996", Row(4, "txtnumber01"));
    EXPECT_EQ(5, game->GetRankDetailInfo(42, 0)->rank) << "the player's row names his rank";
    game->GetRankDetailInfo(42, 0)->scoreInfo = USER_RANK_SCORE_INFO();
    page->RefreshMyRank();
    // The own row is red.
    EXPECT_EQ("\x12" "font color='#ff0000'\x13Me\x12/font\x13", Text("gerenpaihang.group.zijixianshi.txtplayername03"));
    EXPECT_EQ("\x12" "font color='#ff0000'\x13Not ranked\x12/font\x13", Text("gerenpaihang.group.zijixianshi.txtrank"));
}

// The tab button steps through the view's boards; a view of one board shows frame 2 and stays;
// the eleventh board is the friends' tab.
TEST_F(RankScreensTest, TheTabStepsThroughTheBoardsAndTheEleventhIsTheFriends)
{
    Views(1);
    honour->ShowTarRankDetail(42, nullptr, 0);
    fplayer::character* tab = Clip("gerenpaihang.btnrank");
    EXPECT_EQ(2, tab->get_current_frame());
    RoradeVO::Cursor at;
    page->onClicked(nullptr, tab, 0, at);
    EXPECT_EQ(0, page->GetCurTab());

    honour->Show(false);
    Views(11);
    honour->ShowTarRankDetail(42, nullptr, 1);
    EXPECT_EQ(1, page->GetCurTab()) << "the tab of the board and period";
    EXPECT_EQ("Tab 1", Text("gerenpaihang.btnrank.txt"));
    for (int i = 0; i < 9; ++i)
        page->onClicked(nullptr, tab, 0, at);
    EXPECT_EQ(10, page->GetCurTab());
    EXPECT_TRUE(page->IsFriendMode());
    EXPECT_EQ("FRIEND", Text("gerenpaihang.btnrank.txt"));
    ranks->PushbackFriendRank(42, {Entry(3, {"20002"}), Entry(1, {"20003"})});
    EXPECT_EQ(2, page->GetDataCount()) << "the friends of the view's first board";
    EXPECT_EQ(1, page->GetRankData(0)->rank);
    page->onClicked(nullptr, tab, 0, at);
    EXPECT_EQ(0, page->GetCurTab()) << "round again";
}

// Three rank rules fill the last three tiers; last week's board shows the panel without its
// texts and countdown.
TEST_F(RankScreensTest, TheRewardPanelShowsTheTiersOfTheBoardsRules)
{
    Views();
    LBReward week;
    week.lb_ids = {42};
    week.lb_end_time = uint32_t(std::time(nullptr) + 7200);
    week.rules = {{1, 1, {{2, 0, 500}}}, {1, 3, {}}, {1, 10, {}}};
    LBReward last = week;
    last.is_last_week = true;
    Rewards({week, last});
    honour->ShowTarRankDetail(42, nullptr, 0);
    Frames(1);
    ASSERT_NE(nullptr, page->GetRewardPanel());
    EXPECT_TRUE(page->GetRewardPanel()->m_visible);
    EXPECT_FALSE(Clip("gerenpaihang.group.paihang02")->m_visible) << "the narrow layout beside the panel";
    const std::vector<CRankDetail::st_reward_item>& slots = page->GetRewardSlots();
    EXPECT_FALSE(slots[0].icon->m_visible);
    EXPECT_FALSE(slots[1].icon->m_visible);
    EXPECT_EQ("No. 1", Text("gerenpaihang.group.paihangkuang.icon03.txt02"));
    EXPECT_EQ("2-3", Text("gerenpaihang.group.paihangkuang.icon04.txt02"));
    EXPECT_EQ("4-10", Text("gerenpaihang.group.paihangkuang.icon05.txt02"));
    EXPECT_GT(page->GetRewardEndTime(), 0);
    EXPECT_TRUE(Clip("gerenpaihang.group.paihangkuang.txt02")->m_visible);

    RoradeVO::Cursor at;
    page->onClicked(nullptr, Clip("gerenpaihang.btnrank"), 0, at);
    Frames(1);
    EXPECT_EQ(1u, page->GetPeriod());
    EXPECT_TRUE(page->GetRewardPanel()->m_visible);
    EXPECT_FALSE(Clip("gerenpaihang.group.paihangkuang.txt01")->m_visible);
    EXPECT_FALSE(Clip("gerenpaihang.group.paihangkuang.txt02")->m_visible);
    EXPECT_EQ(0, page->GetRewardEndTime());
}

// A link before the list arrived does nothing; closing forgets every page so they are asked
// again on the next opening.
TEST_F(RankScreensTest, ALinkWaitsForTheListAndClosingForgetsThePages)
{
    honour->ShowTarRankDetail(42, nullptr, 0);
    EXPECT_FALSE(honour->IsShow());
    Views();
    OwnRank(42, 0, 9);
    honour->ShowTarRankDetail(42, list, 0);
    EXPECT_TRUE(honour->IsShow());
    EXPECT_EQ(list, honour->GetLastDlg());
    NoRewardsHere();
    Frames(2);
    EXPECT_FALSE(Requested(42, 0).empty());
    ranks->PushbackFriendRank(42, {Entry(3, {"20002"})});
    honour->Show(false);
    EXPECT_EQ(-1, game->GetRankDetailInfo(42, 0)->totalCount);
    EXPECT_TRUE(game->GetRankDetailInfo(42, 0)->details.empty());
    EXPECT_TRUE(ranks->GetFriendRank().empty());
    honour->Show(true);
    Frames(2);
    EXPECT_FALSE(Requested(42, 0).empty()) << "asked again";
}

// The help page names the last board of the shown view, or 0 while no page shows.
TEST_F(RankScreensTest, TheHelpPageNamesTheViewsLastBoard)
{
    const std::string savedPage = g_strReefGemPage, savedParams = g_strReefGemParams;
    list->Show(true);
    RoradeVO::Cursor at;
    list->onClicked(nullptr, Clip("moduleRank.btnhelp"), 0, at);
    EXPECT_EQ("rank_help", g_strReefGemPage);
    EXPECT_EQ("board_id=0", g_strReefGemParams);
    list->Show(false);
    Views();
    list->ShowTarRankList(0);
    EXPECT_TRUE(list->GetDetail()->IsShow()) << "the first view opens";
    list->onClicked(nullptr, Clip("moduleRank.btnhelp"), 0, at);
    EXPECT_EQ("board_id=42", g_strReefGemParams);
    g_showReefGemPlus = false;
    g_strReefGemPage = savedPage;
    g_strReefGemParams = savedParams;
}

} // namespace test_RankScreensTest
} // namespace
