// The item shop through a lobby movie of its clips: tab layouts, goods pages from the game server,
// locating a goods, the input gates, and the shop's cells and day counts.
#include "Game/game/TuitionParser.h"
#include "Game/menu/DlgChestShop.h"

#include "Game/menu/DlgShopBuyList.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/ItemRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/menu/ShopItemNames.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "Game/strings/StringManager.h"

#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/BagItems.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/EnvGuard.h"
#include "support/LobbyScreenFixture.h"
#include "support/NewcomerTasks.h"
#include "support/TableRows.h"
#include "support/UiSoundTable.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/GuildCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace chest_shop_test {

const std::string kShop = "moduleshop";

std::string Numbered(const std::string& base, int n)
{
    char name[96];
    std::snprintf(name, sizeof name, "%s%02d", base.c_str(), n);
    return name;
}

std::string ShopMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kShop, 0, 0, 960, 640);
    const struct {
        const char* layout;
        int buttons;
    } layouts[] = {{"bgtabseven", 7}, {"bgtabeight", 8}, {"bgtabfive", 6}};
    for (const auto& l : layouts)
        for (int n = 1; n <= l.buttons; ++n) {
            const std::string b = Numbered(kShop + "." + l.layout + ".btnshoptab", n);
            m.Box(b, 100 * n, 20, 100 * n + 90, 60, 2).Text(b + ".text", 100 * n, 20);
        }
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 2; ++c) {
            const std::string cell = Numbered(Numbered(kShop + ".bgshopgroup.bgshopitem", r) + ".bgshop", c);
            const int x = 300 + 200 * (c - 1), y = 100 + 120 * (r - 1);
            m.Box(cell, x, y, x + 190, y + 110);
            m.Box(cell + ".btnshop", x, y, x + 190, y + 110).Box(cell + ".displaycallback", x, y, x + 60, y + 60);
            m.Text(cell + ".txtname", x, y + 70).Text(cell + ".txtprice", x, y + 90);
            m.Text(cell + ".textdate", x + 100, y + 70).Text(cell + ".txtattribute", x + 100, y + 80);
            m.Box(cell + ".bgbloodgroup", x, y + 60, x + 60, y + 70).Text(cell + ".bgbloodgroup.text", x, y + 60);
            m.Box(cell + ".btn01", x + 150, y, x + 190, y + 20, 3).Box(cell + ".blaze", x, y, x + 4, y + 4);
            for (const char* light : {"light", "bgshop", "bgdianjixuan", "bgdianji"})
                m.Box(cell + "." + light, x, y, x + 2, y + 2);
            m.Text(cell + ".txtcostprice", x, y + 100).Box(cell + ".bgottom01", x, y, x + 2, y + 2, 2);
            m.Box(cell + ".bgottom02", x, y, x + 2, y + 2, 2).Box(cell + ".bgmoney01", x, y, x + 2, y + 2, 2);
            m.Box(cell + ".bgmoney02", x, y, x + 2, y + 2, 2).Box(cell + ".bgv", x, y, x + 2, y + 2);
            m.Box(cell + ".bglabel", x, y, x + 2, y + 2, 2).Text(cell + ".txtlabel", x + 10, y);
            m.Box(cell + ".bglvlimit", x, y, x + 2, y + 2).Text(cell + ".txtlvlimit", x + 20, y);
            m.Text(cell + ".txtprepaidbuy", x + 30, y).Box(cell + ".animebuy", x, y, x + 2, y + 2, 4);
        }
    m.Box(kShop + ".btnscroll", 300, 100, 700, 340).Box(kShop + ".bgScrollbargroup.btnBar", 710, 100, 720, 120);
    for (const char* button : {"modelshow.btn01", "modelshow.btn02", "modelshow.btnclear", "btnshopchest", "bgshop.btn"})
        m.Box(kShop + "." + button, 20, 500, 120, 540, 3);
    m.Text(kShop + ".modelshow.btn01.text", 20, 500).Text(kShop + ".modelshow.btn02.text", 20, 500);
    m.Text(kShop + ".bgfishattribute.txthp", 20, 440).Text(kShop + ".bgfishattribute.txtspeed", 140, 440);
    m.Text(kShop + ".txtiintroduce", 20, 460);
    // The gift form of the buy list, which the give buttons open.
    m.Box("modelshopbuy", 600, 100, 900, 430).Box("modelshopbuy.bgsendgroup", 200, 100, 760, 400);
    m.Box(kShop + ".modelshow.displaycallback", 20, 100, 260, 400);
    m.Box(kShop + ".btnviewmodel", 30, 126, 270, 376);
    for (int star = 1; star <= 2; ++star) {
        const std::string slot = Numbered(kShop + ".bgstargroup.bgstar", star);
        m.Box(slot + ".bgstar01", 20 * star, 600, 20 * star + 8, 610);
        m.Box(slot + ".bgstar02", 20 * star, 600, 20 * star + 16, 610);
        m.Box(slot + ".bgstar", 20 * star, 600, 20 * star + 18, 612, 5);
    }
    m.Text(kShop + ".bgtop.text", 20, 10).Text(kShop + ".txtinfo", 20, 420);
    m.Box(kShop + ".bgshow", 320, 180, 640, 460).Box(kShop + ".bgshow.btnCancel", 560, 190, 630, 230);
    m.Box(kShop + ".bgshow.btnCancel.animSure", 560, 190, 630, 230, 2).Text(kShop + ".bgshow.textname", 340, 250);
    m.Text(kShop + ".bgshow.text01", 340, 270).Text(kShop + ".bgshow.txttitle", 340, 190);
    return m.Bytes();
}

struct PageRequest {
    int32_t tab, first, last, tail;
    bool operator==(const PageRequest&) const = default;
};

Store Goods(uint32_t id, int kind = 2)
{
    Store s;
    s.id = id;
    s.goodsCount = 1;
    s.goodsKind[0] = kind;
    s.goodsId[0] = int32_t(id + 1000);
    return s;
}

std::vector<Store> GoodsRange(uint32_t from, uint32_t to)
{
    std::vector<Store> out;
    for (uint32_t id = from; id <= to; ++id)
        out.push_back(Goods(id));
    return out;
}

class DlgChestShopTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(2000);
        SetUpLobby(ShopMovie());
        shop = dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP));
        ASSERT_NE(nullptr, shop);
    }
    void TearDown() override
    {
        DlgChestShop::SHOP_TABLE_NUM = 7;
        _app_sale_channel = savedChannel;
        strings.reset();
        LobbyScreenFixture::TearDown();
    }
    std::vector<PageRequest> Pages() const
    {
        std::vector<PageRequest> out;
        for (const std::string& body : Bodies(84)) {
            PageRequest r{};
            if (body.size() == sizeof r)
                std::memcpy(&r, body.data(), sizeof r);
            out.push_back(r);
        }
        return out;
    }
    // The frames the shop runs between replies: each asks for at most one page.
    void Frames(int n)
    {
        for (int k = 0; k < n; ++k)
            shop->Update(33);
    }
    bool ShownTab(const std::string& path) { return Visible(kShop + "." + path); }
    int Frame(const std::string& path)
    {
        fplayer::character* clip = Clip(kShop + "." + path);
        return clip ? clip->get_current_frame() : -1;
    }
    std::string Cell(int k, const char* child)
    {
        return Numbered(Numbered("bgshopgroup.bgshopitem", k / 2 + 1) + ".bgshop", k % 2 + 1) + "." + child;
    }

    // The player's one friend, at this intimacy.
    void Friend(uint32_t intimacy)
    {
        FriendInfo_V3 info;
        info.m_user.m_userId = "20001";
        info.m_user.m_name = "Finn";
        info.m_realFriend = uint8_t(vkrn::User::RELATION_FRIEND);
        info.m_intimacy = intimacy;
        session->m_client.OnLobbyGetFriendListRet(0, {info}, {});
    }

    std::unique_ptr<testkit::UiStrings> strings;
    std::string savedChannel = _app_sale_channel;
    DlgChestShop* shop = nullptr;
};

// The shop's tab row follows whether fish are on sale and the sale channel; each button stands for
// its tab type in order.
TEST_F(DlgChestShopTest, TabLayoutsFollowTheFishOnSaleAndTheChannel)
{
    struct Case {
        bool fishOnSale;
        const char* channel;
        const char* layout;
        int firstButton;
        std::vector<int> tabs;
    };
    const Case cases[] = {
        {true, "unknown", "bgtabseven", 1, {1, 4, 3, 5, 7, 8, 2}},
        {false, "unknown", "bgtabeight", 2, {1, 4, 5, 7, 8, 2}},
        {true, "android_cm", "bgtabeight", 1, {1, 4, 3, 5, 7, 8, 2, 14}},
        {false, "android_cm", "bgtabseven", 1, {1, 4, 5, 7, 8, 2, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.channel + (c.fishOnSale ? " with fish" : " without fish"));
        _app_sale_channel = c.channel;
        DlgChestShop::SHOP_TABLE_NUM = std::string(c.channel) == "android_cm" ? 8 : 7;
        game->m_bShopTab3HasGoods = c.fishOnSale;
        shop->DisplayShop();
        ASSERT_EQ(c.tabs.size(), shop->m_tabs.size());
        EXPECT_TRUE(ShownTab(c.layout));
        EXPECT_FALSE(ShownTab(std::string(c.layout) == "bgtabseven" ? "bgtabeight" : "bgtabseven"));
        EXPECT_FALSE(ShownTab("bgtabfive"));
        for (size_t n = 0; n < c.tabs.size(); ++n) {
            const std::string button = Numbered(std::string(c.layout) + ".btnshoptab", c.firstButton + int(n));
            EXPECT_EQ(Clip(kShop + "." + button), shop->m_tabs[n].tab) << n;
            EXPECT_EQ(c.tabs[n], shop->CurTabOrder()[n]) << n;
        }
        if (c.firstButton == 2) {
            EXPECT_FALSE(ShownTab("bgtabeight.btnshoptab01"));
            EXPECT_FALSE(ShownTab("bgtabeight.btnshoptab08"));
        }
        EXPECT_EQ(1, shop->m_curTab);
        EXPECT_EQ(1, Frame(Numbered(std::string(c.layout) + ".btnshoptab", c.firstButton))) << "hot goods chosen";
        shop->Show(false);
    }
    game->m_bShopTab3HasGoods = 1;
    shop->DisplayChest();
    EXPECT_EQ(6u, shop->m_tabs.size());
    EXPECT_TRUE(ShownTab("bgtabfive"));
    EXPECT_FALSE(ShownTab("bgtabseven"));
    EXPECT_EQ(2, shop->m_curTab) << "the bag opens on all items";
}

// A VIP reminder that is due is given by the shop's frames too.
TEST_F(DlgChestShopTest, TheShopsFramesGiveADueVipReminder)
{
    game->m_bShowVipTip = true;
    shop->DisplayShop();
    Frames(1);
    EXPECT_FALSE(game->m_bShowVipTip);
}

// Opening the shop tells a player whose bag holds as many items as it can take; a bag with room,
// and the bag's own face, say nothing.
TEST_F(DlgChestShopTest, OpeningTheShopTellsOfAFullBag)
{
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, box);
    testkit::FillBag(*game, {{316, 1}, {462, 1}});
    const struct {
        int capacity;
        bool shopFace, told;
    } rows[] = {{3, true, false}, {2, true, true}, {1, true, true}, {2, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.capacity << (r.shopFace ? " shop" : " bag"));
        box->Clear();
        game->m_bagCapacity = r.capacity;
        if (r.shopFace)
            shop->DisplayShop();
        else
            shop->DisplayChest();
        const bool told = !box->GetQueue().empty() && box->GetQueue().back().text == "ui673";
        EXPECT_EQ(r.told, told);
        shop->Show(false);
    }
    testkit::EmptyBag(*game);
}

