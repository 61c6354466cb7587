// The platform's leaderboard and flower callbacks: the lists kept, pages handed to the rank
// manager, rank changes told and kept, and received flowers in the chat.
#include "Game/Network/CGameSession.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DlgRankHomepage.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgRankList.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/Leaderboard.h"

#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "support/ChatPanelLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leaderboardcallbacks {

template <class D>
class Shown : public D {
public:
    using D::D;
    bool IsShow() override { return m_shown; }
    void Show(bool show) override { m_shown = show; }
    bool m_shown = true;
};

// The chat panel, seen from the session: the effects it was asked to play ("file sound").
class EffectPanel : public Shown<DlgChatControl> {
public:
    using Shown<DlgChatControl>::Shown;
    // Records the request as "file sound" instead of playing it. A null file is noted as an empty
    // name, so it would still show up as an entry.
    void ShowChatEffect(const char* file, int soundId) override
    {
        m_effects.push_back(std::string(file ? file : "") + " " + std::to_string(soundId));
    }
    std::vector<std::string> m_effects;
};

class LeaderboardCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        // The own-scores test expects the rank of the entry carrying this id, 7, to become the
        // trophy rank.
        session->m_client.GetCurUser().m_userId = "10001";
        // A rank manager that already exists is taken over, so a second one is not made beside it.
        ranks = CRankMgr::s_instance ? CRankMgr::s_instance.get() : CRankMgr::newInstance();
        lgm = LGM::newInstance();
        rankList = new Shown<DlgRankList>(lgm, "ranklist");
        lgm->SetDlg(LGM::DLG_RANK_LIST, rankList);
        rankHome = new Shown<DlgRankHomepage>(lgm, "rankhome");
        lgm->SetDlg(LGM::DLG_RANK_HOMEPAGE, rankHome);
        honours = new Shown<DlgRankHonor>(lgm, "honours");
        honours->m_shown = false;
        lgm->SetDlg(LGM::DLG_RANK_HONOR, honours);
        cgm = CGM::newInstance();
        chat = new DlgChatText(cgm, "chat");
        cgm->SetDlg(CGM::DLG_CHAT_TEXT, chat);
        panel = new EffectPanel(cgm, "panel");
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
        popup = new DlgUnlockAchievement(cgm, "popup");
        cgm->SetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT, popup);
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the menu managers go first and the game
        // last. Dropping the singletons lets the next test's newInstance calls start without state
        // from this one.
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CRankMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    // A view of the challenge class unless another is given.
    static LEADERBOARD_VIEW View(int32_t key, uint32_t board, int32_t classId = 1)
    {
        // number1 carries the class and number3 the order key; each view made here holds exactly
        // one board.
        LEADERBOARD_VIEW view;
        view.number1 = classId;
        view.number3 = key;
        SUB_LEADERBOARD sub;
        sub.leaderboard_id = int32_t(board);
        view.subs.push_back(sub);
        return view;
    }
    static USER_RANK_SCORE_INFO Entry(int32_t rank, const char* user)
    {
        USER_RANK_SCORE_INFO entry;
        entry.rank = rank;
        // The score falls as the rank number grows, so rank 3 scores 97 and the rows stay
        // consistent with their order.
        entry.score = 100 - rank;
        entry.members.push_back({_UserId(user), UserInfoBasic()});
        return entry;
    }
    // The user of a top row of the home page's first challenge card.
    _UserId TopRowUser(int row) const { return rankHome->GetGroup(0).items[0].rows[row].user; }
    std::vector<int> Loaded(uint32_t board) const
    {
        std::vector<int> out;
        // The record is used without a null check, so the board must have come in a list before
        // this is called.
        for (const auto& [rank, row] : game->GetRankDetailInfo(board, 0)->details)
            if (row.bLoad)
                out.push_back(rank);
        return out;
    }

    // The short texts make the order of the arguments visible in the results: 648 takes the former
    // and the new rank, 649 the new rank alone, 652 joins the change with a name, and 1031 is the
    // flower line.
    testkit::UiStrings strings{1100, {{648, "up %d to %d"}, {649, "now %d"}, {652, "%s: %s"}, {1031, "%s gets %s's %s"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CRankMgr* ranks = nullptr;
    LGM* lgm = nullptr;
    Shown<DlgRankList>* rankList = nullptr;
    Shown<DlgRankHomepage>* rankHome = nullptr;
    Shown<DlgRankHonor>* honours = nullptr;
    CGM* cgm = nullptr;
    DlgChatText* chat = nullptr;
    EffectPanel* panel = nullptr;
    DlgUnlockAchievement* popup = nullptr;
};

TEST_F(LeaderboardCallbacksTest, AListIsSortedByItsOrderKeyAndRefreshesTheShownScreens)
{
    // Sorting by key 3, 1, 2 puts the class 4 view at index 0 and the two class 2 views at indexes
    // 1 and 2. The groups hold these indexes, not the keys, and class n lands in group n - 1.
    session->OnLeaderboardListRet(0, "Boards", {}, {View(3, 30, 2), View(1, 10, 4), View(2, 20, 2)});
    std::vector<int32_t> keys;
    for (const LEADERBOARD_VIEW& view : game->m_vecLeaderboardViews)
        keys.push_back(view.number3);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), keys);
    EXPECT_NE(nullptr, game->GetRankDetailInfo(20, 0));
    // The ranking home page groups the sorted views by class and lists them.
    EXPECT_EQ((std::vector<int32_t>{1, 2}), rankHome->GetGroup(1).views);
    EXPECT_EQ((std::vector<int32_t>{0}), rankHome->GetGroup(3).views);
    EXPECT_EQ(2, rankHome->GetBook(1).m_itemCount);
    EXPECT_EQ(0, rankHome->GetBook(0).m_itemCount);

    // A non-zero result leaves the earlier list standing: there are still three views, without key
    // 9.
    session->OnLeaderboardListRet(5, "Other", {}, {View(9, 90)});
    EXPECT_EQ(3u, game->m_vecLeaderboardViews.size());
}

