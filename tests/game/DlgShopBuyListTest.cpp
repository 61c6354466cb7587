// The buy-options popup and its gift form through a lobby movie of their clips: the price rows in
// buy and gift mode, placement and the stage clamp, the rows' and buttons' effects, who may receive
// a gift, the guild members' reply, editing, and the gift packet.
#include "Game/menu/DlgShopBuyList.h"

#include "Game/app/ConsoleFlags.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "support/BagItems.h"
#include "support/ClipTreeMovie.h"
#include "support/LobbyScreenFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/TableRows.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/GuildCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace buy_list_test {

const std::string kPopup = "modelshopbuy";
const std::string kForm = kPopup + ".bgsendgroup";
const std::string kPanel = kPopup + ".bgHallfriend";
constexpr uint32_t kGoodsId = 500;
constexpr uint32_t kCouponProto = 902;
constexpr int kPopupX = 600, kPopupY = 100;
constexpr int kRowPitch = 60;

std::string BuyListNumbered(const std::string& base, int n)
{
    char name[96];
    std::snprintf(name, sizeof name, "%s%02d", base.c_str(), n);
    return name;
}

std::string BuyListMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleshop", 0, 0, 960, 640);
    m.Box("moduleshop.bgshopgroup.bgshopitem01.bgshop01", 300, 100, 490, 210);
    m.Box("moduleshop.bgshopgroup.bgshopitem01.bgshop01.bgshop", 300, 100, 490, 210);
    m.Box(kPopup, 0, 0, 300, 330).Place(kPopup, kPopupX, kPopupY);
    m.Box(kPopup + ".btnback", 250, 0, 290, 30, 2).Box(kPopup + ".btn", 0, 0, 300, 330);
    m.Box(kPopup + ".bglist", 0, 30, 300, 280);
    m.Box(kPopup + ".bgshopmid", 0, 0, 300, 250).Place(kPopup + ".bgshopmid", 0, 30);
    m.Box(kPopup + ".bgshopunder", 0, 0, 300, 40).Place(kPopup + ".bgshopunder", 0, 280);
    for (int n = 1; n <= 4; ++n) {
        const std::string row = BuyListNumbered(kPopup + ".list", n);
        m.Box(row, 0, 0, 280, 50).Place(row, 10, 40 + (n - 1) * kRowPitch);
        m.Text(row + ".txtday01", 0, 5).Text(row + ".txtprice", 0, 25).Text(row + ".txtday", 0, 40);
        m.Box(row + ".btnbuy", 200, 5, 270, 45).Box(row + ".animbuy", 200, 5, 270, 45, 2).Text(row + ".txtbuy", 200, 5);
        m.Box(row + ".bggold", 180, 5, 195, 20).Box(row + ".bgreefgem", 180, 25, 195, 40);
    }
    const std::string group = kPopup + ".bgbuygroup";
    m.Box(group, 0, 290, 300, 330);
    m.Box(group + ".btnbuy", 0, 290, 140, 330).Box(group + ".btnbuy.bgbuy", 0, 290, 140, 330, 3);
    m.Text(group + ".btnbuy.txtprice", 0, 300);
    m.Box(group + ".btnsend", 150, 290, 290, 330).Box(group + ".btnsend.bgbuy", 150, 290, 290, 330, 3);
    m.Text(group + ".btnsend.txtprice", 150, 300);
    m.Box(group + ".btnsend.bggold", 150, 290, 160, 300).Box(group + ".btnsend.bgreefgem", 160, 290, 170, 300);
    // The receiver panel: ten slots on a horizontal list under the touch area.
    m.Box(kPanel, 0, 400, 600, 640, 20);
    m.Box(kPanel + ".bgfriend", 0, 400, 600, 640).Box(kPanel + ".btnpull", 560, 400, 600, 440, 2);
    m.Box(kPanel + ".bgsign", 0, 400, 100, 430, 2).Text(kPanel + ".txtfirendorhome", 0, 400);
    m.Text(kPanel + ".txtfamily", 100, 400);
    m.Box(kPanel + ".modeHallfriend.btnscroll_f", 0, 440, 600, 640);
    // A sideways scroll bar under the slots: its track and its thumb.
    m.Box(kPanel + ".bgScrollbargroup", 0, 0, 600, 8).Place(kPanel + ".bgScrollbargroup", 0, 630);
    m.Box(kPanel + ".bgScrollbargroup.bgScrollbar", 0, 0, 100, 8);
    m.Box(kPanel + ".bgScrollbargroup.btnBar", 0, 0, 100, 8);
    for (int n = 1; n <= 10; ++n) {
        const std::string slot = BuyListNumbered(kPanel + ".listfriend.bg", n);
        m.Box(slot, 0, 0, 100, 150).Place(slot, (n - 1) * 110, 460);
        m.Box(slot + ".bgItem", 0, 0, 100, 150, 3).Box(slot + ".displaycallback", 10, 10, 90, 90);
        m.Text(slot + ".txtname");
        m.Box(slot + ".bgvip", 0, 0, 10, 10);
    }
    // The gift form.
    m.Box(kForm, 200, 100, 760, 400).Box(kForm + ".bgblack", 0, 0, 960, 640).Box(kForm + ".btn", 0, 0, 960, 640);
    for (const char* text : {"txttitle", "txttitle01", "txtitem", "txtitem01", "txtname", "txtname01", "txtmessage",
                             "txtinfo"})
        m.Text(kForm + "." + text, 220, 120);
    m.Box(kForm + ".btninput01", 420, 120, 600, 150).Box(kForm + ".btninput", 420, 200, 600, 300);
    m.Box(kForm + ".displaycallback", 220, 160, 380, 300);
    for (const char* button : {"btneditor", "btnok"}) {
        m.Box(kForm + "." + button, 600, 340, 700, 380).Box(kForm + "." + button + ".animSure", 600, 340, 700, 380, 2);
        m.Text(kForm + "." + button + ".txtSure", 600, 350);
    }
    return m.Bytes();
}

