// The gallery's exchanges: whether the player can make one, the tab lists the screens read, and
// the confirmation that sends an exchange, through a lobby movie with one exchange button.
#include "Game/menu/gallery/CGalExchangeMgr.h"

#include "Game/data/ShopRows.h"
#include "Game/data/SpellRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ActorPackets.h"
#include "support/BagItems.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/TableRows.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gal_exchange_test {

using testkit::BodyWriter;

constexpr uint32_t kRace = 3;
constexpr uint32_t kOtherRace = 4;
constexpr uint32_t kPearl = 316;

std::string ExchangeMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box("modelcollection", 0, 0, 960, 640);
    m.Box("modelcollection.btnexchange", 100, 100, 200, 140, 3);
    return m.Bytes();
}

// A creation row from (id, count, kind) materials, (kind, amount) costs and (id, count, kind)
// products, each in the first slots.
struct Recipe {
    uint32_t id;
    std::vector<std::vector<uint32_t>> materials, costs, products;
};

SpellCreation Row(const Recipe& r)
{
    SpellCreation row;
    row.id = r.id;
    const auto set = [&row](int col, uint32_t v) { row.c1_62[col - 1] = v; };
    for (size_t j = 0; j < r.materials.size(); ++j)
        for (int k = 0; k < 3; ++k)
            set(1 + 3 * int(j) + k, r.materials[j][size_t(k)]);
    for (size_t j = 0; j < r.costs.size(); ++j)
        for (int k = 0; k < 2; ++k)
            set(19 + 2 * int(j) + k, r.costs[j][size_t(k)]);
    for (size_t j = 0; j < r.products.size(); ++j) {
        set(29 + 4 * int(j), r.products[j][0]);
        set(30 + 4 * int(j), r.products[j][1]);
        set(32 + 4 * int(j), r.products[j][2]);
    }
    return row;
}

class GalExchangeMgrTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(
            2100, std::map<int, std::string>{{2034, "Not yet"}, {2035, "Trade %s for %s?"}});
        ObjectMgr::newInstance();
        SetUpLobby(ExchangeMovie());
        exchange = CGalExchangeMgr::newInstance();
        Aquarium* tank = Aquarium::newInstance();
        CNetPacket<4096> list(38);
        const std::string body = testkit::WriteFishList({Aquarium::kFishKind | 1, Aquarium::kFishKind | 2},
                                                        {kRace, kRace});
        list.Append(body.data(), body.size());
        ASSERT_TRUE(tank->InitAquariumFromCreatePacket(list));
        game->m_aquariumCapacity = 10;
        testkit::FillBag(*game, {{kPearl, 5}});
        session->m_client.GetCurUser().m_currency1 = 99;   // reefgems
        session->m_client.GetCurUser().m_currency2 = 500;  // gold
    }
    void TearDown() override
    {
        testkit::EmptyBag(*game);
        testkit::DropSingleton<CGalExchangeMgr>();
        LobbyScreenFixture::TearDown();
        testkit::DropSingleton<ObjectMgr>();
        strings.reset();
    }
    // Lists the recipes under tab 1, in order, each with its creation row.
    void List(const std::vector<Recipe>& recipes)
    {
        BodyWriter body;
        body.u32(uint32_t(recipes.size()));
        for (const Recipe& r : recipes) {
            rows.Add(Row(r));
            body.u32(r.id).u32(1);
        }
        testkit::ReceivePacket(*session, 242, body.u32(0).str());
    }
    bool Click(unsigned id, float x = 150, float y = 120)
    {
        RoradeVO::Cursor at;
        at.x = x;
        at.y = y;
        return exchange->OnClickedGalExchange(Clip("modelcollection.btnexchange"), id, at, nullptr);
    }
    DlgMsgBox* Box() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }
    std::string LastBoxText()
    {
        DlgMsgBox* box = Box();
        return box && !box->GetQueue().empty() ? box->GetQueue().back().text : "(none)";
    }
    // Answers the last box with a button code.
    void Answer(int code)
    {
        DlgMsgBox* box = Box();
        ASSERT_TRUE(box && !box->GetQueue().empty() && box->GetQueue().back().callback);
        box->GetQueue().back().callback->Execute(&code);
    }

    std::unique_ptr<testkit::UiStrings> strings;
    testkit::TableRows rows;
    CGalExchangeMgr* exchange = nullptr;
};

