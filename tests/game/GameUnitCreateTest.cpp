// The game-unit layer of a create packet: what each field fills, and what a packet cut short or
// announcing more items than it holds leaves.
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

class GameUnitCreateTest : public ::testing::Test {
protected:
    // The registries outlive a test, so they are emptied here to keep one test's actors from being
    // found by the next.
    void TearDown() override { testkit::DropActorRegistries(); }
    // Takes raw bytes instead of a layer, so that a test can hand the unit a body that ends at any
    // byte.
    static void Load(GameUnit& unit, const std::string& body)
    {
        CNetPacket<1024> packet;
        packet.Append(body.data(), body.size());
        unit.LoadFromCreatePacket(packet);
    }
    // Looks at the slots without emptying them, unlike TakePendingItemEffects. A negative slot is
    // free, so item 0 still counts as waiting.
    static std::vector<int> Pending(const GameUnit& unit)
    {
        std::vector<int> items;
        for (int slot : unit.m_pendingItemEffects)
            if (slot >= 0)
                items.push_back(slot);
        return items;
    }
    // The layer up to and including values 7 and 8 (field 9).
    static std::string ThroughValues7And8(testkit::GameUnitCreateLayer layer)
    {
        // With the optional fields and the items left out, the writer still adds four bytes behind
        // values 7 and 8, and the substr below cuts them off. The layer is passed by value, so the
        // caller's copy keeps its fields.
        layer.optionalFields = false;
        layer.items.clear();
        layer.itemCount = -1;
        const std::string full = testkit::WriteGameUnitCreateLayer(layer);
        return full.substr(0, full.size() - 4);
    }
};

TEST_F(GameUnitCreateTest, EveryFieldReachesTheUnit)
{
    Game game(nullptr, nullptr);
    game.SetGameModeID(1);
    testkit::GameUnitCreateLayer layer;
    layer.body.position[0] = 4;
    layer.values = {{5, 55}, {6, 66}, {7, 77}, {8, 88}, {31, 31}, {32, 32}, {33, 33}};
    layer.direction[0] = 1;
    layer.direction[2] = 0;
    layer.speed = 2.5f;
    layer.team = 3;
    layer.level = 4;
    layer.energy = 90;
    layer.dead = true;
    layer.items = {7, -1, 2, 300, 7};
    GameUnit unit(KIND_UNIT);
    Load(unit, testkit::WriteGameUnitCreateLayer(layer));
    for (unsigned slot : {5u, 6u, 7u, 8u, 31u, 32u, 33u})
        EXPECT_EQ(layer.values[slot], unit.GetUInt32Value(slot)) << slot;
    EXPECT_EQ(4.0f, unit.GetPosition().X);
    EXPECT_FALSE(unit.m_smoothing) << "no hero: the position is taken at once";
    EXPECT_EQ(2.5f, unit.m_unitServerSpeed);
    EXPECT_EQ(1.0f, unit.m_serverMoveDir.X);
    EXPECT_EQ(4, unit.m_newLevel);
    // One field fills both energy values; were m_energyF left behind, the two would disagree from
    // the start.
    EXPECT_EQ(90.0f, unit.m_energy);
    EXPECT_EQ(90.0f, unit.m_energyF);
    EXPECT_EQ(3, unit.m_team);
    EXPECT_TRUE(unit.m_fakeDeathWhenPlaying);
    // Negative ids are skipped and ids past the item table dropped; repeats are kept in order.
    EXPECT_EQ((std::vector<int>{7, 2, 7}), Pending(unit));
}

