// A player's looks from its update values: display id, worn items, the avatar's feature words,
// avatar-state sums and the aura list.
#include "Game/data/ItemRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/entities/Actors/Player.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Sets a player's numbered update values, or loads them from a packet, then calls the method that
// turns them into looks and reads the result back. The update values are the state these methods
// share: worn items lie there by equipment slot, and an item's subclass, type and states come from
// its row in the global item table. Rows must therefore be added before the call that looks them
// up. TearDown drops that table, so no item reaches another test.
class PlayerAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { DatabaseMgr::instance(); }
    void TearDown() override { DatabaseMgr::GetTable<ItemPrototype>(false, true); }
    static void AddItemRow(uint32_t id, uint32_t subclass, uint32_t type = 0,
                           std::initializer_list<std::pair<uint32_t, uint32_t>> states = {})
    {
        ItemPrototype row;
        row.id = id;
        row.kind = subclass;
        row.c4_13[7] = type;
        int k = 0;
        for (const auto& [key, amount] : states) {
            // Key and amount lie side by side: the states {5, 10} and {6, 1} fill attrs 0 to 3
            // with 5, 10, 6, 1.
            row.attrs[2 * k] = key;
            row.attrs[2 * k + 1] = amount;
            ++k;
        }
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&row);
    }
    static void Fill(CNetPacket<256>& packet, const std::string& bytes) { packet.Append(bytes.data(), bytes.size()); }
    // Looks at the feature record as a row of 32-bit words, so a test can name a word by its
    // index.
    static const int32_t* Words(const AvatarPlayerFeature& f) { return reinterpret_cast<const int32_t*>(&f); }

    Player player{KIND_PLAYER};
};

TEST_F(PlayerAppearanceTest, DisplayIdZeroBecomesEighteenAndIsWrittenBack)
{
    Model model;
    player.ReloadPlayerModel(&model, -1, false);
    EXPECT_EQ(18u, player.GetUInt32Value(6));
    EXPECT_EQ(18u, player.m_displayId);
    // A new id is waiting in value 6, but without a model it must not be taken over.
    player.SetU32Value(6, 25);
    player.ReloadPlayerModel(nullptr, -1, false);  // nothing without a model
    EXPECT_EQ(18u, player.m_displayId);
}