// Materials count against what the player owns and currencies against the balances: the two fish
// and five pearls in hand, 99 reefgems and 500 gold.
TEST_F(GalExchangeMgrTest, AnExchangeIsReachedOnlyWhenEveryMaterialAndCostIsCovered)
{
    struct Case {
        const char* what;
        Recipe recipe;
        bool reached;
    };
    const std::vector<Case> cases = {
        {"nothing asked", {1, {}, {}, {}}, true},
        {"two fish of two", {2, {{kRace, 2, 1}}, {}, {}}, true},
        {"three fish of two", {3, {{kRace, 3, 1}}, {}, {}}, false},
        {"a fish not owned", {4, {{kOtherRace, 1, 1}}, {}, {}}, false},
        {"five pearls of five", {5, {{kPearl, 5, 0}}, {}, {}}, true},
        {"six pearls of five", {6, {{kPearl, 6, 0}}, {}, {}}, false},
        {"shop goods are never owned", {7, {{1, 1, 2}}, {}, {}}, false},
        {"99 reefgems of 99", {8, {}, {{5, 99}}, {}}, true},
        {"100 reefgems of 99", {9, {}, {{5, 100}}, {}}, false},
        {"500 gold of 500", {10, {}, {{0, 500}}, {}}, true},
        {"an unknown currency", {11, {}, {{7, 1}}, {}}, false},
        {"enough fish but not gold", {12, {{kRace, 1, 1}}, {{0, 501}}, {}}, false},
    };
    std::vector<Recipe> recipes;
    for (const Case& c : cases)
        recipes.push_back(c.recipe);
    List(recipes);
    for (const Case& c : cases)
        EXPECT_EQ(c.reached, exchange->IsReachedExchangeCondition(c.recipe.id)) << c.what;
    EXPECT_FALSE(exchange->IsReachedExchangeCondition(999u)) << "an unknown id";
}

// The tab-indexed reads follow the current tab; an id listed without a creation row keeps its
// place but has no exchange.
TEST_F(GalExchangeMgrTest, TheCurrentTabsListIsReadByIndex)
{
    rows.Add(Row({7001, {{kRace, 1, 1}}, {}, {{kOtherRace, 1, 1}}}));
    testkit::ReceivePacket(*session, 242,
                           BodyWriter().u32(3).u32(7001).u32(1).u32(7005).u32(1).u32(7001).u32(4).u32(0).str());
    EXPECT_EQ(2, exchange->GetCurTabListSize());
    EXPECT_EQ(7005u, exchange->GetSkillIdByTabDataIdx(1));
    EXPECT_EQ(nullptr, exchange->GetSkillByTabDataIdx(1));
    ASSERT_NE(nullptr, exchange->GetSkillByTabDataIdx(0));
    EXPECT_EQ(7001u, exchange->GetSkillByTabDataIdx(0)->id);
    for (int outside : {-1, 2})
        EXPECT_EQ(0u, exchange->GetSkillIdByTabDataIdx(outside)) << outside;
    exchange->m_curTab = 4;
    EXPECT_EQ(1, exchange->GetCurTabListSize());
    exchange->m_curTab = 2;
    EXPECT_EQ(0, exchange->GetCurTabListSize());
    EXPECT_EQ(nullptr, exchange->GetSkillByTabDataIdx(0));
}

