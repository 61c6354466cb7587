// A gift from the shop in the real client: the player's friend list comes with the login, a goods
// is chosen, the shop's send button opens the gift form on the buy-options popup, the friend is
// picked from the receiver panel and the send button gives the game server packet 151.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgShopBuyList.h"
#include "Game/menu/MenuLGM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace shopgifte2e {

constexpr uint64_t kLastFrame = 1500;
constexpr uint64_t kSettleFrames = 15;
// One friend with intimacy 150; an item goods (send type 1) asks for level 2, 100.
const char* const kGiftScenario =
    "store.goods = 1:1201:801:1:40:0,1:1202:316:1:20:0\n"
    "social.friends = 20002:Coral:150\n"
    "gifts.intimacy_levels = 0,100\n"
    "gifts.send_levels = 1,2,0,0\n";
const char* const kForm = "LGM.modelshopbuy.bgsendgroup";

struct GiftRoad {
    testkit::ClipTap quick, goods, receiver, send;
    uint64_t homeFrame = 0, pagedFrame = 0, formFrame = 0, chosenFrame = 0;
    bool asked = false, opened = false, captured = false;
    int receivers = -1;
    std::string item, receiverName, message;
    testkit::RgbaImage frame;

    static DlgShopBuyList* Popup() { return testkit::LobbyDlg<DlgShopBuyList>(LGM::DLG_BUY_LIST); }

    // What the shop's send button does for the selected goods.
    void OpenGiftForm(DlgChestShop& shop)
    {
        const DlgChestShop::_shop_goods* chosen = shop.FindGoods(1, 0);
        DlgShopBuyList* popup = Popup();
        if (!chosen || !popup)
            return;
        popup->SetNeedInfo(&chosen->store, nullptr, 0);
        receivers = popup->GetFriendNumOfIntimacySatifiedWith(DlgShopBuyList::GetGoodsSendType(&chosen->store, nullptr));
        popup->OnClickedSend(testkit::LobbyClip("LGM.moduleshop.bgshopgroup.bgshopitem01.bgshop01.bgshop"));
        opened = true;
    }

    void Step(EndToEndRun::Frame& now)
    {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        if (!homeFrame && home && home->IsShow())
            homeFrame = now.number;
        if (!homeFrame || now.number < homeFrame + kSettleFrames)
            return;
        if (!asked) {
            g_bToShopMenuDirectly = true;
            asked = true;
        }
        auto* shop = testkit::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
        if (!shop || !shop->IsShow())
            return;
        if (!pagedFrame && shop->m_goodsCache[1].size() == 2)
            pagedFrame = now.number;
        if (!pagedFrame || now.number < pagedFrame + kSettleFrames)
            return;
        if (!goods.Step(now.number, testkit::LobbyClip("LGM.moduleshop.bgshopgroup.bgshopitem01.bgshop01.btnshop")))
            return;
        if (!opened) {
            OpenGiftForm(*shop);
            return;
        }
        fplayer::character* form = testkit::LobbyClip(kForm);
        if (!formFrame && form && form->m_visible)
            formFrame = now.number;
        if (!formFrame || now.number < formFrame + kSettleFrames)
            return;
        if (!receiver.Step(now.number, testkit::LobbyClip("LGM.modelshopbuy.bgHallfriend.listfriend.bg01.bgstate")))
            return;
        if (!chosenFrame && Popup() && !Popup()->m_receiver.empty())
            chosenFrame = now.number;
        if (!chosenFrame || now.number < chosenFrame + kSettleFrames)
            return;
        if (!captured) {
            item = testkit::LobbyFieldText("LGM.modelshopbuy.bgsendgroup.txtitem");
            receiverName = testkit::LobbyFieldText("LGM.modelshopbuy.bgsendgroup.txtname01");
            message = testkit::LobbyFieldText("LGM.modelshopbuy.bgsendgroup.txtinfo");
            captured = now.read(frame);
            return;
        }
        send.Step(now.number, testkit::LobbyClip("LGM.modelshopbuy.bgsendgroup.btneditor"));
    }
};

} // namespace shopgifte2e

TEST(EndToEnd, AGiftFromTheShopGoesToTheChosenFriend)
{
    using namespace shopgifte2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_gift", kGiftScenario));
    GiftRoad road;
    run.PaceFrames(1, kLastFrame);
    for (uint64_t f = 1; f < kLastFrame; ++f)
        run.At(f, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen(
        [&] {
            DlgShopBuyList* popup = GiftRoad::Popup();
            return road.send.released && popup && !popup->IsShow();
        },
        10);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"CL_GET_FRIEND_LIST"}), "");
    ASSERT_NE(road.pagedFrame, 0u) << "the goods never arrived";
    EXPECT_EQ(1, road.receivers) << "Coral's intimacy reaches the goods' level";
    ASSERT_NE(road.formFrame, 0u) << "the gift form never opened";
    ASSERT_NE(road.chosenFrame, 0u) << "no receiver was chosen";
    ASSERT_TRUE(road.captured);
    EXPECT_EQ("Coral crown", road.item);
    EXPECT_EQ("Coral", road.receiverName);
    EXPECT_EQ("I am sending you Coral crown.", road.message);
    ASSERT_TRUE(road.send.released);
    // Kind 1 (a shop goods), its id, the friend's intimacy, the receiver, the title and message,
    // no coupon, and the goods' own discount.
    const std::string gift = testkit::LineWith(lines, {"SEND_ACCOUNT_ITEM"});
    for (const char* part : {"kind=1", "id=1201", "gift=150", "to=\"20002\"", "first=\"A gift for you\"",
                             "second=\"I am sending you Coral crown.\"", "list=0", "extra=0", "one=1", "flag=0"})
        EXPECT_NE(gift.find(part), std::string::npos) << part << " in " << gift;
    EXPECT_EQ(testkit::LinesWith(lines, "SEND_ACCOUNT_ITEM"), 1u);
    // The form with the goods, its price, the receiver and the message (the receiver panel's
    // portraits load late and stay out).
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 100, 35, 281, 191),
                                                         testkit::ReferencePath("shop_gift.png"), "shop_gift", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
