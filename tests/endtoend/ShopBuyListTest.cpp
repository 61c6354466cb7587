// The buy-options popup in the real client. Its price list: beside the chosen goods, the goods'
// price and the player's coupon for it; a row goes to the shop's purchase confirmation. A gift:
// the player's friend list comes with the login, the shop's give button opens the gift form, the
// friend is picked from the receiver panel and the send button gives the game server packet 151;
// an item of the bag is given the same way from the bag's give button.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "ShopSteps.h"
#include "StartRoadSteps.h"

#include "Game/Network/GameRoom.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/ClipMember.h"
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
// One friend with intimacy 150; an item goods (send type 1) asks for level 2, 100.
const char* const kGiftScenario =
    "store.goods = 1:1201:801:1:40:0,1:1202:316:1:20:0\n"
    "social.friends = 20002:Coral:150\n"
    "gifts.intimacy_levels = 0,100\n"
    "gifts.send_levels = 1,2,0,0\n";
// The crown's goods (40 gold) and the player's coupon 901 that takes it to 85 %.
const char* const kCouponScenario = "store.goods = 1:1201:801:1:40:0,1:1202:316:1:20:0\n"
                                    "account.items = 316:2,462:1,901:1\n";

struct PriceListRoad {
    testkit::BuyListOpened list;
    testkit::ClipTap couponRow;
    bool captured = false;
    std::string prices[2], labels[2];
    bool thirdRowShown = true;
    testkit::RgbaImage frame;
    // The coupon the tapped row chose for the shop's confirmation.
    unsigned couponProto = 0;
    bool done = false;

    void Step(EndToEndRun::Frame& now)
    {
        // The goods has two ways to be bought (its price and the coupon): the shop's buy button
        // opens the list beside it.
        DlgShopBuyList* popup = list.Step(now);
        if (!popup)
            return;
        if (!captured) {
            for (int r = 0; r < 2; ++r) {
                prices[r] = testkit::LobbyFieldText(testkit::BuyListRow(r + 1, "txtprice").c_str());
                labels[r] = testkit::LobbyFieldText(testkit::BuyListRow(r + 1, "txtday01").c_str());
            }
            fplayer::character* third = testkit::LobbyClip("LGM.modelshopbuy.list03");
            thirdRowShown = third && third->m_visible;
            captured = now.read(frame);
            return;
        }
        // The released touch is taken on the frames after it.
        if (!done && couponRow.Step(now.number, testkit::LobbyClip(testkit::BuyListRow(2, "btnbuy"))) &&
            popup->m_couponProtoId != 0) {
            couponProto = popup->m_couponProtoId;
            done = true;
        }
    }
};

// The crown's goods at two prices (40 and 70 gold) with a discount of 80 %, and the player's coupon
// 901 that takes it to 85 % of the first.
const char* const kOptionsScenario = "store.goods = 1:1201:801:1:40:0,1:1202:316:1:20:0\n"
                                     "store.prices = 1201:80:0:40:0:70\n"
                                     "store.coupons = 901:85\n"
                                     "account.items = 316:2,462:1,901:1\n";
// The goods tapped, the shop's buy button: the popup lists the two prices and the coupon; a row's buy
// button asks the shop's confirmation, whose yes buys that way.
struct PopupPurchaseRoad {
    // The row tapped, and the gold left once the server charged its price.
    int row = 3;
    uint32_t goldAfter = 0;
    testkit::BuyListOpened list;
    testkit::ClipTap rowBuy;
    testkit::PurchaseConfirmed confirm;
    bool captured = false, bought = false;
    std::string prices[3], labels[3];
    testkit::RgbaImage frame;

    void Step(EndToEndRun::Frame& now)
    {
        if (!list.Step(now))
            return;
        if (!captured) {
            for (int r = 0; r < 3; ++r) {
                prices[r] = testkit::LobbyFieldText(testkit::BuyListRow(r + 1, "txtprice").c_str());
                labels[r] = testkit::LobbyFieldText(testkit::BuyListRow(r + 1, "txtday01").c_str());
            }
            captured = now.read(frame);
            return;
        }
        if (!rowBuy.Step(now.number, testkit::LobbyClip(testkit::BuyListRow(row, "btnbuy"))))
            return;
        bought = confirm.Step(now, goldAfter);
    }
};

struct GiftRoad {
    testkit::ShopWithGoods shop;
    testkit::GiftFormChosen form;
    bool captured = false;
    std::string item, receiverName, message;
    testkit::RgbaImage frame;