// The platform gives board, period, first rank and length; the page fills the board's rows and
// its total, and the shown lists refresh.
TEST_F(LeaderboardCallbacksTest, APageFillsItsBoardsRowsAndRefreshesTheShownLists)
{
    session->OnLeaderboardListRet(0, "Boards", {}, {View(1, 4)});
    session->OnLeaderboardRankRet(0, 4, 0, 3, 8, {Entry(3, "a"), Entry(4, "b")});
    const rank_detail_info* record = game->GetRankDetailInfo(4, 0);
    EXPECT_EQ((std::vector<int>{3, 4}), Loaded(4));
    EXPECT_EQ("b", std::string(record->details.at(4).info.members[0].first.c_str()));
    // The total is the last rank received, 3 + 2 - 1 = 4, not a figure based on the length of 8.
    EXPECT_EQ(4, record->totalCount);
    EXPECT_EQ("a", std::string(TopRowUser(2).c_str())) << "the home page's card shows rank 3";
}

// A failed page changes no row, and the rows it had marked as asked are asked again later.
TEST_F(LeaderboardCallbacksTest, AFailedPageLeavesTheBoardAndUnmarksItsRanks)
{
    session->OnLeaderboardListRet(0, "Boards", {}, {View(1, 4)});
    rank_detail_info* record = game->GetRankDetailInfo(4, 0);
    record->totalCount = 999;
    // Marks twice as many ranks as the page covers, so the test can tell the failed page's ranks 1
    // to 8 from 9 to 16, which must stay marked.
    for (int rank = 1; rank <= 16; ++rank)
        record->details[rank].bLoad = true;
    record->details[2].info = Entry(2, "kept");
    session->OnLeaderboardRankRet(5, 4, 0, 1, 8, {Entry(1, "x")});
    EXPECT_EQ(999, record->totalCount);
    // Of ranks 1 to 8 only rank 2 keeps its mark, because its row already holds a member; the
    // others can be asked for again.
    EXPECT_EQ((std::vector<int>{2, 9, 10, 11, 12, 13, 14, 15, 16}), Loaded(4));
    EXPECT_EQ("kept", std::string(record->details.at(2).info.members[0].first.c_str()));
    EXPECT_EQ("", std::string(TopRowUser(1).c_str())) << "a failed page refreshes no card";
}

TEST_F(LeaderboardCallbacksTest, OwnScoresFeedTheTrophyAndFriendsRankings)
{
    session->OnLeaderboardListRet(0, "Boards", {}, {View(1, 42)});
    // Gives the board a known first row: if own scores refreshed the card, its top row would show
    // this user instead of staying empty.
    game->GetRankDetailInfo(42, 0)->details[1].info = Entry(1, "20001");
    session->OnUserLeaderboardScoreRet(0, 42, 0, {Entry(2, "20002"), Entry(7, "10001"), Entry(0, "30003")}, "", true);
    EXPECT_EQ(7, ranks->m_myTrophyRank);
    const std::vector<USER_RANK_SCORE_INFO>& friends = ranks->GetFriendRank()[42];
    // The entry with rank 0 is left out of the friends' ranking, which is kept under the board's
    // id.
    ASSERT_EQ(2u, friends.size());
    EXPECT_EQ(2, friends[0].rank);
    EXPECT_EQ(7, friends[1].rank);
    EXPECT_EQ("", std::string(TopRowUser(0).c_str())) << "own scores refresh no card";

    game->GetRankDetailInfo(42, 0)->rank = 12;
    // The failed call's rank 1 is not taken over, so the trophy rank stays 7, but the board's own
    // rank falls from 12 to 0.
    session->OnUserLeaderboardScoreRet(3, 42, 0, {Entry(1, "10001")}, "", false);
    EXPECT_EQ(7, ranks->m_myTrophyRank);
    EXPECT_EQ(0, game->GetRankDetailInfo(42, 0)->rank);
}