// A fish is made by the lowest exchange that yields it, directly or as shop goods.
TEST_F(GalExchangeMgrTest, TheExchangeOfAFishIsTheLowestThatYieldsIt)
{
    Store goods;
    goods.id = 900;
    goods.goodsKind[0] = 1;
    goods.goodsId[0] = int32_t(kOtherRace);
    rows.Add(goods);
    List({{30, {}, {}, {{kRace, 1, 1}}}, {20, {}, {}, {{900, 1, 2}}}, {10, {}, {}, {{kOtherRace, 1, 0}}}});
    EXPECT_EQ(20u, exchange->GetSkillIdByResultFish(int(kOtherRace)));
    EXPECT_EQ(30u, exchange->GetSkillIdByResultFish(int(kRace)));
    EXPECT_EQ(0u, exchange->GetSkillIdByResultFish(99));
}

// The list is asked for once: a received list, even an empty one, is not asked for again.
TEST_F(GalExchangeMgrTest, AnEmptyListIsAskedForOnce)
{
    game->SendGetExchangeSkillInfo();
    EXPECT_EQ(1, Sent(241));
    EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting(241));
    testkit::ReceivePacket(*session, 242, BodyWriter().u32(0).u32(0).str());
    EXPECT_FALSE(UIWaitMgr::s_instance->IsWaiting(241));
    EXPECT_TRUE(exchange->m_tabLists.empty());
    game->SendGetExchangeSkillInfo();
    EXPECT_EQ(1, Sent(241));
}

// A confirmed exchange sends its id once; the box names the materials and the first product.
TEST_F(GalExchangeMgrTest, AConfirmedExchangeIsSent)
{
    List({{7001, {{kPearl, 2, 0}, {kRace, 2, 1}}, {{5, 10}}, {{kOtherRace, 1, 1}, {kRace, 4, 1}}}});
    EXPECT_FALSE(Click(7001, 10, 10)) << "the cursor is off the button";
    EXPECT_EQ("(none)", LastBoxText());

    ASSERT_TRUE(Click(7001));
    EXPECT_EQ("Trade x2+x2 for x1?", LastBoxText());
    EXPECT_EQ(7001u, exchange->m_curSkillId);
    Answer(20);
    EXPECT_EQ(0, Sent(166)) << "cancelled";
    Answer(10);
    ASSERT_EQ(1, Sent(166));
    EXPECT_EQ(BodyWriter().u32(7001).str(), Bodies(166)[0]);
    EXPECT_TRUE(exchange->m_needRefresh);
    EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting(166));
}

// What a tap that does not lead to a confirmation does: a notice, or nothing at all.
TEST_F(GalExchangeMgrTest, ATapWithoutAConfirmableExchangeSendsNothing)
{
    List({{7001, {}, {}, {{kOtherRace, 1, 1}}}, {7002, {{kRace, 2, 1}}, {}, {{kOtherRace, 1, 1}}}});
    testkit::ReceivePacket(*session, 242,
                           BodyWriter().u32(3).u32(7001).u32(1).u32(7002).u32(1).u32(7009).u32(1).u32(0).str());

    // An id listed without a recipe: no box and no record.
    EXPECT_TRUE(Click(7009));
    EXPECT_EQ("(none)", LastBoxText());
    EXPECT_EQ(nullptr, exchange->GetSkillById(7009));

    // A button on its unreachable frame gives the notice only.
    Clip("modelcollection.btnexchange")->goto_frame(2);
    EXPECT_TRUE(Click(7002));
    EXPECT_EQ("Not yet", LastBoxText());
    EXPECT_EQ(nullptr, Box()->GetQueue().back().callback);
    Clip("modelcollection.btnexchange")->goto_frame(0);

    // Two fish for one: no capacity check even with a full tank.
    game->m_aquariumCapacity = 2;
    EXPECT_TRUE(Click(7002));
    EXPECT_EQ("Trade x2 for x1?", LastBoxText());

    // No fish for one with a full tank: the capacity offer, not the confirmation.
    const size_t boxes = Box()->GetQueue().size();
    EXPECT_TRUE(Click(7001));
    EXPECT_NE("Trade  for x1?", LastBoxText());
    EXPECT_LE(boxes, Box()->GetQueue().size());
    EXPECT_EQ(0, Sent(166));
}

} // namespace gal_exchange_test