    void Step(EndToEndRun::Frame& now)
    {
        // The give button is lit (a friend is close enough) and opens the gift form.
        if (!shop.Step(now) || !form.Step(now))
            return;
        if (!captured) {
            item = testkit::LobbyFieldText("LGM.modelshopbuy.bgsendgroup.txtitem");
            receiverName = testkit::LobbyFieldText("LGM.modelshopbuy.bgsendgroup.txtname01");
            message = testkit::LobbyFieldText("LGM.modelshopbuy.bgsendgroup.txtinfo");
            captured = now.read(frame);
            return;
        }
        form.Send(now);
    }
};

// The bag's first item given to the friend: the bag button, the item's cell, the give button (a
// friend may receive it), the friend, the send button.
struct BagGiftRoad {
    testkit::ShopOpened opened;
    testkit::BagEntryChosen bag;
    testkit::GiftFormChosen form;
    unsigned itemId = 0;
    std::string giveText, itemName, formItem;

    void Step(EndToEndRun::Frame& now)
    {
        DlgChestShop* shop = opened.Step(now);
        if (!shop || !bag.Step(now, *shop, 0))
            return;
        if (giveText.empty()) {
            giveText = testkit::LobbyFieldText("LGM.moduleshop.modelshow.btn02.text");
            itemName = testkit::LobbyFieldText("LGM.moduleshop.txtinfo");
            if (shop->m_selectedBagItem && shop->m_selectedBagItem->m_item)
                itemId = unsigned(shop->m_selectedBagItem->m_item->GetGUID());
        }
        if (!form.Step(now))
            return;
        if (formItem.empty())
            formItem = testkit::LobbyFieldText("LGM.modelshopbuy.bgsendgroup.txtitem");
        form.Send(now);
    }
};

// The friend chosen, the message field tapped and a few words typed: the field shows them while
// they are typed (no system text view is drawn over the picture); Return ends the edit and the
// gift carries them.
struct GiftMessageRoad {
    testkit::ShopWithGoods shop;
    testkit::GiftFormChosen form;
    testkit::ClipTap messageField;
    bool typed = false, ended = false;
    uint64_t shownFrame = 0;
    std::string shown;

    void Step(EndToEndRun::Frame& now)
    {
        if (!shop.Step(now) || !form.Step(now))
            return;
        if (!messageField.Step(now.number, testkit::LobbyClip("LGM.modelshopbuy.bgsendgroup.btninput")))
            return;
        if (!typed) {
            typed = testkit::TypeOnly(" Bye");
            return;
        }
        if (!shownFrame) {
            shown = testkit::LobbyFieldText("LGM.modelshopbuy.bgsendgroup.txtinfo");
            if (shown == "I am sending you Coral crown. Bye")
                shownFrame = now.number;
            return;
        }
        if (!ended) {
            ended = testkit::TypeAndReturn("", 0);
            return;
        }
        form.Send(now);
    }
};

// Seven friends close enough for the goods: the gift form's receiver panel shows its scroll bar,
// and a drag along the receivers moves its thumb with them.
const char* const kManyFriendsScenario =
    "store.goods = 1:1201:801:1:40:0,1:1202:316:1:20:0\n"
    "social.friends = 20002:Coral:150,20003:Finn:150,20004:Mira:150,20005:Olm:150,20006:Kai:150,"
    "20007:Nerei:150,20008:Pip:150\n"
    "gifts.intimacy_levels = 0,100\n"
    "gifts.send_levels = 1,2,0,0\n";
constexpr int kReceiverDragFrames = 20;

struct ReceiverScrollRoad {
    testkit::ShopWithGoods shop;
    testkit::GiftFormChosen form;
    bool captured = false, barShown = false;
    std::string firstName;
    float thumbStart = 0, thumbAfter = 0, x = 0, y = 0;
    uint64_t dragFrame = 0;
    bool done = false;
    testkit::RgbaImage frame;

