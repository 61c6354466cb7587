// The account's item packets as the screens take them: purchase results in the shop or the
// message box, the shown screens' counts, a bought piece put on while the shop is shown, and the
// shown aquarium's and shop's replies.
#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/AccountItemsFixture.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace accountitems {

using testkit::BodyWriter;

template <class D>
class Shown : public D {
public:
    using D::D;
    bool IsShow() override { return true; }
};
using ShownShop = Shown<DlgChestShop>;

class AccountItemsTest : public testkit::AccountItemsFixture {
protected:
    void SetUp() override
    {
        AccountItemsFixture::SetUp();
        UIWaitMgr::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<LGM>();
        AccountItemsFixture::TearDown();
    }
};

// A failed purchase shows its text while the shop is hidden; a shown shop gets the result instead.
TEST_F(AccountItemsTest, PurchaseResultsGoToTheShopOrTheMessageBox)
{
    CGM* cgm = CGM::newInstance();
    auto* box = new DlgMsgBox(cgm, "msgbox");
    cgm->SetDlg(CGM::DLG_MSGBOX, box);
    LGM* lgm = LGM::newInstance();
    lgm->SetDlg(LGM::DLG_SHOP, new DlgChestShop(lgm, "moduleshop"));
    const struct {
        int32_t result;
        std::string text;
    } rows[] = {{0x5006, "ui1013"}, {0x6001, "ui242"}, {0x6013, "ui995"}, {0x6016, "ui1015"},
                {0x601C, "ui1012"}, {0x9001, "ui1014"}, {0x7777, "ui881"}, {0x6000, ""}, {0x6018, ""}};
    for (const auto& row : rows) {
        const size_t before = box->GetQueue().size();
        session->SendBuyAccountItem("10001", 4, 0, 100, 0);
        EXPECT_TRUE(UIWaitMgr::instance()->IsWaiting(89));
        Receive(89, BodyWriter().i32(row.result).str());
        EXPECT_FALSE(UIWaitMgr::instance()->IsWaiting(89));
        if (row.text.empty()) {
            EXPECT_EQ(before, box->GetQueue().size()) << row.result;
        } else {
            ASSERT_EQ(before + 1, box->GetQueue().size()) << row.result;
            EXPECT_EQ(row.text, box->GetQueue().back().text) << row.result;
        }
    }
    auto* shop = new ShownShop(lgm, "moduleshop");
    lgm->SetDlg(LGM::DLG_SHOP, shop);
    // The shown shop answers with its own table: 881 where the session says 995.
    const size_t queued = box->GetQueue().size();
    shop->m_buyState = 0;
    Receive(89, BodyWriter().i32(0x6013).str());
    ASSERT_EQ(queued + 1, box->GetQueue().size());
    EXPECT_EQ("ui881", box->GetQueue().back().text);
    EXPECT_EQ(DlgChestShop::kBuyIdle, shop->m_buyState);
}

// Coupons name the stores they buy: a store the session lacks is asked for once per refresh. The
// shown enhancement screen and shop redraw their counts for the local player's items only.
TEST_F(AccountItemsTest, CouponStoresAreAskedForOnceAndShownScreensRedrawTheirCounts)
{
    for (auto [id, store] : {std::pair<uint32_t, uint32_t>{600, 42}, {601, 42}, {602, 43}}) {
        ItemPrototype coupon;
        coupon.id = id;
        coupon.kind = 3;
        coupon.c4_13[5] = store;
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&coupon);
    }
    session->AddNewStoreInMap(43, Store());
    LGM* lgm = LGM::newInstance();
    auto* shop = new ShownShop(lgm, "moduleshop");
    shop->m_menuBar = std::make_unique<MenuBar>(shop, nullptr, lgm, nullptr, 2);
    lgm->SetDlg(LGM::DLG_SHOP, shop);
    auto* strengthen = new Shown<DlgCharacterStrengthen>(lgm, "modelGrowup");
    lgm->SetDlg(65, strengthen);
    ItemPrototype pearl;
    pearl.id = 633;
    DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&pearl);
    Receive(87, Items("10001", false,
                      {ItemRecord(600, 1), ItemRecord(601, 1), ItemRecord(602, 1), ItemRecord(500, 1), ItemRecord(633, 5)}));
    std::vector<std::string> asked;
    for (const testkit::SentPacket& p : sent)
        if (p.code == 127)
            asked.push_back(p.body);
    EXPECT_EQ(std::vector<std::string>{BodyWriter().u32(42).str()}, asked);
    EXPECT_EQ(5, shop->m_menuBar->GetLastPearlCount()) << "the shop's top bar counted the pearls again";
    EXPECT_EQ(5, strengthen->PearlCount()) << "the screen counted the pearls again";
    // The user keeps owning the items: the bag's view only forgets them, so a recount would read 0.
    game->m_bagItems.clear();
    Receive(87, Items("20002", false, {ItemRecord(600, 1)}));
    EXPECT_EQ(5, shop->m_menuBar->GetLastPearlCount()) << "another member's items";
}

