// The account's items as the game server sends them: the members' lists, the game's copy of
// the local player's, auras, purchases, deletions, selections and the capacity reply.
#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace accountitems {

using testkit::BodyWriter;

// One account item record: the item (version 2), then the unused and the item's 64-bit values.
std::string ItemRecord(int32_t protoId, int32_t count, uint64_t value = 0)
{
    PlayerItems item;
    std::strcpy(item.name, "10001");
    item.values[0] = count;
    item.values[1] = protoId;
    item.values[5] = 6;
    item.extra[1] = 11;
    return testkit::WritePlayerItemsBody(item, 2) + BodyWriter().put(uint64_t(0)).put(value).str();
}

std::string Items(const char* id, bool replace, const std::vector<std::string>& records)
{
    BodyWriter w;
    w.userId(id).i32(int32_t(records.size())).u8(replace ? 1 : 0);
    for (const std::string& r : records) w.raw(r);
    return w.str();
}

template <class D>
class Shown : public D {
public:
    using D::D;
    bool IsShow() override { return true; }
};
using ShownShop = Shown<DlgChestShop>;

class AccountItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        for (uint32_t id : {372u, 382u, 500u, 501u}) {
            ItemPrototype proto;
            proto.id = id;
            DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&proto);
        }
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        UIWaitMgr::newInstance();
        session->m_sendTap = [this](const INetPacket& p) {
            sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
        };
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_aquariumRoom.AddUser(User("10001"));
        session->m_aquariumRoom.AddUser(User("20002"));
        self = game->GetCurUser();
        other = session->m_aquariumRoom.GetGameRoomUser(_UserId("20002"));
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGameSession>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<LGM>();
        delete game;
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    static vkrn::User User(const char* id)
    {
        vkrn::User u;
        u.m_userId = id;
        return u;
    }
    static std::vector<int> Protos(const std::vector<GameRoomUserItem*>& items)
    {
        std::vector<int> ids;
        for (const GameRoomUserItem* e : items) ids.push_back(e && e->m_item ? e->m_item->m_protoId : -1);
        return ids;
    }

    testkit::UiStrings strings{1100};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    GameRoomUser* self = nullptr;
    GameRoomUser* other = nullptr;
    std::vector<testkit::SentPacket> sent;
};

// The game's bag list and auras point into the local record's items: when that record is emptied
// for another account, or replaced, they go with it instead of pointing at freed items.
TEST_F(AccountItemsTest, TheGamesBagCopyGoesWhenTheLocalRecordIsResetOrReplaced)
{
    ASSERT_NE(nullptr, self);
    Receive(87, Items("10001", false, {ItemRecord(500, 2), ItemRecord(372, 1)}));
    ASSERT_EQ(2u, game->m_bagItems.size());
    ASSERT_TRUE(game->m_auraOwned[0]);
    session->m_client.GetCurUser().m_userId = "30003";
    session->m_aquariumRoom.AddUser(User("30003"));
    ASSERT_EQ(self, game->GetCurUser());
    EXPECT_TRUE(self->m_items.empty());
    EXPECT_TRUE(game->m_bagItems.empty());
    EXPECT_FALSE(game->m_auraOwned[0]);
    EXPECT_EQ(nullptr, game->m_auraItems[0]);

    Receive(87, Items("30003", false, {ItemRecord(500, 2)}));
    ASSERT_EQ(1u, game->m_bagItems.size());
    // The room lists the record; it leaves the room's list before it goes.
    session->m_aquariumRoom.Reset();
    game->SetCurUser(new GameRoomUser());
    EXPECT_TRUE(game->m_bagItems.empty());
}

TEST_F(AccountItemsTest, TheLocalPlayersItemsReachTheGameWithTheirAuras)
{
    ASSERT_NE(nullptr, self);
    Receive(87, Items("10001", false, {ItemRecord(500, 2, 77), ItemRecord(372, 1), ItemRecord(999, 1), ItemRecord(382, 1)}));
    EXPECT_EQ((std::vector<int>{500, 372, 382}), Protos(self->m_items));  // 999 has no prototype
    EXPECT_EQ(2, self->m_items[0]->m_count);
    EXPECT_EQ(77u, self->m_items[0]->m_value64);
    EXPECT_EQ(6, self->m_items[0]->m_value1);
    EXPECT_EQ(11, self->m_items[0]->m_value2);
    EXPECT_EQ(self->m_items, game->m_bagItems);
    EXPECT_TRUE(game->m_auraOwned[0]);
    EXPECT_TRUE(game->m_auraOwned[1]);
    EXPECT_EQ(self->m_items[1], game->m_auraItems[0]);

    // A repeated id replaces its item in place; the list keeps its order.
    Receive(87, Items("10001", false, {ItemRecord(500, 9, 78)}));
    EXPECT_EQ((std::vector<int>{500, 372, 382}), Protos(self->m_items));
    EXPECT_EQ(9, self->m_items[0]->m_count);
    EXPECT_EQ(78u, self->m_items[0]->m_value64);

    // The replace flag clears the list even with no records.
    Receive(87, Items("10001", true, {}));
    EXPECT_TRUE(self->m_items.empty());
    EXPECT_TRUE(game->m_bagItems.empty());
    EXPECT_FALSE(game->m_auraOwned[0]);
    EXPECT_EQ(nullptr, game->m_auraItems[0]);
}

