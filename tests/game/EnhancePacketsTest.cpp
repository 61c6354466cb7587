// The fish's enhancement, lock and resolve packets as the screens take them: full lists and updates
// of the enhancement records (the shown attribute's new level goes to the screen, not the record),
// saves, limit breaks, lock states and resolves, with the enhancement screen, the exchange screen,
// the shop and the message box in place.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/UIWaitMgr.h"
#include "support/DropSingleton.h"
#include "support/EnhancePacketsFixture.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace enhancepackets {

using testkit::BodyWriter;

template <class D>
class Shown : public D {
public:
    using D::D;
    bool IsShow() override { return true; }
};

// The screen with a slot tapped, as the replies' handling reads it.
class ShownScreen : public Shown<DlgCharacterStrengthen> {
public:
    using Shown<DlgCharacterStrengthen>::Shown;
    void TapSlot(int slot) { m_curSlot = slot; }
    bool IsShow() override { return shown; }
    bool shown = true;
};

class EnhancePacketsTest : public testkit::EnhancePacketsFixture {
protected:
    void SetUp() override
    {
        EnhancePacketsFixture::SetUp();
        waits = UIWaitMgr::newInstance();
        cgm = CGM::newInstance();
        box = new DlgMsgBox(cgm, "msgbox");
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
        lgm = LGM::newInstance();
        screen = new ShownScreen(lgm, "modelGrowup");
        lgm->SetDlg(65, screen);
        panel = new Shown<DlgAfterSelectFish>(lgm, "ModeAfterSelectFish");
        lgm->SetDlg(56, panel);
        exchange = new Shown<DlgFishExchange>(lgm, "ModeBreakFish");
        lgm->SetDlg(67, exchange);
        shop = new Shown<DlgChestShop>(lgm, "moduleshop");
        lgm->SetDlg(LGM::DLG_SHOP, shop);
    }
    void TearDown() override
    {
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        EnhancePacketsFixture::TearDown();
    }
    void Wait(int key) { waits->StartWait(key, 30000, "", nullptr, nullptr, nullptr, nullptr, false); }

    UIWaitMgr* waits = nullptr;
    CGM* cgm = nullptr;
    DlgMsgBox* box = nullptr;
    LGM* lgm = nullptr;
    ShownScreen* screen = nullptr;
    Shown<DlgAfterSelectFish>* panel = nullptr;
    Shown<DlgFishExchange>* exchange = nullptr;
    Shown<DlgChestShop>* shop = nullptr;
};

// A full list replaces the records: an attribute without details is its id and three bytes, a
// new record's attributes carry their maxima, and the list's own values and pairs follow.
TEST_F(EnhancePacketsTest, AFullListReplacesTheRecords)
{
    game->m_vecStrengthenInfo.resize(3);
    Wait(197);
    ListOneFish();
    EXPECT_FALSE(waits->IsWaiting(197));
    ASSERT_EQ(1u, game->m_vecStrengthenInfo.size());
    const st_strengthen_info& r = game->m_vecStrengthenInfo[0];
    EXPECT_EQ(7u, r.characterId);
    EXPECT_EQ(1u, r.detailedCount);
    EXPECT_EQ(1u, r.firstFlaggedIndex);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), r.values);
    ASSERT_EQ(2u, r.attributes.size());
    EXPECT_EQ(uint32_t(-1), r.attributes[0].detail2);
    EXPECT_TRUE(r.attributes[0].maxima.empty());
    EXPECT_EQ(20u, r.attributes[1].detail2);
    EXPECT_EQ(70u, r.attributes[1].detail7);
    ASSERT_EQ(1u, r.attributes[1].costs.size());
    EXPECT_EQ(9u, r.attributes[1].costs[0].second);
    ASSERT_EQ(1u, r.attributes[1].maxima.size());
    EXPECT_EQ(11u, r.attributes[1].maxima[0].second);
    EXPECT_EQ(300u, game->m_strengthenValue3);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{12, 13}}), game->m_strengthenPairs);
    EXPECT_EQ(3u, screen->Entries().size()) << "the page shows the slots and a limit-stone entry";

    // No records: the list empties and its values are still read.
    Receive(197, BodyWriter().u8(1).u8(1).u32(0).u32(5).u32(6).u32(7).u32(0).str());
    EXPECT_TRUE(game->m_vecStrengthenInfo.empty());
    EXPECT_EQ(7u, game->m_strengthenValue3);
}

