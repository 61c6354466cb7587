// A coupon used from the bag in the real client: the coupon dialog asks the game server for the goods
// the coupon lowers (127, 128), shows its model with its price and the price the coupon leaves, and
// its buy button buys the goods with the coupon (88): the server charges the lowered price and the
// success panel shows the goods' model.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "ShopSteps.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/ItemRows.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ModelPool.h"
#include "Game/game/entities/Actors/Item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace shopcoupone2e {

constexpr uint64_t kLastFrame = 1800;
constexpr uint64_t kSettle = testkit::kShopSettleFrames;
// The medal's goods 1104 (40 gold) and the player's coupon 902 that takes it to 70 %.
const char* const kScenario = "store.goods = 1:1201:801:1:40:0,1:1202:316:1:20:0,2:1104:722:1:40:0\n"
                              "account.items = 316:2,462:1,902:0\n"
                              "store.coupons = 902:70\n";
constexpr int kCouponItem = 902;
constexpr uint32_t kGoldAfter = 1000 - 28;
const std::string kDialog = "LGM.moduleshop.bgcoupongroup";

bool ModelPooled(const ModelRendering& rendering)
{
    ModelPool* pool = ModelPool::s_instance.get();
    return pool && pool->GetModel(rendering.m_key);
}

uint32_t Gold()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_currency2 : 0;
}

// The bag's cell of the coupon, its list index found among the current tab's entries.
std::string CouponCell(DlgChestShop& shop)
{
    for (int index = 0; index < DlgChestShop::kCells; ++index) {
        GameRoomUserItem* entry = shop.BagEntry(index);
        const ItemPrototype* proto = entry && entry->m_item ? entry->m_item->GetProto() : nullptr;
        if (proto && int(proto->id) == kCouponItem)
            return "LGM.moduleshop.bgshopgroup.bgshopitem0" + std::to_string(index / 2 + 1) + ".bgshop0" +
                   std::to_string(index % 2 + 1) + ".btnshop";
    }
    return {};
}

struct CouponRoad {
    testkit::ShopOpened shop;
    testkit::ClipTap bagButton, coupon, use, buy, closeBox;
    uint64_t bagFrame = 0, selectedFrame = 0, dialogFrame = 0, boughtFrame = 0;
    std::string cell, title, priceLabel, price, couponLabel, couponPrice;
    bool dialogCaptured = false, panelCaptured = false;
    testkit::RgbaImage dialogFrameImage, panelFrameImage;

    void Step(EndToEndRun::Frame& now)
    {
        DlgChestShop* dlg = shop.Step(now);
        if (!dlg || !bagButton.Step(now.number, testkit::LobbyClip("LGM.moduleshop.btnshopchest")))
            return;
        if (!bagFrame && !dlg->m_isShopFace && !dlg->InputBlocked() && !CouponCell(*dlg).empty())
            bagFrame = now.number;
        if (!bagFrame || now.number < bagFrame + kSettle)
            return;
        if (cell.empty())
            cell = CouponCell(*dlg);
        if (!coupon.Step(now.number, testkit::LobbyClip(cell.c_str())))
            return;
        if (!selectedFrame && dlg->m_selectedBagItem)
            selectedFrame = now.number;
        if (!selectedFrame || now.number < selectedFrame + kSettle)
            return;
        if (!use.Step(now.number, testkit::LobbyClip("LGM.moduleshop.modelshow.btn01")))
            return;
        const DlgChestShop::UsingCouponInfo& c = dlg->m_couponInfo;
        if (!dialogFrame && c.panel && c.panel->m_visible && c.target.id == 1104 && ModelPooled(c.preview) &&
            !dlg->InputBlocked())
            dialogFrame = now.number;
        if (!dialogFrame || now.number < dialogFrame + kSettle)
            return;
        if (!dialogCaptured) {
            title = testkit::LobbyFieldText((kDialog + ".txttitle").c_str());
            priceLabel = testkit::LobbyFieldText((kDialog + ".txtPriceOrigin").c_str());
            price = testkit::LobbyFieldText((kDialog + ".txtPriceOrigin01").c_str());
            couponLabel = testkit::LobbyFieldText((kDialog + ".txtPriceCurrent").c_str());
            couponPrice = testkit::LobbyFieldText((kDialog + ".txtPriceCurrent01").c_str());
            dialogCaptured = now.read(dialogFrameImage);
            return;
        }
        if (!buy.Step(now.number, testkit::LobbyClip((kDialog + ".btnSure").c_str())))
            return;
        SubDlgPurchaseSuccess* panel = dlg->m_purchaseSuccess;
        if (!panel || !panel->IsShow() || Gold() != kGoldAfter || dlg->m_buyState != DlgChestShop::kBuyIdle)
            return;
        // The coupon's message over the panel is closed first.
        if (!closeBox.Step(now.number, testkit::ShownMessageButton()))
            return;
        if (!boughtFrame && ModelPooled(panel->m_preview.m_render))
            boughtFrame = now.number;
        if (boughtFrame && !panelCaptured && now.number >= boughtFrame + kSettle)
            panelCaptured = now.read(panelFrameImage);
    }
};

} // namespace shopcoupone2e

TEST(EndToEnd, ACouponFromTheBagBuysTheGoodsItLowers)
{
    using namespace shopcoupone2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_coupon", kScenario));
    CouponRoad road;
    run.PaceFrames(1, kLastFrame);
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&] { return road.panelCaptured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_FALSE(road.cell.empty()) << "the coupon is not in the bag";
    ASSERT_TRUE(road.dialogCaptured) << "the coupon dialog never showed its goods";
    EXPECT_NE(testkit::LineWith(lines, {"GET_SPECIFIC_STORE", "store=1104"}), "");
    EXPECT_EQ("Medal coupon", road.title);
    EXPECT_EQ("Price", road.priceLabel);
    EXPECT_EQ("With the coupon", road.couponLabel);
    EXPECT_NE(road.price.find("40"), std::string::npos) << road.price;
    EXPECT_NE(road.couponPrice.find("28"), std::string::npos) << road.couponPrice << ": 70 % of 40";
    // The dialog: its title, the medal's model in the preview, the two prices and the buttons.
    std::string mismatch = testkit::matchReference(testkit::cropImage(road.dialogFrameImage, 150, 100, 180, 120),
                                                   testkit::ReferencePath("shop_coupon.png"), "shop_coupon", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    ASSERT_TRUE(road.panelCaptured) << "the purchase never succeeded";
    const std::string purchase = testkit::LineWith(lines, {"BUY_ACCOUNT_ITEM"});
    for (const char* part : {"store=1104", "option=0", "discount=100", "extra=902"})
        EXPECT_NE(purchase.find(part), std::string::npos) << part << " in " << purchase;
    EXPECT_EQ(testkit::LinesWith(lines, "BUY_ACCOUNT_ITEM"), 1u);
    // The success panel with the medal's model.
    mismatch = testkit::matchReference(testkit::cropImage(road.panelFrameImage, 160, 90, 160, 140),
                                       testkit::ReferencePath("shop_coupon_bought.png"), "shop_coupon_bought", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