TEST_F(GameUnitCreateTest, APacketCutShortKeepsWhatItLacks)
{
    testkit::GameUnitCreateLayer layer;
    layer.team = 2;
    layer.values = {{7, 70}};
    const std::string head = ThroughValues7And8(layer);
    // The layer beneath the game unit's own, so a unit loaded from these bytes alone gets none of
    // the fields tested here.
    const std::string body = testkit::WriteSubstanceCreateLayer(layer.body);
    // A missing field keeps what the unit had: team -1, value 7 at 0, value 31 at the 9 set in the
    // loop. In the short tail the 8 bytes after the dead mark are a count of 1 and item 6. In the
    // last case 12 bytes go to values 31 to 33 first, then the count claims 1000 while only 3 and
    // 4 follow, so reading ends with those two.
    const struct {
        const char* name;
        std::string bytes;
        int team;
        uint32_t value7;
        uint32_t value31;
        bool dead;
        std::vector<int> items;
    } cases[] = {
        {"body layer only", body, -1, 0, 9, false, {}},
        {"direction cut", body + std::string(8 + 6, '\0'), -1, 0, 9, false, {}},
        {"after values 7 and 8", head, 2, 70, 9, false, {}},
        {"dead mark only", head + std::string(1, '\1'), 2, 70, 9, true, {}},
        // Under 12 bytes after the dead mark: no values 31 to 33, the bytes are the item list.
        {"short tail is the item list", head + testkit::BodyWriter().u8(0).u32(1).i32(6).str(), 2, 70, 9, false, {6}},
        {"count past the end", head + testkit::BodyWriter().u8(0).u32(5).u32(5).u32(5).u32(1000).i32(3).i32(4).str(), 2,
         70, 5, false, {3, 4}},
    };
    for (const auto& c : cases) {
        GameUnit unit(KIND_UNIT);
        // The 9 tells whether the packet wrote value 31. The 12 in slot 0 has to be gone in every
        // case, even when the packet holds no item list, because loading clears the queue.
        unit.SetU32Value(31, 9);
        unit.m_pendingItemEffects[0] = 12;
        Load(unit, c.bytes);
        EXPECT_EQ(c.team, unit.m_team) << c.name;
        EXPECT_EQ(c.value7, unit.GetUInt32Value(7)) << c.name;
        EXPECT_EQ(c.value31, unit.GetUInt32Value(31)) << c.name;
        EXPECT_EQ(c.dead, unit.m_fakeDeathWhenPlaying) << c.name;
        EXPECT_EQ(c.items, Pending(unit)) << c.name;
        EXPECT_EQ(1, unit.m_newLevel) << c.name;
    }
}

TEST_F(GameUnitCreateTest, AtMostSixtyFourItemsWait)
{
    testkit::GameUnitCreateLayer layer;
    // The ids are 0 to 69, all different and inside the item table. Slots fill in packet order, so
    // 0 to 63 are kept and 64 to 69 dropped.
    for (int i = 0; i < 70; ++i)
        layer.items.push_back(i % 200);
    GameUnit unit(KIND_UNIT);
    Load(unit, testkit::WriteGameUnitCreateLayer(layer));
    const std::vector<int> pending = Pending(unit);
    ASSERT_EQ(size_t(GameUnit::kPendingItems), pending.size());
    EXPECT_EQ(63, pending.back());
}

TEST_F(GameUnitCreateTest, AFacingThatIsNotANumberIsIgnored)
{
    testkit::GameUnitCreateLayer layer;
    layer.direction[0] = std::numeric_limits<float>::quiet_NaN();
    layer.speed = std::numeric_limits<float>::infinity();
    GameUnit unit(KIND_UNIT);
    // Taken before the load to compare with afterwards. NaN is unequal even to itself, so the last
    // check would also fail if the NaN had reached the target facing.
    const auto before = unit.GetDirectionTar();
    Load(unit, testkit::WriteGameUnitCreateLayer(layer));
    // An infinite speed is refused like a NaN and leaves 0, so neither can spread into later
    // movement sums.
    EXPECT_EQ(0.0f, unit.m_unitServerSpeed);
    EXPECT_EQ(0.0f, unit.m_serverMoveDir.X);
    EXPECT_EQ(before.X, unit.GetDirectionTar().X);
}

} // namespace