struct Friend {
    const char* id;
    const char* name;
    bool mutual;
    uint32_t intimacy;
    bool online;
};

class DlgShopBuyListTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(2000, std::map<int, std::string>{{259, "%s off"},
                                                                                         {1157, "%d days"},
                                                                                         {1170, "A gift: %s"}});
        SetUpLobby(BuyListMovie());
        popup = dynamic_cast<DlgShopBuyList*>(lgm->GetDlg(LGM::DLG_BUY_LIST));
        shop = dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP));
        ASSERT_NE(nullptr, popup);
        ASSERT_NE(nullptr, shop);
        SetLevel(10);
        Proto(kCouponProto, 3, 0, 85, kGoodsId);
        Proto(903, 3, 0, 85, kGoodsId);
        Proto(904, 3, 0, 70, 777);
        Proto(950, 7, 2, 0, 0);
        String_Store name;
        name.id = 47;
        name.text = "Coral crown";
        tables.Add(name);
        String_Item itemName;
        itemName.id = 77;
        itemName.text = "Pearl";
        tables.Add(itemName);
        game->m_vecFreeGift = {0, 100, 300};
        game->m_freeGiftValues[0] = 1;
        game->m_freeGiftValues[1] = 2;
        game->m_freeGiftValues[2] = 0;
        game->m_freeGiftValues[3] = 3;
    }
    void TearDown() override
    {
        g_buy_for_friend = false;
        g_disable_judge_guild_member_days = false;
        testkit::DropSingleton<vkrn::GuildCacheManager>();
        LobbyScreenFixture::TearDown();
        strings.reset();
    }
    void Proto(uint32_t id, uint32_t kind, uint32_t subKind, uint32_t percent, uint32_t target)
    {
        ItemPrototype proto;
        proto.id = id;
        proto.kind = kind;
        proto.subKind = subKind;
        proto.nameId = 77;
        proto.c4_13[4] = percent;
        proto.c4_13[5] = target;
        tables.Add(proto);
    }
    static Store Goods(uint32_t options, uint32_t level = 1, int moneyType = 0)
    {
        Store s;
        s.id = kGoodsId;
        s.nameId = 47;
        s.goodsCount = 1;
        s.goodsKind[0] = 0;
        s.goodsId[0] = 950;
        s.priceCount = options;
        s.pricePercent = 50;
        s.level = level;
        s.moneyType1 = s.moneyType2 = moneyType;
        s.price1 = 200;
        s.price2 = 300;
        s.price3 = 400;
        return s;
    }
    void Friends(const std::vector<Friend>& list)
    {
        std::vector<FriendInfo_V3> infos;
        for (const Friend& f : list) {
            FriendInfo_V3 info;
            info.m_user.m_userId = f.id;
            info.m_user.m_name = f.name;
            info.m_user.m_state = f.online ? vkrn::User::STATE_ONLINE : 0;
            info.m_realFriend = uint8_t(f.mutual ? vkrn::User::RELATION_FRIEND : vkrn::User::RELATION_NONE);
            info.m_intimacy = f.intimacy;
            infos.push_back(info);
        }
        session->m_client.OnLobbyGetFriendListRet(0, infos, {});
    }
    std::vector<std::string> CandidateIds() const
    {
        std::vector<std::string> ids;
        for (int i = 0; const vkrn::User* u = popup->GetFriendOfCanSendCurGoods(i); ++i)
            ids.push_back(u->m_userId.c_str());
        return ids;
    }
    std::string Row(int n, const char* child) { return Text(BuyListNumbered(kPopup + ".list", n) + "." + child); }
    bool RowShown(int n) { return Visible(BuyListNumbered(kPopup + ".list", n)); }
    float RowY(int n) { return GetClipMember(Clip(BuyListNumbered(kPopup + ".list", n)), "_y"); }
    bool Click(const std::string& path)
    {
        fplayer::character* ch = Clip(path);
        EXPECT_NE(nullptr, ch) << path;
        return popup->onClicked(nullptr, ch, 0, RoradeVO::Cursor());
    }
    const DlgMsgBox::tag_MsgItem* LastMessage()
    {
        auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        return box && !box->GetQueue().empty() ? &box->GetQueue().back() : nullptr;
    }
    // Opens the gift form as the shop's send button does for goods on its shop face.
    void OpenGiftFormFor(const Store& goods)
    {
        shop->m_isShopFace = true;
        popup->SetNeedInfo(&goods, nullptr, 0);
        popup->OnClickedSend(nullptr);
    }

    std::unique_ptr<testkit::UiStrings> strings;
    testkit::TableRows tables;
    DlgShopBuyList* popup = nullptr;
    DlgChestShop* shop = nullptr;
};

