// The leaderboard manager: pages and totals of a board's rank list, friends' scores, the week
// trophy of a rank, the aquarium's trophy choice, reward lists and the remaining-time text.
#include "Game/Network/CGameSession.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/menu/CRankMgr.h"
#include "Game/strings/StringManager.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_RankMgrTest {

// Shared by every test here and not reset by SetUp, so a test that moves it leaves it moved. End
// times are therefore written relative to it.
time_t s_now = 1000000;
time_t FixedNow()
{
    return s_now;
}

// The score is derived from the rank (rank 40 gives 4960), so a test can tell from the score alone
// that an entry landed under its own rank.
USER_RANK_SCORE_INFO Entry(int32_t rank, const char* user = "u")
{
    USER_RANK_SCORE_INFO entry;
    entry.rank = rank;
    entry.score = 5000 - rank;
    entry.members.push_back({_UserId(user), UserInfoBasic()});
    return entry;
}

// Ranks run on from first to first + count - 1; a count of 0 gives an empty page.
std::vector<USER_RANK_SCORE_INFO> Page(int first, int count)
{
    std::vector<USER_RANK_SCORE_INFO> page;
    for (int i = 0; i < count; ++i)
        page.push_back(Entry(first + i));
    return page;
}

// Type 1 is a rank rule whose value is the last rank it covers; the tests use type 2 as a rule
// that must never match a rank.
RewardRule Rule(int type, int value)
{
    RewardRule rule;
    rule.type = type;
    rule.value = value;
    return rule;
}

// An end of 0 stands for a reward without an end time.
LBReward Reward(std::set<int32_t> boards, bool lastWeek, std::vector<RewardRule> rules, uint32_t end = 0)
{
    LBReward reward;
    reward.lb_ids = std::move(boards);
    reward.is_last_week = lastWeek;
    reward.rules = std::move(rules);
    reward.lb_end_time = end;
    return reward;
}

class RankMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        ranks = CRankMgr::newInstance();
        savedClock = CRankMgr::s_clock;
        // The clock is a static member and outlives the manager, so the previous one is saved
        // first and put back in TearDown.
        CRankMgr::s_clock = &FixedNow;
        LEADERBOARD_VIEW players;
        players.number1 = 7;
        players.subs.resize(2);
        // Two subs share board 42 and differ in score_type, so the id alone does not pick one
        // record; lookups pass a second number too.
        players.subs[0].leaderboard_id = 42;
        players.subs[1].leaderboard_id = 42;
        players.subs[1].score_type = 1;
        LEADERBOARD_VIEW guilds;
        guilds.number1 = 9;
        guilds.subs.resize(1);
        guilds.subs[0].leaderboard_id = 43;
        game->m_vecLeaderboardViews = {players, guilds};
        game->m_vecLeaderboardClasses.resize(2);
        // The classes stand in the reverse order of the views: number1 7 is at index 1 and 9 at
        // index 0. A mix-up of view index and class index therefore shows.
        game->m_vecLeaderboardClasses[0].class_id = 9;
        game->m_vecLeaderboardClasses[1].class_id = 7;
        // Must follow the filling of the views: the records that Board42 and the page test look up
        // are set up here.
        game->InitRankDetail();
    }
    void TearDown() override
    {
        CRankMgr::s_clock = savedClock;
        testkit::DropSingleton<CRankMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    // Looks the record up afresh on each call and dereferences it at once, so it may be used only
    // after SetUp has initialised the records.
    rank_detail_info& Board42() { return *game->GetRankDetailInfo(42, 0); }

    testkit::UiStrings strings{2200, {{2180, "%dd"}, {2178, "%dh"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CRankMgr* ranks = nullptr;
    CRankMgr::Clock savedClock = nullptr;
};

// A page around the own rank (11 asked) fills the ranks before it with empty rows and opens the
// list up to 999 rows, or to the received rows past 999 when it lies beyond rank 999.
TEST_F(RankMgrTest, APageSetsTheBoardsTotalAndFillsTheRanksBeforeAnOwnRankPage)
{
    // A full page from rank 1 leaves the total at 999, while a short one ends the list at its last
    // rank: 21 + 5 - 1 = 25. Around the own rank, 1200..1210 adds its 11 rows to the 999 before
    // it, giving 1010, and 995 + 3 - 1 = 997 ends it early. An empty page from 0 would give -1 and
    // is held at 0.
    const struct {
        int start, requested, received;
        int total;
        size_t rows;
    } cases[] = {
        {40, 11, 11, 999, 50},    // 1..39 empty, 40..50 received
        {1200, 11, 11, 1010, 1010}, // 1..999 empty, 1200..1210 received
        {21, 8, 5, 25, 5},
        {1, 8, 8, 999, 8},
        {995, 11, 3, 997, 997},
        {0, 8, 0, 0, 0}, // never negative
    };
    for (const auto& c : cases) {
        // The board is found by its id: it keeps it while the rest starts afresh.
        rank_detail_info& board = Board42();
        board = rank_detail_info{};
        board.boardId = 42;
        // The requested count goes before the start rank, the reverse of the table's order; both
        // are unsigned, so a swap would compile.
        ranks->PushBackRankDetail(42, 0, unsigned(c.requested), unsigned(c.start), Page(c.start, c.received));
        EXPECT_EQ(c.total, Board42().totalCount) << c.start << "/" << c.requested;
        EXPECT_EQ(c.rows, Board42().details.size()) << c.start << "/" << c.requested;
        if (c.received > 0) {
            // Rows are keyed by rank, not by position: the page from 1200 is found under 1200
            // though the list has only 1010 rows.
            const st_score_info& first = Board42().details.at(c.start);
            EXPECT_TRUE(first.bLoad);
            EXPECT_EQ(5000 - c.start, first.info.score);
        }
        if (c.requested == 11 && c.start > 1) {
            const st_score_info& empty = Board42().details.at(1);
            EXPECT_FALSE(empty.bLoad);
            EXPECT_TRUE(empty.info.members.empty());
        }
    }
    ranks->PushBackRankDetail(99, 0, 8, 1, Page(1, 8)); // no such board: nothing happens
    EXPECT_EQ(nullptr, game->GetRankDetailInfo(99, 0));
}

TEST_F(RankMgrTest, FriendsAreKeptByRankWithoutTheUnranked)
{
    ranks->PushbackFriendRank(42, {Entry(9, "a"), Entry(0, "b"), Entry(2, "c")});
    const std::vector<USER_RANK_SCORE_INFO>& kept = ranks->GetFriendRank()[42];
    ASSERT_EQ(2u, kept.size());
    EXPECT_EQ(2, kept[0].rank);
    EXPECT_EQ(9, kept[1].rank);
    // A new reply replaces the board's friends instead of adding to them, so ranks 2 and 9 are
    // gone.
    ranks->PushbackFriendRank(42, {Entry(0, "a"), Entry(0, "b")});
    // Unlike operator[], at() does not create a missing entry, so this also proves that the board
    // keeps its entry when nobody is ranked.
    EXPECT_TRUE(ranks->GetFriendRank().at(42).empty());
}

// GetRankListIdxBy gives the view's position; GetRankType goes on from that view's number1 to the
// matching class. Board 42 is in view 0, whose 7 matches class 1. An unknown board gives -1 for
// both.
TEST_F(RankMgrTest, ABoardFindsItsViewAndThatViewsClass)
{
    EXPECT_EQ(0, ranks->GetRankListIdxBy(42));
    EXPECT_EQ(1, ranks->GetRankListIdxBy(43));
    EXPECT_EQ(-1, ranks->GetRankListIdxBy(41));
    EXPECT_EQ(1, ranks->GetRankType(42));
    EXPECT_EQ(0, ranks->GetRankType(43));
    EXPECT_EQ(-1, ranks->GetRankType(41));
}

// The week-trophy index is the first rank rule covering the rank; other rules only count.
TEST_F(RankMgrTest, TheWeekTrophyOfARankIsItsFirstCoveringRankRule)
{
    ranks->SetData({Reward({42}, false, {Rule(1, 1), Rule(2, 100), Rule(1, 10)})});
    // Parallel to the rules, the type 2 rule included: rank 7 passes rule 0 (up to 1), skips rule
    // 1 and matches rule 2 (up to 10), hence 902.
    ranks->m_weekTrophyIds = {900, 901, 902};
    const _UserId me("10001");
    // The own rank is taken from the entry whose member is the session's user, 10001, not from the
    // first entry.
    ranks->RefreshTrophyRank(42, 0, {Entry(1, "20002"), Entry(7, "10001")});
    EXPECT_EQ(7, ranks->m_myTrophyRank);
    ranks->RefreshTrophyRank(43, 0, {Entry(1, "10001")});
    EXPECT_EQ(7, ranks->m_myTrophyRank) << "other boards are ignored";
    const struct {
        int rank, index, id;
    } cases[] = {{1, 0, 900}, {7, 2, 902}, {0, -1, 1735}, {11, -1, 1735}};
    for (const auto& c : cases) {
        ranks->m_myTrophyRank = c.rank;
        EXPECT_EQ(c.index, ranks->GetWeekTrophyIdx(me, false)) << c.rank;
        EXPECT_EQ(c.id, ranks->GetWeekTrophyId(me, false)) << c.rank;
    }
    EXPECT_EQ(-1, ranks->GetWeekTrophyIdx(me, true)) << "no reward of last week";
    EXPECT_EQ(-1, ranks->GetWeekTrophyIdx(_UserId("30003"), false)) << "an unknown user";
}

// The honour value indexes the levels: 0 gives 501, 1 gives 502, and 20 is past the end and gives
// 0. When the week trophy is shown it wins, with 1735 for a week index outside the two ids, such
// as -1 or 4.
TEST_F(RankMgrTest, TheAquariumShowsTheWeekTrophyOnlyBelowTheHonourLimit)
{
    game->m_honour.levels = {{501, 0}, {502, 10}};
    ranks->m_weekTrophyIds = {900, 901};
    const struct {
        bool on;
        int honour, week;
        bool shown;
        int id;
    } cases[] = {
        {false, 0, 1, false, 501}, {false, 20, 1, false, 0},
        {true, 20, 1, true, 901},  {true, 22, 1, false, 0},
        {true, 0, -1, true, 1735}, {true, 1, -1, false, 502},
        {true, 1, 4, true, 1735},
    };
    for (const auto& c : cases) {
        ranks->m_bShowWeekTrophy = c.on;
        EXPECT_EQ(c.shown, ranks->IsShowWeekTrophyInAquarium(c.honour, c.week)) << c.on << c.honour << c.week;
        EXPECT_EQ(c.id, ranks->GetAquaTrophyId(c.honour, c.week)) << c.on << c.honour << c.week;
    }
}

// The reward lists come from the first reply that yields lines, by rank limit, rank rules only.
TEST_F(RankMgrTest, RewardListsAreBuiltOnceFromTheRankRules)
{
    RewardRule top = Rule(1, 3);
    top.rewards = {{2, 0, 500}, {1, 0, 20}};
    RewardRule first = Rule(1, 1);
    first.rewards = {{2, 0, 900}};
    RewardRule score = Rule(2, 100);
    score.rewards = {{2, 0, 1}};
    // Last week's reward adds no line, or rank 1 would appear twice. The rule of limit 3 is given
    // first yet listed after limit 1, and its two rewards become two lines in their own order.
    ranks->SetData({Reward({42}, true, {first}), Reward({42, 43}, false, {top, score, first})});
    EXPECT_TRUE(ranks->IsRewardsLoaded());
    std::vector<std::pair<int, int>> lines;
    for (const st_rank_reward& line : ranks->GetPlayerReward())
        lines.push_back({line.rankLimit, line.quantity});
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 900}, {3, 500}, {3, 20}}), lines);
    EXPECT_EQ(3u, ranks->GetGuildReward().size());
    ranks->SetData({Reward({42}, false, {Rule(1, 50)})});
    EXPECT_EQ(3u, ranks->GetPlayerReward().size()) << "not rebuilt";
}

