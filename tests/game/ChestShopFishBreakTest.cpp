// The bag's fish tab: fish checked for breaking, the server's offer and result, and the lock that
// keeps a fish out of it, through a lobby movie of the shop's clips and a tank of three fish.
#include "Game/menu/DlgChestShop.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace chest_shop_break_test {

using testkit::BodyWriter;

const std::string kShop = "moduleshop";

std::string Numbered(const std::string& base, int n)
{
    char name[96];
    std::snprintf(name, sizeof name, "%s%02d", base.c_str(), n);
    return name;
}

std::string BreakMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kShop, 0, 0, 960, 640);
    for (int n = 1; n <= 6; ++n) {
        const std::string b = Numbered(kShop + ".bgtabfive.btnshoptab", n);
        m.Box(b, 100 * n, 20, 100 * n + 90, 60, 2).Text(b + ".text", 100 * n, 20);
    }
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 2; ++c) {
            const std::string cell = Numbered(Numbered(kShop + ".bgshopgroup.bgshopitem", r) + ".bgshop", c);
            const int x = 300 + 200 * (c - 1), y = 100 + 120 * (r - 1);
            m.Box(cell, x, y, x + 190, y + 110).Box(cell + ".displaycallback", x, y, x + 60, y + 60);
            m.Box(cell + ".btn01", x + 150, y, x + 190, y + 20, 3).Text(cell + ".btn01.text", x + 150, y);
            m.Box(cell + ".btnduigou", x + 130, y, x + 146, y + 16).Box(cell + ".bgsuo", x, y, x + 16, y + 16);
            m.Box(cell + ".light", x, y, x + 2, y + 2, 4).Text(cell + ".txtname", x, y + 70);
        }
    m.Box(kShop + ".btnscroll", 300, 100, 700, 340);
    for (const char* button : {"modelshow.btn01", "modelshow.btn02", "modelshow.btnsuo", "modelshow.btnpiliang",
                               "btnshopchest", "bgshop.btn"})
        m.Box(kShop + "." + button, 20, 500, 120, 540, 3);
    m.Text(kShop + ".modelshow.btn01.text", 20, 500).Text(kShop + ".modelshow.btn02.text", 20, 520);
    m.Box(kShop + ".modelshow.displaycallback", 20, 100, 260, 400).Text(kShop + ".txtinfo", 20, 420);
    m.Box(kShop + ".bgchuang", 300, 200, 660, 440).Text(kShop + ".bgchuang.txt01", 320, 250);
    m.Text(kShop + ".bgchuang.txt02", 320, 300).Box(kShop + ".bgchuang.btnWindowClose", 610, 206, 650, 246, 3);
    for (const char* button : {"btnSure", "btnCancel"})
        m.Box(kShop + ".bgchuang." + button, 330, 380, 460, 420, 3)
            .Box(kShop + ".bgchuang." + button + ".animSure", 330, 380, 460, 420, 2);
    return m.Bytes();
}

constexpr uint64_t Fish(uint32_t id)
{
    return Aquarium::kFishKind | id;
}

std::string FishList(const std::vector<uint64_t>& ids)
{
    return testkit::WriteFishList(ids, std::vector<uint32_t>(ids.size(), 3));
}

class ChestShopFishBreakTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(
            2100, std::map<int, std::string>{{2019, "Break %d fish for %s?"}, {2021, "%d changed, %d pearls"},
                                             {2072, "%d pearls"}});
        ObjectMgr::newInstance();
        SetUpLobby(BreakMovie());
        shop = dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP));
        ASSERT_NE(nullptr, shop);
        SetLevel(10);
        Aquarium* tank = Aquarium::newInstance();
        CNetPacket<4096> list(38);
        const std::string body = FishList({Fish(1), Fish(2), Fish(3)});
        list.Append(body.data(), body.size());
        ASSERT_TRUE(tank->InitAquariumFromCreatePacket(list));
        session->m_characterGuid = Fish(2);
        shop->DisplayChest(3);
        ASSERT_EQ(3, shop->m_curTab);
        ASSERT_EQ(3, shop->GetCurListNum());
    }
    void TearDown() override
    {
        LobbyScreenFixture::TearDown();
        testkit::DropSingleton<ObjectMgr>();
        strings.reset();
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    std::string Cell(int k, const char* child) const
    {
        return kShop + "." + Numbered(Numbered("bgshopgroup.bgshopitem", k / 2 + 1) + ".bgshop", k % 2 + 1) + "." +
               child;
    }
    int Frame(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip ? clip->get_current_frame() : -1;
    }
    std::string LastBoxText()
    {
        auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        return box && !box->GetQueue().empty() ? box->GetQueue().back().text : "(none)";
    }
    bool Press(const std::string& path) { return shop->BreakControlClicked(Clip(kShop + "." + path)); }
    // The fish a cell of the tab shows: the tank's list read from its end.
    static uint32_t CellFish(int cell)
    {
        Aquarium* tank = Aquarium::s_instance.get();
        return tank ? uint32_t(tank->GetFishByIndex(tank->GetFishNum(false) - 1 - cell, false)) : 0;
    }

    std::unique_ptr<testkit::UiStrings> strings;
    DlgChestShop* shop = nullptr;
};