// Two options and a coupon in buy mode: three rows, each in its own place (the coupon row with its
// label), the fourth row hidden; without the coupon the second option takes the third row's place.
// A gift offers option 0 and the coupon only, each with its price in the goods' money.
TEST_F(DlgShopBuyListTest, BuyModeListsOptionsThenCouponsAndGiftModeOptionZeroAndCoupons)
{
    testkit::FillBag(*game, {{kCouponProto, 1}});
    const Store goods = Goods(2);
    shop->m_isShopFace = true;
    popup->SetNeedInfo(&goods, nullptr, 0);
    popup->SetBuyMode(true);
    popup->ShowBuyList(&goods, false, true);
    ASSERT_TRUE(popup->IsShow());
    EXPECT_TRUE(RowShown(1) && RowShown(2) && RowShown(3));
    EXPECT_FALSE(RowShown(4));
    EXPECT_EQ("100", Row(1, "txtprice"));
    EXPECT_EQ("150", Row(2, "txtprice"));
    EXPECT_EQ("85", Row(3, "txtprice")) << "the coupon on the discounted option 0";
    EXPECT_EQ("Coral crown", Row(1, "txtday01"));
    EXPECT_EQ("15% off", Row(3, "txtday01"));
    EXPECT_FLOAT_EQ(40.0f + kRowPitch, RowY(2)) << "the coupon row holds the third place";
    EXPECT_FALSE(Visible(kPopup + ".bgbuygroup"));
    EXPECT_TRUE(Visible(kPopup + ".list01.bggold"));
    EXPECT_FALSE(Visible(kPopup + ".list01.bgreefgem"));

    popup->SetBuyMode(false);
    popup->ShowBuyList(&goods, false, true);
    EXPECT_TRUE(RowShown(1) && RowShown(2));
    EXPECT_FALSE(RowShown(3) || RowShown(4)) << "the second option cannot be given";
    EXPECT_EQ("ui1154", Row(1, "txtprice"));
    EXPECT_EQ(0u, Row(1, "txtday01").rfind("Coral crown( 100", 0)) << Row(1, "txtday01");
    EXPECT_EQ(0u, Row(2, "txtday01").rfind("15% off( 85", 0)) << Row(2, "txtday01");
    EXPECT_FALSE(Visible(kPopup + ".list01.bggold"));
    EXPECT_EQ(kGoodsId + 0, goods.id);

    // A gift row opens the form with that row's price, the coupon it uses chosen.
    EXPECT_TRUE(Click(kPopup + ".list02.btnbuy"));
    EXPECT_EQ(kCouponProto, popup->m_couponProtoId);
    EXPECT_TRUE(Visible(kForm));
    EXPECT_FALSE(RowShown(1));
    EXPECT_EQ(0u, Text(kForm + ".txtitem01").rfind("85", 0)) << Text(kForm + ".txtitem01");
    EXPECT_EQ("A gift: Coral crown", Text(kForm + ".txtinfo"));
}

