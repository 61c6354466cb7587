// The item shop in the real client: from the lobby the shop opens on its hot goods, which the local
// server sends four at a time until all ten are there, each cell with what its goods raise; a tap on
// a goods selects it, and a wearable goods is tried on the previewed fish. A goods with one price
// is bought through the confirmation: the success panel shows and the gold falls. A fish, a suit
// and a coupon are sold beside it.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "ShopSteps.h"
#include "StartRoadSteps.h"

#include "Game/menu/DlgChestShop.h"
#include "Game/menu/MenuLGM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace shope2e {

constexpr uint64_t kLastFrame = 1500;
// Ten hot goods (the first a crown that can be worn), beside the scenario's own goods.
const char* const kGoods =
    "store.goods = 1:1201:801:1:40:0,1:1202:316:1:20:0,1:1203:462:3:5:1,1:1204:316:2:35:0,1:1205:462:5:8:1,"
    "1:1206:316:3:50:0,1:1207:462:8:12:1,1:1208:316:4:60:0,1:1209:462:10:15:1,1:1210:316:5:70:0,"
    "2:1101:316:1:20:0,2:1102:462:3:5:1,3:1103:316:10:150:1,9:262:2:1:0:0:1,9:272:722:1:0:0,9:441:441:1:0:0:0:2\n";

struct ShopRoad {
    ShopRoad() { opened.goodsCount = 10; }
    testkit::ShopOpened opened;
    testkit::ClipTap goods;
    uint64_t triedFrame = 0;
    bool captured = false;
    std::string info, cellAttribute, attributes;
    testkit::RgbaImage frame;

    void Step(EndToEndRun::Frame& now)
    {
        DlgChestShop* shop = opened.Step(now);
        if (!shop || !goods.Step(now.number, testkit::LobbyClip(testkit::ShopCell(0))))
            return;
        if (testkit::ShopSettled(triedFrame, shop->m_triedOnStore != nullptr, now.number) && !captured) {
            info = testkit::LobbyFieldText("LGM.moduleshop.txtinfo");
            cellAttribute = testkit::LobbyFieldText("LGM.moduleshop.bgshopgroup.bgshopitem01.bgshop01.txtattribute");
            attributes = testkit::LobbyFieldText("LGM.moduleshop.bgfishattribute.txthp");
            captured = now.read(frame);
        }
    }
};

// The road on to the purchase: the tried-on crown's buy button, the confirmation's yes, then the
// success panel with the gold the server charged.
struct BuyRoad {
    ShopRoad shop;
    testkit::ClipTap buy;
    testkit::PurchaseConfirmed confirm;
    uint64_t boughtFrame = 0;
    std::string gold, panelName;
    bool captured = false;
    testkit::RgbaImage frame;

    void Step(EndToEndRun::Frame& now)
    {
        if (!shop.captured) {
            shop.Step(now);
            return;
        }
        if (!buy.Step(now.number, testkit::LobbyClip("LGM.moduleshop.modelshow.btn01")))
            return;
        const bool bought = confirm.Step(now, kGoldAfter);
        if (testkit::ShopSettled(boughtFrame, bought, now.number) && !captured) {
            gold = testkit::LobbyFieldText("LGM.moduleshop.txtshopplayergold");
            panelName = testkit::LobbyFieldText("LGM.moduleshop.bgshow.textname");
            captured = now.read(frame);
        }
    }
    static constexpr uint32_t kGoldAfter = 960;
};

// On from the purchase to the bag: the bag button, the bought crown's cell (after the account's
// two items without a slot), then its equip button; the fish's new look ends the request.
struct BagRoad {
    BuyRoad buy;
    testkit::ClipTap closePanel, equip;
    testkit::BagEntryChosen bag;
    uint64_t equippedFrame = 0;
    std::string crownInfo, action;
    bool sentEquip = false, done = false;

    void Step(EndToEndRun::Frame& now)
    {
        if (!buy.captured) {
            buy.Step(now);
            return;
        }
        if (!closePanel.Step(now.number, testkit::LobbyClip("LGM.moduleshop.bgshow.btnCancel")))
            return;
        auto* dlg = testkit::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
        if (!dlg || !bag.Step(now, *dlg, 2))
            return;
        if (crownInfo.empty()) {
            crownInfo = testkit::LobbyFieldText("LGM.moduleshop.txtinfo");
            action = testkit::LobbyFieldText("LGM.moduleshop.modelshow.btn01.text");
        }
        if (!equip.Step(now.number, testkit::LobbyClip("LGM.moduleshop.modelshow.btn01")))
            return;
        if (dlg->m_itemRequestPending)
            sentEquip = true;
        if (sentEquip && !equippedFrame && !dlg->m_itemRequestPending)
            equippedFrame = now.number;
        done = equippedFrame != 0;
    }
};

