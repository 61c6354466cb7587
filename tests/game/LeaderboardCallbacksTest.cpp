// The platform's leaderboard and flower callbacks: the lists kept, pages handed to the rank
// manager, rank changes told and kept, and received flowers in the chat.
#include "Game/Network/CGameSession.h"
#include "Game/app/ChatStandins.h"
#include "Game/app/DialogStandins.h"
#include "Game/game/Game.h"
#include "Game/menu/MenuCGM.h"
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

class LeaderboardCallbacksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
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
        panel = new Shown<DlgChatControl>(cgm, "panel");
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
        popup = new DlgUnlockAchievement(cgm, "popup");
        cgm->SetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT, popup);
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CRankMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    static LEADERBOARD_VIEW View(int32_t key, uint32_t board)
    {
        LEADERBOARD_VIEW view;
        view.number3 = key;
        SUB_LEADERBOARD sub;
        sub.leaderboard_id = int32_t(board);
        view.subs.push_back(sub);
        return view;
    }
    std::vector<std::string> Handed() const
    {
        std::vector<std::string> out;
        for (const CRankMgr::Handed& h : ranks->m_handed) {
            std::string line = h.what;
            for (uint32_t n : h.numbers)
                line += " " + std::to_string(n);
            out.push_back(line + " /" + std::to_string(h.records));
        }
        return out;
    }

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
    Shown<DlgChatControl>* panel = nullptr;
    DlgUnlockAchievement* popup = nullptr;
};

TEST_F(LeaderboardCallbacksTest, AListIsSortedByItsOrderKeyAndRefreshesTheShownScreens)
{
    session->OnLeaderboardListRet(0, "Boards", {}, {View(3, 30), View(1, 10), View(2, 20)});
    std::vector<int32_t> keys;
    for (const LEADERBOARD_VIEW& view : game->m_vecLeaderboardViews)
        keys.push_back(view.number3);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), keys);
    EXPECT_NE(nullptr, game->GetRankDetailInfo(20, 0));
    EXPECT_EQ(1, rankList->m_pageRefreshes);
    EXPECT_EQ(1, rankHome->m_indexBuilds);
    EXPECT_EQ(1, rankHome->m_bookBuilds);

    session->OnLeaderboardListRet(5, "Other", {}, {View(9, 90)});
    EXPECT_EQ(3u, game->m_vecLeaderboardViews.size());
    EXPECT_EQ(1, rankList->m_pageRefreshes);
}

TEST_F(LeaderboardCallbacksTest, APageReachesTheRankManagerWithItsLastNumbersSwapped)
{
    std::vector<USER_RANK_SCORE_INFO> records(2);
    session->OnLeaderboardRankRet(7, 1, 2, 3, 4, records);
    EXPECT_EQ(std::vector<std::string>{"detail 1 2 4 3 /2"}, Handed());
    EXPECT_EQ(1, rankList->m_detailRefreshes);
    EXPECT_EQ(1, rankHome->m_detailRefreshes);
    EXPECT_EQ(0, honours->m_detailRefreshes);
}

TEST_F(LeaderboardCallbacksTest, OwnScoresFeedTheTrophyAndFriendsRankings)
{
    session->OnLeaderboardListRet(0, "Boards", {}, {View(1, 4)});
    std::vector<USER_RANK_SCORE_INFO> records(1);
    session->OnUserLeaderboardScoreRet(0, 4, 0, records, "", true);
    EXPECT_EQ((std::vector<std::string>{"trophy 4 0 /1", "friends 4 /1"}), Handed());
    EXPECT_EQ(1, rankList->m_detailRefreshes);
    EXPECT_EQ(0, rankHome->m_detailRefreshes);

    ranks->m_handed.clear();
    game->GetRankDetailInfo(4, 0)->rank = 12;
    session->OnUserLeaderboardScoreRet(3, 4, 0, records, "", false);
    EXPECT_TRUE(ranks->m_handed.empty());
    EXPECT_EQ(0, game->GetRankDetailInfo(4, 0)->rank);
}

TEST_F(LeaderboardCallbacksTest, RankChangesAreToldAndKept)
{
    session->OnLeaderboardListRet(0, "Boards", {}, {View(1, 4)});
    struct Case {
        int a, b, language;
        std::string popup;
    };
    const Case cases[] = {
        {3, 5, 0, "up 3 to 5: Fin"},
        {3, 5, 2, "Fin: up 3 to 5"},
        {0, 6, 0, "now 6: Fin"},
        {4, 0, 0, ""},
    };
    for (const Case& c : cases) {
        popup->m_messages.clear();
        CStringManager::m_nLanguage = c.language;
        session->OnUserLeaderboardScoreRankChanged(4, c.a, c.b, "F\x12in");
        CStringManager::m_nLanguage = 0;
        EXPECT_EQ(c.popup, popup->m_messages.empty() ? "" : popup->m_messages.front()) << c.a << " " << c.b;
        EXPECT_EQ(c.b, game->GetRankDetailInfo(4, 0)->rank) << c.a << " " << c.b;
    }
    session->OnTeamLeaderboardScoreRankChanged(4, 1, 2, "Team");
    EXPECT_EQ("up 1 to 2: Team", popup->m_messages.back());
}

TEST_F(LeaderboardCallbacksTest, ReceivedFlowersReachTheChatWithBothPlayersLinked)
{
    session->OnSendFlowerMessage(_UserId("20002"), "B\x13ob", _UserId("10001"), "Me", 3, 0, 1, "");
    testkit::ChatLines lines(panel);
    ASSERT_EQ(1u, lines.size());
    const testkit::ChatLine line = lines.Lines()[0];
    EXPECT_EQ(200, line.type);
    EXPECT_EQ(8, line.channel);
    EXPECT_EQ("\x12player=10001\x13Me\x12/player\x13 gets \x12player=20002\x13" "Bob\x12/player\x13's 3"
              "\x12img src='texture/2d/symbol/flower.png'/\x13",
              line.body);
    EXPECT_EQ(std::vector<std::string>{"Effects/didiver/item/flower.beff 0"}, panel->m_effects);

    session->OnSendFlowerMessage(_UserId("20002"), "Bob", _UserId("10001"), "Me", 1, 0, 1, "Effects/rose.beff");
    session->OnSendFlowerMessage(_UserId("20002"), "Bob", _UserId("10001"), "Me", 1, 0, 0, "Effects/rose.beff");
    panel->m_shown = false;
    session->OnSendFlowerMessage(_UserId("20002"), "Bob", _UserId("10001"), "Me", 1, 0, 1, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Effects/didiver/item/flower.beff 0", "Effects/rose.beff 0"}),
              panel->m_effects);
    EXPECT_EQ(4u, lines.size());
}

} // namespace leaderboardcallbacks