// A buy row asks the shop's confirmation for its option; a coupon row also names the coupon. A
// locked goods is surcharged (200 at 50 % three levels up: 296) and its coupon is not.
TEST_F(DlgShopBuyListTest, RowsGoToTheShopsConfirmationAndLockedOptionsAreSurcharged)
{
    strings.reset();
    strings = std::make_unique<testkit::UiStrings>(
        2000, std::map<int, std::string>{{259, "%s off"}, {1157, "%d days"}, {1170, "A gift: %s"}, {1348, "%s|%s"}});
    // A new user record starts with an empty bag: the level comes first.
    SetLevel(7);
    testkit::FillBag(*game, {{904, 1}, {903, 1}, {kCouponProto, 1}});
    const Store goods = Goods(2, 10);
    shop->m_isShopFace = true;
    shop->m_selectedStore = goods;
    shop->m_selectedStorePtr = &shop->m_selectedStore;
    popup->SetNeedInfo(&goods, nullptr, 0);
    popup->SetBuyMode(true);
    popup->ShowBuyList(&goods, true, true);
    EXPECT_EQ("296", Row(1, "txtprice"));
    EXPECT_EQ("444", Row(2, "txtprice"));
    EXPECT_EQ("85", Row(3, "txtprice"));
    // Each row's confirmation asks the surcharged price of its option (the coupon's on option 0's).
    EXPECT_TRUE(Click(kPopup + ".list02.btnbuy"));
    ASSERT_NE(nullptr, LastMessage());
    EXPECT_EQ(0u, LastMessage()->text.rfind("444\x12", 0)) << LastMessage()->text;
    EXPECT_EQ(0, shop->m_couponProtoId);
    EXPECT_TRUE(Click(kPopup + ".list03.btnbuy"));
    EXPECT_EQ(0u, LastMessage()->text.rfind("252\x12", 0)) << LastMessage()->text;
    EXPECT_EQ(903, shop->m_couponProtoId) << "the confirmation buys with the row's coupon";
    EXPECT_EQ(903u, popup->m_couponProtoId) << "the bag's first coupon of that value for these goods";
    EXPECT_EQ(0u, popup->GetUsingCouponPrototypeId(&goods, 3)) << "past the coupons";
    EXPECT_EQ(0u, popup->GetUsingCouponPrototypeId(&goods, 1)) << "a price option";
}

// Placing beside a cell puts the popup right of it, top-aligned; a popup that would reach below the
// stage moves up until its lower background ends at 640; closing gives the rows their authored
// places back, so the next placement starts from them.
TEST_F(DlgShopBuyListTest, PlacementFollowsTheCellKeepsOnStageAndClosingRestoresTheRows)
{
    const Store goods = Goods(2);
    fplayer::character* cell = Clip("moduleshop.bgshopgroup.bgshopitem01.bgshop01.bgshop");
    popup->SetBuyMode(true);
    popup->SetBuyListPos(cell, 3);
    popup->ShowBuyList(&goods, false, true);
    EXPECT_EQ(3, popup->m_index);
    EXPECT_FLOAT_EQ(490.0f, GetClipMember(Clip(kPopup), "_x"));
    EXPECT_FLOAT_EQ(100.0f, GetClipMember(Clip(kPopup), "_y"));
    EXPECT_FLOAT_EQ(40.0f + 2 * kRowPitch, RowY(2));

    SetClipMember(cell, "_y", 500.0f);
    popup->SetBuyListPos(cell, 3);
    popup->ShowBuyList(&goods, false, true);
    EXPECT_FLOAT_EQ(640.0f - 320.0f, GetClipMember(Clip(kPopup), "_y")) << "the lower background ends at 640";

    popup->Show(false);
    EXPECT_FLOAT_EQ(40.0f + kRowPitch, RowY(2));
    popup->SetBuyListPos(nullptr, 0);
    EXPECT_FLOAT_EQ(float(kPopupX), GetClipMember(Clip(kPopup), "_x"));
    EXPECT_FLOAT_EQ(float(kPopupY), GetClipMember(Clip(kPopup), "_y"));
}