// The crown, a fish (race 2), the crown's coupon and a suit of the crown and a fin: the shop's
// goods of every kind the local server sells.
const char* const kKindsOfGoods = "store.goods = 1:1201:801:1:40:0,1:1211:2:1:300:1:1,1:1212:901:1:10:0,"
                                  "1:1213:801:1:90:0:0:0:316\n";

// Taps the fish, the suit and the coupon in turn, noting what the shop makes of each.
struct KindsRoad {
    KindsRoad() { opened.goodsCount = 4; }
    testkit::ShopOpened opened;
    testkit::ClipTap fish, suit, coupon;
    uint64_t fishFrame = 0, suitFrame = 0, couponFrame = 0;
    bool done = false;
    bool fishPreviewed = false, fishRated = false, suitPreviewIsFish = true, couponPreview = false;
    std::string fishName, suitName, couponName, state;
    uint32_t suitGoods = 0;
    int couponTarget = 0;

    void Step(EndToEndRun::Frame& now)
    {
        DlgChestShop* shop = opened.Step(now);
        if (!shop)
            return;
        if (!fish.Step(now.number, testkit::LobbyClip(testkit::ShopCell(1))))
            return;
        if (!testkit::ShopSettled(fishFrame, shop->m_selectedStore.id == 1211, now.number))
            return;
        if (fishName.empty()) {
            fishName = testkit::LobbyFieldText("LGM.moduleshop.txtinfo");
            fishPreviewed = shop->m_previewIsShopFish;
            fplayer::character* rating = testkit::LobbyClip("LGM.moduleshop.bgstargroup");
            fishRated = rating && rating->m_visible;
        }
        if (!suit.Step(now.number, testkit::LobbyClip(testkit::ShopCell(3))))
            return;
        state = "selected " + std::to_string(shop->m_selectedStore.id) + " tried " +
                std::to_string(shop->m_triedOnStore ? shop->m_triedOnStore->id : 0);
        if (!testkit::ShopSettled(suitFrame, shop->m_triedOnStore && shop->m_triedOnStore->id == 1213, now.number))
            return;
        if (suitName.empty()) {
            suitName = testkit::LobbyFieldText("LGM.moduleshop.txtinfo");
            suitGoods = shop->m_selectedStore.GoodsInUse();
            suitPreviewIsFish = shop->m_previewIsShopFish;
        }
        if (!coupon.Step(now.number, testkit::LobbyClip(testkit::ShopCell(2))))
            return;
        if (!testkit::ShopSettled(couponFrame, shop->m_selectedStore.id == 1212, now.number))
            return;
        couponName = testkit::LobbyFieldText("LGM.moduleshop.txtinfo");
        const ModelInfo& preview = shop->m_cells[1].items[0].preview;
        couponPreview = preview.m_isCoupon;
        couponTarget = preview.m_couponGoodsId;
        done = true;
    }
};

} // namespace shope2e

TEST(EndToEnd, TheShopPagesItsHotGoodsAndTriesOneOn)
{
    using namespace shope2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop", kGoods));
    ShopRoad road;
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.captured; }), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(road.opened.shopFrame, 0u) << "the shop never opened";
    EXPECT_NE(testkit::LineWith(lines, {"ACTION_LOG code=5"}), "") << "the opening's action log";
    ASSERT_NE(road.opened.pagedFrame, 0u) << "the hot goods never all arrived";
    for (const char* page : {"tab=1 first=0 last=3", "tab=1 first=4 last=7", "tab=1 first=8 last=11"})
        EXPECT_NE(testkit::LineWith(lines, {"GET_STORE_GOODS", page}), "") << page;
    EXPECT_EQ(testkit::LinesWith(lines, "GET_STORE_GOODS tab=1"), 3u) << "one request a page, none after";
    ASSERT_TRUE(road.goods.released);
    ASSERT_NE(road.triedFrame, 0u) << "the tapped goods was not tried on";
    ASSERT_TRUE(road.captured);
    EXPECT_EQ("Coral crown", road.info);
    // The crown raises speed by 5: its cell says so, and so does the selected goods' column.
    EXPECT_EQ("Speed +5", road.cellAttribute);
    EXPECT_EQ("Speed   +5\n", road.attributes);
    // The goods list with its names and prices, and the selected goods' name under the preview.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 150, 38, 300, 256),
                                                         testkit::ReferencePath("shop.png"), "shop", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