// The tab opens on its first fish: selected, previewed, with its lock switch.
TEST_F(ChestShopFishBreakTest, TheTabOpensOnItsFirstFish)
{
    EXPECT_EQ(0, shop->m_selectedFishIndex);
    EXPECT_EQ(0, shop->m_selectedBagIndex);
    EXPECT_EQ(Fish(CellFish(0)), shop->m_viewFishGuid);
    EXPECT_TRUE(Visible(kShop + ".modelshow.btnsuo"));
}

// A check box marks its cell's fish and unmarks it again; a locked fish's box takes nothing. The
// break button is dimmed while nothing is checked; the checked fish are offered to the server,
// unless they are every fish of the tank: that is refused with its text.
TEST_F(ChestShopFishBreakTest, ChecksAskWhatTheFishGiveButNeverForEveryFish)
{
    const uint32_t first = CellFish(0), second = CellFish(1), third = CellFish(2);
    ASSERT_TRUE(shop->ClickFishCheck(0));
    EXPECT_EQ(std::vector<uint32_t>{first}, shop->m_selectedFish);
    EXPECT_TRUE(Visible(Cell(0, "btnduigou")));
    EXPECT_EQ("ui40", Text(Cell(0, "btn01.text")));
    ASSERT_TRUE(shop->ClickFishCheck(0));
    EXPECT_TRUE(shop->m_selectedFish.empty());
    EXPECT_FALSE(Visible(Cell(0, "btnduigou")));
    EXPECT_EQ("ui1464", Text(Cell(0, "btn01.text")));

    game->m_mapExchangeInfo[third].locked = true;
    EXPECT_FALSE(shop->ClickFishCheck(2)) << "a locked fish";
    EXPECT_TRUE(shop->m_selectedFish.empty());
    game->m_mapExchangeInfo[third].locked = false;
    shop->Update(33);
    EXPECT_FALSE(Press("modelshow.btn01")) << "dimmed while nothing is checked";
    ASSERT_TRUE(shop->ClickFishCheck(0));
    ASSERT_TRUE(shop->ClickFishCheck(1));
    shop->Update(33);
    EXPECT_TRUE(Press("modelshow.btn01"));
    EXPECT_EQ(std::vector<std::string>{BodyWriter().u32(2).u32(first).u32(second).str()}, Bodies(227));
    EXPECT_TRUE(UIWaitMgr::instance()->IsWaiting(228));
    UIWaitMgr::instance()->CancelWait(228);

    ASSERT_TRUE(shop->ClickFishCheck(2));
    EXPECT_TRUE(Press("modelshow.btn01"));
    EXPECT_EQ("ui2059", LastBoxText());
    EXPECT_EQ(1, Sent(227)) << "every fish checked";
}