// Ten hot goods arrive in three pages, one request at a time; then nothing more is asked.
TEST_F(DlgChestShopTest, ATabPagesItsGoodsFourAtATimeUntilItsTotal)
{
    shop->DisplayShop();
    EXPECT_EQ(1, Sent(9)) << "the opening is logged";
    ASSERT_EQ(std::vector<PageRequest>({{1, 0, 3, 0}}), Pages());
    Frames(3);
    EXPECT_EQ(1u, Pages().size()) << "no second request before the reply";
    shop->ReceiverGoodsList(1, GoodsRange(1, 4), 10);
    Frames(3);
    shop->ReceiverGoodsList(1, GoodsRange(5, 8), 10);
    Frames(3);
    shop->ReceiverGoodsList(1, GoodsRange(9, 10), 10);
    Frames(5);
    EXPECT_EQ(std::vector<PageRequest>({{1, 0, 3, 0}, {1, 4, 7, 0}, {1, 8, 11, 0}}), Pages());
    ASSERT_EQ(10u, shop->m_goodsCache[1].size());
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(k, shop->m_goodsCache[1][size_t(k)].index);
    EXPECT_TRUE(shop->m_cells[0].items[0].IsEnable());
    EXPECT_EQ(1u, session->m_stores.count(5)) << "later pages also go to the session's map";
}

// A page repeating cached goods adds nothing and ends the tab's paging for this opening, instead of
// asking again every frame; a new opening starts over.
TEST_F(DlgChestShopTest, APageWithoutNewGoodsEndsThePaging)
{
    shop->DisplayShop();
    shop->ReceiverGoodsList(1, GoodsRange(1, 4), 10);
    Frames(1);
    shop->ReceiverGoodsList(1, {Goods(3), Goods(4), Goods(5)}, 10);
    ASSERT_EQ(5u, shop->m_goodsCache[1].size()) << "a repeated store id is not duplicated";
    EXPECT_EQ(4, shop->m_goodsCache[1][4].index);
    Frames(1);
    EXPECT_EQ((PageRequest{1, 5, 8, 0}), Pages().back());
    shop->ReceiverGoodsList(1, {Goods(2), Goods(5)}, 10);
    const size_t asked = Pages().size();
    Frames(10);
    EXPECT_EQ(asked, Pages().size());
    EXPECT_EQ(5u, shop->m_goodsCache[1].size());

    shop->Show(false);
    shop->DisplayShop();
    EXPECT_EQ((PageRequest{1, 0, 3, 0}), Pages().back());
}

// A cell counts goods sold several at once; goods sold singly show no count.
TEST_F(DlgChestShopTest, CellsShowTheQuantityOfGoodsSoldSeveralAtOnce)
{
    shop->DisplayShop();
    std::vector<Store> page = GoodsRange(1, 4);
    page[0].goodsAmount[0] = 1;
    page[1].goodsAmount[0] = 5;
    page[2].goodsAmount[0] = 1200;
    shop->ReceiverGoodsList(1, page, 4);
    EXPECT_EQ("", Text(kShop + "." + Cell(0, "textdate")));
    EXPECT_EQ("x5", Text(kShop + "." + Cell(1, "textdate")));
    EXPECT_EQ("x1,200", Text(kShop + "." + Cell(2, "textdate")));
    EXPECT_EQ("", Text(kShop + "." + Cell(3, "textdate")));
}

// Replies for tabs the shop has no room for are dropped; a total beyond any shop is capped.
TEST_F(DlgChestShopTest, RepliesOutsideTheTabsAreIgnoredAndTotalsCapped)
{
    shop->DisplayShop();
    for (int tab : {0, 17, -1, 1000}) {
        shop->ReceiverGoodsList(tab, GoodsRange(1, 4), 10);
        EXPECT_TRUE(shop->m_goodsCache.empty()) << tab;
    }
    shop->ReceiverGoodsList(1, GoodsRange(1, 4), 2000000000);
    EXPECT_EQ(DlgChestShop::kMaxTabGoods, shop->m_goodsTotal[1]);
    shop->ReceiverGoodsList(4, GoodsRange(1, 4), -5);
    EXPECT_EQ(0, shop->m_goodsTotal[4]);
    EXPECT_TRUE(shop->m_goodsCache[4].empty());
}

// A tab without goods shows one empty cell; a fish-tab total of 0 removes the fish tab from the next
// opening.
TEST_F(DlgChestShopTest, AnEmptyTabShowsOneEmptyCellAndAnEmptyFishTabGoes)
{
    game->m_bShopTab3HasGoods = 1;
    shop->DisplayShop(4);
    shop->ReceiverGoodsList(4, {}, 0);
    EXPECT_TRUE(Visible(kShop + "." + Cell(0, "").substr(0, Cell(0, "").size() - 1)));
    EXPECT_FALSE(shop->m_cells[0].items[0].IsEnable());
    EXPECT_FALSE(shop->m_cells[0].items[1].IsEnable());
    ASSERT_EQ(7u, shop->m_tabs.size());

    shop->ReceiverGoodsList(3, {}, 0);
    EXPECT_EQ(0, game->m_bShopTab3HasGoods);
    shop->Show(false);
    shop->DisplayShop();
    EXPECT_EQ(6u, shop->m_tabs.size());
}

TEST_F(DlgChestShopTest, LocatingPutsTheFoundGoodsOnTheFirstTwoRows)
{
    struct Case {
        int found, count, first;
    };
    for (const Case& c : {Case{9, 10, 6}, Case{3, 10, 2}, Case{2, 3, 0}, Case{0, 1, 0}, Case{5, 6, 2}})
        EXPECT_EQ(c.first, DlgChestShop::LocateFirstIndex(c.found, c.count)) << c.found << " of " << c.count;

    // Another screen asks for store 9 on the hot tab: found once its page arrives.
    shop->SetTarLocateStore(9, 1);
    shop->DisplayShop();
    EXPECT_TRUE(shop->m_locateStore);
    shop->ReceiverGoodsList(1, GoodsRange(1, 4), 10);
    EXPECT_TRUE(shop->m_locateStore) << "not there yet";
    shop->ReceiverGoodsList(1, GoodsRange(5, 8), 10);
    shop->ReceiverGoodsList(1, GoodsRange(9, 10), 10);
    EXPECT_FALSE(shop->m_locateStore);

    // Not on the tab at all: dropped once the tab is complete.
    shop->SetLocateInfo(true, 0, 1, true, 77);
    shop->LocateSpecialItem();
    EXPECT_FALSE(shop->m_locateStore);
}

TEST_F(DlgChestShopTest, ABagTargetOfThreeOpensAllItemsAndLocatesNothing)
{
    shop->SetTarLocateItem(3, 5);
    shop->DisplayChest();
    EXPECT_FALSE(shop->m_isShopFace);
    EXPECT_EQ(2, shop->m_curTab);
    EXPECT_FALSE(shop->m_locateItem);
    shop->SetTarLocateItem(40, 5);
    shop->DisplayChest();
    EXPECT_EQ(5, shop->m_curTab);
    EXPECT_TRUE(shop->m_locateItem);
    EXPECT_EQ(40, shop->m_locateKey);
}

// Re-selecting the current tab changes nothing; RefreshCurPage draws it again.
TEST_F(DlgChestShopTest, ReselectingATabDoesNothingButARefreshRedraws)
{
    shop->DisplayShop();
    shop->ReceiverGoodsList(1, GoodsRange(1, 4), 4);
    const std::string name = kShop + "." + Cell(0, "txtname");
    RoradeVO::SetText(Clip(name), "scribbled", true);
    shop->SelectTab(1);
    EXPECT_EQ("scribbled", Text(name));
    shop->RefreshCurPage();
    EXPECT_NE("scribbled", Text(name));
    EXPECT_EQ(1, shop->m_curTab);
    EXPECT_TRUE(shop->m_cells[0].items[0].IsEnable());
}

// While a wait runs, a purchase or an item request is pending, touches are refused and the back
// action does nothing.
TEST_F(DlgChestShopTest, PendingRequestsBlockTouchesAndTheWayBack)
{
    shop->DisplayShop();
    fplayer::character* clear = Clip(kShop + ".modelshow.btnclear");
    ASSERT_NE(nullptr, clear);
    const RoradeVO::Cursor at;
    struct Case {
        const char* what;
        void (*block)(DlgChestShop&);
        void (*unblock)(DlgChestShop&);
    };
    const Case cases[] = {
        {"a server wait",
         [](DlgChestShop&) { UIWaitMgr::instance()->StartWait(89, 30000, "", nullptr, nullptr, nullptr, nullptr, false); },
         [](DlgChestShop&) { UIWaitMgr::instance()->CancelWait(89); }},
        {"a purchase", [](DlgChestShop& s) { s.m_buyState = 0; }, [](DlgChestShop& s) { s.m_buyState = 2; }},
        {"an item request", [](DlgChestShop& s) { s.m_itemRequestPending = true; },
         [](DlgChestShop& s) { s.m_itemRequestPending = false; }},
    };
    for (const Case& c : cases) {
        c.block(*shop);
        EXPECT_FALSE(shop->onPressed(nullptr, clear, 0, at)) << c.what;
        EXPECT_EQ(0, clear->get_current_frame()) << c.what;
        c.unblock(*shop);
        EXPECT_TRUE(shop->onPressed(nullptr, clear, 0, at)) << c.what;
        EXPECT_EQ(1, clear->get_current_frame()) << c.what;
        shop->onReleased(nullptr, clear, 0, at);
    }
    shop->m_buyState = 0;
    EXPECT_FALSE(shop->BackToLastDlg());
    EXPECT_TRUE(shop->IsShow());
    shop->FinishBuyArticle(0x6013);
    EXPECT_EQ(DlgChestShop::kBuyIdle, shop->m_buyState) << "a refused purchase frees the shop";
}

// The shop's cell: hits include the edges and never a hidden button; the highlight states each show
// their own clip and the caption's colour; the money icons and the extra button keep their frames.
TEST_F(DlgChestShopTest, ACellsHitTestLightsAndFrames)
{
    _st_article& a = shop->m_cells[0].items[0];
    ASSERT_NE(nullptr, a.btnShop);
    const struct {
        float x, y;
        bool hit;
    } points[] = {{300, 100, true}, {490, 210, true}, {395, 150, true}, {299, 150, false}, {490.5f, 150, false},
                  {400, 210.5f, false}};
    for (const auto& p : points) {
        RoradeVO::Cursor c;
        c.x = p.x;
        c.y = p.y;
        EXPECT_EQ(p.hit, a.IsArticleClicked(0, c)) << p.x << "," << p.y;
    }
    RoradeVO::Cursor inside;
    inside.x = inside.y = 150;
    inside.x = 350;
    a.btnShop->m_visible = false;
    EXPECT_FALSE(a.IsArticleClicked(0, inside));
    a.btnShop->m_visible = true;

    for (int state = 0; state < 4; ++state) {
        a.ShowLight(bgordercard(state));
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(k == state, a.lights[k]->m_visible) << state << " " << k;
        EXPECT_EQ(state == 0 ? 1 : 0, a.bgOttom01->get_current_frame()) << state;
        const std::string caption = Text(kShop + "." + Cell(0, "txtcostprice"));
        EXPECT_EQ(state == 0, caption.find("385404") != std::string::npos) << caption;
        EXPECT_EQ(state != 0, caption.find("ffffff") != std::string::npos) << caption;
    }
    for (int type : {0, 1, 2, 3, 4}) {
        a.SetPriceType(type);
        EXPECT_EQ(type == 3 ? 1 : 0, a.bgMoney01->get_current_frame()) << type;
        EXPECT_EQ(type == 3 ? 1 : 0, a.bgMoney02->get_current_frame()) << type;
    }
    a.btn01->goto_frame(2);
    a.ResetArticle(false, true);
    EXPECT_EQ(2, a.btn01->get_current_frame()) << "an unavailable extra button stays";
    a.btn01->goto_frame(1);
    a.ResetArticle(false, true);
    EXPECT_EQ(0, a.btn01->get_current_frame());
}