// The bottom buttons: a locked guild stone answers 1014 to both; the send button on its dimmed
// frame opens the shop's intimacy help instead; on the bag face the buy button equips the entry.
TEST_F(DlgShopBuyListTest, BottomButtonsRefuseTheLockedStoneAndEquipOnTheBagFace)
{
    Store stone = Goods(1, 30);
    stone.id = 1123;
    shop->m_isShopFace = true;
    popup->SetNeedInfo(&stone, nullptr, 0);
    popup->ShowBuyList(&stone, true, true);
    EXPECT_TRUE(Click(kPopup + ".bgbuygroup.btnbuy"));
    ASSERT_NE(nullptr, LastMessage());
    EXPECT_EQ("ui1014", LastMessage()->text);
    EXPECT_FALSE(Click(kPopup + ".bgbuygroup.btnsend")) << "the locked message takes no further step";
    EXPECT_TRUE(g_buy_for_friend);

    const Store goods = Goods(2);
    popup->ShowBuyList(&goods, false, true);
    StopClipOnFrame(Clip(kPopup + ".bgbuygroup.btnsend.bgbuy"), 2);
    EXPECT_TRUE(Click(kPopup + ".bgbuygroup.btnsend"));
    EXPECT_FALSE(popup->IsShow());

    // On the bag face the entry of the popup's cell goes on the viewed fish.
    shop->m_isShopFace = false;
    shop->m_viewFishGuid = 0x480A00000005ULL;
    GameRoomUserItem entry;
    entry.m_item = new Item();
    entry.m_item->m_protoId = 950;
    entry.m_item->SetGUID(0x4000000123ULL);
    std::vector<GameRoomUserItem*>& bag = shop->m_bagItems[shop->m_curTab];
    bag.assign(6, nullptr);
    bag.push_back(&entry);
    popup->SetNeedInfo(nullptr, &entry, 6);
    EXPECT_TRUE(Click(kPopup + ".bgbuygroup.btnbuy"));
    const std::vector<std::string> equips = Bodies(90);
    ASSERT_EQ(1u, equips.size());
    uint64_t equipped = 0;
    ASSERT_GE(equips[0].size(), 13u);
    std::memcpy(&equipped, equips[0].data() + equips[0].size() - 13, sizeof equipped);
    EXPECT_EQ(0x4000000123ULL, equipped);
    EXPECT_FALSE(g_buy_for_friend);
    shop->m_bagItems.clear();
}

// Who may receive goods: an article by its send type's level (level number 0: nobody), a bag item
// by its binding flags (a coupon: the send-type-0 level; another item: every mutual friend; other
// flags: nobody).
TEST_F(DlgShopBuyListTest, ReceiversFollowTheSendTypesIntimacyAndTheBindingFlags)
{
    Friends({{"20001", "Finn", true, 50, true},
             {"20002", "Mira", true, 150, true},
             {"20003", "Olm", false, 900, true},
             {"20004", "Kai", true, 400, false}});
    const struct {
        int sendType;
        std::vector<std::string> ids;
    } articles[] = {
        {0, {"20001", "20002", "20004"}}, // level 1: threshold 0
        {1, {"20002", "20004"}},          // level 2: 100
        {2, {}},                          // level number 0
        {3, {"20004"}},                   // level 3: 300
    };
    for (const auto& a : articles) {
        EXPECT_EQ(int(a.ids.size()), popup->GetFriendNumOfIntimacySatifiedWith(a.sendType)) << a.sendType;
        EXPECT_EQ(a.ids, CandidateIds()) << a.sendType;
    }
    EXPECT_EQ(0, popup->GetFriendNumOfIntimacySatifiedWith(-1));
    EXPECT_EQ(std::vector<std::string>{"20004"}, CandidateIds()) << "a negative type leaves the candidates";

    const struct {
        uint32_t proto;
        uint8_t flags;
        uint32_t guild;
        bool can;
        size_t receivers;
    } items[] = {
        {kCouponProto, 0, 0, true, 3}, // coupon: send type 0's level (threshold 0)
        {950, 0, 0, true, 3},          // not a coupon: no threshold
        {950, 2, 0, true, 3},
        {950, 2, 9, false, 0},         // friend flags naming a guild
        {950, 32, 0, false, 0},        // other flags only
        {950, 4, 0, true, 0},          // guild-bound to no guild
        {950, 4, 9, true, 0},          // another guild: its members come with its details
    };
    for (const auto& i : items) {
        GameRoomUserItem entry;
        entry.m_item = new Item();
        entry.m_item->m_protoId = int32_t(i.proto);
        entry.m_flags = i.flags;
        entry.m_guildId = i.guild;
        EXPECT_EQ(i.can, popup->CanSendItem(&entry)) << int(i.flags);
        EXPECT_EQ(i.receivers, CandidateIds().size()) << int(i.flags);
    }
    EXPECT_FALSE(popup->CanSendItem(nullptr));
    GameRoomUserItem entry;
    Store goods = Goods(1);
    EXPECT_EQ(1, DlgShopBuyList::GetGoodsSendType(&goods, nullptr));
    goods.goodsKind[0] = 1;
    EXPECT_EQ(3, DlgShopBuyList::GetGoodsSendType(&goods, nullptr));
    goods.goodsId[0] = int32_t(kCouponProto);
    EXPECT_EQ(0, DlgShopBuyList::GetGoodsSendType(&goods, nullptr));
    EXPECT_EQ(-1, DlgShopBuyList::GetGoodsSendType(nullptr, &entry)) << "an entry without an item";
    EXPECT_EQ(-1, DlgShopBuyList::GetGoodsSendType(nullptr, nullptr));
}