// Items that come with a count of 0 are a purchase's: while the shop is shown, the wearable ones
// (their type has an equipment slot) are put on at once, the last record telling the shop so.
TEST_F(AccountItemsTest, ABoughtWearablePieceIsPutOnWhileTheShopIsShown)
{
    for (auto [id, type] : {std::pair<uint32_t, uint32_t>{510, 1}, {511, 0}, {512, 2}}) {
        ItemPrototype proto;
        proto.id = id;
        proto.c4_13[7] = type;
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&proto);
    }
    LGM* lgm = LGM::newInstance();
    auto* hidden = new DlgChestShop(lgm, "moduleshop");
    lgm->SetDlg(LGM::DLG_SHOP, hidden);
    const std::string bought = Items("10001", false, {ItemRecord(510, 0), ItemRecord(511, 0), ItemRecord(512, 0)});
    Receive(87, bought);
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const testkit::SentPacket& p) { return p.code == 90; }))
        << "a hidden shop puts nothing on";

    auto* shop = new ShownShop(lgm, "moduleshop");
    lgm->SetDlg(LGM::DLG_SHOP, shop);
    shop->m_viewFishGuid = 0x480A00000007ULL;
    auto equips = [this] {
        std::vector<std::string> out;
        for (const testkit::SentPacket& p : sent)
            if (p.code == 90)
                out.push_back(p.body);
        return out;
    };
    Receive(87, bought);
    ASSERT_EQ(3u, self->m_items.size());
    // The two wearable pieces go on the viewed fish (its low word); the last one marks the purchase's
    // equip as on its way.
    const std::vector<std::string> put = equips();
    ASSERT_EQ(2u, put.size());
    for (size_t k = 0; k < put.size(); ++k) {
        uint32_t fish = 0;
        uint8_t equip = 0;
        ASSERT_GE(put[k].size(), 17u);
        std::memcpy(&fish, put[k].data() + put[k].size() - 17, 4);
        std::memcpy(&equip, put[k].data() + put[k].size() - 1, 1);
        EXPECT_EQ(7u, fish) << k;
        EXPECT_EQ(1, equip) << k;
    }
    EXPECT_EQ(1, shop->m_buyState);
    EXPECT_TRUE(shop->m_itemRequestPending);

    // Owned items (a count) and a shop that stops the automatic equip put nothing on.
    Receive(87, Items("10001", false, {ItemRecord(510, 1)}));
    shop->m_noAutoEquip = 1;
    Receive(87, bought);
    EXPECT_EQ(2u, equips().size());
}

TEST_F(AccountItemsTest, CapacitySelectionAndEquipReplies)
{
    Receive(97, BodyWriter().u8(0).i32(0).i32(25).i32(0).str());
    EXPECT_EQ(25, game->m_aquariumCapacity);
    LGM* lgm = LGM::newInstance();
    auto* aquarium = new Shown<DlgAquarium>(lgm, "aquarium");
    lgm->SetDlg(LGM::DLG_AQUARIUM, aquarium);
    Receive(97, BodyWriter().u8(1).i32(0).i32(26).i32(0).str());
    EXPECT_TRUE(aquarium->m_refresh) << "the shown aquarium is marked for a refresh";
    EXPECT_EQ(26, game->m_aquariumCapacity);
    g_mapSpecialItemProtoId[316] = 4;
    session->m_gameRoom.AddUser(User("10001"));
    Receive(144, BodyWriter().userId("10001").i32(316).str());
    EXPECT_EQ(316, self->m_selectedSpecialItem);
    EXPECT_EQ(4, self->m_selectedSpecialItemCount);
    g_mapSpecialItemProtoId.clear();
    auto* shop = new DlgChestShop(lgm, "moduleshop");
    lgm->SetDlg(LGM::DLG_SHOP, shop);
    shop->m_itemRequestPending = true;
    shop->m_buyState = 1;
    Receive(91, BodyWriter().u8(1).str());
    EXPECT_TRUE(shop->m_itemRequestPending) << "a success waits for the new look";
    Receive(91, BodyWriter().u8(0).str());
    EXPECT_FALSE(shop->m_itemRequestPending);
    EXPECT_EQ(DlgChestShop::kBuyIdle, shop->m_buyState);
}

} // namespace accountitems