// An update of the shown attribute shows its new level on the screen and keeps the record's; the
// other values are stored, the trailing value read, and the enhancement quests complete.
TEST_F(EnhancePacketsTest, AnUpdateShowsTheShownAttributesLevelOnTheScreen)
{
    TuitionParser* parser = TuitionParser::instance();
    ListOneFish();
    screen->TapSlot(1);
    const Attr plain = MakeAttr(1, 0);
    const Attr updated = MakeAttr(2, 0, {4, 21, 31, 40, 50, 60, 71});
    Wait(197);
    Receive(197, BodyWriter().u8(1).u8(0).raw(RecordBody(7, false, {plain, updated}, 1, 9, 1)).u32(44).str());
    EXPECT_FALSE(waits->IsWaiting(197));
    const st_strengthen_info& r = game->m_vecStrengthenInfo[0];
    EXPECT_EQ(20u, r.attributes[1].detail2);
    EXPECT_EQ(70u, r.attributes[1].detail7);
    EXPECT_EQ(4u, r.attributes[1].detail1);
    EXPECT_EQ(60u, r.attributes[1].detail6);
    const st_strengthen_window& window = screen->Window();
    EXPECT_EQ((std::vector<uint32_t>{21, 31, 71}),
              (std::vector<uint32_t>{window.m_rolledKind, window.m_rolledValue, window.m_rolledQuality}));
    EXPECT_EQ(21, parser->m_enhancedAttr);
    EXPECT_TRUE(parser->m_attrEnhanced);
    testkit::DropSingleton<TuitionParser>();
    EXPECT_EQ(9u, r.values[0]);
    EXPECT_EQ(1, r.limitBroken);
    EXPECT_EQ(44u, game->m_strengthenValue1);
    EXPECT_TRUE(window.m_noticePending);
    EXPECT_EQ(st_strengthen_window::STATE_REVEALING, window.m_state);
    EXPECT_EQ((std::vector<uint16_t>{103, 103}), SentCodes());
}

// An update that names no listed fish changes no record but settles the roll as failed: a wait
// left running would block input until its time-out ended the connection.
TEST_F(EnhancePacketsTest, UpdatesOfUnknownFishFailTheRollAndEndTheWait)
{
    Wait(197);
    screen->Window().m_state = st_strengthen_window::STATE_WAITING;
    Receive(197, BodyWriter().u8(1).u8(0).raw(RecordBody(7, false, {}, 0, 1, 0)).str());
    EXPECT_FALSE(waits->IsWaiting(197));
    EXPECT_EQ(st_strengthen_window::STATE_FAILED, screen->Window().m_state);
    EXPECT_TRUE(game->m_vecStrengthenInfo.empty());
    ListOneFish();
    Wait(197);
    screen->Window().m_state = st_strengthen_window::STATE_WAITING;
    Receive(197, BodyWriter().u8(1).u8(0).raw(RecordBody(8, false, {}, 0, 1, 0)).str());
    EXPECT_FALSE(waits->IsWaiting(197));
    EXPECT_EQ(st_strengthen_window::STATE_FAILED, screen->Window().m_state);
    EXPECT_EQ(1u, game->m_vecStrengthenInfo.size());
    EXPECT_EQ(7u, game->m_vecStrengthenInfo[0].characterId);
    Wait(197);
    screen->Window().m_state = st_strengthen_window::STATE_WAITING;
    Receive(197, BodyWriter().u8(0).u32(3).str());
    EXPECT_FALSE(waits->IsWaiting(197));
    EXPECT_EQ(st_strengthen_window::STATE_FAILED, screen->Window().m_state);
    EXPECT_FALSE(screen->Window().m_noticePending);
}

// A save takes the four values, and the window's rolled result goes into the shown slot, only
// when it succeeded; a refused limit break shows the failure.
TEST_F(EnhancePacketsTest, SavesAndLimitBreaksPatchTheRecord)
{
    ListOneFish();
    screen->Window().setInfo(0, 1);
    screen->SetCurLevelInfo(3, 44, 4);
    Receive(224, BodyWriter().u32(7).u32(2).u8(0).u32(9).u32(9).u32(9).u32(9).str());
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), game->m_vecStrengthenInfo[0].values);
    EXPECT_EQ(20u, game->m_vecStrengthenInfo[0].attributes[1].detail2) << "a refused keep leaves the slot";
    Receive(224, BodyWriter().u32(7).u32(2).u8(1).u32(5).u32(6).u32(7).u32(8).str());
    EXPECT_EQ((std::vector<uint32_t>{5, 6, 7, 8}), game->m_vecStrengthenInfo[0].values);
    EXPECT_EQ(3u, game->m_vecStrengthenInfo[0].attributes[1].detail2);
    EXPECT_EQ(44u, game->m_vecStrengthenInfo[0].attributes[1].detail3);
    Receive(226, BodyWriter().u32(7).u32(0).u8(0).u32(1).str());
    EXPECT_EQ(0, game->m_vecStrengthenInfo[0].limitBroken);
    ASSERT_EQ(1u, box->GetQueue().size());
    EXPECT_EQ("failed", box->GetQueue().back().text);
    screen->AttributeList().m_itemCount = 0;
    Receive(226, BodyWriter().u32(7).u32(0).u8(1).str());
    EXPECT_EQ(1, game->m_vecStrengthenInfo[0].limitBroken);
    EXPECT_EQ(3, screen->AttributeList().m_itemCount) << "the list is redrawn";
}

