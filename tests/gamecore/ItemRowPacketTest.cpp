// The packet form of an item row: every column in order, read while its bytes remain.
#include "Game/data/ItemRows.h"
#include "base/data/ftable/TableCache.h"
#include "base/network/NetPacket.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Columns 0 to `last` of an item row whose every number is its column index and whose texts are
// "t96" and "t101".
std::string ItemRowColumns(int last)
{
    testkit::BodyWriter w;
    // A u32 and an f32 both take four bytes, so a column written with the wrong kind would keep
    // the later ones in step and spoil only its own value. The float columns listed here must
    // therefore match the row's float fields.
    for (int c = 0; c <= last; ++c) {
        if (c == 96 || c == 101)
            w.text("t" + std::to_string(c));
        else if (c == 47 || c == 48 || c == 50 || c == 51 || c == 56 || c == 79)
            w.f32(float(c));
        else
            w.u32(uint32_t(c));
    }
    return w.str();
}

// Fills `row` in place and hands back the reader's own answer. Fields the bytes do not reach keep
// what the caller put there.
bool Unpack(const std::string& bytes, ItemPrototype& row)
{
    CNetPacket<1024> packet;
    packet.Append(bytes.data(), bytes.size());
    return CTableCache<ItemPrototype>::UnpackEntry(&packet, &row);
}

TEST(ItemRowPacketTest, AWholeRowFillsEveryColumn)
{
    ItemPrototype row;
    EXPECT_TRUE(Unpack(ItemRowColumns(104), row));
    EXPECT_EQ(0u, row.id);
    EXPECT_EQ(14u, row.raceId);
    // As each number is its column's index, a check also tells where an array begins: attrs[17]
    // holding 44 puts attrs[0] at column 27.
    EXPECT_EQ(44u, row.attrs[17]);
    EXPECT_EQ(48.f, row.c47_48[1]);
    EXPECT_EQ(79.f, row.c79);
    EXPECT_EQ(92, row.c92);
    EXPECT_EQ("t96", row.c96);
    EXPECT_EQ("t101", row.c101);
    EXPECT_EQ(104u, row.c102_104[2]);
}

TEST(ItemRowPacketTest, ARowCutAfterColumn95KeepsTheRest)
{
    const struct {
        const char* name;
        std::string bytes;
        bool text96;
    } cases[] = {
        {"after column 95", ItemRowColumns(95), false},
        {"inside the text of column 96", ItemRowColumns(96).substr(0, ItemRowColumns(95).size() + 3), false},
        {"after column 96", ItemRowColumns(96), true},
    };
    for (const auto& c : cases) {
        ItemPrototype row;
        // These two are set beforehand to show that columns past the cut are left alone, not
        // zeroed. c96 is different: cut three bytes into its text, it reads as empty, not as a
        // partial text.
        row.c97_100[0] = 7;
        row.c101 = "kept";
        EXPECT_TRUE(Unpack(c.bytes, row)) << c.name;
        EXPECT_EQ(95u, row.c93_95[2]) << c.name;
        EXPECT_EQ(c.text96 ? "t96" : "", row.c96) << c.name;
        EXPECT_EQ(7u, row.c97_100[0]) << c.name;
        EXPECT_EQ("kept", row.c101) << c.name;
        EXPECT_EQ(0u, row.c102_104[0]) << c.name;
    }
    ItemPrototype row;
    // Even a null packet gives true, so the result does not tell whether the row was filled.
    EXPECT_TRUE(CTableCache<ItemPrototype>::UnpackEntry(nullptr, &row));
}

} // namespace