TEST(EndToEnd, TheShopBuysTheCrownAndTheBagPutsItOn)
{
    using namespace shope2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop", kGoods));
    BagRoad bag;
    BuyRoad& road = bag.buy;
    constexpr uint64_t kBuyLastFrame = 3000;
    ASSERT_EQ(run.WalkRoad(bag, kBuyLastFrame, [&] { return bag.done; }), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(road.shop.captured) << "the crown was not tried on";
    ASSERT_NE(road.confirm.askedFrame, 0u) << "the buy button asked nothing";
    EXPECT_NE(road.confirm.question.find("Coral crown"), std::string::npos) << road.confirm.question;
    ASSERT_TRUE(road.confirm.yes.released);
    EXPECT_NE(testkit::LineWith(lines, {"BUY_ACCOUNT_ITEM", "store=1201 option=0 discount=100 extra=0"}), "");
    std::string after;
    for (size_t k = 0, buyAt = lines.size(); k < lines.size(); ++k) {
        if (buyAt == lines.size() && lines[k].find("BUY_ACCOUNT_ITEM") != std::string::npos)
            buyAt = k;
        if (k >= buyAt && k < buyAt + 12)
            after += lines[k] + "\n";
    }
    ASSERT_NE(road.boughtFrame, 0u) << "no success panel with the gold charged: " << road.confirm.state << "\n" << after;
    EXPECT_EQ("960", road.gold);
    EXPECT_EQ("Coral crown", road.panelName);
    // The crown came as a new item that can be worn: the shop put it on the previewed fish.
    EXPECT_NE(testkit::LineWith(lines, {"EQUIP_ACCOUNT_ITEMS"}), "");
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 160, 90, 160, 140),
                                                         testkit::ReferencePath("shop_bought.png"), "shop_bought", 8,
                                                         0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    // The bag lists the crown loose (bought, worn by no fish); its equip button puts it on the
    // viewed fish (id 5), and the fish's new look ends the request.
    ASSERT_NE(bag.bag.bagFrame, 0u) << "the bag never opened with the crown";
    ASSERT_NE(bag.bag.selectedFrame, 0u) << "the crown's cell was not selected";
    EXPECT_EQ("Coral crown", bag.crownInfo);
    EXPECT_EQ("Equip", bag.action);
    ASSERT_NE(bag.equippedFrame, 0u) << "the equip was not answered";
    EXPECT_EQ(testkit::LinesWith(lines, "EQUIP_ACCOUNT_ITEMS user=\"10001\" value=5"), 2u)
        << "once after the purchase, once from the bag";
}

TEST(EndToEnd, TheShopSellsAFishASuitAndACoupon)
{
    using namespace shope2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_kinds", kKindsOfGoods));
    KindsRoad road;
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.done; }), 0);

    ASSERT_NE(road.opened.pagedFrame, 0u) << "the four goods never arrived";
    ASSERT_NE(road.fishFrame, 0u) << "the fish was not selected";
    // The fish for sale takes the preview's place, with its race's rating.
    EXPECT_EQ("Clownfish", road.fishName);
    EXPECT_TRUE(road.fishPreviewed);
    EXPECT_TRUE(road.fishRated);
    ASSERT_NE(road.suitFrame, 0u) << "the suit was not tried on: " << road.state;
    // The suit brings the player's fish back and is tried on with both its items.
    EXPECT_EQ("Coral suit", road.suitName);
    EXPECT_EQ(2u, road.suitGoods);
    EXPECT_FALSE(road.suitPreviewIsFish);
    ASSERT_TRUE(road.done) << "the coupon was not selected";
    // The coupon's goods shows the coupon for the crown's goods.
    EXPECT_EQ("Crown coupon", road.couponName);
    EXPECT_TRUE(road.couponPreview);
    EXPECT_EQ(1201, road.couponTarget);
}