// The purchase notice over the shop: its close button presses, releases and closes it; any other
// touch is passed on.
TEST_F(DlgChestShopTest, ThePurchaseNoticeClosesByItsButtonOnly)
{
    shop->DisplayShop();
    SubDlgPurchaseSuccess* notice = shop->m_purchaseSuccess;
    ASSERT_NE(nullptr, notice);
    EXPECT_FALSE(notice->IsShow());
    notice->Show(true);
    fplayer::character* close = Clip(kShop + ".bgshow.btnCancel");
    fplayer::character* other = Clip(kShop + ".bgshow.textname");
    const RoradeVO::Cursor at;
    EXPECT_FALSE(notice->onPressed(nullptr, other, 0, at));
    EXPECT_FALSE(notice->onClicked(nullptr, other, 0, at));
    EXPECT_TRUE(notice->IsShow());
    EXPECT_TRUE(notice->onPressed(nullptr, close, 0, at));
    EXPECT_EQ(1, Frame("bgshow.btnCancel.animSure"));
    EXPECT_TRUE(notice->onReleased(nullptr, close, 0, at));
    EXPECT_EQ(0, Frame("bgshow.btnCancel.animSure"));
    EXPECT_TRUE(notice->onClicked(nullptr, close, 0, at));
    EXPECT_FALSE(notice->IsShow());
}

// Previews shrink about their centre below scale 1 and keep their rectangle from 1 up.
TEST(ChestShopPreview, ScalesShrinkTheRectangleAboutItsCentre)
{
    struct Case {
        float scale;
        eng::core::rect<int> expected;
    };
    const Case cases[] = {{1.0f, {100, 50, 300, 150}}, {1.5f, {100, 50, 300, 150}}, {0.5f, {150, 75, 250, 125}},
                          {0.75f, {125, 62, 275, 137}}};
    for (const Case& c : cases) {
        eng::core::rect<int> dest(100, 50, 300, 150);
        DlgChestShop::ScaleDest(dest, c.scale);
        EXPECT_EQ(c.expected, dest) << c.scale;
    }
}

// Coupon pictures follow the UI language; a value without a picture keeps the path there was.
TEST(ChestShopPreview, CouponPicturesByValueAndLanguage)
{
    const int saved = CStringManager::m_nLanguage;
    struct Case {
        int value, language;
        const char* picture;
    };
    const Case cases[] = {{30, 8, "coupons3.png"},    {50, 9, "coupons5.png"}, {70, 8, "coupons7.png"},
                          {30, 0, "coupons3_en.png"}, {70, 1, "coupons7_en.png"}, {40, 8, "kept.png"},
                          {0, 0, "kept.png"}};
    for (const Case& c : cases) {
        CStringManager::m_nLanguage = c.language;
        std::string picture = "kept.png";
        DlgChestShop::SetStoreIcon(c.value, picture);
        EXPECT_EQ(c.picture, picture) << c.value << " in " << c.language;
    }
    CStringManager::m_nLanguage = saved;
}

// An item's shop tab follows the slot its equip type fills; items without a slot sell on the item
// tab when their kind is 0.
TEST(ChestShopPreview, ItemsSellOnTheTabOfTheirSlot)
{
    struct Case {
        unsigned equipType, kind;
        int tab;
    };
    // Types 1, 2, 24, 5, 14, 25, 28 and 21 fill slots 0, 1, 17, 4, 12, 18, 20 and 15 (none of the
    // shop's); 0, 9 and types past the table fill none.
    const Case cases[] = {{1, 0, 5}, {2, 0, 5}, {24, 0, 5}, {5, 0, 7}, {14, 0, 7}, {25, 0, 7}, {28, 0, 8},
                          {21, 0, 0}, {0, 0, 4}, {9, 0, 4}, {0, 3, 0}, {99, 0, 4}};
    for (const Case& c : cases) {
        ItemPrototype proto;
        proto.c4_13[7] = c.equipType;
        proto.subKind = c.kind;
        EXPECT_EQ(c.tab, DlgChestShop::GetStoreTabByItemProtoType(&proto)) << c.equipType << "/" << c.kind;
    }
    EXPECT_EQ(0, DlgChestShop::GetStoreTabByItemProtoType(nullptr));
}

// Attribute lines alternate between two columns; a suit sums its goods' attributes per kind.
TEST(ChestShopTexts, AttributeLinesFillTwoColumns)
{
    testkit::UiStrings strings(2000);
    auto reset = [] { DatabaseMgr::GetTable<ItemPrototype>(false, true); };
    reset();
    auto add = [](uint32_t id, std::vector<std::pair<uint32_t, int32_t>> attrs) {
        ItemPrototype proto;
        proto.id = id;
        for (size_t k = 0; k < attrs.size(); ++k) {
            proto.attrs[2 * k] = attrs[k].first;
            proto.attrs[2 * k + 1] = uint32_t(attrs[k].second);
        }
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&proto);
    };
    add(801, {{2, 5}});
    add(802, {{3, 2}, {2, 5}});
    add(803, {{4, -3}});

    Store suit;
    suit.goodsCount = 3;
    suit.goodsId[0] = 801;
    suit.goodsId[1] = 802;
    suit.goodsId[2] = 999; // not in the table
    std::string left, right;
    DlgChestShop::GetAvatarAttributeString(&suit, left, right);
    EXPECT_EQ("ui1485   +10\n", left);
    EXPECT_EQ("ui1486   +2\n", right);

    struct Case {
        int id;
        const char* separator;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {803, nullptr, "ui1487    -3\n", "\n"},
        {802, nullptr, "ui1486    +2\n", "ui1485    +5\n"},
        {802, ": ", "ui1486: +2\n", "ui1485: +5\n"},
        {999, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        std::string l, r;
        DlgChestShop::GetItemAttributeString(c.id, l, r, c.separator);
        EXPECT_EQ(c.left, l) << c.id;
        EXPECT_EQ(c.right, r) << c.id;
    }
    reset();
}