// A guild-bound item of the player's own guild lists its members but the player, each a member
// for at least seven days (six days and a second count as seven); the debug switch lists them all.
// The six-day member sits well short of the boundary: the screen reads the clock after the test does.
// The details of another guild fill the list on the next frame.
TEST_F(DlgShopBuyListTest, GuildMembersOfSevenDaysReceiveGuildBoundItems)
{
    GUILD own;
    own.id = 9;
    own.name = "Reefers";
    vkrn::GuildCacheManager::instance()->UpdateGuild(own);
    session->m_client.GetCurUser().SetGuildId(9);
    const long now = long(std::time(nullptr));
    std::map<_UserId, vkrn::User> members;
    const struct {
        const char* id;
        long joined;
    } joins[] = {{"10001", 0}, {"20001", 6 * 86400 + 1}, {"20002", 6 * 86400 - 30}, {"20003", 30 * 86400}};
    for (const auto& j : joins) {
        GuildMemberInfo info;
        info.member.join_time = int32_t(now - j.joined);
        info.basic.m_name = j.id;
        vkrn::User user;
        user = info;
        user.m_userId = j.id;
        members[_UserId(j.id)] = user;
    }
    GameRoomUserItem entry;
    entry.m_item = new Item();
    entry.m_item->m_protoId = 950;
    entry.m_flags = 4;
    entry.m_guildId = 12;
    shop->m_isShopFace = false;
    popup->SetNeedInfo(nullptr, &entry, 0);
    popup->ShowDlgSend(0);
    EXPECT_TRUE(CandidateIds().empty());

    GUILD other;
    other.id = 12;
    other.name = "Kelp";
    popup->SetItemBindGuildMembers(other, members);
    EXPECT_EQ((std::vector<std::string>{"20001", "20003"}), CandidateIds());
    EXPECT_TRUE(popup->m_bRebuildPending);
    EXPECT_EQ("ui919", Text(kPanel + ".txtfirendorhome"));
    EXPECT_EQ("Kelp", Text(kPanel + ".txtfamily"));
    popup->Update(33);
    EXPECT_FALSE(popup->m_bRebuildPending);
    EXPECT_EQ("20001", Text(kPanel + ".listfriend.bg01.txtname"));
    EXPECT_EQ("20003", Text(kPanel + ".listfriend.bg02.txtname"));
    EXPECT_FALSE(popup->m_friendPanel.rows[2].m_pClip->m_visible);

    g_disable_judge_guild_member_days = true;
    popup->SetItemBindGuildMembers(other, members);
    EXPECT_EQ(3u, CandidateIds().size()) << "every member but the player";
    other.id = 13;
    popup->SetItemBindGuildMembers(other, {});
    EXPECT_EQ(3u, CandidateIds().size()) << "details of a guild the item is not bound to change nothing";
}

// Switching from the message to the title input stores the message and moves the edit box to the
// title with its limit; an edit ended on the keyboard is taken over on the next frame.
TEST_F(DlgShopBuyListTest, EditingStoresEachFieldWhenTheOtherIsChosenOrTheKeyboardEndsIt)
{
    const Store goods = Goods(1);
    OpenGiftFormFor(goods);
    ASSERT_TRUE(Visible(kForm));
    DlgShopBuyList::_st_send_info& form = popup->m_sendInfo;
    ASSERT_NE(nullptr, form.editBox);
    EXPECT_EQ("ui1169", form.title);
    EXPECT_TRUE(Click(kForm + ".btninput"));
    EXPECT_TRUE(form.editBox->IsActive());
    EXPECT_EQ(60, form.editBox->GetMaxLen());
    EXPECT_EQ("", Text(kForm + ".txtinfo")) << "the box covers the field while it is edited";
    form.editBox->SetValue("See you at the reef");
    EXPECT_TRUE(Click(kForm + ".btninput01"));
    EXPECT_EQ("See you at the reef", form.message);
    EXPECT_EQ("See you at the reef", Text(kForm + ".txtinfo"));
    EXPECT_TRUE(form.editBox->IsActive());
    EXPECT_EQ(18, form.editBox->GetMaxLen());
    EXPECT_EQ(Clip(kForm + ".txttitle01"), form.editTarget);

    form.editBox->SetValue("Hi");
    form.editBox->SetEditEnded();
    popup->Update(33);
    EXPECT_EQ("Hi", form.title);
    EXPECT_FALSE(form.editBox->IsActive());
    EXPECT_EQ("Hi", Text(kForm + ".txttitle01"));
}

