// A coupon used from the bag in the real client: the coupon dialog asks the game server for the goods
// the coupon lowers (127, 128), shows its model with its price and the price the coupon leaves, and
// its buy button buys the goods with the coupon (88): the server charges the lowered price and the
// success panel shows the goods' model.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "ShopSteps.h"
#include "StartRoadSteps.h"

#include "Game/Network/GameRoom.h"
#include "Game/data/ItemRows.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/MenuLGM.h"
#include "Game/game/ModelPool.h"
#include "Game/game/entities/Actors/Item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace shopcoupone2e {

constexpr uint64_t kLastFrame = 1800;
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

// The coupon's index among the bag's current tab's entries, or -1.
int CouponIndex(DlgChestShop& shop)
{
    for (int index = 0; index < DlgChestShop::kCells; ++index) {
        GameRoomUserItem* entry = shop.BagEntry(index);
        const ItemPrototype* proto = entry && entry->m_item ? entry->m_item->GetProto() : nullptr;
        if (proto && int(proto->id) == kCouponItem)
            return index;
    }
    return -1;
}

struct CouponRoad {
    testkit::ShopOpened shop;
    testkit::BagEntryChosen bag;
    testkit::ClipTap use, buy, closeBox;
    uint64_t dialogFrame = 0, boughtFrame = 0;
    std::string title, priceLabel, price, couponLabel, couponPrice;
    bool dialogCaptured = false, panelCaptured = false;
    testkit::RgbaImage dialogFrameImage, panelFrameImage;

    void Step(EndToEndRun::Frame& now)
    {
        DlgChestShop* dlg = shop.Step(now);
        if (!dlg || !bag.Step(now, *dlg, CouponIndex(*dlg)))
            return;
        if (!use.Step(now.number, testkit::LobbyClip("LGM.moduleshop.modelshow.btn01")))
            return;
        const DlgChestShop::UsingCouponInfo& c = dlg->m_couponInfo;
        const bool shown = c.panel && c.panel->m_visible && c.target.id == 1104 && ModelPooled(c.preview) &&
                           !dlg->InputBlocked();
        if (!testkit::ShopSettled(dialogFrame, shown, now.number))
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
        if (!panel || !panel->IsShow() || testkit::ShopGold() != kGoldAfter ||
            dlg->m_buyState != DlgChestShop::kBuyIdle)
            return;
        // The coupon's message over the panel is closed first.
        if (!closeBox.Step(now.number, testkit::ShownMessageButton()))
            return;
        if (testkit::ShopSettled(boughtFrame, ModelPooled(panel->m_preview.m_render), now.number) && !panelCaptured)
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
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.panelCaptured; }), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_FALSE(road.bag.cell.empty()) << "the coupon is not in the bag";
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