// A full list arriving while the window shows a slot replaces the records under it: a confirmed keep
// still lands in the shown fish's slot when that fish is listed again, and never in another fish's.
TEST_F(EnhancePacketsTest, AKeepAfterTheListWasReplacedFindsTheShownFishAgain)
{
    const struct {
        uint32_t listedAgain, kindAfter, valueAfter;
    } cases[] = {{7, 3, 44}, {8, 20, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listedAgain);
        ListOneFish();
        screen->Window().setInfo(0, 1);
        screen->SetCurLevelInfo(3, 44, 4);
        ListOneFish(c.listedAgain);
        Receive(224, BodyWriter().u32(c.listedAgain).u32(2).u8(1).u32(5).u32(6).u32(7).u32(8).str());
        const st_strengthen_attri& slot = game->m_vecStrengthenInfo[0].attributes[1];
        EXPECT_EQ(c.kindAfter, slot.detail2);
        EXPECT_EQ(c.valueAfter, slot.detail3);
    }
}

// A keep answered after the player left the screen still lands in its slot, so the screen shows
// the kept result when it opens again rather than the one the server replaced.
TEST_F(EnhancePacketsTest, AKeepAnsweredAfterTheScreenClosedLandsInItsSlot)
{
    ListOneFish();
    screen->Window().setInfo(0, 1);
    screen->SetCurLevelInfo(3, 44, 4);
    screen->shown = false;
    Receive(224, BodyWriter().u32(7).u32(2).u8(1).u32(5).u32(6).u32(7).u32(8).str());
    EXPECT_EQ((std::vector<uint32_t>{5, 6, 7, 8}), game->m_vecStrengthenInfo[0].values);
    const st_strengthen_attri& slot = game->m_vecStrengthenInfo[0].attributes[1];
    EXPECT_EQ(3u, slot.detail2);
    EXPECT_EQ(44u, slot.detail3);
    EXPECT_EQ(4u, slot.detail7);
}

// Lock states and resolves fill the exchange map and redraw the exchange screen and the shop; a
// finished resolve completes its quest, a failed one shows the failure views and the shop tells both.
TEST_F(EnhancePacketsTest, LocksAndResolvesFillTheExchangeMap)
{
    Wait(239);
    Receive(240, BodyWriter().u32(2).u32(7).u8(1).u32(8).u8(0).str());
    EXPECT_FALSE(waits->IsWaiting(239));
    EXPECT_TRUE(game->m_mapExchangeInfo[7].locked);
    EXPECT_FALSE(game->m_mapExchangeInfo[8].locked);
    exchange->m_fishId = 7;
    Receive(228, BodyWriter().u32(2).u32(7).u8(1).u32(1).u32(2).u32(3).u32(8).u8(0).str());
    unsigned a = 0, b = 0;
    game->GetPearlByFish(7, a, b);
    EXPECT_EQ(1u, a);
    EXPECT_EQ(2u, b);
    EXPECT_EQ(1u, exchange->m_pearls) << "the exchange screen shows the fish's pearls";
    EXPECT_EQ(2u, exchange->m_bonusPearls);
    const size_t told = box->GetQueue().size();
    Receive(230, BodyWriter().u8(1).u32(1).u32(7).u32(10).u32(20).str());
    EXPECT_EQ(20u, game->m_mapExchangeInfo[7].result1);
    EXPECT_EQ(10u, game->m_mapExchangeInfo[7].result2);
    EXPECT_EQ((std::vector<uint16_t>{103}), SentCodes());
    EXPECT_EQ(DlgFishExchange::STATE_FADING, exchange->m_state) << "a success starts the fade";
    Receive(230, BodyWriter().u8(0).u32(0).str());
    EXPECT_TRUE(exchange->m_bFailed);
    EXPECT_EQ(DlgFishExchange::STATE_INFO, exchange->m_state);
    EXPECT_EQ(told + 3, box->GetQueue().size()) << "the shop tells the result and the failure, the screen the failure";
}

} // namespace enhancepackets
