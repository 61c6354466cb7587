// Breeding replies and the gallery's exchange list: the breeding result is read past by its kind,
// the breeding tree and the recipe list replace their stores, and a recipe takes the used slots
// of its creation row.
#include "Game/Network/CGameSession.h"
#include "Game/menu/gallery/CBreedMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/data/SpellRows.h"
#include "Game/game/Game.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace breedingexchange {

using testkit::BodyWriter;

class BreedingExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The menu layer's screens, as the first screen manager registers them.
        RegisterMenuScreens();
        DatabaseMgr::GetTable<SpellCreation>(false, true);
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        waits = UIWaitMgr::newInstance();
        breed = CBreedMgr::newInstance();
        exchange = CGalExchangeMgr::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGalExchangeMgr>();
        testkit::DropSingleton<CBreedMgr>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        DatabaseMgr::GetTable<SpellCreation>(false, true);
    }
    // The bytes the handler of `code` left unread of `body`.
    uint32_t Unread(uint16_t code, const std::string& body)
    {
        CNetPacket<512> packet(code);
        packet.Append(body.data(), body.size());
        session->HandlePacket(&packet);
        return packet.Remaining();
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    // A body of lists at their caps takes tens of kilobytes.
    void ReceiveLong(uint16_t code, const std::string& body)
    {
        auto packet = std::make_unique<CNetPacket<64 * 1024>>(code);
        ASSERT_LE(body.size(), size_t(64 * 1024));
        packet->Append(body.data(), body.size());
        session->HandlePacket(packet.get());
    }
    void Wait(int key) { waits->StartWait(key, 30000, "", nullptr, nullptr, nullptr, nullptr, false); }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    UIWaitMgr* waits = nullptr;
    CBreedMgr* breed = nullptr;
    CGalExchangeMgr* exchange = nullptr;
};

// Each kind of result is its own length; the four bytes after it stay unread, and the breeding
// and accelerator replies end their screens' waits.
TEST_F(BreedingExchangeTest, BreedingResultsAreReadPastByTheirKind)
{
    const std::string trailer = BodyWriter().u32(0xABCD).str();
    const struct {
        uint32_t kind;
        size_t bytes;
    } cases[] = {{0, 12}, {1, 25}, {2, 20}, {7, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string body = BodyWriter().u32(c.kind).str();
        body.resize(c.bytes, '\x01');
        Wait(170);
        EXPECT_EQ(4u, Unread(171, body + trailer));
        EXPECT_FALSE(waits->IsWaiting(170));
    }
    Wait(248);
    EXPECT_EQ(4u, Unread(249, BodyWriter().u8(1).u32(1).u32(2).str() + trailer));
    EXPECT_FALSE(waits->IsWaiting(248));
    EXPECT_EQ(4u, Unread(249, BodyWriter().u8(0).str() + trailer));
}

// The tree replaces the breeding state; a tree of no entries and nothing more empties it.
TEST_F(BreedingExchangeTest, TheBreedingTreeReplacesTheState)
{
    BodyWriter w;
    w.u32(2).u32(5).u32(1).u32(2).u32(3).u32(4).u32(9).u32(6).u32(7).u32(8).u32(10);
    w.u32(2).u32(1).u32(11).u32(12).u32(0);
    Wait(176);
    Receive(177, w.str());
    EXPECT_FALSE(waits->IsWaiting(176));
    ASSERT_EQ(2u, breed->m_breedInfo.size());
    EXPECT_EQ(9u, breed->m_breedInfo.at(9).id);
    EXPECT_EQ(10, breed->m_breedInfo.at(9).values[3]);
    ASSERT_EQ(2u, breed->m_accs.size());
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{11, 12}}), breed->m_accs[0].pairs);
    EXPECT_TRUE(breed->m_accs[1].pairs.empty());

    // A key listed twice keeps its last values.
    Receive(177, BodyWriter().u32(2).u32(4).u32(1).u32(1).u32(1).u32(1).u32(4).u32(2).u32(2).u32(2).u32(7).u32(0).str());
    ASSERT_EQ(1u, breed->m_breedInfo.size());
    EXPECT_EQ(7, breed->m_breedInfo.at(4).values[3]);

    Receive(177, BodyWriter().u32(0).str());
    EXPECT_TRUE(breed->m_breedInfo.empty());
    EXPECT_TRUE(breed->m_accs.empty());
    // A count past the body stops at it.
    Receive(177, BodyWriter().u32(0xFFFFFFFF).u32(1).str());
    EXPECT_TRUE(breed->m_breedInfo.empty());

    // Lists cut by the body's end keep their whole entries and end the reply there: the cut
    // entry's bytes are not read as the lists after it.
    const struct {
        const char* what;
        std::string body;
        size_t infos;
        size_t accs;
    } cuts[] = {
        {"entries", BodyWriter().u32(3).u32(5).u32(1).u32(2).u32(3).u32(4).u32(9).u32(1).u32(1).str(), 1, 0},
        {"accelerators", BodyWriter().u32(1).u32(5).u32(1).u32(2).u32(3).u32(4).u32(3).u32(0).u32(2).u32(1).str(), 1, 1},
        {"pairs", BodyWriter().u32(0).u32(2).u32(3).u32(11).u32(12).u32(1).u32(1).u32(7).str(), 0, 0},
    };
    for (const auto& c : cuts) {
        Receive(177, c.body);
        EXPECT_EQ(c.infos, breed->m_breedInfo.size()) << c.what;
        EXPECT_EQ(c.accs, breed->m_accs.size()) << c.what;
    }
}

