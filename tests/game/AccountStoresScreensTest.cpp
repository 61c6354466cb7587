// The shop's stores and the account's contest list as the screens take them: the shop's and the
// lottery's waits, the shown shop's goods pages, the contest screen's panels and the contest
// request's wait.
#include "Game/Network/CGameSession.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgNewCompetition.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "support/AccountStoresFixture.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace accountstores {

using testkit::BodyWriter;
using namespace testkit::stores;

class AccountStoresTest : public testkit::AccountStoresFixture {
protected:
    void SetUp() override
    {
        AccountStoresFixture::SetUp();
        UIWaitMgr::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<LGM>();
        AccountStoresFixture::TearDown();
    }
    template <class D>
    D* Install(unsigned slot, const char* clip)
    {
        LGM* lgm = LGM::s_instance.get() ? LGM::s_instance.get() : LGM::newInstance();
        auto* dlg = new D(lgm, clip);
        lgm->SetDlg(slot, dlg);
        return dlg;
    }
};

// The lobby's chest shop, shown (it has no clip here).
class ShownChestShop : public DlgChestShop {
public:
    using DlgChestShop::DlgChestShop;
    bool IsShow() override { return true; }
};

// The lottery screen, shown (it has no clip here).
class ShownLotteryScreen : public DlgLottery {
public:
    using DlgLottery::DlgLottery;
    bool IsShow() override { return true; }
};

TEST_F(AccountStoresTest, ASpecificStoreIsKeptAndAnIdOfZeroCallsOffTheLotteryWait)
{
    auto* shop = Install<DlgChestShop>(LGM::DLG_SHOP, "moduleshop");
    auto* lottery = Install<ShownLotteryScreen>(46, "modellottery");
    // The lottery waits for its waiting prize's row.
    game->SetWaitLottoId(77, 316);
    lottery->m_storePending = true;
    EXPECT_EQ(nullptr, session->GetStoreInMap(44));
    EXPECT_TRUE(session->m_stores.empty());  // a lookup never inserts

    // The shop's coupon dialog waits for this row: the reply frees the shop; with the dialog
    // closed the row is not taken into it.
    shop->m_itemRequestPending = true;
    Receive(128, BodyWriter().i32(44).raw(testkit::WriteStoreBody(SampleStore(44))).str());
    ASSERT_NE(nullptr, session->GetStoreInMap(44));
    EXPECT_EQ(Fields(SampleStore(44)), Fields(*session->GetStoreInMap(44)));
    EXPECT_FALSE(shop->m_itemRequestPending);
    EXPECT_EQ(0u, shop->m_couponInfo.target.id);
    EXPECT_TRUE(lottery->m_storePending);

    // No row for the waiting prize: it is taken unseen, once.
    sent.clear();
    Receive(128, BodyWriter().i32(0).raw(testkit::WriteStoreBody(SampleStore(9))).str());
    Receive(128, "");
    EXPECT_FALSE(lottery->m_storePending);
    EXPECT_EQ(0u, game->m_waitLotto[0]);
    size_t picks = 0;
    for (const testkit::SentPacket& packet : sent)
        picks += packet.code == 149;
    EXPECT_EQ(1u, picks);
    EXPECT_EQ(1u, session->m_stores.size());
}

TEST_F(AccountStoresTest, AGoodsPageGoesToTheShownShopAndSetsTheThirdTabsFlag)
{
    UIWaitMgr::instance()->StartWait(84, 30000, "", nullptr, nullptr, nullptr, nullptr, false);
    auto page = [](int tab, int total, std::vector<uint32_t> ids) {
        BodyWriter w;
        w.i32(99).i32(tab).i32(total).i32(int32_t(ids.size()));
        for (uint32_t id : ids) w.raw(testkit::WriteStoreBody(SampleStore(id)));
        return w.str();
    };
    // Hidden shop: nothing handed over; tab 3's flag follows its total, other tabs leave it.
    Install<DlgChestShop>(LGM::DLG_SHOP, "moduleshop");
    Receive(85, page(3, 6, {1}));
    EXPECT_FALSE(UIWaitMgr::instance()->IsWaiting(84));
    EXPECT_EQ(1, game->m_bShopTab3HasGoods);
    Receive(85, page(2, 0, {}));
    EXPECT_EQ(1, game->m_bShopTab3HasGoods);
    Receive(85, page(3, 0, {}));
    EXPECT_EQ(0, game->m_bShopTab3HasGoods);

    auto* shop = Install<ShownChestShop>(LGM::DLG_SHOP, "moduleshop");
    Receive(85, page(1, 8, {5, 6}));
    EXPECT_EQ(8, shop->m_goodsTotal[1]);
    ASSERT_EQ(2u, shop->m_goodsCache[1].size());
    EXPECT_EQ(Fields(SampleStore(6)), Fields(shop->m_goodsCache[1][1].store));
    EXPECT_TRUE(session->m_stores.empty());

    // A count beyond the body reads the stores there are.
    Receive(85, BodyWriter().i32(0).i32(1).i32(8).i32(100000).raw(testkit::WriteStoreBody(SampleStore(7))).str());
    ASSERT_EQ(3u, shop->m_goodsCache[1].size());
    EXPECT_EQ(7u, shop->m_goodsCache[1][2].store.id);
}