// A failed reply keeps the held rewards; a failed or unchanged reply holds the next
// end-of-period request back for a minute, a new list does not.
TEST_F(RankMgrTest, AFailedOrUnchangedRewardsReplyHoldsTheNextRequestBack)
{
    const std::vector<LBReward> ended = {Reward({42}, false, {Rule(1, 1)}, uint32_t(s_now - 5))};
    ranks->OnRewardsReply(true, ended);
    EXPECT_TRUE(ranks->IsRankReachedEndTime());
    EXPECT_TRUE(ranks->MayAskRewardsAgain());
    ranks->OnRewardsReply(false, {});
    EXPECT_EQ(1u, ranks->GetRewards().size()) << "kept";
    EXPECT_FALSE(ranks->MayAskRewardsAgain());
    // Exactly sixty seconds are enough to end the wait.
    s_now += 60;
    EXPECT_TRUE(ranks->MayAskRewardsAgain());
    ranks->OnRewardsReply(true, ended);
    EXPECT_FALSE(ranks->MayAskRewardsAgain()) << "the same list again";
    // Only the end time differs from the held list, and that already makes it a new one.
    ranks->OnRewardsReply(true, {Reward({42}, false, {Rule(1, 1)}, uint32_t(s_now + 3600))});
    EXPECT_TRUE(ranks->MayAskRewardsAgain());
    EXPECT_FALSE(ranks->IsRankReachedEndTime());
    ranks->OnRewardsReply(true, {Reward({42}, false, {}, 0)});
    EXPECT_FALSE(ranks->IsRankReachedEndTime()) << "no end time";
}

// Seconds are dropped before hours are rounded up: 3659 is 60 full minutes and shows 1h, 3660 is
// 61 and shows 2h. 86399 rounds up to 24 hours and so becomes 1d 0h. Less than a minute, or a
// negative time, gives an empty text; language 8 has no spaces.
TEST_F(RankMgrTest, TheRemainingTimeShowsDaysAndStartedHours)
{
    const struct {
        long left;
        int language;
        const char* text;
    } cases[] = {
        {86399, 0, "1d 0h "}, {3659, 0, "1h "}, {3660, 0, "2h "}, {59, 0, ""},
        {-10, 0, ""},         {90000, 0, "1d 1h "}, {90000, 8, "1d1h"},
    };
    for (const auto& c : cases) {
        CStringManager::m_nLanguage = c.language;
        EXPECT_EQ(c.text, CRankMgr::RankEndTimeText(c.left)) << c.left;
    }
    // The language is static, so it is set back for the tests that follow.
    CStringManager::m_nLanguage = 0;
}

} // namespace test_RankMgrTest
} // namespace