// The form closed mid-edit lets the keyboard go: no hidden box keeps it. While the box is open the
// field shows what is typed, since no system text view is drawn over the picture.
TEST_F(DlgShopBuyListTest, ClosingTheFormEndsTheOpenEditAndTheFieldShowsTheTypedText)
{
    const Store goods = Goods(1);
    for (const char* closer : {"btnok", "back"}) {
        OpenGiftFormFor(goods);
        ASSERT_TRUE(Visible(kForm)) << closer;
        DlgShopBuyList::_st_send_info& form = popup->m_sendInfo;
        EXPECT_TRUE(Click(kForm + ".btninput"));
        ASSERT_TRUE(form.editBox->IsActive());
        form.editBox->ShowTypedText("Fair tides");
        popup->Update(33);
        EXPECT_EQ("Fair tides", Text(kForm + ".txtinfo")) << closer;
        if (std::string(closer) == "back")
            popup->OnClickCommonBack();
        else
            EXPECT_TRUE(Click(kForm + "." + closer));
        EXPECT_FALSE(popup->IsShow()) << closer;
        EXPECT_FALSE(form.editBox->IsActive()) << closer;
        EXPECT_EQ(nullptr, CCustomControl::GetActiveControl()) << closer;
    }
}

// A bag item with an expiry shows its days left, rounded up; the message naming the item keeps to
// 511 bytes however long the name.
TEST_F(DlgShopBuyListTest, TheFormShowsTheDaysLeftAndKeepsTheMessageTo511Bytes)
{
    String_Item longName;
    longName.id = 78;
    longName.text = std::string(600, 'k');
    tables.Add(longName);
    ItemPrototype proto;
    proto.id = 951;
    proto.kind = 7;
    proto.subKind = 2;
    proto.nameId = 78;
    tables.Add(proto);
    GameRoomUserItem entry;
    entry.m_item = new Item();
    entry.m_item->m_protoId = 951;
    entry.m_value64 = uint64_t(std::time(nullptr) + 2 * 86400 + 600);
    shop->m_isShopFace = false;
    popup->SetNeedInfo(nullptr, &entry, 0);
    popup->ShowDlgSend(0);
    EXPECT_EQ("3 days", Text(kForm + ".txtitem01"));
    EXPECT_EQ(511u, popup->m_sendInfo.message.size());
    EXPECT_EQ(0u, popup->m_sendInfo.message.rfind("A gift: kkk", 0));
}

// More than five receivers show the scroll bar, and its thumb follows the list as it moves; five
// or fewer show none.
TEST_F(DlgShopBuyListTest, TheReceiversScrollBarShowsPastFiveAndFollowsTheList)
{
    const Store goods = Goods(1);
    const std::string thumb = kPanel + ".bgScrollbargroup.bgScrollbar";
    for (int count : {5, 7}) {
        std::vector<Friend> friends;
        std::vector<std::string> ids(static_cast<size_t>(count));
        for (int n = 0; n < count; ++n) {
            ids[size_t(n)] = std::to_string(20001 + n);
            friends.push_back({ids[size_t(n)].c_str(), "Finn", true, 150, true});
        }
        Friends(friends);
        ASSERT_EQ(count, popup->GetFriendNumOfIntimacySatifiedWith(1));
        OpenGiftFormFor(goods);
        ASSERT_TRUE(Visible(kForm));
        EXPECT_EQ(count > 5, Visible(kPanel + ".bgScrollbargroup")) << count;
        if (count <= 5)
            continue;
        const float start = GetClipMember(Clip(thumb), "_x");
        popup->m_friendBook.SetAnimPosForMove(-150.0f, 33);
        popup->m_friendBook.UpdateScrollBarPos();
        EXPECT_GT(GetClipMember(Clip(thumb), "_x"), start + 1.0f) << "the thumb stays where the list began";
    }
}