std::string ContestBody(int32_t first, int32_t slot, const std::string& a, const std::string& b)
{
    BodyWriter w;
    for (int i = 0; i < 6; ++i) w.i32(first + i);
    for (int i = 0; i < 29; ++i) w.i32(100 + i);
    w.i32(7).i32(slot).text(a).text(b).i32(8);
    return w.str();
}

TEST_F(AccountStoresTest, TheContestListIsReplacedWithItsTimesFromNow)
{
    auto* screen = Install<DlgNewCompetition>(78, "bisaicaidan");
    screen->Init();
    // The page lists a personal contest of an earlier list; the empty reply rebuilds it.
    g_vecGameMatch.resize(5);
    g_vecGameMatch[0].time2 = int64_t(std::time(nullptr)) + 600;
    screen->SetData();
    ASSERT_EQ(1u, screen->GetPanel(DlgNewCompetition::PANEL_PERSONAL)->GetRunning().size());
    Receive(162, BodyWriter().i32(0).u32(1000).u32(1000).str());
    EXPECT_TRUE(g_vecGameMatch.empty());
    EXPECT_TRUE(screen->GetPanel(DlgNewCompetition::PANEL_PERSONAL)->GetRunning().empty());

    // Two contests and one list of offsets: time 1 of both, time 2 left at 0.
    const int64_t before = int64_t(std::time(nullptr));
    Receive(162, BodyWriter().i32(2).raw(ContestBody(1, 3, "one", "uno")).raw(ContestBody(11, 0, "two", "dos"))
                     .u32(60).u32(120).str());
    const int64_t after = int64_t(std::time(nullptr));
    ASSERT_EQ(2u, g_vecGameMatch.size());
    const GameMatch& m = g_vecGameMatch[0];
    EXPECT_EQ(6, m.values[5]);
    EXPECT_EQ(128, m.round.values[28]);
    EXPECT_EQ(7, m.value7);
    EXPECT_EQ(8, m.value8);
    EXPECT_EQ("one", m.first.texts[3]);
    EXPECT_EQ("uno", m.second.texts[3]);
    for (int slot = 0; slot < 12; ++slot)
        if (slot != 3) {
            EXPECT_TRUE(m.first.texts[slot].empty() && m.second.texts[slot].empty()) << slot;
        }
    EXPECT_EQ("two", g_vecGameMatch[1].first.texts[0]);
    EXPECT_GE(m.time1, before + 60);
    EXPECT_LE(m.time1, after + 60);
    EXPECT_GE(g_vecGameMatch[1].time1, before + 120);
    EXPECT_EQ(0, m.time2);
    EXPECT_EQ(0, g_vecGameMatch[1].time2);

    // A second list whose last offset is missing repeats the one before; a slot outside the
    // table keeps no text.
    Receive(162, BodyWriter().i32(2).raw(ContestBody(1, 12, "far", "away")).raw(ContestBody(1, -1, "x", "y"))
                     .u32(1).u32(2).u32(500).str());
    ASSERT_EQ(2u, g_vecGameMatch.size());
    for (const GameMatch& g : g_vecGameMatch)
        for (int slot = 0; slot < 12; ++slot)
            EXPECT_TRUE(g.first.texts[slot].empty()) << slot;
    EXPECT_GE(g_vecGameMatch[1].time2, before + 500);
    EXPECT_EQ(8, g_vecGameMatch[1].value8);
}

TEST_F(AccountStoresTest, TheContestRequestNamesTheCurrentLanguage)
{
    const int savedLanguage = CStringManager::m_nLanguage;
    CStringManager::m_nLanguage = 4;
    session->SendAccountGetMatchInfo();
    CStringManager::m_nLanguage = savedLanguage;
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(161, sent[0].code);
    EXPECT_EQ(BodyWriter().i32(4).str(), sent[0].body);
    EXPECT_FALSE(UIWaitMgr::instance()->IsWaiting());
}

} // namespace accountstores
