// Server objects: slot counts by kind, the update-value block and the slot operations.
#include "Game/game/entities/Actors/GameUnit.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Objects of any kind, made directly.
class PlainObject : public Object {
public:
    using Object::Object;
    // No work of its own, so an object's values change only through the calls a test makes.
    void Update(int) override {}
};

void Fill(INetPacket& packet, const std::string& bytes)
{
    packet.Append(bytes.data(), bytes.size());
}

// Kinds outside the known ones, such as 0x0001 and 0x7777, get a single slot.
TEST(ObjectValuesTest, SlotCountsFollowTheKindAndOnlySlotZeroIsSet)
{
    const std::pair<uint32_t, unsigned> kinds[] = {{0x0004, 9}, {0x000A, 35}, {0x0102, 1},  {0x020A, 1},
                                                   {0x080A, 55}, {0x180A, 55}, {0x480A, 92}, {0xC80A, 92},
                                                   {0x0001, 1},  {0x7777, 1}};
    for (const auto& [kind, count] : kinds) {
        PlainObject object(static_cast<int>(kind));
        EXPECT_EQ(count, object.GetValuesCount()) << std::hex << kind;
        EXPECT_EQ(kind, object.GetKind());
        EXPECT_EQ(0u, object.GetGUID());
        // Starts at 1 because slot 0 holds the kind. For one-slot objects the loop has nothing to
        // check.
        for (unsigned i = 1; i < count; ++i)
            EXPECT_EQ(0u, object.GetUInt32Value(i)) << std::hex << kind << " slot " << i;
    }
}

TEST(ObjectValuesTest, UpdateValueBlocks)
{
    using testkit::BodyWriter;
    using testkit::UpdateValueBlockWriter;
    struct Case {
        const char* name;
        std::string block;
        // Slots 0, 1, 32 and 33 of a unit (55 slots) afterwards, and the bytes left unread.
        uint32_t slot0, slot1, slot32, slot33;
        size_t left;
    };
    // 33 bits need two mask words, so bit 32 is the lowest bit of the second one. The block also
    // overwrites slot 0, turning 0x080A into 0x180A.
    const std::string twoValues = UpdateValueBlockWriter().u32(0, 0x180A).u32(32, 7).bits(33).str();
    // A block is a bit count, the mask words, then one value for each set bit. Cut values leave
    // their bytes unread and keep what was stored before them: with two bytes missing, slot 0 is
    // already written and two bytes remain. If a mask word is missing nothing is stored at all.
    const Case cases[] = {
        {"empty block", BodyWriter().u32(0).u32(99).str(), 0x080A, 0, 0, 0, 4},
        {"bits 0 and 32 of 33", twoValues, 0x180A, 0, 7, 0, 0},
        {"second value cut", twoValues.substr(0, twoValues.size() - 2), 0x180A, 0, 0, 0, 2},
        {"mask words cut", BodyWriter().u32(64).u32(1).str(), 0x080A, 0, 0, 0, 4},
        // A bit at or past the slot count consumes its value; the later values are still read.
        {"mask past the slot count", UpdateValueBlockWriter().u32(1, 5).u32(60, 9).u32(70, 3).str() +
                                         BodyWriter().u32(77).str(),
         0x080A, 5, 0, 0, 4},
        {"float and integer", UpdateValueBlockWriter().f32(33, 1.5f).u32(1, 2).str(), 0x080A, 2, 0, 0x3FC00000u, 0},
    };
    for (const Case& c : cases) {
        // A new object for each case, so slot 0 is back at 0x080A and the others at 0.
        PlainObject unit(0x080A);
        CNetPacket<256> packet;
        Fill(packet, c.block);
        unit.LoadUpdateValueFromPacket(packet);
        EXPECT_EQ(c.slot0, unit.GetUInt32Value(0)) << c.name;
        EXPECT_EQ(c.slot1, unit.GetUInt32Value(1)) << c.name;
        EXPECT_EQ(c.slot32, unit.GetUInt32Value(32)) << c.name;
        EXPECT_EQ(c.slot33, unit.GetUInt32Value(33)) << c.name;
        EXPECT_EQ(c.left, packet.Remaining()) << c.name;
    }
}

TEST(ObjectValuesTest, FloatsCompareAsFloatsAndFlagsTestEveryOrAnyBit)
{
    PlainObject unit(0x080A);
    unit.SetU32Value(19, 0x80000000u); // -0.0
    unit.SetF32Value(19, 0.0f);
    EXPECT_TRUE(std::signbit(unit.GetFloatValue(19))) << "0.0 equals -0.0: the stored bits stay";
    // NaN equals nothing, itself included, so this write is never taken for an unchanged value;
    // the same holds for writing 2.5 over it.
    unit.SetF32Value(19, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(unit.GetFloatValue(19)));
    unit.SetF32Value(19, 2.5f);
    EXPECT_EQ(2.5f, unit.GetFloatValue(19));

    // The mask 0x180 is the two bits 0x80 and 0x100. With only the first set, HasOneOfFlag is true
    // and HasFlag is not. The second SetFlag adds its bit and keeps the first.
    unit.SetFlag(23, 0x80);
    EXPECT_FALSE(unit.HasFlag(23, 0x180));
    EXPECT_TRUE(unit.HasOneOfFlag(23, 0x180));
    unit.SetFlag(23, 0x100);
    EXPECT_TRUE(unit.HasFlag(23, 0x180));

    // Six bytes: the first read takes four of them for 42, and the second finds only two.
    CNetPacket<16> packet;
    Fill(packet, testkit::BodyWriter().u32(42).u16(1).str());
    unit.SetU32Value(3, packet);
    unit.SetU32Value(4, packet);
    EXPECT_EQ(42u, unit.GetUInt32Value(3));
    EXPECT_EQ(0u, unit.GetUInt32Value(4)) << "a cut value leaves the slot";
}

// The nine-slot item has to grow to 92 slots, since slot 91 would otherwise lie outside it. In the
// other direction the player shrinks to one slot, and reading slot 91 then gives 0 instead of the
// old 5.
TEST(ObjectValuesTest, AssignmentAcrossKindsTakesTheSourceSlotCount)
{
    PlainObject item(0x0004), player(0x480A);
    player.SetGUID(77);
    player.SetU32Value(91, 5);
    item = player;
    ASSERT_EQ(92, item.GetValuesCount());
    EXPECT_EQ(5u, item.GetUInt32Value(91));
    EXPECT_EQ(77u, item.GetGUID());
    PlainObject small(0x0102);
    player = small;
    EXPECT_EQ(1, player.GetValuesCount());
    EXPECT_EQ(0u, player.GetUInt32Value(91));
    // The item now carries the player's slot 0, so its copy reports kind 0x480A and not the kind
    // the item was built with.
    PlainObject copy(item);
    EXPECT_EQ(0x480Au, copy.GetKind());
    EXPECT_EQ(92, copy.GetValuesCount());
}

} // namespace