// Sending: nothing without a receiver; a chosen friend gets packet 151 for the goods' id with the
// option-0 price checked (the coupon's percent applied) and the receiver's id cut to 11 bytes; a
// bag item goes as kind 0 with its object id and guild mark.
TEST_F(DlgShopBuyListTest, AGiftGoesToTheChosenReceiverAsOnePacket)
{
    Friends({{"20001234567", "Finn", true, 150, true}, {"20002", "Mira", true, 50, false}});
    testkit::FillBag(*game, {{kCouponProto, 1}});
    session->m_client.GetCurUser().m_currency2 = 85;
    const Store goods = Goods(1);
    EXPECT_EQ(2, popup->GetFriendNumOfIntimacySatifiedWith(0));
    shop->m_isShopFace = true;
    popup->SetNeedInfo(&goods, nullptr, 0);
    popup->OnClickedSend(nullptr);
    ASSERT_TRUE(Visible(kPopup + ".list02")) << "option 0 and the coupon";
    EXPECT_TRUE(Click(kPopup + ".list02.btnbuy"));
    ASSERT_TRUE(Visible(kForm));
    EXPECT_TRUE(Click(kForm + ".btneditor"));
    EXPECT_EQ(0, Sent(151)) << "no receiver chosen";

    fplayer::character* slot = Clip(kPanel + ".listfriend.bg01.bgItem");
    RoradeVO::Cursor cursor;
    cursor.x = DlgBase::GetChrSwfX(slot) + 5;
    cursor.y = DlgBase::GetChrSwfY(slot) + 5;
    popup->OnClickedFriendList(0, cursor);
    EXPECT_EQ("Finn", Text(kForm + ".txtname01"));
    EXPECT_EQ(1, slot->get_current_frame());
    EXPECT_EQ(2, Clip(kPanel + ".listfriend.bg02.bgItem")->get_current_frame()) << "an offline friend";
    EXPECT_TRUE(Click(kForm + ".btneditor"));
    ASSERT_EQ(1, Sent(151));
    EXPECT_EQ(testkit::BodyWriter()
                  .i32(1)
                  .u32(kGoodsId)
                  .u32(150)
                  .userId("20001234567")
                  .text("ui1169")
                  .text("A gift: Coral crown")
                  .i32(0)
                  .i32(0)
                  .u32(50)
                  .u32(kCouponProto)
                  .u32(1)
                  .u8(0)
                  .str(),
              Bodies(151)[0]);
    EXPECT_FALSE(popup->IsShow());

    // Money short for the gift's price: the money check answers and nothing is sent.
    session->m_client.GetCurUser().m_currency2 = 10;
    popup->OnClickedSend(nullptr);
    EXPECT_TRUE(Click(kPopup + ".list01.btnbuy"));
    popup->OnClickedFriendList(0, cursor);
    EXPECT_TRUE(Click(kForm + ".btneditor"));
    EXPECT_EQ(1, Sent(151));
    EXPECT_NE(nullptr, LastMessage());

    GameRoomUserItem entry;
    entry.m_item = new Item();
    entry.m_item->m_protoId = 950;
    entry.m_item->SetGUID(0x77);
    entry.m_flags = 2;
    shop->m_isShopFace = false;
    ASSERT_TRUE(popup->CanSendItem(&entry));
    popup->SetNeedInfo(nullptr, &entry, 0);
    popup->OnClickedSend(nullptr);
    EXPECT_EQ("ui237", Text(kForm + ".txtitem01")) << "no expiry";
    EXPECT_EQ("Pearl", Text(kForm + ".txtitem"));
    popup->OnClickedFriendList(0, cursor);
    EXPECT_TRUE(Click(kForm + ".btneditor"));
    ASSERT_EQ(2, Sent(151));
    EXPECT_EQ(testkit::BodyWriter()
                  .i32(0)
                  .u32(0x77)
                  .u32(150)
                  .userId("20001234567")
                  .text("ui1169")
                  .text("A gift: Pearl")
                  .i32(0)
                  .i32(0)
                  .u32(0)
                  .u32(0)
                  .u32(1)
                  .u8(0)
                  .str(),
              Bodies(151)[1]);
}

// A client started after another in the same process buys for the player: a gift the last
// client was choosing stays with that client.
TEST(ShopGiftFlagTest, AStartingClientBuysForThePlayerWhateverTheLastClientWasGiving)
{
    g_buy_for_friend = true;
    auto game = std::make_unique<Game>(nullptr, nullptr);
    EXPECT_FALSE(g_buy_for_friend);
}

} // namespace buy_list_test