// The offer opens the window with the number of fish and their pearls; its yes breaks them with
// the amounts offered. The result names how many fish gave another amount and the pearls in all,
// then the checks are gone and the first entry is selected again; a refused break says so.
TEST_F(ChestShopFishBreakTest, TheOfferIsConfirmedAndTheResultCounted)
{
    const uint32_t first = CellFish(0), second = CellFish(1);
    ASSERT_TRUE(shop->ClickFishCheck(0));
    ASSERT_TRUE(shop->ClickFishCheck(1));
    Receive(228, BodyWriter()
                     .u32(2)
                     .u32(first).u8(1).u32(10).u32(0).u32(0)
                     .u32(second).u8(1).u32(20).u32(0).u32(0)
                     .str());
    EXPECT_TRUE(Visible(kShop + ".bgchuang"));
    EXPECT_EQ("Break 2 fish for \x12img src='texture/2d/symbol/pearl.png'/\x13x30?", Text(kShop + ".bgchuang.txt01"));
    EXPECT_EQ("ui2020", Text(kShop + ".bgchuang.txt02"));
    EXPECT_TRUE(Press("bgchuang.btnCancel"));
    EXPECT_FALSE(Visible(kShop + ".bgchuang"));
    EXPECT_TRUE(Press("bgchuang.btnSure")) << "a closed window";
    EXPECT_EQ(0, Sent(229));

    shop->ShowNormalInfo();
    EXPECT_TRUE(Press("bgchuang.btnSure"));
    EXPECT_FALSE(Visible(kShop + ".bgchuang"));
    EXPECT_EQ(std::vector<std::string>{BodyWriter().u32(2).u32(first).u32(10).u32(second).u32(20).str()},
              Bodies(229));
    // The first fish gave what was offered, the second five more.
    Receive(230, BodyWriter().u8(1).u32(2).u32(first).u32(0).u32(10).u32(second).u32(0).u32(25).str());
    EXPECT_EQ("1 changed, 35 pearls", LastBoxText());
    EXPECT_TRUE(shop->m_selectedFish.empty());
    EXPECT_FALSE(Visible(Cell(1, "btnduigou")));
    EXPECT_EQ(Aquarium::kFishKind | first, shop->m_viewFishGuid) << "the first entry is selected again";

    ASSERT_TRUE(shop->ClickFishCheck(1));
    Receive(230, BodyWriter().u8(1).u32(1).u32(second).u32(0).u32(20).str());
    EXPECT_EQ("20 pearls", LastBoxText());
    Receive(230, BodyWriter().u8(0).u32(0).str());
    EXPECT_EQ("ui995", LastBoxText());
}

// The lock switch asks to lock the selected fish; the reply puts the switch, the cell's box and its
// mark in the locked state and drops the fish from the checks. Unlocking undoes it, and a reply
// that changes nothing leaves the switch.
TEST_F(ChestShopFishBreakTest, TheLockSwitchLocksAndUnlocksTheSelectedFish)
{
    const uint32_t first = CellFish(0);
    shop->m_selectedFishIndex = -1;
    ASSERT_TRUE(shop->ClickFishCheck(0));
    ASSERT_EQ(0, shop->m_selectedFishCell);
    EXPECT_EQ(1, Frame(kShop + ".modelshow.btnsuo")) << "an open fish";
    EXPECT_TRUE(Press("modelshow.btnsuo"));
    EXPECT_EQ(BodyWriter().u8(0).u8(1).u32(1).u32(first).str(), Bodies(239).back());
    Receive(240, BodyWriter().u32(1).u32(first).u8(1).str());
    EXPECT_EQ(0, Frame(kShop + ".modelshow.btnsuo"));
    EXPECT_EQ(2, Frame(Cell(0, "btn01")));
    EXPECT_TRUE(Visible(Cell(0, "bgsuo")));
    EXPECT_FALSE(Visible(Cell(0, "btnduigou")));
    EXPECT_TRUE(shop->m_selectedFish.empty());
    EXPECT_EQ("ui2078", Text(kShop + ".modelshow.btn02.text"));
    Receive(240, BodyWriter().u32(1).u32(first).u8(1).str());
    EXPECT_EQ(0, Frame(kShop + ".modelshow.btnsuo")) << "already shown locked";

    EXPECT_TRUE(Press("modelshow.btn02"));
    EXPECT_EQ(BodyWriter().u8(0).u8(0).u32(1).u32(first).str(), Bodies(239).back());
    Receive(240, BodyWriter().u32(1).u32(first).u8(0).str());
    EXPECT_EQ(1, Frame(kShop + ".modelshow.btnsuo"));
    EXPECT_EQ(0, Frame(Cell(0, "btn01")));
    EXPECT_FALSE(Visible(Cell(0, "bgsuo")));
    EXPECT_EQ("ui2077", Text(kShop + ".modelshow.btn02.text"));
}

} // namespace chest_shop_break_test
