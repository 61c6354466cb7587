// The account's items as the game server sends them: the members' lists, the game's copy of
// the local player's, auras, deletions, the hero's bank and the requests' bodies.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/Item.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "support/AccountItemsFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SentRequests.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace accountitems {

using testkit::BodyWriter;

class AccountItemsTest : public testkit::AccountItemsFixture {};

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

TEST_F(AccountItemsTest, ItemRequestsCarryTheirFields)
{
    const std::vector<testkit::SentRequest> rows = {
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
    ASSERT_NO_FATAL_FAILURE(testkit::ExpectEachSendsItsPacket(rows, sent));
}

} // namespace accountitems