TEST_F(PlayerAppearanceTest, EquipmentSlotsMapToTheirUpdateValues)
{
    // A slot's value is 41 plus the slot, so 12 gives 53 and 26 gives 67. Slots 8 to 11 have no
    // value and answer -1, as do numbers outside 0 to 26.
    const struct {
        int slot, value;
    } cases[] = {{0, 41}, {7, 48}, {8, -1}, {11, -1}, {12, 53}, {26, 67}, {27, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, Player::GetU32SlotByEquipSlot(c.slot)) << c.slot;
}

// The fish file by value 5 (goby, then clown) and its growth step by level; the texture stays.
TEST_F(PlayerAppearanceTest, TheModelNameFollowsTheFishKindAndLevel)
{
    const struct {
        int32_t kind, level;
        const char* model;
    } cases[] = {
        {1, 1, "model/npc/creature/goby_01/goby.bdae"},   {1, 4, "model/npc/creature/goby_02/goby.bdae"},
        {2, 5, "model/npc/creature/clown_03/clown.bdae"}, {3, 10, "model/npc/creature/clown_05/clown.bdae"},
        {9, 1, "model/npc/creature/clown_01/clown.bdae"}, {0, 1, "model/npc/creature/goby_01/goby.bdae"},
        {INT32_MIN, 1, "model/npc/creature/goby_01/goby.bdae"},
    };
    for (const auto& c : cases) {
        // Stored unsigned but compared as signed: INT32_MIN must choose the goby like 0 and 1,
        // although as an unsigned number it would be far above them.
        player.SetU32Value(5, uint32_t(c.kind));
        player.m_level = c.level;
        std::string model, texture = "kept.tga";
        player.GetModelAndTextureName(model, texture);
        EXPECT_EQ(model, c.model) << c.kind << " " << c.level;
        EXPECT_EQ(texture, "kept.tga");
    }
}

TEST_F(PlayerAppearanceTest, TheCoveringItemInSlotTwentyFiveHidesMostWornItems)
{
    testkit::BodyWriter w;
    // Each value carries its place in the packet, so the checks show where it went. The packet
    // does not follow the order of the update values: the 24th value lands in 55 and the 11th in
    // 57.
    for (uint32_t k = 0; k < 31; ++k)
        w.u32(k == 20 ? 466 : 1000 + k);  // the 21st value is update value 66
    CNetPacket<256> packet;
    Fill(packet, w.str());
    player.LoadEquipAppearanceFromPacket(packet);
    // Item 466 in value 66, which is slot 25, empties these values after loading; the ones checked
    // below stay as sent.
    for (unsigned cleared : {41u, 48u, 53u, 54u, 58u, 59u, 60u, 61u, 64u, 65u, 67u})
        EXPECT_EQ(0u, player.GetUInt32Value(cleared)) << cleared;
    EXPECT_EQ(1023u, player.GetUInt32Value(55));
    EXPECT_EQ(1026u, player.GetUInt32Value(56));
    EXPECT_EQ(1010u, player.GetUInt32Value(57));
    EXPECT_EQ(1016u, player.GetUInt32Value(62));
    EXPECT_EQ(1017u, player.GetUInt32Value(63));
    EXPECT_EQ(466u, player.GetUInt32Value(66));
    EXPECT_EQ(1030u, player.GetUInt32Value(68));

    // A short packet keeps what lies past its end.
    Player other{KIND_PLAYER};
    other.SetU32Value(43, 7);
    CNetPacket<256> cut;
    // After two whole values just two bytes are left, too few for a third, so value 43 keeps its
    // 7.
    Fill(cut, testkit::BodyWriter().u32(5).u32(6).u16(1).str());
    other.LoadEquipAppearanceFromPacket(cut);
    EXPECT_EQ(5u, other.GetUInt32Value(41));
    EXPECT_EQ(6u, other.GetUInt32Value(42));
    EXPECT_EQ(7u, other.GetUInt32Value(43));
    other.CopyAppearenceFromOther(&player);
    EXPECT_EQ(1030u, other.GetUInt32Value(68));
    // The copy also carries over the emptied values: the 5 loaded above is replaced by the other
    // player's 0.
    EXPECT_EQ(0u, other.GetUInt32Value(41));
}

TEST_F(PlayerAppearanceTest, TheSlotThirteenItemsSubclassChoosesItsFeatureWord)
{
    AddItemRow(500, 8);
    AddItemRow(501, 7);
    player.SetU32Value(37, 3);
    player.SetU32Value(40, 4);
    player.SetU32Value(55, 77);
    player.SetU32Value(42, 9);
    const struct {
        uint32_t item;
        // A slot 13 item of subclass 8 goes to word 15 and blanks word 13, which otherwise shows
        // value 55. One of subclass 7 goes to word 12 and leaves word 13 alone.
        int32_t word12, word13, word15;
    } cases[] = {{500, 0, 0, 500}, {501, 501, 77, 0}, {0, 0, 77, 0}};
    for (const auto& c : cases) {
        player.SetU32Value(54, c.item);
        AvatarPlayerFeature f;
        player.FillAvatarFeature(f);
        EXPECT_EQ(c.word12, Words(f)[12]) << c.item;
        EXPECT_EQ(c.word13, Words(f)[13]) << c.item;
        EXPECT_EQ(c.word15, Words(f)[15]) << c.item;
        EXPECT_EQ(3, Words(f)[0]);
        EXPECT_EQ(4, Words(f)[1]);
        EXPECT_EQ(9, Words(f)[22]);  // slot 1's item
    }
}

TEST_F(PlayerAppearanceTest, AvatarStatesSumTheCountedWornItems)
{
    AddItemRow(600, 0, 1, {{5, 10}, {6, 1}});
    AddItemRow(601, 0, 1, {{5, 3}});
    player.SetU32Value(41, 600);
    player.SetU32Value(64, 601);
    // The same item as in value 64. Were it counted too, state 5 would be 10 + 3 + 3 = 16 and not
    // 13.
    player.SetU32Value(54, 601);  // slot 13 does not count
    player.UpdateAvatarState();
    EXPECT_EQ(13, player.GetAvatarState(5));
    EXPECT_EQ(1, player.GetAvatarState(6));
    EXPECT_EQ(0, player.GetAvatarState(77));
}

TEST_F(PlayerAppearanceTest, EquipAvatarWearsAndTakesOffByEquipmentType)
{
    AddItemRow(700, 0, 2);  // slot 1
    AddItemRow(701, 0, 9);  // no slot
    // A type without a slot is refused with 0x6007; wearing and taking off both report 0x6000. The
    // item's type leads to the slot, here type 2 to slot 1 and so to update value 42.
    EXPECT_EQ(0x6007, player.EquipAvatar(701, nullptr, true));
    EXPECT_EQ(0x6000, player.EquipAvatar(700, nullptr, true));
    EXPECT_EQ(700u, player.GetUInt32Value(42));
    EXPECT_EQ(0x6000, player.EquipAvatar(700, nullptr, false));
    EXPECT_EQ(0u, player.GetUInt32Value(42));
}

TEST_F(PlayerAppearanceTest, TheAuraListEndsWithThePacketAndAurasCircleAtOneHundredTwentyDegreesASecond)
{
    CNetPacket<256> packet;
    // The first number promises 1000 auras but two follow, so reading must stop at the end of the
    // packet and not trust the count.
    Fill(packet, testkit::BodyWriter().i32(1000).i32(11).i32(12).str());
    player.LoadAuraFromCreatePacket(packet);
    EXPECT_EQ((std::vector<int32_t>{11, 12}), player.m_auras);
    CNetPacket<256> negative;
    Fill(negative, testkit::BodyWriter().i32(-2).i32(11).str());
    player.LoadAuraFromCreatePacket(negative);
    // A negative count reads nothing, and the list of the earlier packet is still replaced.
    EXPECT_TRUE(player.m_auras.empty());

    EXPECT_FLOAT_EQ(120.0f, player.m_auraAngles[1] - player.m_auraAngles[0]);
    // Just the third aura is given an effect, so the first must stay at 0 degrees while the third
    // goes from 240 to 360, which wraps to 0, and then by half a second to 60.
    player.m_auraEffects[2] = 3;  // only existing effects turn
    player.UpdatePlayerAuraEffect(1000);
    EXPECT_FLOAT_EQ(0.0f, player.m_auraAngles[0]);
    EXPECT_FLOAT_EQ(0.0f, player.m_auraAngles[2]);  // 240 + 120 wraps
    player.UpdatePlayerAuraEffect(500);
    EXPECT_FLOAT_EQ(60.0f, player.m_auraAngles[2]);
    // No effect 3 was ever made, so the number is taken out again before the player is destroyed.
    player.m_auraEffects[2] = -1;
}

} // namespace
