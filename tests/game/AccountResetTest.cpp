// The account's reset when another account's data is loaded (or the connection was lost), and
// the character data the fish screens read: the exchange recipes, the order of the enhanced
// fish and their pearls.
#include "Game/Network/CGameSession.h"
#include "Game/data/SpellRows.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/DropSingleton.h"
#include "support/SessionPackets.h"
#include "support/TutorialScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace accountreset {

class AccountResetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
        session->m_client.GetCurUser().m_userId = "10001";
        game->SetCurUser(new GameRoomUser());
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
        tuitionParser = TuitionParser::newInstance();
        tuition = TuitionMgr::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<TuitionMgr>();
        testkit::DropSingleton<TuitionParser>();
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    // The character list: the account's data is reloaded only for another account's.
    void CharacterList() { testkit::ReceivePacket(*session, 38, std::string()); }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    LGM* lgm = nullptr;
    DlgGuildHomepage* home = nullptr;
    DlgUnlockAchievement* popup = nullptr;
    DlgNewbieReward* newbie = nullptr;
    DlgChestShop* shop = nullptr;
    TuitionParser* tuitionParser = nullptr;
    TuitionMgr* tuition = nullptr;
    std::vector<uint16_t> sent;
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

// Ordering values 3, 5 and 5, families 2 and 1 for the fives: (5, 1), (5, 2), (3); a record
// whose race is known keeps it.
TEST_F(AccountResetTest, EnhancedFishSortByDetailThenFamilyThenRace)
{
    auto record = [](uint32_t id, uint32_t race, uint32_t family, uint32_t detailed) {
        Game::st_strengthen_info info;
        info.characterId = id;
        info.word1 = race;
        info.word2 = family;
        info.detailedCount = detailed;
        return info;
    };
    game->m_vecStrengthenInfo = {record(1, 9, 9, 3), record(2, 8, 2, 5), record(3, 7, 1, 5), record(4, 6, 1, 5)};
    SortStrengthenCharacter();
    std::vector<uint32_t> ids;
    for (const auto& info : game->m_vecStrengthenInfo)
        ids.push_back(info.characterId);
    EXPECT_EQ((std::vector<uint32_t>{4, 3, 2, 1}), ids);
    EXPECT_EQ(9u, game->m_vecStrengthenInfo.back().word1);
}

TEST_F(AccountResetTest, PearlsAndExchangeResultsShareTheFishsEntry)
{
    unsigned a = 7, b = 7;
    game->GetPearlByFish(12, a, b);
    EXPECT_EQ(0u, a);
    EXPECT_EQ(0u, b);
    EXPECT_EQ(1u, game->m_mapExchangeInfo.count(12));
    EXPECT_TRUE(game->m_mapExchangeInfo[12].stateFlag);
    game->setExchangeResult(12, 4, 5);
    game->AddFishPearl(12, 30, 40, 50);
    game->GetPearlByFish(12, a, b);
    EXPECT_EQ(30u, a);
    EXPECT_EQ(40u, b);
    EXPECT_EQ(4u, game->m_mapExchangeInfo[12].result1);
    EXPECT_EQ(5u, game->m_mapExchangeInfo[12].result2);
}

TEST_F(AccountResetTest, ExchangeRecipesComeFromTheirRowOrNothing)
{
    DatabaseMgr::GetTable<SpellCreation>(false, true);
    SpellCreation row;
    row.id = 41;
    row.c1_62[1] = 5;
    DatabaseMgr::GetTable<SpellCreation>(false)->AddEntry(&row);
    const SpellCreation* found = GetSpell(41);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(5u, found->c1_62[1]);
    EXPECT_EQ(nullptr, GetSpell(42));
    DatabaseMgr::GetTable<SpellCreation>(false, true);
}

} // namespace accountreset
