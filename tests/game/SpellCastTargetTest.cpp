/*
 * Feeds SpellCastTarget::Init a wire record cut off at several lengths and checks which fields are
 * filled. The record is built once, and each case appends only its first bytes to a fresh packet.
 * Each field is judged alone by the bytes left, so a skipped GUID leaves its bytes to the next
 * field.
 */
#include "Game/game/Spell/SpellCastTarget.h"
#include "authoring/LittleEndian.h"
#include "base/network/NetPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Copies the bit pattern; a cast would convert the value instead.
uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The wire form: value, GUID, x, y, z.
std::string CastTargetBytes()
{
    std::string s;
    authoring::Put32(s, 0xA1B2C3D4u);
    // The GUID's low half goes first, so these two words read as 0x480A00000000000A.
    authoring::Put32(s, 0x0000000Au);
    authoring::Put32(s, 0x480A0000u);
    authoring::Put32(s, FloatBits(1.5f));
    authoring::Put32(s, FloatBits(-2.0f));
    authoring::Put32(s, FloatBits(300.25f));
    return s;
}

TEST(SpellCastTargetTest, FieldsAreTakenOnlyWhenTheyFit)
{
    struct Case {
        size_t bytes;
        uint32_t value;
        uint64_t guid;
        float x, y, z;
    };
    const uint64_t guid = 0x480A00000000000Aull;
    const std::vector<Case> cases = {
        {24, 0xA1B2C3D4u, guid, 1.5f, -2.0f, 300.25f},
        {12, 0xA1B2C3D4u, guid, 0, 0, 0},
        // 4 bytes after the value: too few for the GUID, enough for x.
        {8, 0xA1B2C3D4u, 0, 0, 0, 0},
        {3, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
    };
    const std::string wire = CastTargetBytes();
    for (const Case& c : cases) {
        CNetPacket<64> packet;
        packet.Append(wire.data(), c.bytes);
        SpellCastTarget target;
        target.Init(packet);
        EXPECT_EQ(target.m_targetValue, c.value) << c.bytes;
        EXPECT_EQ(target.m_targetGuid, c.guid) << c.bytes;
        EXPECT_EQ(target.m_y, c.y) << c.bytes;
        EXPECT_EQ(target.m_z, c.z) << c.bytes;
        // With 8 bytes x is a tiny non-zero number, so its bits are compared below.
        if (c.bytes != 8) {
            EXPECT_EQ(target.m_x, c.x) << c.bytes;
        }
    }
    CNetPacket<64> shortPacket;
    shortPacket.Append(wire.data(), 8);
    SpellCastTarget target;
    target.Init(shortPacket);
    uint32_t xBits = FloatBits(target.m_x);
    EXPECT_EQ(xBits, 0x0000000Au) << "x comes from the 4 bytes the GUID could not use";
}

} // namespace