// A list longer than the screens hold is refused whole: reading only its first entries would
// misread everything after them as the next fields.
TEST_F(BreedingExchangeTest, ListsPastTheirCapAreRefusedWhole)
{
    const auto entries = [](BodyWriter& w, uint32_t n) {
        w.u32(n);
        for (uint32_t k = 0; k < n; ++k)
            w.u32(k + 2000).u32(1).u32(2).u32(3).u32(4);
    };
    const auto pairs = [](BodyWriter& w, uint32_t accs, uint32_t n) {
        w.u32(accs);
        for (uint32_t a = 0; a < accs; ++a) {
            w.u32(n);
            for (uint32_t k = 0; k < n; ++k)
                w.u32(k).u32(k);
        }
    };
    const struct {
        const char* name;
        uint32_t infos, accs, pairs;
        size_t keptInfos, keptAccs;
    } cases[] = {
        {"at the caps", 1024, 1, 1024, 1024, 1},
        {"an entry too many", 1025, 1, 1, 0, 0},
        {"an accelerator too many", 1, 1025, 0, 0, 0},
        {"a pair too many", 1, 1, 1025, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Receive(177, BodyWriter().u32(1).u32(77).u32(0).u32(0).u32(0).u32(0).u32(0).str());
        BodyWriter w;
        entries(w, c.infos);
        pairs(w, c.accs, c.pairs);
        ReceiveLong(177, w.str());
        EXPECT_EQ(c.keptInfos, breed->m_breedInfo.size());
        EXPECT_EQ(c.keptAccs, breed->m_accs.size());
        EXPECT_EQ(0u, breed->m_breedInfo.count(77)) << "the tree before is replaced";
    }
    for (uint32_t n : {1024u, 1025u}) {
        SCOPED_TRACE(n);
        exchange->m_tabLists[9] = {1};
        BodyWriter w;
        w.u32(n);
        for (uint32_t k = 0; k < n; ++k)
            w.u32(8000 + k).u32(3);
        ReceiveLong(242, w.u32(0).str());
        EXPECT_EQ(n == 1024 ? 1u : 0u, exchange->m_tabLists.size());
        EXPECT_EQ(0u, exchange->m_tabLists.count(9));
    }
}

// Recipes of one group keep their order; a recipe without a creation row is listed but has no
// exchange; an exchange keeps the slots whose count is not 0, in slot order.
TEST_F(BreedingExchangeTest, TheExchangeListBuildsRecipesFromTheirRows)
{
    SpellCreation row;
    row.id = 7001;
    const auto set = [&row](int col, uint32_t v) { row.c1_62[col - 1] = v; };
    set(1, 316), set(2, 3), set(3, 0);      // first material
    set(4, 999), set(5, 0), set(6, 1);      // an empty material slot
    set(16, 462), set(17, 5), set(18, 0);   // the sixth material
    set(19, 5), set(20, 20);                // reefgems
    set(21, 0), set(22, 0);
    set(49, 1103), set(50, 1), set(51, 7), set(52, 2);  // the sixth product
    DatabaseMgr::GetTable<SpellCreation>(false)->AddEntry(&row);
    exchange->m_skills[1] = exchange_skill();
    exchange->m_tabLists[9] = {1};

    Wait(241);
    Receive(242, BodyWriter().u32(3).u32(7001).u32(1).u32(7003).u32(1).u32(7001).u32(2).u32(0).str());
    EXPECT_FALSE(waits->IsWaiting(241));
    EXPECT_EQ((std::map<uint32_t, std::vector<uint32_t>>{{1, {7001, 7003}}, {2, {7001}}}), exchange->m_tabLists);
    EXPECT_EQ(nullptr, exchange->GetSkillById(7003));
    EXPECT_EQ(nullptr, exchange->GetSkillById(1));
    const exchange_skill* skill = exchange->GetSkillById(7001);
    ASSERT_NE(nullptr, skill);
    ASSERT_EQ(2u, skill->itemCost.size());
    EXPECT_EQ(316u, skill->itemCost[0].id);
    EXPECT_EQ(462u, skill->itemCost[1].id);
    EXPECT_EQ(5, skill->itemCost[1].num);
    ASSERT_EQ(1u, skill->costSpecCur.size());
    EXPECT_EQ(5, skill->costSpecCur[0].type);
    EXPECT_EQ(20u, skill->costSpecCur[0].num);
    ASSERT_EQ(1u, skill->itemCreate.size());
    EXPECT_EQ(1103u, skill->itemCreate[0].id);
    EXPECT_EQ(7u, skill->itemCreate[0].third);
    EXPECT_EQ(2, skill->itemCreate[0].type);
}

} // namespace breedingexchange