TEST_F(LeaderboardCallbacksTest, RankChangesAreToldAndKept)
{
    session->OnLeaderboardListRet(0, "Boards", {}, {View(1, 4)});
    struct Case {
        int a, b, language;
        std::string popup;
    };
    // A former rank of 0 selects the "now" text, and a new rank of 0 gives no popup though it is
    // still stored. Language 2 puts the name before the change.
    const Case cases[] = {
        {3, 5, 0, "up 3 to 5: Fin"},
        {3, 5, 2, "Fin: up 3 to 5"},
        {0, 6, 0, "now 6: Fin"},
        {4, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Emptying the queue makes its front the message of this case, and lets the last case
        // prove that nothing was added.
        popup->ClearAchieve();
        CStringManager::m_nLanguage = c.language;
        // The control byte inside the name is dropped before display, so the popup reads "Fin".
        session->OnUserLeaderboardScoreRankChanged(4, c.a, c.b, "F\x12in");
        // The language is a static shared with other tests, so it goes back to 0 right after the
        // call.
        CStringManager::m_nLanguage = 0;
        EXPECT_EQ(c.popup, popup->GetQueue().empty() ? "" : popup->GetQueue().front().message) << c.a << " " << c.b;
        EXPECT_EQ(c.b, game->GetRankDetailInfo(4, 0)->rank) << c.a << " " << c.b;
    }
    session->OnTeamLeaderboardScoreRankChanged(4, 1, 2, "Team");
    ASSERT_FALSE(popup->GetQueue().empty());
    EXPECT_EQ("up 1 to 2: Team", popup->GetQueue().back().message);
    EXPECT_EQ(0u, popup->GetQueue().back().id);
}

TEST_F(LeaderboardCallbacksTest, ReceivedFlowersReachTheChatWithBothPlayersLinked)
{
    // The sender comes first in the arguments, but the chat line names the receiver first. The
    // \x13 inside the sender's name is removed; the same byte closes the markup tags in the line.
    session->OnSendFlowerMessage(_UserId("20002"), "B\x13ob", _UserId("10001"), "Me", 3, 0, 1, "");
    testkit::ChatLines lines(panel);
    ASSERT_EQ(1u, lines.size());
    const testkit::ChatLine line = lines.Lines()[0];
    EXPECT_EQ(200, line.type);
    EXPECT_EQ(8, line.channel);
    // The literal is split before "Bob" because B is a hex digit and would otherwise be read as
    // part of the \x13 escape.
    EXPECT_EQ("\x12player=10001\x13Me\x12/player\x13 gets \x12player=20002\x13" "Bob\x12/player\x13's 3"
              "\x12img src='texture/2d/symbol/flower.png'/\x13",
              line.body);
    // An empty effect path falls back to the default flower effect.
    EXPECT_EQ(std::vector<std::string>{"Effects/didiver/item/flower.beff 0"}, panel->m_effects);

    session->OnSendFlowerMessage(_UserId("20002"), "Bob", _UserId("10001"), "Me", 1, 0, 1, "Effects/rose.beff");
    session->OnSendFlowerMessage(_UserId("20002"), "Bob", _UserId("10001"), "Me", 1, 0, 0, "Effects/rose.beff");
    panel->m_shown = false;
    session->OnSendFlowerMessage(_UserId("20002"), "Bob", _UserId("10001"), "Me", 1, 0, 1, nullptr);
    // Only the first of the three later messages plays an effect: the second passes 0 as its
    // seventh argument and the third meets a hidden panel. All four messages still add a chat
    // line.
    EXPECT_EQ((std::vector<std::string>{"Effects/didiver/item/flower.beff 0", "Effects/rose.beff 0"}),
              panel->m_effects);
    EXPECT_EQ(4u, lines.size());
}

} // namespace leaderboardcallbacks