// Another member's items stay with that member: the game's list never points into them, so the
// member leaving leaves nothing behind.
TEST_F(AccountItemsTest, AnotherMembersItemsNeverReachTheGame)
{
    ASSERT_NE(nullptr, other);
    Receive(87, Items("10001", false, {ItemRecord(500, 1)}));
    Receive(87, Items("20002", false, {ItemRecord(372, 1), ItemRecord(501, 1)}));
    EXPECT_EQ((std::vector<int>{372, 501}), Protos(other->m_items));
    EXPECT_EQ(self->m_items, game->m_bagItems);
    EXPECT_FALSE(game->m_auraOwned[0]);
    session->m_aquariumRoom.RemoveUser(User("20002"));
    EXPECT_EQ((std::vector<int>{500}), Protos(game->m_bagItems));
    // A stranger's items are dropped.
    Receive(87, Items("30003", false, {ItemRecord(500, 1)}));
    EXPECT_EQ(1u, game->m_bagItems.size());
}

TEST_F(AccountItemsTest, ADeletionRemovesTheItemOfThatId)
{
    Receive(87, Items("10001", false, {ItemRecord(500, 1), ItemRecord(372, 1)}));
    Receive(124, BodyWriter().u8(0).userId("10001").i32(500).str());
    EXPECT_EQ(2u, self->m_items.size());
    Receive(124, BodyWriter().u8(1).userId("10001").i32(372).str());
    EXPECT_EQ((std::vector<int>{500}), Protos(self->m_items));
    EXPECT_EQ(self->m_items, game->m_bagItems);
    EXPECT_FALSE(game->m_auraOwned[0]);
}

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

// The hero's bank arrives only with a hero; the old merchant's list is read whole, however many
// entries it announces.
TEST_F(AccountItemsTest, TheBankNeedsTheHeroAndTheMerchantListIsBounded)
{
    Receive(814, BodyWriter().i32(250).u8(0).str());
    session->SetHero(std::make_unique<Hero>(0xC80A));
    Receive(814, BodyWriter().i32(250).u8(0).str());
    EXPECT_EQ(250, session->GetHero()->GetItemStorage()->GetBankValue());
    Receive(789, BodyWriter().i32(0x7FFFFFFF).i32(3).put(uint64_t(1)).i32(0).str());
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

TEST_F(AccountItemsTest, ItemRequestsCarryTheirFields)
{
    const struct {
        std::function<void()> send;
        uint16_t code;
        std::string body;
    } rows[] = {
        {[&] { session->SendEquipAccountItems("10001", 3, 0x400000009ULL, 2, true); }, 90,
         BodyWriter().userId("10001").u32(3).put(uint64_t(0x400000009ULL)).u32(2).u8(1).str()},
        {[&] { session->SendAddAccountAquariumCap("10001", 1, 30, 5); }, 96,
         BodyWriter().userId("10001").i32(1).i32(30).i32(5).str()},
        {[&] { session->SendAccountDeleteItem(500); }, 123, BodyWriter().u32(500).str()},
        {[&] { session->SendUseAccountItems("10001", 316); }, 141, BodyWriter().userId("10001").u32(316).str()},
        {[&] { session->SendGetGuildUpgradeActivity(); }, 145, ""},
        {[&] { session->SendUseProductSkill(8); }, 166, BodyWriter().u32(8).str()},
        {[&] { session->SendAccountSendItem(1, 4, "20002", 2, 0, 90, 3, "hi", "yo", 0, 1, true); }, 151,
         BodyWriter().i32(1).u32(4).u32(2).userId("20002").text("hi").text("yo").i32(0).i32(0).u32(90).u32(3).u32(1)
             .u8(1).str()},
    };
    for (const auto& row : rows) {
        sent.clear();
        row.send();
        ASSERT_EQ(1u, sent.size()) << row.code;
        EXPECT_EQ(row.code, sent[0].code);
        EXPECT_EQ(row.body, sent[0].body) << row.code;
    }
}

} // namespace accountitems
