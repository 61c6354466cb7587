// The account's reset when another account's data is loaded (or the connection was lost), with the
// screens that hold the old account's data and ask for the new one's (the guild's home page, the
// achievement pop-up, the newcomer rewards, the shop) and the tutorial manager in place.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "support/AccountResetFixture.h"
#include "support/DropSingleton.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

namespace accountreset {

class AccountResetTest : public testkit::AccountResetFixture {
protected:
    void SetUp() override
    {
        AccountResetFixture::SetUp();
        cgm = CGM::newInstance();
        home = new DlgGuildHomepage(cgm, "home");
        cgm->SetDlg(CGM::DLG_GUILD_HOMEPAGE, home);
        popup = new DlgUnlockAchievement(cgm, "popup");
        cgm->SetDlg(CGM::DLG_UNLOCK_ACHIEVEMENT, popup);
        newbie = new DlgNewbieReward(cgm, "newbie");
        cgm->SetDlg(CGM::DLG_NEWBIE_REWARD, newbie);
        lgm = LGM::newInstance();
        shop = new DlgChestShop(lgm, "shop");
        lgm->SetDlg(LGM::DLG_SHOP, shop);
        tuition = TuitionMgr::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<TuitionMgr>();
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CGM>();
        AccountResetFixture::TearDown();
    }

    CGM* cgm = nullptr;
    LGM* lgm = nullptr;
    DlgGuildHomepage* home = nullptr;
    DlgUnlockAchievement* popup = nullptr;
    DlgNewbieReward* newbie = nullptr;
    DlgChestShop* shop = nullptr;
    TuitionMgr* tuition = nullptr;
};

TEST_F(AccountResetTest, AnotherAccountsDataIsDroppedAndAskedForAgainInOrder)
{
    popup->PushUnlockMode(5);
    game->m_vecStrengthenInfo.resize(2);
    game->m_mapFreeLotto[3] = {};
    game->m_vecNewbieReward.resize(1);
    game->m_vecRankDetail.resize(1);
    game->m_leaderboardTitle = "old";
    game->m_bTakeRewardSummerEditionSent = true;
    game->SetLottoInfoNeedRefresh(false);
    testkit::AddTutorialSteps({testkit::TutorialStep(1, 0, 0)});
    // The table may hold other tests' steps too: all of them are listed again.
    const size_t steps = tuitionParser->GetTuitionList()->size();
    ASSERT_GE(steps, 1u);
    tuitionParser->GetTuitionList()->clear();
    tuition->Finish(true);
    home->GetLogos().push_back({"a.png", ""});
    game->ResetDependAccountData();

    // The mode achievements of every slot, then the account, its tasks, enhancement, marriage,
    // lock list and character states, the newcomer packages and the shop's tab 3.
    std::vector<uint16_t> order(13, 132);
    order.insert(order.end(), {86, 104, 196, 200, 216, 246, 239, 218, 84});
    EXPECT_EQ(order, sent);
    EXPECT_EQ(_UserId("10001"), game->m_accountDataUserId);
    EXPECT_TRUE(game->m_bAccountReloaded);
    EXPECT_TRUE(g_needRefreshContacts);
    EXPECT_EQ(steps, tuitionParser->GetTuitionList()->size()) << "the tutorial steps are listed again";
    EXPECT_FALSE(tuition->m_bForceFinished) << "the tutorials start afresh";
    EXPECT_TRUE(home->GetLogos().empty());
    EXPECT_TRUE(popup->GetQueue().empty());
    EXPECT_TRUE(popup->GetModeQueue().empty());
    EXPECT_TRUE(game->IsLottoInfoNeedRefresh());
    EXPECT_TRUE(game->m_vecStrengthenInfo.empty());
    EXPECT_TRUE(game->m_mapFreeLotto.empty());
    EXPECT_TRUE(game->m_vecRankDetail.empty());
    EXPECT_STREQ("", game->m_leaderboardTitle.c_str());
    EXPECT_FALSE(game->m_bTakeRewardSummerEditionSent);
    // The list was full before: emptied and armed in the same step, so the request went out
    // and the flag is spent.
    EXPECT_TRUE(game->m_vecNewbieReward.empty());
    EXPECT_FALSE(game->m_bNewbieRewardAskable);
}

TEST_F(AccountResetTest, TheSameAccountIsReloadedOnlyAfterALostConnection)
{
    CharacterList();
    const size_t first = sent.size();
    EXPECT_EQ(_UserId("10001"), game->m_accountDataUserId);
    ASSERT_NE(std::find(sent.begin(), sent.end(), 218), sent.end());
    sent.clear();
    // Back from a match to the own aquarium: the same account's list refreshes lightly.
    CharacterList();
    EXPECT_EQ(std::find(sent.begin(), sent.end(), 86), sent.end());
    EXPECT_LT(sent.size(), first);
    sent.clear();
    session->OnConnectionLost(0);
    EXPECT_TRUE(game->m_accountDataUserId.empty());
    CharacterList();
    EXPECT_NE(std::find(sent.begin(), sent.end(), 86), sent.end());
}

TEST_F(AccountResetTest, TheNewcomerRequestGoesOutOnlyForAnEmptyArmedList)
{
    struct Case {
        size_t packages;
        bool askable;
        bool sends;
    } cases[] = {{0, true, true}, {1, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        sent.clear();
        game->m_vecNewbieReward.assign(c.packages, {});
        game->m_bNewbieRewardAskable = c.askable;
        newbie->SendGetNewbieRewardInfo();
        EXPECT_EQ(c.sends ? std::vector<uint16_t>{218} : std::vector<uint16_t>{}, sent) << c.packages << c.askable;
        EXPECT_EQ(c.askable && !c.sends, game->m_bNewbieRewardAskable);
    }
}

} // namespace accountreset