    static bool ReceiversAtRest()
    {
        DlgShopBuyList* popup = testkit::BuyListPopup();
        return popup && popup->m_friendBook.AtRest();
    }
    static fplayer::character* Thumb()
    {
        return testkit::LobbyClip("LGM.modelshopbuy.bgHallfriend.bgScrollbargroup.bgScrollbar");
    }
    void Step(EndToEndRun::Frame& now)
    {
        if (done || !shop.Step(now) || !form.Step(now))
            return;
        if (!captured) {
            fplayer::character* bar = testkit::LobbyClip("LGM.modelshopbuy.bgHallfriend.bgScrollbargroup");
            barShown = bar && bar->m_visible;
            thumbStart = Thumb() ? GetClipMember(Thumb(), "_x") : 0;
            firstName = testkit::LobbyFieldText("LGM.modelshopbuy.bgHallfriend.listfriend.bg01.txtname");
            EndToEndRun::ScreenPointOf(testkit::LobbyClip("LGM.modelshopbuy.bgHallfriend.modeHallfriend.btnscroll_f"),
                                       x, y);
            captured = now.read(frame);
            return;
        }
        if (!dragFrame) {
            dragFrame = now.number;
            EndToEndRun::Touch(true, x, y);
            return;
        }
        const int step = int(now.number - dragFrame);
        if (step <= kReceiverDragFrames) {
            EndToEndRun::TouchMoved(x - 12.0f * float(step), y);
        } else if (step == kReceiverDragFrames + 1) {
            EndToEndRun::Touch(false, x - 12.0f * float(kReceiverDragFrames), y);
        } else if (step >= kReceiverDragFrames + 3 && ReceiversAtRest()) {
            // The release reaches the list on the next frame; then it coasts and settles.
            thumbAfter = Thumb() ? GetClipMember(Thumb(), "_x") : 0;
            done = true;
        }
    }
};

} // namespace shopgifte2e

TEST(EndToEnd, TheBuyOptionsPopupListsThePriceAndTheCouponBesideTheGoods)
{
    using namespace shopgifte2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_buy_list", kCouponScenario));
    PriceListRoad road;
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.done; }), 0);

    ASSERT_NE(road.list.shop.opened.pagedFrame, 0u) << "the goods never arrived";
    ASSERT_TRUE(road.captured) << "the popup never opened";
    EXPECT_EQ("40", road.prices[0]);
    EXPECT_EQ("Coral crown", road.labels[0]);
    EXPECT_EQ("34", road.prices[1]) << "85 % of 40";
    EXPECT_EQ("15% off", road.labels[1]);
    EXPECT_FALSE(road.thirdRowShown);
    // The popup to the right of the first goods, its two rows with their prices and labels.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 298, 40, 151, 170),
                                                         testkit::ReferencePath("shop_buy_list.png"), "shop_buy_list",
                                                         8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    ASSERT_TRUE(road.done);
    EXPECT_EQ(901u, road.couponProto) << "the coupon row chooses the player's coupon";
}

TEST(EndToEnd, AGiftFromTheShopGoesToTheChosenFriend)
{
    using namespace shopgifte2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_gift", kGiftScenario));
    GiftRoad road;
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.form.Sent(); }, 10), 0);

    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"CL_GET_FRIEND_LIST"}), "");
    ASSERT_NE(road.shop.opened.pagedFrame, 0u) << "the goods never arrived";
    EXPECT_EQ(0, road.form.giveFrame) << "Coral's intimacy reaches the goods' level: the give button is lit";
    ASSERT_NE(road.form.formFrame, 0u) << "the gift form never opened";
    ASSERT_NE(road.form.chosenFrame, 0u) << "no receiver was chosen";
    ASSERT_TRUE(road.captured);
    EXPECT_EQ("Coral crown", road.item);
    EXPECT_EQ("Coral", road.receiverName);
    EXPECT_EQ("I am sending you Coral crown.", road.message);
    ASSERT_TRUE(road.form.send.released);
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

TEST(EndToEnd, ThePopupBuysWithTheCouponAtTheDiscountedPrice)
{
    using namespace shopgifte2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_buy_options", kOptionsScenario));
    PopupPurchaseRoad road;
    road.goldAfter = 1000 - 27; // 85 % of 80 % of 40, rounded as the shop rounds
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.bought; }), 0);

    ASSERT_TRUE(road.captured) << "the shop's buy button never opened the popup";
    // 80 % of each price, then 85 % of the first.
    const char* const prices[] = {"32", "56", "27"};
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(prices[r], road.prices[r]) << "row " << r + 1;
    EXPECT_EQ("15% off", road.labels[2]);
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 298, 40, 151, 230),
                                                         testkit::ReferencePath("shop_buy_options.png"),
                                                         "shop_buy_options", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_NE(road.confirm.question.find("27"), std::string::npos) << road.confirm.question;
    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(road.bought) << "the purchase was not charged 27 gold: " << road.confirm.state << "; "
                             << testkit::LineWith(lines, {"BUY_ACCOUNT_ITEM"});
    const std::string purchase = testkit::LineWith(lines, {"BUY_ACCOUNT_ITEM"});
    for (const char* part : {"store=1201", "option=0", "discount=80", "extra=901"})
        EXPECT_NE(purchase.find(part), std::string::npos) << part << " in " << purchase;
    EXPECT_EQ(testkit::LinesWith(lines, "BUY_ACCOUNT_ITEM"), 1u);
}