// Days between two times count calendar days in local time, across month and year ends.
TEST(ChestShopDays, TheIntervalCountsCalendarDays)
{
    // Eight hours east of UTC: local midnight is not UTC's. The zone is put back after.
    struct Zone {
        Zone()
        {
            setenv("TZ", "CST-8", 1);
            tzset();
        }
        ~Zone()
        {
            saved.reset();
            tzset();
        }
        std::unique_ptr<testkit::EnvGuard> saved = std::make_unique<testkit::EnvGuard>("TZ");
    };
    Zone zone;
    auto at = [](int year, int month, int day, int hour) {
        struct tm t = {};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        return long(timegm(&t)) - 8 * 3600;
    };
    struct Case {
        long then, now;
        int days;
    };
    const Case cases[] = {
        {at(2026, 2, 1, 0), at(2026, 1, 31, 23), 1},
        {at(2027, 1, 1, 1), at(2026, 12, 31, 22), 1},
        {at(2026, 3, 5, 12), at(2026, 2, 27, 12), 6},
        {at(2026, 1, 31, 8), at(2026, 2, 1, 8), -1},
        {at(2026, 6, 10, 0), at(2026, 6, 10, 23), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.days, DlgChestShop::GetToCurrentDayInterval(c.then, c.now)) << c.then;
}

// The rows the names and previews below read: a plain hat, a hat for a race family, a hat for one
// race, a hat for a race the tables lack, a coupon, and their texts.
struct NamedRows {
    static constexpr uint32_t kRace = 7, kFamily = 3;
    static constexpr uint32_t kPlain = 801, kForFamily = 802, kForRace = 803, kForUnknownRace = 804;
    static constexpr uint32_t kCoupon = 805, kFreeCoupon = 806, kModelled = 807;

    NamedRows()
    {
        CharacterRace race;
        race.id = kRace;
        race.nameId = 70;
        rows.Add(race);
        RaceFamily family;
        family.id = kFamily;
        family.nameId = 30;
        family.races[0] = kRace;
        rows.Add(family);
        for (auto [id, text] : {std::pair<uint32_t, const char*>{70, "Puffer"}, {30, "Spiny"}}) {
            String_Creature row;
            row.id = id;
            row.text = text;
            rows.Add(row);
        }
        auto item = [this](uint32_t id, const char* name, uint32_t family, uint32_t raceId) {
            ItemPrototype proto;
            proto.id = id;
            proto.nameId = id;
            proto.c4_13[9] = family;
            proto.raceId = raceId;
            rows.Add(proto);
            String_Item text;
            text.id = id;
            text.text = name;
            rows.Add(text);
        };
        item(kPlain, "Hat", 0, 0);
        item(kForFamily, "Crown", kFamily, kRace);
        item(kForRace, "Fin", 0, kRace);
        item(kForUnknownRace, "Tail", 0, 99);
        item(kCoupon, "Coupon", 0, 0);
        item(kFreeCoupon, "Free coupon", 0, 0);
        item(kModelled, "Helmet", 0, 0);
        for (auto [id, value, target] : {std::tuple<uint32_t, int, int>{kCoupon, 50, 77}, {kFreeCoupon, 40, -1}}) {
            ItemPrototype coupon = *rows.Table<ItemPrototype>()->GetEntry(int(id));
            coupon.kind = 3;
            coupon.c4_13[4] = uint32_t(value);
            coupon.c4_13[5] = uint32_t(target);
            rows.Add(coupon);
        }
        ItemDisplayInfo display;
        display.id = kPlain;
        display.icon = "hat.png";
        rows.Add(display);
        display.id = kModelled;
        display.c1_2[0] = 9001;
        display.icon = "helmet.png";
        rows.Add(display);
        String_Store goods;
        goods.id = 500;
        goods.text = "Royal set";
        rows.Add(goods);
    }
    static Store Row(uint32_t id, int kind, uint32_t first, const char* picture = "")
    {
        Store s;
        s.id = id;
        s.nameId = 500;
        s.goodsCount = 1;
        s.goodsKind[0] = kind;
        s.goodsId[0] = int32_t(first);
        s.picture = picture;
        return s;
    }

    testkit::TableRows rows;
};

// Names add "(family)" or "(race)" through their language's texts; fish goods and unknown rows add
// nothing, and a name past 511 bytes is cut, never overrun.
TEST(ChestShopTexts, NamesCarryTheFamilyOrRaceTheyAreMadeFor)
{
    testkit::UiStrings strings(2000, {{1361, "all %s"}, {1362, "only %s"}});
    NamedRows named;
    struct Case {
        uint32_t id;
        bool found;
        const char* name;
    };
    const Case items[] = {{NamedRows::kPlain, true, "Hat"},
                          {NamedRows::kForFamily, true, "Crown(all Spiny)"},
                          {NamedRows::kForRace, true, "Fin(only Puffer)"},
                          {NamedRows::kForUnknownRace, true, "Tail"},
                          {999, false, ""}};
    for (const Case& c : items) {
        kqv::string_t<512> out("stale");
        EXPECT_EQ(c.found, GetItemAttriName(int(c.id), out)) << c.id;
        EXPECT_STREQ(c.name, out.c_str()) << c.id;
    }
    const struct {
        Store row;
        const char* name;
    } goods[] = {{NamedRows::Row(1, 0, NamedRows::kForRace), "Royal set(only Puffer)"},
                 {NamedRows::Row(2, 1, NamedRows::kRace), "Royal set"},
                 {NamedRows::Row(3, 0, 999), "Royal set"}};
    for (const auto& g : goods) {
        kqv::string_t<512> out;
        EXPECT_TRUE(GetStoreAttriName(&g.row, out));
        EXPECT_STREQ(g.name, out.c_str()) << g.row.id;
    }
    kqv::string_t<512> out("stale");
    EXPECT_FALSE(GetStoreAttriName(nullptr, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(GetCharacterName(int(NamedRows::kRace), out));
    EXPECT_STREQ("Puffer", out.c_str());
    EXPECT_FALSE(GetCharacterName(99, out));
    EXPECT_TRUE(out.empty());

    String_Item longName;
    longName.id = NamedRows::kForRace;
    longName.text = std::string(600, 'n');
    named.rows.Add(longName);
    ASSERT_TRUE(GetItemAttriName(int(NamedRows::kForRace), out));
    EXPECT_EQ(511, out.length());
}

// Goods previews: a modelled item takes the item camera, a row's own picture wins over the icon
// of its first goods, and a coupon shows its picture by value and fetches the goods it applies
// to once; a coupon applying to nothing asks for nothing.
TEST_F(DlgChestShopTest, GoodsPreviewsTakeTheirCameraPictureAndCouponGoods)
{
    NamedRows named;
    const int savedLanguage = CStringManager::m_nLanguage;
    CStringManager::m_nLanguage = 0;
    struct Case {
        Store row;
        int type;
        float scale;
        bool centre;
        const char* picture;
    };
    const Case cases[] = {
        {NamedRows::Row(1, 0, NamedRows::kModelled), 1, 2.5f, true, ""},
        {NamedRows::Row(2, 0, NamedRows::kPlain), -1, 1.0f, false, "hat.png"},
        {NamedRows::Row(3, 0, NamedRows::kPlain, "own.png"), -1, 1.0f, false, "own.png"},
    };
    for (const Case& c : cases) {
        ModelInfo preview;
        preview.m_couponPicture = "stale.png";
        DlgChestShop::SetStoreModel(&c.row, preview, nullptr, false);
        EXPECT_EQ(c.type, preview.m_render.m_key.type) << c.row.id;
        EXPECT_FLOAT_EQ(c.scale, preview.m_render.m_scale) << c.row.id;
        EXPECT_EQ(c.centre, preview.m_render.m_centre) << c.row.id;
        EXPECT_EQ(c.picture, preview.m_picture) << c.row.id;
        EXPECT_FALSE(preview.m_isCoupon);
        EXPECT_EQ(-1, preview.m_couponGoodsId);
        EXPECT_TRUE(preview.m_couponPicture.empty()) << "the preview starts cleared";
    }
    EXPECT_FLOAT_EQ(0.6981317f, [&] {
        ModelInfo p;
        DlgChestShop::SetStoreModel(&cases[0].row, p, nullptr, false);
        return p.m_render.m_rotation.Y;
    }());

    const Store coupon = NamedRows::Row(4, 0, NamedRows::kCoupon);
    ModelInfo preview;
    DlgChestShop::SetStoreModel(&coupon, preview, nullptr, false);
    EXPECT_TRUE(preview.m_isCoupon);
    EXPECT_EQ("coupons5_en.png", preview.m_picture);
    EXPECT_EQ(77, preview.m_couponGoodsId);
    EXPECT_EQ(1u, Bodies(127).size()) << "the goods it applies to are asked for";
    EXPECT_TRUE(preview.m_couponPicture.empty());

    session->AddNewStoreInMap(77, NamedRows::Row(77, 0, NamedRows::kPlain, "target.png"));
    DlgChestShop::RenderModel(preview, 0, 0, 100, 80, nullptr, nullptr, 1.0f, 1.0f, nullptr, false, 1.0f, true);
    EXPECT_EQ("target.png", preview.m_couponPicture) << "a draw looks again once the goods arrived";
    EXPECT_EQ(1u, Bodies(127).size()) << "a draw never asks the server";

    ModelInfo bag;
    DlgChestShop::SetBagGoodsModel(int(NamedRows::kFreeCoupon), bag, 1);
    EXPECT_TRUE(bag.m_isCoupon);
    EXPECT_EQ(-1, bag.m_couponGoodsId);
    EXPECT_TRUE(bag.m_picture.empty()) << "a coupon worth 40 has no picture of its own";
    EXPECT_EQ(1u, Bodies(127).size());

    ModelInfo item;
    item.m_picture = "kept.png";
    DlgChestShop::SetBagGoodsModel(0, item, 1);
    EXPECT_EQ("kept.png", item.m_picture) << "id 0 changes nothing";
    DlgChestShop::SetBagGoodsModel(int(NamedRows::kModelled), item, 1);
    EXPECT_EQ(1, item.m_render.m_key.type);
    EXPECT_FLOAT_EQ(2.5f, item.m_render.m_scale);
    EXPECT_EQ("helmet.png", item.m_picture);
    DlgChestShop::SetBagGoodsModel(999, item, 1);
    EXPECT_EQ(-1, item.m_render.m_key.type);
    EXPECT_TRUE(item.m_picture.empty());
    CStringManager::m_nLanguage = savedLanguage;
}

// A race's creation values in two columns; without health the speed line leads the left column,
// and a race the game has no values for shows nothing.
TEST_F(DlgChestShopTest, FishAttributesListTheRacesNonZeroValues)
{
    NamedRows named;
    PlayerCreateInfo info;
    info.id = NamedRows::kRace;
    info.c10_20[16 - 10] = 1200;
    info.c10_20[12 - 10] = 850;
    info.c10_20[14 - 10] = 30;
    game->m_mapCreateInfo[NamedRows::kRace] = info;
    std::string left, right;
    DlgChestShop::GetFishAttributeString(int(NamedRows::kRace), left, right, nullptr);
    EXPECT_EQ("ui1484       1,200\nui1360       30\n", left);
    EXPECT_EQ("ui1495       850\n\n", right);

    game->m_mapCreateInfo[NamedRows::kRace].c10_20[16 - 10] = 0;
    left.clear(), right.clear();
    DlgChestShop::GetFishAttributeString(int(NamedRows::kRace), left, right, ": ");
    EXPECT_EQ("ui1495: 850\n", left);
    EXPECT_EQ("ui1360: 30\n", right);

    left.clear(), right.clear();
    game->m_mapCreateInfo.clear();
    DlgChestShop::GetFishAttributeString(int(NamedRows::kRace), left, right, nullptr);
    EXPECT_EQ("", left + right);
}

// What the account owns: the first entry of a prototype, the guild stone, and the highest
// ultimate-lottery step whose entry item is in the bag (equipment never counts).
TEST_F(DlgChestShopTest, OwnedItemsAnswerTheGuildStoneAndLotteryStep)
{
    testkit::TableRows rows;
    for (uint32_t id : {309u, 601u, 602u, 603u}) {
        ItemPrototype proto;
        proto.id = id;
        proto.c4_13[7] = id == 603 ? 1 : 0; // 603 is a hat: equipment
        rows.Add(proto);
    }
    EXPECT_EQ(nullptr, GetItem(601));
    EXPECT_FALSE(DlgChestShop::IsGuildStoneOwned());
    EXPECT_EQ(0, DlgChestShop::GetUltimateLottoMaxPermitStep());

    testkit::FillBag(*game, {{602, 1}, {601, 2}, {601, 5}, {309, 1}, {603, 1}});
    ASSERT_NE(nullptr, GetItem(601));
    EXPECT_EQ(game->m_bagItems[1], GetItem(601)) << "the first entry of the prototype";
    EXPECT_TRUE(DlgChestShop::IsGuildStoneOwned());

    struct Case {
        std::vector<uint32_t> keys; // entry items of the lottery's kinds
        int first, highest, step;
    };
    const Case cases[] = {
        {{1, 2, 601, 0, 602}, 2, 4, 2},   // 601 opens step 0, 602 step 2
        {{1, 602, 601, 603}, 1, 3, 1},    // 602 step 0, then 601 step 1; the hat never counts
        {{602, 601}, 0, 1, 0},            // 602 reaches the highest step: the walk stops before 601
        {{1, 2, 3}, 1, 5, 0},             // nothing owned opens a step
    };
    for (const Case& c : cases) {
        game->m_lottoAskInfo.currencyInfo.assign(c.keys.size(), {});
        for (size_t k = 0; k < c.keys.size(); ++k)
            game->m_lottoAskInfo.currencyInfo[k].keyItemId = c.keys[k];
        game->m_lottoAskInfo.typeNum = c.first;
        game->m_lottoAskInfo.ultimateStepNum = c.highest;
        EXPECT_EQ(c.step, DlgChestShop::GetUltimateLottoMaxPermitStep()) << c.first << "/" << c.highest;
    }
    game->m_lottoAskInfo.reset();
}

// An owned item's cell: the name with its count from 2 up and, on the bag face only, the guild it
// is held for; a single item leaves the cell's count text as it was.
TEST_F(DlgChestShopTest, BagEntriesShowTheirCountAndGuild)
{
    strings.reset();
    strings = std::make_unique<testkit::UiStrings>(2000, std::map<int, std::string>{{1472, "[%s]"}});
    NamedRows named;
    GUILD guild;
    guild.id = 12;
    guild.name = "Reef";
    vkrn::GuildCacheManager::instance()->UpdateGuild(guild);
    testkit::FillBag(*game, {{NamedRows::kPlain, 3}, {NamedRows::kForUnknownRace, 1}});
    game->m_bagItems[1]->m_flags = 4;
    game->m_bagItems[1]->m_guildId = 12;
    shop->DisplayChest();
    shop->m_bagItems[shop->m_curTab] = game->m_bagItems;

    fplayer::character* name = Clip(kShop + "." + Cell(0, "txtname"));
    shop->SetNameInTxtCh(game->m_bagItems[0], name);
    EXPECT_EQ("Hatx3", Text(kShop + "." + Cell(0, "txtname")));
    EXPECT_EQ("Hatx3", shop->m_itemName);

    lgm->SetSWFText(Clip(kShop + "." + Cell(1, "textdate")), "before", eng::video::SColor(0));
    shop->ShowEquipItemName(0, 1);
    EXPECT_EQ("Tail[Reef]", Text(kShop + "." + Cell(1, "txtname")));
    EXPECT_EQ("before", Text(kShop + "." + Cell(1, "textdate")));
    shop->ShowEquipItemName(0, 0);
    EXPECT_EQ("x3", Text(kShop + "." + Cell(0, "textdate")));
    shop->ShowEquipItemName(0, 7); // past the tab's entries: nothing

    shop->Show(false);
    shop->DisplayShop();
    shop->SetNameInTxtCh(game->m_bagItems[1], name);
    EXPECT_EQ("Tail", Text(kShop + "." + Cell(0, "txtname"))) << "the shop face names no guild";
    testkit::DropSingleton<vkrn::GuildCacheManager>();
}

// Goods cells list what the goods raise: an item's positive attributes, a fish's speed and
// endurance against their base, with the fish's health in its blood group; an item that raises
// nothing shows no attribute line.
TEST_F(DlgChestShopTest, CellsListWhatTheirGoodsRaise)
{
    strings.reset();
    strings = std::make_unique<testkit::UiStrings>(2000, std::map<int, std::string>{{1545, "+%d"}, {1546, "-%d"}});
    NamedRows named;
    auto attributes = [&](uint32_t id, std::vector<std::pair<uint32_t, int32_t>> attrs) {
        ItemPrototype proto;
        proto.id = id;
        for (size_t k = 0; k < attrs.size(); ++k) {
            proto.attrs[2 * k] = attrs[k].first;
            proto.attrs[2 * k + 1] = uint32_t(attrs[k].second);
        }
        named.rows.Add(proto);
    };
    attributes(901, {{2, 5}, {3, -2}, {4, 3}});
    attributes(902, {{3, -2}});
    PlayerCreateInfo info;
    info.c10_20[16 - 10] = 1200;
    info.c10_20[12 - 10] = 850;
    info.c10_20[13 - 10] = 90;
    game->m_mapCreateInfo[NamedRows::kRace] = info;

    shop->DisplayShop();
    std::vector<Store> page = {NamedRows::Row(1, 0, 901), NamedRows::Row(2, 0, 902),
                               NamedRows::Row(3, 1, NamedRows::kRace), Goods(4)};
    shop->ReceiverGoodsList(1, page, 4);
    struct Case {
        int cell;
        bool attributeShown;
        const char* attribute;
        bool bloodShown;
        const char* blood;
    };
    const Case cases[] = {
        {0, true, "ui1485 +5\nui1487 +3", false, ""},
        {1, false, "", false, ""},
        {2, true, "ui1495 +50\nui1496 -10", true, "1,200"},
        {3, false, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(c.attributeShown, Visible(kShop + "." + Cell(c.cell, "txtattribute")));
        EXPECT_EQ(c.attribute, Text(kShop + "." + Cell(c.cell, "txtattribute")));
        EXPECT_EQ(c.bloodShown, Visible(kShop + "." + Cell(c.cell, "bgbloodgroup")));
        EXPECT_EQ(c.blood, Text(kShop + "." + Cell(c.cell, "bgbloodgroup.text")));
    }
}

// The guild stone cannot be bought twice: with one owned its buy button is dimmed.
TEST_F(DlgChestShopTest, AnOwnedGuildStoneDimsTheBuyButtonOfTheStones)
{
    testkit::TableRows rows;
    ItemPrototype stone;
    stone.id = 309;
    rows.Add(stone);
    // A friend who may receive these goods: the give button depends on the goods alone.
    game->m_vecFreeGift = {0};
    game->m_freeGiftValues[2] = 1;
    Friend(10);
    shop->DisplayShop();
    shop->ReceiverGoodsList(1, {Goods(1381), Goods(1123), Goods(5)}, 3);
    auto select = [&](int cell) {
        shop->ResetAllCells();
        shop->m_triedOnStore = nullptr;
        shop->ClickArticles(cell);
        return std::pair(Frame("modelshow.btn01"), Frame("modelshow.btn02"));
    };
    EXPECT_EQ(std::pair(0, 0), select(0));
    EXPECT_EQ(std::pair(0, 2), select(1)) << "store 1123 is never given";
    testkit::FillBag(*game, {{309, 1}});
    EXPECT_EQ(std::pair(2, 0), select(0));
    EXPECT_EQ(std::pair(2, 2), select(1));
    EXPECT_EQ(std::pair(0, 0), select(2));
}

// The tutorial follows the shop: the tab of each face, the selected goods, all cleared on hiding;
// hiding also empties the model pool.
TEST_F(DlgChestShopTest, TheTutorialSeesTabsAndHidingEmptiesThePool)
{
    TuitionParser* parser = TuitionParser::instance();
    shop->DisplayShop(4);
    EXPECT_EQ(4, parser->m_shopTab);
    EXPECT_EQ(0, parser->m_chestTab);
    std::unique_ptr<ModelPool> owned(ModelPool::s_instance ? nullptr : new ModelPool());
    ModelPool* pool = ModelPool::s_instance.get();
    ModelPoolKey key;
    key.type = 1;
    key.identity = 801;
    key.displayId = 5;
    pool->m_models[key] = ReferredModel{};
    shop->Show(false);
    EXPECT_EQ(0, parser->m_shopTab);
    EXPECT_TRUE(ModelPool::s_instance->m_models.empty());
    shop->DisplayChest();
    EXPECT_EQ(2, parser->m_chestTab);
    EXPECT_EQ(0, parser->m_shopTab);
    shop->Show(false);
    testkit::DropSingleton<TuitionParser>();
}

// A turn the player gave the preview lasts while the shop is open, and the next opening starts
// from the preview's own facing again.
TEST_F(DlgChestShopTest, ReopeningTheShopTurnsThePreviewBack)
{
    shop->DisplayShop();
    fplayer::character* area = Clip(kShop + ".btnviewmodel");
    ASSERT_NE(nullptr, area);
    RoradeVO::Cursor from;
    RoradeVO::Cursor to;
    to.x = from.x + 120;
    ASSERT_TRUE(shop->onPressed(nullptr, area, 0, from));
    ASSERT_TRUE(shop->onDragged(nullptr, area, 0, to));
    ASSERT_NE(0.0f, shop->m_previewRotation.Y);
    shop->Show(false);
    shop->DisplayChest();
    EXPECT_EQ(0.0f, shop->m_previewRotation.X);
    EXPECT_EQ(0.0f, shop->m_previewRotation.Y);
    EXPECT_EQ(0.0f, shop->m_previewRotation.Z);
    shop->Show(false);
}

// A fish for sale shows its race's rating: three half stars fill the first star and half the second,
// in the colour of ratings below 5.
TEST_F(DlgChestShopTest, AFishForSaleShowsItsRaceRating)
{
    const std::pair<int, int> colours[] = {{-1, 1}, {4, 1}, {5, 2},  {8, 2},  {9, 0},
                                           {13, 0}, {14, 4}, {17, 4}, {18, 3}, {40, 3}};
    for (const auto& [halves, colour] : colours)
        EXPECT_EQ(colour, DlgGalleryList::GetColorIdx(halves)) << halves;

    NamedRows named;
    CharacterRace race = *named.rows.Table<CharacterRace>()->GetEntry(int(NamedRows::kRace));
    race.gradeHalves = 3;
    named.rows.Add(race);
    shop->DisplayShop();
    shop->ReceiverGoodsList(1, {NamedRows::Row(1, 1, NamedRows::kRace)}, 1);
    shop->ClickArticles(0);
    EXPECT_TRUE(Visible(kShop + ".bgstargroup"));
    EXPECT_TRUE(Visible(kShop + ".bgstargroup.bgstar01.bgstar01"));
    EXPECT_TRUE(Visible(kShop + ".bgstargroup.bgstar01.bgstar02"));
    EXPECT_TRUE(Visible(kShop + ".bgstargroup.bgstar02.bgstar01"));
    EXPECT_FALSE(Visible(kShop + ".bgstargroup.bgstar02.bgstar02"));
    EXPECT_EQ(1, Frame("bgstargroup.bgstar02.bgstar"));
}

// The money side of the shop: prices on the cells, the buy button's two roads, the purchase request
// and the server's answer.
class ChestShopBuyTest : public DlgChestShopTest {
protected:
    void SetUp() override
    {
        DlgChestShopTest::SetUp();
        strings.reset();
        strings = std::make_unique<testkit::UiStrings>(
            2000, std::map<int, std::string>{{258, "-%s"}, {1183, "Buy %s for %s?"}, {1348, "Locked %s for %s?"},
                                             {769, "Coupon %s refused"}, {768, "Coupon %s used"}});
        SetLevel(10);
        session->m_client.GetCurUser().m_currency2 = 1000;
    }
    DlgMsgBox* Box() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }
    std::string LastBoxText()
    {
        DlgMsgBox* box = Box();
        return box && !box->GetQueue().empty() ? box->GetQueue().back().text : "(none)";
    }
    void Answer(int code)
    {
        DlgMsgBox* box = Box();
        ASSERT_TRUE(box && !box->GetQueue().empty() && box->GetQueue().back().callback);
        box->GetQueue().back().callback->Execute(&code);
    }
    static Store Priced(uint32_t id, uint32_t price, uint32_t discount = 100, uint32_t level = 0, int options = 1)
    {
        Store s = Goods(id);
        s.priceCount = uint32_t(options);
        s.pricePercent = discount;
        s.level = level;
        s.price1 = price;
        s.price2 = price * 2;
        return s;
    }
    // The 88 bodies' store, option, discount and coupon (the buyer's id comes first).
    std::vector<std::vector<uint32_t>> Purchases() const
    {
        std::vector<std::vector<uint32_t>> out;
        for (const std::string& body : Bodies(88)) {
            std::vector<uint32_t> tail(4);
            if (body.size() >= 16)
                std::memcpy(tail.data(), body.data() + body.size() - 16, 16);
            out.push_back(tail);
        }
        return out;
    }
};

// A cell's price follows the player: VIPs see the discounted price with the VIP mark, a player
// below the goods' level its level limit; a discount the rounding keeps gets a label; the carrier
// tab prices in points and labels its buy text by the level limit.
TEST_F(ChestShopBuyTest, CellsShowThePriceLabelAndLimitForThePlayer)
{
    struct Case {
        const char* what;
        bool vip;
        int tab;
        Store row;
        const char* price;
        bool vipMark;
        const char* limit; // null: hidden
        const char* label; // null: hidden
        const char* buy;
    };
    const Case cases[] = {
        {"plain", false, 1, Priced(5, 100), "100", false, nullptr, nullptr, "ui816"},
        {"discounted", false, 1, Priced(5, 100, 80), "80", false, nullptr, "-20%", "ui816"},
        {"rounding loses the discount", false, 1, Priced(5, 1, 90), "1", false, nullptr, nullptr, "ui816"},
        {"below its level", false, 1, Priced(5, 100, 100, 12), "100", false, "12", nullptr, "ui816"},
        {"VIP below its level", true, 1, Priced(5, 100, 80, 12), "80", true, nullptr, "-20%", "ui816"},
        {"VIP and the guild stone", true, 1, Priced(1123, 100, 100, 12), "100", true, "12", nullptr, "ui816"},
        {"carrier tab", false, 14, Priced(5, 300), "300点", false, nullptr, nullptr, "ui209"},
        {"carrier tab below its level", false, 14, Priced(5, 300, 100, 12), "300点", false, "12", nullptr, "ui816"},
        {"carrier tab for a VIP", true, 14, Priced(5, 300), "", true, nullptr, nullptr, "ui209"},
    };
    shop->DisplayShop();
    _st_article& a = shop->m_cells[0].items[0];
    for (const Case& c : cases) {
        game->m_auraOwned[5] = c.vip;
        shop->m_curTab = c.tab;
        shop->ShowCellPrice(a, c.row);
        EXPECT_EQ(c.price, Text(kShop + "." + Cell(0, "txtprice"))) << c.what;
        EXPECT_EQ(c.vipMark, Visible(kShop + "." + Cell(0, "bgv"))) << c.what;
        EXPECT_EQ(c.limit != nullptr, Visible(kShop + "." + Cell(0, "bglvlimit"))) << c.what;
        if (c.limit) {
            EXPECT_EQ(c.limit, Text(kShop + "." + Cell(0, "txtlvlimit"))) << c.what;
        }
        EXPECT_EQ(c.label != nullptr, Visible(kShop + "." + Cell(0, "bglabel"))) << c.what;
        if (c.label) {
            EXPECT_EQ(c.label, Text(kShop + "." + Cell(0, "txtlabel"))) << c.what;
        }
        EXPECT_EQ(c.buy, Text(kShop + "." + Cell(0, "txtprepaidbuy"))) << c.what;
        EXPECT_EQ(c.tab != 14, Visible(kShop + "." + Cell(0, "bgmoney01"))) << c.what;
    }
    game->m_auraOwned[5] = false;
    game->SetCurUser(nullptr);
    shop->m_curTab = 1;
    shop->ShowCellPrice(a, Priced(5, 100));
    EXPECT_EQ("-1", Text(kShop + "." + Cell(0, "txtprice"))) << "no player";
}

// One way to pay asks at once and sends the purchase on confirmation; a coupon for the goods (or a
// second price option) opens the buy list beside the cell instead. A player short of gold sends
// nothing and the tried-on goods come off.
TEST_F(ChestShopBuyTest, TheBuyButtonConfirmsOneWayToPayAndListsSeveral)
{
    testkit::TableRows rows;
    ItemPrototype coupon;
    coupon.id = 650;
    coupon.kind = 3;
    coupon.c4_13[4] = 50;
    coupon.c4_13[5] = 7;
    rows.Add(coupon);
    testkit::FillBag(*game, {{650, 1}});
    shop->DisplayShop();
    shop->ReceiverGoodsList(1, {Priced(5, 300, 90), Priced(6, 900), Priced(7, 100), Priced(8, 100, 100, 0, 2)}, 4);
    auto* list = dynamic_cast<DlgShopBuyList*>(lgm->GetDlg(LGM::DLG_BUY_LIST));
    ASSERT_NE(nullptr, list);

    shop->ClickArticles(0);
    shop->OnClickedBuyStoreBtn();
    EXPECT_EQ(0u, LastBoxText().rfind("Buy ", 0)) << LastBoxText();
    EXPECT_NE(std::string::npos, LastBoxText().find("270")) << LastBoxText();
    EXPECT_FALSE(list->IsShow());
    Answer(20);
    EXPECT_TRUE(Purchases().empty()) << "cancelled";
    Answer(10);
    ASSERT_EQ(1u, Purchases().size());
    EXPECT_EQ((std::vector<uint32_t>{5, 0, 90, 0}), Purchases()[0]);
    EXPECT_EQ(0, shop->m_buyState);
    EXPECT_EQ(0, shop->m_buyAnimCell);
    shop->FinishBuyArticle(0x6000);
    EXPECT_EQ(DlgChestShop::kBuyIdle, shop->m_buyState);
    EXPECT_EQ(1, shop->m_buyAnimState[0]);
    EXPECT_TRUE(shop->m_purchaseSuccess->IsShow());

    for (const auto& [cell, store] : {std::pair(2, 7), std::pair(3, 8)}) {
        shop->ClickArticles(cell);
        const size_t queued = Box()->GetQueue().size();
        shop->OnClickedBuyStoreBtn();
        ASSERT_NE(nullptr, list->m_pStore) << store;
        EXPECT_EQ(uint32_t(store), list->m_pStore->id) << store;
        EXPECT_EQ(queued, Box()->GetQueue().size()) << store;
    }

    // 900 gold for a player with 500: nothing is sent and the shop stays free.
    session->m_client.GetCurUser().m_currency2 = 500;
    shop->ClickArticles(1);
    shop->OnClickedBuyStoreBtn();
    Answer(10);
    EXPECT_EQ(1u, Purchases().size()) << "no purchase without the gold";
    EXPECT_EQ(DlgChestShop::kBuyIdle, shop->m_buyState);
}

// The confirmation buys the way to pay it showed: a second price option as that option, a coupon
// row as option 0 with the coupon.
TEST_F(ChestShopBuyTest, TheConfirmationBuysTheOptionItShowed)
{
    testkit::TableRows rows;
    ItemPrototype coupon;
    coupon.id = 650;
    coupon.kind = 3;
    coupon.c4_13[4] = 50;
    coupon.c4_13[5] = 8;
    rows.Add(coupon);
    testkit::FillBag(*game, {{650, 1}});
    shop->DisplayShop();
    shop->ReceiverGoodsList(1, {Priced(8, 100, 80, 0, 2)}, 1);
    shop->ClickArticles(0);
    const struct {
        int row;
        const char* price;
        std::vector<uint32_t> sent; // store, option, discount, coupon
    } rowsShown[] = {{1, "160", {8, 1, 80, 0}}, {2, "40", {8, 0, 80, 650}}, {0, "80", {8, 0, 80, 0}}};
    for (const auto& r : rowsShown) {
        const size_t sent = Purchases().size();
        shop->ShowBuyTip(r.row);
        EXPECT_NE(std::string::npos, LastBoxText().find(r.price)) << r.row << ": " << LastBoxText();
        Answer(10);
        ASSERT_EQ(sent + 1, Purchases().size()) << r.row;
        EXPECT_EQ(r.sent, Purchases().back()) << r.row;
        shop->FinishBuyArticle(0x6000);
    }
}

// A VIP's own discount on a goods is no sale: the cell's discount mark is off for it, on for any other
// discount and for a player who is not VIP.
TEST_F(ChestShopBuyTest, TheDiscountMarkLeavesOutTheVipsOwnDiscount)
{
    const struct {
        bool vip;
        int vipDiscount;
        uint32_t discount;
        bool mark;
    } cases[] = {{true, 85, 85, false}, {true, 85, 80, true}, {false, 85, 85, true},
                 {false, 0, 100, false}, {true, 85, 100, false}};
    shop->DisplayShop();
    _st_article& a = shop->m_cells[0].items[0];
    for (const auto& c : cases) {
        game->m_auraOwned[5] = c.vip;
        game->m_vipDiscountPercent = c.vipDiscount;
        shop->ShowCellPrice(a, Priced(5, 100, c.discount));
        EXPECT_EQ(c.mark, a.m_discount) << c.vip << " " << c.vipDiscount << " " << c.discount;
    }
    game->m_auraOwned[5] = false;
    game->m_vipDiscountPercent = 0;
}

// Every answer to a purchase frees the shop, also when the bought cell was off screen, except while
// an equip after the purchase is on its way; refusals show their text, a refused purchase with a
// coupon names the coupon, and a success shows the panel unless the goods was given.
TEST_F(ChestShopBuyTest, PurchaseAnswersShowTheirTextAndFreeTheShop)
{
    struct Case {
        int result;
        int stateBefore;
        int animCell;
        bool coupon;
        bool forFriend;
        const char* text; // "(none)": no message
        int stateAfter;
        bool panel;
    };
    const Case cases[] = {
        {0x6000, 0, 3, false, false, "(none)", 2, true},
        {0x6018, 0, -1, false, false, "(none)", 2, true},
        {0x6000, 1, -1, false, false, "(none)", 1, true},
        {0x6000, 0, -1, false, true, "(none)", 2, false},
        {0x6000, 0, -1, true, false, "Coupon bronze used", 2, true},
        {0x5006, 0, 3, false, false, "ui1013", 2, false},
        {0x6001, 0, -1, false, false, "ui242", 2, false},
        {0x6016, 0, -1, false, false, "ui1015", 2, false},
        {0x601C, 0, -1, false, false, "ui1012", 2, false},
        {0x9001, 0, -1, false, false, "ui1014", 2, false},
        {0x6013, 0, -1, false, false, "ui881", 2, false},
        {0x6013, 1, -1, true, false, "Coupon bronze refused", 2, false},
    };
    shop->DisplayShop();
    for (const Case& c : cases) {
        Box()->Clear();
        shop->m_purchaseSuccess->Show(false);
        shop->m_buyAnimState.assign(DlgChestShop::kCells, 0);
        shop->m_buyState = c.stateBefore;
        shop->m_buyAnimCell = c.animCell;
        shop->m_couponUsed = c.coupon;
        shop->m_couponName = "bronze";
        g_buy_for_friend = c.forFriend;
        g_lastSpecialItemProtoId = 77;
        shop->FinishBuyArticle(c.result);
        EXPECT_EQ(c.text, LastBoxText()) << std::hex << c.result;
        EXPECT_EQ(c.stateAfter, shop->m_buyState) << std::hex << c.result;
        EXPECT_EQ(c.panel, shop->m_purchaseSuccess->IsShow()) << std::hex << c.result;
        EXPECT_EQ(-1, shop->m_buyAnimCell) << std::hex << c.result;
        EXPECT_FALSE(shop->m_couponUsed) << std::hex << c.result;
        const bool ok = c.result == 0x6000 || c.result == 0x6018;
        EXPECT_EQ(ok && c.animCell == 3 ? 1 : 0, shop->m_buyAnimState[3]) << std::hex << c.result;
        EXPECT_EQ(ok ? 77 : -1, g_lastSpecialItemProtoId) << std::hex << c.result;
    }
    g_buy_for_friend = false;
    g_lastSpecialItemProtoId = -1;
}

// The success panel names the goods asked for and describes it, except the VIP goods.
TEST_F(ChestShopBuyTest, TheSuccessPanelNamesTheGoodsAskedFor)
{
    NamedRows named;
    shop->DisplayShop();
    SubDlgPurchaseSuccess* panel = shop->m_purchaseSuccess;
    String_Store description;
    description.id = 501;
    description.text = "Shiny";
    named.rows.Add(description);
    Store row = NamedRows::Row(9, 1, NamedRows::kRace);
    row.descriptionId = 501;
    panel->SetGoodInfo(&row, nullptr);
    EXPECT_EQ("Royal set", Text(kShop + ".bgshow.textname"));
    EXPECT_EQ("Shiny", Text(kShop + ".bgshow.text01"));
    EXPECT_EQ("ui1187", Text(kShop + ".bgshow.txttitle"));
    row.id = 441;
    panel->SetGoodInfo(&row, nullptr);
    EXPECT_EQ("", Text(kShop + ".bgshow.text01"));
    EXPECT_EQ("Royal set", Text(kShop + ".bgshow.textname"));
}

// The bag face on its own account: a hat the viewed fish (id 5) wears, a hat another fish (id 9)
// wears, a loose hat, a potion and a coupon.
class ChestShopBagTest : public ChestShopBuyTest {
protected:
    static constexpr uint64_t kViewed = 0x480A00000005ULL;
    static constexpr uint32_t kWornHere = 700, kWornElsewhere = 703, kLoose = 704, kPotion = 701, kCoupon = 702;
    static constexpr uint32_t kPotionText = 5001;

    void SetUp() override
    {
        ChestShopBuyTest::SetUp();
        for (uint32_t id : {kWornHere, kWornElsewhere, kLoose, kPotion, kCoupon}) {
            ItemPrototype proto;
            proto.id = id;
            proto.nameId = id;
            proto.c4_13[7] = id == kPotion || id == kCoupon ? 0 : 1;
            if (id == kPotion)
                proto.c57_78[70 - 57] = kPotionText;
            if (id == kCoupon) {
                proto.kind = 3;
                proto.c4_13[4] = 50;
                proto.c4_13[5] = 7;
            }
            rows.Add(proto);
        }
        const std::pair<uint32_t, int32_t> owned[] = {
            {kWornHere, 5}, {kWornElsewhere, 9}, {kLoose, 0}, {kPotion, 0}, {kCoupon, 0}};
        for (const auto& [proto, wearer] : owned) {
            auto* entry = new GameRoomUserItem();
            entry->m_item = new Item();
            entry->m_item->m_protoId = int32_t(proto);
            entry->m_item->SetGUID(0x4000000000ULL | proto);
            entry->m_count = wearer;
            // The fixture empties the game's bag list: it owns the entries here.
            game->m_bagItems.push_back(entry);
        }
        shop->m_viewFishGuid = kViewed;
        shop->DisplayChest();
    }
    // The list index of an owned prototype on the current tab.
    int IndexOf(uint32_t proto)
    {
        const std::vector<GameRoomUserItem*>& list = shop->m_bagItems[shop->m_curTab];
        for (size_t k = 0; k < list.size(); ++k)
            if (list[k] && list[k]->m_item && uint32_t(list[k]->m_item->m_protoId) == proto)
                return int(k);
        return -1;
    }
    struct Equip {
        uint32_t fish;
        uint64_t item;
        bool equip;
    };
    std::vector<Equip> Equips() const
    {
        std::vector<Equip> out;
        for (const std::string& body : Bodies(90)) {
            Equip e{};
            uint8_t flag = 0;
            if (body.size() < 17)
                continue;
            std::memcpy(&e.fish, body.data() + body.size() - 17, 4);
            std::memcpy(&e.item, body.data() + body.size() - 13, 8);
            std::memcpy(&flag, body.data() + body.size() - 1, 1);
            e.equip = flag != 0;
            out.push_back(e);
        }
        return out;
    }
    std::vector<uint32_t> Deletes() const
    {
        std::vector<uint32_t> out;
        for (const std::string& body : Bodies(123)) {
            uint32_t id = 0;
            if (body.size() == 4)
                std::memcpy(&id, body.data(), 4);
            out.push_back(id);
        }
        return out;
    }

    testkit::TableRows rows;
};

// Every owned item is on the all-items tab with what it is to the viewed fish: worn here (label
// 230, action 228), worn by another fish (231, equip 229) or loose (no label; 229, or 252 for a
// coupon to use). The expiry shows as "permanent" or as the time in the language's order.
TEST_F(ChestShopBagTest, TheBagLabelsWhatTheViewedFishWears)
{
    ASSERT_EQ(2, shop->m_curTab);
    ASSERT_EQ(5u, shop->m_bagItems[2].size());
    const struct {
        uint32_t proto;
        const char* label; // null: no label
        const char* action;
    } cases[] = {{kWornHere, "ui230", "ui228"}, {kWornElsewhere, "ui231", "ui229"}, {kLoose, nullptr, "ui229"},
                 {kCoupon, nullptr, "ui252"}};
    for (const auto& c : cases) {
        const int k = IndexOf(c.proto);
        ASSERT_GE(k, 0) << c.proto;
        ASSERT_LT(k, DlgChestShop::kCells) << c.proto;
        EXPECT_EQ(c.label != nullptr, Visible(kShop + "." + Cell(k, "bglabel"))) << c.proto;
        if (c.label) {
            EXPECT_EQ(c.label, Text(kShop + "." + Cell(k, "txtlabel"))) << c.proto;
            EXPECT_EQ(1, Frame(Cell(k, "bglabel"))) << c.proto;
        }
        EXPECT_EQ(c.action, Text(kShop + "." + Cell(k, "txtprepaidbuy"))) << c.proto;
    }
    // Items without an equipment slot (the potion, the coupon) lead, before the equipment.
    EXPECT_LT(IndexOf(kPotion), IndexOf(kLoose));
    EXPECT_LT(IndexOf(kCoupon), IndexOf(kWornHere));
    // The heads tab holds the hats only.
    const int hatTab = DlgChestShop::GetStoreTabByItemProtoType(rows.Table<ItemPrototype>()->GetEntry(int(kLoose)));
    EXPECT_EQ(3u, shop->m_bagItems[hatTab].size());

    strings.reset();
    strings = std::make_unique<testkit::UiStrings>(2000, std::map<int, std::string>{{237, "forever"}, {240, "%d:%d %d/%d/%d"}});
    testkit::EnvGuard tz("TZ");
    setenv("TZ", "UTC", 1);
    tzset();
    GameRoomUserItem timed;
    EXPECT_EQ("forever", DlgChestShop::ExpiryText(timed, 0));
    timed.m_value64 = 1700000000; // 2023-11-14 22:13:20 UTC
    EXPECT_EQ("22:13 11/14/2023", DlgChestShop::ExpiryText(timed, 0));
    EXPECT_EQ("22:13 2023/11/14", DlgChestShop::ExpiryText(timed, 8));
    tzset();
}

// An item without an equipment slot shows its description under its name; the carrier tab of
// the carrier channel shows none.
TEST_F(ChestShopBagTest, AnItemWithoutASlotShowsItsDescription)
{
    String_Item text;
    text.id = kPotionText;
    text.text = "Heals a fish";
    rows.Add(text);
    shop->ClickEquipments(IndexOf(kPotion));
    EXPECT_EQ("Heals a fish", Text(kShop + ".txtiintroduce"));
    shop->ClickEquipments(IndexOf(kPotion));

    _app_sale_channel = "android_cm";
    shop->m_curTab = DlgChestShop::STORE_TAB_TYPE(14);
    shop->m_bagItems[14] = shop->m_bagItems[2];
    shop->m_equipStates[14] = shop->m_equipStates[2];
    shop->ClickEquipments(IndexOf(kPotion));
    EXPECT_EQ("", Text(kShop + ".txtiintroduce"));
}

// Equipping and deleting ask the server and hold the shop until it answers: a loose hat goes on
// the viewed fish, a worn one comes off, one another fish wears comes off that fish first (232)
// and goes on once the new look arrives. Deleting asks 247 (loose) or 248 (worn), and a hat worn
// elsewhere is taken off before it is deleted. A lost answer frees the shop when its wait ends.
TEST_F(ChestShopBagTest, EquipAndDeleteGoThroughTheServerAndALostAnswerFreesTheShop)
{
    const uint64_t item = 0x4000000000ULL;
    shop->EquipEquipments(IndexOf(kLoose));
    ASSERT_EQ(1u, Equips().size());
    EXPECT_EQ(5u, Equips()[0].fish);
    EXPECT_EQ(item | kLoose, Equips()[0].item);
    EXPECT_TRUE(Equips()[0].equip);
    EXPECT_TRUE(shop->m_itemRequestPending);
    UIWaitMgr::instance()->OverWait(92);
    EXPECT_FALSE(shop->m_itemRequestPending) << "the lost answer's wait ended";

    shop->EquipEquipments(IndexOf(kWornHere));
    ASSERT_EQ(2u, Equips().size());
    EXPECT_FALSE(Equips()[1].equip);
    shop->FinishEquip(kViewed);
    EXPECT_FALSE(shop->m_itemRequestPending);

    shop->EquipEquipments(IndexOf(kWornElsewhere));
    EXPECT_EQ("ui232", LastBoxText());
    EXPECT_EQ(2u, Equips().size()) << "nothing before the answer";
    Answer(10);
    ASSERT_EQ(3u, Equips().size());
    EXPECT_EQ(9u, Equips()[2].fish);
    EXPECT_FALSE(Equips()[2].equip);
    shop->FinishEquip(0x480A00000009ULL);
    ASSERT_EQ(4u, Equips().size());
    EXPECT_EQ(5u, Equips()[3].fish);
    EXPECT_EQ(item | kWornElsewhere, Equips()[3].item);
    EXPECT_TRUE(Equips()[3].equip);
    shop->FinishEquip(kViewed);
    EXPECT_EQ(4u, Equips().size()) << "the unload-first is done";

    shop->m_selectedBagIndex = IndexOf(kPotion);
    const size_t asked = Box()->GetQueue().size();
    shop->DeleteItem();
    EXPECT_EQ(asked, Box()->GetQueue().size()) << "a potion is not offered for deletion";
    shop->m_selectedBagIndex = IndexOf(kLoose);
    shop->DeleteItem();
    EXPECT_EQ("ui247", LastBoxText());
    Answer(10);
    EXPECT_EQ(std::vector<uint32_t>{uint32_t(item | kLoose)}, Deletes());
    UIWaitMgr::instance()->CancelWait(124);

    shop->m_selectedBagIndex = IndexOf(kWornElsewhere);
    shop->DeleteItem();
    EXPECT_EQ("ui248", LastBoxText());
    Answer(10);
    EXPECT_EQ(1u, Deletes().size()) << "taken off first";
    ASSERT_EQ(5u, Equips().size());
    EXPECT_EQ(9u, Equips()[4].fish);
    shop->FinishEquip(0x480A00000009ULL);
    EXPECT_EQ((std::vector<uint32_t>{uint32_t(item | kLoose), uint32_t(item | kWornElsewhere)}), Deletes());
    UIWaitMgr::instance()->CancelWait(124);
}

// A selection ends with the tab or the visit it was made on: touching the same entry in the same
// cell afterwards selects it again rather than deselecting what is no longer shown as selected.
TEST_F(ChestShopBagTest, ASelectionDoesNotOutliveItsTabOrVisit)
{
    const struct {
        const char* what;
        void (*away)(DlgChestShop&);
    } rows[] = {
        {"another tab and back",
         [](DlgChestShop& s) {
             s.SelectTab(4);
             s.SelectTab(2);
         }},
        {"closed and opened again",
         [](DlgChestShop& s) {
             s.Show(false);
             s.m_viewFishGuid = kViewed;
             s.DisplayChest();
         }},
    };
    for (const auto& r : rows) {
        ASSERT_EQ(2, shop->m_curTab) << r.what;
        const int cell = IndexOf(kLoose);
        ASSERT_GE(cell, 0) << r.what;
        GameRoomUserItem* entry = shop->m_bagItems[2][size_t(cell)];
        shop->ClickEquipments(cell);
        ASSERT_EQ(entry, shop->m_selectedBagItem) << r.what;
        r.away(*shop);
        shop->ClickEquipments(cell);
        EXPECT_EQ(entry, shop->m_selectedBagItem) << r.what;
        EXPECT_EQ(cell, shop->m_selectedBagIndex) << r.what;
        EXPECT_TRUE(Visible(kShop + ".modelshow.btn01")) << r.what;
        shop->ClickEquipments(cell);
        EXPECT_EQ(nullptr, shop->m_selectedBagItem) << r.what << ": a second touch deselects";
    }
}

// A tutorial that points at an owned item opens the bag scrolled to the page that holds it, its
// rows filled from the bag and not from the shop's goods.
TEST_F(ChestShopBagTest, ALocatedItemOpensTheBagOnItsPage)
{
    shop->Show(false);
    constexpr uint32_t kFar = 820;
    for (uint32_t id = 810; id <= kFar; ++id) {
        ItemPrototype proto;
        proto.id = id;
        proto.nameId = id;
        proto.c4_13[7] = 1;
        rows.Add(proto);
        auto* entry = new GameRoomUserItem();
        entry->m_item = new Item();
        entry->m_item->m_protoId = int32_t(id);
        // The bag lists the newest (highest GUID) first: the worn one comes last, past the first page.
        entry->m_item->SetGUID(id == kFar ? 1 : 0x4000000000ULL | id);
        entry->m_count = id == kFar ? 5 : 0; // worn by the viewed fish: its cell carries a label
        game->m_bagItems.push_back(entry);
    }
    shop->m_viewFishGuid = kViewed;
    shop->SetTarLocateItem(int(kFar), 2);
    shop->DisplayChest();
    shop->Update(33);
    ASSERT_EQ(2, shop->m_curTab);
    const int index = IndexOf(kFar);
    ASSERT_GE(index, DlgChestShop::kCells);
    EXPECT_FALSE(shop->m_locateItem);
    const int first = shop->m_book.m_firstItemIdx;
    EXPECT_GT(first, 0) << "the bag stayed on its first page";
    EXPECT_EQ(0, first % 2) << "a row's first cell";
    ASSERT_GE(index - first, 0);
    ASSERT_LT(index - first, DlgChestShop::kCells);
    EXPECT_TRUE(Visible(kShop + "." + Cell(index - first, "bglabel")));
    EXPECT_EQ("ui230", Text(kShop + "." + Cell(index - first, "txtlabel")));
}

// Putting the first gear on completes the newcomer task that asks for it, in either chain; other
// items and other current tasks complete nothing.
TEST_F(ChestShopBagTest, PuttingOnTheFirstGearCompletesItsNewcomerTask)
{
    const struct {
        const char* what;
        int32_t proto;
        uint32_t current;
        std::vector<uint32_t> completed;
    } rows[] = {
        {"the first chain's task", 95, 861, {861}},
        {"the later chain's task", 95, 966, {966}},
        {"another item", 96, 861, {}},
        {"another current task", 95, 862, {}},
    };
    testkit::NewcomerTasks newcomer;
    for (const auto& r : rows) {
        newcomer.Clear(game);
        newcomer.Add(*game, r.current, false);
        const size_t before = Bodies(103).size();
        Item gear;
        gear.m_protoId = r.proto;
        gear.SetGUID(0x4000000000ULL | uint32_t(r.proto));
        shop->RequestEquipEquipment(&gear, true);
        shop->SetItemEquipFailed(true);
        std::vector<uint32_t> completed;
        const std::vector<std::string> bodies = Bodies(103);
        for (size_t k = before; k < bodies.size(); ++k) {
            uint32_t id = 0;
            if (bodies[k].size() == 4)
                std::memcpy(&id, bodies[k].data(), 4);
            completed.push_back(id);
        }
        EXPECT_EQ(r.completed, completed) << r.what;
    }
    newcomer.Clear(game);
}

// The bag with the home tank's fish 5 (viewed) and 9 as units, a race with its rating and base
// values, and friends for giving.
class ChestShopFishTest : public ChestShopBagTest {
protected:
    static constexpr uint32_t kFishRace = 3;

    void SetUp() override
    {
        ObjectMgr::newInstance();
        ChestShopBagTest::SetUp();
        Aquarium* tank = Aquarium::newInstance();
        testkit::BodyWriter w;
        w.u32(2);
        for (uint32_t id : {5u, 9u}) {
            testkit::CharacterEntry entry;
            entry.name = "fish";
            entry.bodyKind = int32_t(kFishRace);
            w.guid(Aquarium::kFishKind | id);
            w.raw(testkit::WriteCharacterEntry(entry, uint32_t(w.str().size())));
        }
        CNetPacket<4096> list(38);
        list.Append(w.str().data(), w.str().size());
        ASSERT_TRUE(tank->InitAquariumFromCreatePacket(list));
        for (uint32_t id : {5u, 9u})
            dynamic_cast<Player*>(ObjectMgr::FindUnit(Aquarium::kFishKind | id))->SetU32Value(5, kFishRace);
        CharacterRace race;
        race.id = kFishRace;
        race.gradeHalves = 3;
        rows.Add(race);
        PlayerCreateInfo base;
        base.id = kFishRace;
        base.c10_20[2] = 800;  // speed
        base.c10_20[3] = 100;  // endurance
        base.c10_20[4] = 90;   // anger
        base.c10_20[6] = 1000; // hp
        game->m_mapCreateInfo[kFishRace] = base;
        // Items need intimacy 100 (the second level), coupons none.
        game->m_vecFreeGift = {0, 100, 300};
        game->m_freeGiftValues[0] = 1;
        game->m_freeGiftValues[1] = 2;
        shop->m_previewReady = true;
        shop->ReceiveChestEquips();
        UIWaitMgr::instance()->CancelWait(239);
    }
    void TearDown() override
    {
        g_buy_for_friend = false;
        ChestShopBagTest::TearDown();
        testkit::DropSingleton<ObjectMgr>();
    }
    void Click(const std::string& path)
    {
        fplayer::character* ch = Clip(kShop + "." + path);
        ASSERT_NE(nullptr, ch) << path;
        shop->onClicked(nullptr, ch, 0, RoradeVO::Cursor());
    }
    bool GiftFormShown()
    {
        auto* popup = dynamic_cast<DlgShopBuyList*>(lgm->GetDlg(LGM::DLG_BUY_LIST));
        return popup && popup->IsShow() && Visible("modelshopbuy.bgsendgroup") && g_buy_for_friend;
    }
};

// A fish picked on the fish tab shows its four attributes, each strengthened one with the
// strengthening in green after the base value, and its race's stars.
TEST_F(ChestShopFishTest, TheFishTabShowsAttributesWithTheirStrengtheningAndTheRacesStars)
{
    // The tab lists the tank's fish from its last.
    Aquarium* tank = Aquarium::s_instance.get();
    const uint64_t last = tank->GetFishByIndex(1, false), first = tank->GetFishByIndex(0, false);
    Game::st_strengthen_info bonus;
    bonus.characterId = uint32_t(last);
    bonus.values = {0, 2, 0, 4}; // speed, endurance, anger, hp
    game->m_vecStrengthenInfo.push_back(bonus);
    shop->SelectTab(DlgChestShop::STORE_TAB_TYPE(3));
    ASSERT_EQ(2u, shop->m_bagItems[3].size());
    shop->ClickEquipments(0);
    EXPECT_EQ(last, shop->m_viewFishGuid);
    const std::string green = "\x12" "font color = '#66ff66'" "\x13";
    const std::string end = "\x12" "/font" "\x13";
    EXPECT_EQ("ui1484 1,000" + green + "+4" + end + "\nui1496 100" + green + "+2" + end + "\n",
              Text(kShop + ".bgfishattribute.txthp"));
    EXPECT_EQ("ui1495 800\nui1360 90\n", Text(kShop + ".bgfishattribute.txtspeed"));
    EXPECT_TRUE(Visible(kShop + ".bgstargroup"));
    EXPECT_TRUE(Visible(kShop + ".bgstargroup.bgstar02.bgstar01"));
    EXPECT_FALSE(Visible(kShop + ".bgstargroup.bgstar02.bgstar02")) << "three half stars";

    shop->ClickEquipments(1);
    EXPECT_EQ(first, shop->m_viewFishGuid);
    EXPECT_EQ("ui1484 1,000\nui1496 100\n", Text(kShop + ".bgfishattribute.txthp")) << "not strengthened";
}

// The bag's second button gives an item someone can receive and deletes one nobody can; giving
// opens the gift form for the entry.
TEST_F(ChestShopFishTest, ABagItemSomeoneCanReceiveOffersGiveAndOpensTheGiftForm)
{
    shop->ClickEquipments(IndexOf(kLoose));
    EXPECT_EQ("ui246", Text(kShop + ".modelshow.btn02.text")) << "no friend: delete";
    EXPECT_EQ(0, Frame("modelshow.btn02"));
    shop->ClickEquipments(IndexOf(kLoose));

    Friend(50);
    shop->ClickEquipments(IndexOf(kLoose));
    EXPECT_EQ("ui1154", Text(kShop + ".modelshow.btn02.text"));
    EXPECT_EQ(0, Frame("modelshow.btn02"));
    Click("modelshow.btn02");
    EXPECT_TRUE(GiftFormShown());
    EXPECT_EQ(0u, Box() ? Box()->GetQueue().size() : 0u) << "no deletion asked";
}

// On the shop face the give button is dimmed unless a friend is close enough for the goods, or
// when the goods cannot be given; a lit one opens the gift form for goods with one price.
TEST_F(ChestShopFishTest, TheShopsGiveButtonNeedsAFriendCloseEnough)
{
    shop->DisplayShop();
    Store item = Priced(1301, 40);
    item.goodsKind[0] = 0;
    Store noGift = item;
    noGift.id = 1302;
    noGift.flags = Store::kNoGift;
    shop->ReceiverGoodsList(1, {item, noGift}, 2);
    const struct {
        uint32_t intimacy;
        int cell, frame;
    } cases[] = {{50, 0, 2}, {150, 0, 0}, {150, 1, 2}};
    for (const auto& c : cases) {
        Friend(c.intimacy);
        shop->ClickArticles(c.cell);
        EXPECT_EQ(c.frame, Frame("modelshow.btn02")) << c.intimacy << " " << c.cell;
    }
    shop->ClickArticles(0);
    ASSERT_EQ(0, Frame("modelshow.btn02"));
    Click("modelshow.btn02");
    EXPECT_TRUE(GiftFormShown());
}

// Touching goods tries them on in place of the goods tried before; touching them again takes
// them off.
TEST_F(ChestShopFishTest, TouchingOtherGoodsTriesThemOnAndTheSameGoodsAgainTakesThemOff)
{
    shop->DisplayShop();
    shop->ReceiverGoodsList(1, {Goods(1301, 0), Goods(1302, 0)}, 2);
    const struct {
        int cell, result;
        uint32_t triedOn; // 0: none
    } touches[] = {{0, 0, 1301}, {1, 0, 1302}, {0, 0, 1301}, {0, 1, 0}};
    for (const auto& t : touches) {
        EXPECT_EQ(t.result, shop->ClickArticles(t.cell)) << t.cell << " " << t.triedOn;
        EXPECT_EQ(t.triedOn, shop->m_triedOnStore ? shop->m_triedOnStore->id : 0u) << t.cell;
    }
}

// A touch on a goods cell sounds the cell's own sound, not the buttons' click.
TEST_F(ChestShopFishTest, TouchingAGoodsCellPlaysTheCellSound)
{
    shop->DisplayShop();
    shop->ReceiverGoodsList(1, {Goods(1301, 0), Goods(1302, 0)}, 2);
    fplayer::character* scroll = Clip(kShop + ".btnscroll");
    ASSERT_NE(nullptr, scroll);
    testkit::UiSoundTable sounds;
    testkit::UiSoundTable::TakeQueued();
    shop->m_book.m_moveState = BookImpl::MOVE_CLICKED;
    RoradeVO::Cursor at;
    at.x = 350;
    at.y = 150;
    EXPECT_TRUE(shop->onClicked(nullptr, scroll, 0, at));
    EXPECT_EQ(std::vector<int>{61}, testkit::UiSoundTable::TakeQueued());
    EXPECT_EQ(0, shop->m_selectedCell) << "the touch chose the first cell";
}

// A suit's preview dresses the suit's own race when asked, else the given fish's race, else the
// home tank's first fish's; with none of them there is no race and no model.
TEST_F(ChestShopFishTest, ASuitPreviewDressesTheTargetTheGivenFishOrTheFirstFish)
{
    ItemPrototype top;
    top.id = 760;
    top.raceId = 7;
    top.c4_13[7] = 1;
    rows.Add(top);
    Store suit = Goods(1401, 0);
    suit.goodsCount = 2;
    suit.goodsKind[1] = 0;
    suit.goodsId[0] = 760;
    suit.goodsId[1] = int32_t(kLoose);
    Player other(0);
    other.m_race = 11;
    const struct {
        const char* what;
        bool dressTarget;
        Player* player;
        int race;
    } cases[] = {{"target", true, &other, 7}, {"given fish", false, &other, 11}, {"first fish", false, nullptr, 3}};
    for (const auto& c : cases) {
        ModelInfo preview;
        DlgChestShop::SetStoreModel(&suit, preview, c.player, c.dressTarget);
        EXPECT_EQ(c.race, preview.m_render.m_key.raceId) << c.what;
        EXPECT_EQ(2, preview.m_render.m_key.type) << c.what;
    }
    testkit::DropSingleton<Aquarium>();
    ModelInfo bare;
    DlgChestShop::SetStoreModel(&suit, bare, nullptr, false);
    EXPECT_NE(2, bare.m_render.m_key.type) << "no race, no suit model";
}

} // namespace chest_shop_test