TEST(EndToEnd, ThePopupBuysTheSecondPriceAtItsDiscountedPrice)
{
    using namespace shopgifte2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_second_price", kOptionsScenario));
    PopupPurchaseRoad road;
    road.row = 2;
    road.goldAfter = 1000 - 56; // 80 % of 70
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.bought; }), 0);

    ASSERT_TRUE(road.captured) << "the shop's buy button never opened the popup";
    EXPECT_NE(road.confirm.question.find("56"), std::string::npos) << road.confirm.question;
    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_TRUE(road.bought) << "the purchase was not charged 56 gold: " << road.confirm.state << "; "
                             << testkit::LineWith(lines, {"BUY_ACCOUNT_ITEM"});
    const std::string purchase = testkit::LineWith(lines, {"BUY_ACCOUNT_ITEM"});
    for (const char* part : {"store=1201", "option=1", "discount=80", "extra=0"})
        EXPECT_NE(purchase.find(part), std::string::npos) << part << " in " << purchase;
}

TEST(EndToEnd, TheBagGivesAnItemToTheChosenFriend)
{
    using namespace shopgifte2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_bag_gift", kGiftScenario));
    BagGiftRoad road;
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.form.Sent(); }, 10), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(road.bag.bagFrame, 0u) << "the bag never opened";
    ASSERT_NE(road.bag.selectedFrame, 0u) << "the item was not selected";
    // Coral may receive the item: the second button gives rather than deletes.
    EXPECT_EQ(0, road.form.giveFrame);
    EXPECT_EQ("Give", road.giveText);
    ASSERT_NE(road.form.formFrame, 0u) << "the gift form never opened";
    EXPECT_EQ(road.itemName, road.formItem) << "the form gives the selected item";
    ASSERT_NE(road.form.chosenFrame, 0u) << "no receiver was chosen";
    ASSERT_TRUE(road.form.send.released);
    // Kind 0 (an owned item), the selected item's id, to Coral.
    ASSERT_NE(road.itemId, 0u);
    const std::string gift = testkit::LineWith(lines, {"SEND_ACCOUNT_ITEM"});
    const std::string parts[] = {"kind=0", "id=" + std::to_string(road.itemId) + " ", "to=\"20002\""};
    for (const std::string& part : parts)
        EXPECT_NE(gift.find(part), std::string::npos) << part << " in " << gift;
    EXPECT_EQ(testkit::LinesWith(lines, "SEND_ACCOUNT_ITEM"), 1u);
}

TEST(EndToEnd, AGiftMessageShowsAsItIsTypedAndGoesWithTheGift)
{
    using namespace shopgifte2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_gift_message", kGiftScenario));
    GiftMessageRoad road;
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.form.Sent(); }, 10), 0);

    ASSERT_NE(road.form.chosenFrame, 0u) << "no receiver was chosen";
    ASSERT_TRUE(road.typed) << "the message field never took the keyboard";
    ASSERT_NE(road.shownFrame, 0u) << "the field showed \"" << road.shown << "\" while typing";
    ASSERT_TRUE(road.form.send.released);
    const std::string gift = testkit::LineWith(run.ServerLines(), {"SEND_ACCOUNT_ITEM"});
    EXPECT_NE(gift.find("second=\"I am sending you Coral crown. Bye\""), std::string::npos) << gift;
}

TEST(EndToEnd, SevenReceiversShowTheScrollBarWhoseThumbFollowsADrag)
{
    using namespace shopgifte2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_gift_receivers", kManyFriendsScenario));
    ReceiverScrollRoad road;
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&] { return road.done; }, 10), 0);

    ASSERT_NE(road.form.chosenFrame, 0u) << "no receiver was chosen";
    ASSERT_TRUE(road.captured);
    EXPECT_TRUE(road.barShown) << "seven receivers, five places: the bar shows";
    EXPECT_EQ("Coral", road.firstName) << "a receiver shows by name";
    ASSERT_TRUE(road.done) << "the receivers never came to rest after the drag";
    EXPECT_GT(road.thumbAfter, road.thumbStart + 10.0f) << "the thumb stayed at " << road.thumbAfter;
    // The receivers' names and the bar under them, its thumb at the track's start.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 20, 294, 450, 26),
                                                         testkit::ReferencePath("shop_gift_receivers.png"),
                                                         "shop_gift_receivers", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
