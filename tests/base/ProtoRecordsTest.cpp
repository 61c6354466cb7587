/*
 * Fixes the byte layout of protocol records and how their readers treat short, older, newer or
 * oversized input. The tests write records or hand-made fields into a CNetPacket, then compare the
 * raw bytes or read the packet back and compare fields. Reading goes on from the packet's read
 * position, so values must be read in the order written. Some records start with an end offset,
 * which lets a reader stop early or skip fields it doesn't know; a marker written after such a
 * record shows that the next read starts in the right place.
 */
#include "base/network/NetPacket.h"
#include "base/proto/BitMask.h"
#include "base/proto/GameRecords.h"
#include "base/proto/ObjAttr.h"
#include "base/proto/RoomRecords.h"
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"

#include "support/BufferBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testkit::BufferBytes;

// A value is a type byte and then its payload, low byte first; text has a two-byte length before
// its characters. So int16 -2 of type 1 becomes 01 FE FF, and type 13 is its type byte alone,
// whatever it was made with.
TEST(ProtoObjAttrTest, GoldenWireForms)
{
    struct Case {
        ObjAttrValue v;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {ObjAttrValue::Make<uint32_t>(6, 5), {0x06, 0x05, 0x00, 0x00, 0x00}},
        {ObjAttrValue::MakeText("abc"), {0x0C, 0x03, 0x00, 0x61, 0x62, 0x63}},
        {ObjAttrValue::Make<uint8_t>(13, 9), {0x0D}},
        {ObjAttrValue::Make<int16_t>(1, -2), {0x01, 0xFE, 0xFF}},
        {ObjAttrValue::Make<double>(11, 1.0), {0x0B, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    };
    for (const Case& c : cases) {
        CNetPacket<32> p;
        c.v.pack(p);
        EXPECT_EQ(BufferBytes(p), c.bytes);
        ObjAttrValue back;
        back.unpack(p);
        EXPECT_EQ(back.m_type, c.v.m_type);
        // A type 13 value is not equal even to itself, so just its type is compared.
        if (c.v.m_type < 13) {
            EXPECT_EQ(back, c.v);
        }
        EXPECT_EQ(p.Remaining(), 0u);
    }
}

// The map is a four-byte count followed by keys and values in ascending key order, so key 2 goes
// out before 9 although 9 was set first.
TEST(ProtoObjAttrTest, MapOrderAndDuplicateKeys)
{
    ObjAttrs m;
    m[9] = ObjAttrValue::Make<uint8_t>(4, 1);
    m[2] = ObjAttrValue::Make<uint8_t>(4, 2);
    CNetPacket<64> p;
    p << m;
    EXPECT_EQ(BufferBytes(p), (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0, 4, 2, 9, 0, 0, 0, 4, 1}));

    CNetPacket<64> q;
    // A map can't hold a key twice, so the packet is written by hand. Key 4 comes with 10 and then
    // 20, and the later value wins.
    q << uint32_t(2) << uint32_t(4) << ObjAttrValue::Make<int32_t>(2, 10) << uint32_t(4)
      << ObjAttrValue::Make<int32_t>(2, 20);
    ObjAttrs r;
    q >> r;
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r.Get(4).As<int32_t>(), 20);
}

// Five bytes follow the type byte, too few for type 3. unpack() takes over the type but leaves the
// number and the read position after it alone. The old 77 fills eight bytes, so a partial
// overwrite would show.
TEST(ProtoObjAttrTest, ShortPayloadLeavesNumber)
{
    CNetPacket<32> p;
    p << uint8_t(3) << uint32_t(1) << uint8_t(2);
    ObjAttrValue v = ObjAttrValue::Make<int64_t>(2, 77);
    v.unpack(p);
    EXPECT_EQ(v.m_type, 3);
    EXPECT_EQ(v.As<int64_t>(), 77);
    EXPECT_EQ(p.PosRead(), 1u);
}

TEST(ProtoObjAttrTest, LookupsAndConversions)
{
    ObjAttrs m;
    m[3] = ObjAttrValue::Make<int32_t>(2, 33);
    m[0xFFFFFFFF] = ObjAttrValue::Make<int32_t>(2, 44);
    m[0] = ObjAttrValue::Make<int32_t>(2, 55);
    // A missing key reads as type 2 with integer 0, which can't be told from a stored int32 0.
    EXPECT_EQ(m.Get(99).m_type, 2);
    EXPECT_EQ(m.Get(99).As<int32_t>(), 0);
    // A value used as a key goes through ToUInt(): 3.9 is cut to 3, the text "7" is not parsed and
    // gives 0, and int8 -1 gives 0xFFFFFFFF.
    EXPECT_EQ(m[ObjAttrValue::Make<float>(10, 3.9f)].As<int32_t>(), 33);
    EXPECT_EQ(m[ObjAttrValue::MakeText("7")].As<int32_t>(), 55);
    EXPECT_EQ(m[ObjAttrValue::Make<int8_t>(0, -1)].As<int32_t>(), 44);
    // Floating values are clamped: negatives and NaN go to 0, 1e20 to the largest uint32. Integers
    // are not: -2 is sign-extended, and 0x100000005 keeps its low 32 bits, 5.
    EXPECT_EQ(ObjAttrValue::Make<float>(10, -3.f).ToUInt(), 0u);
    EXPECT_EQ(ObjAttrValue::Make<double>(11, std::nan("")).ToUInt(), 0u);
    EXPECT_EQ(ObjAttrValue::Make<double>(11, 1e20).ToUInt(), 0xFFFFFFFFu);
    EXPECT_EQ(ObjAttrValue::Make<int16_t>(1, -2).ToUInt(), 0xFFFFFFFEu);
    EXPECT_EQ(ObjAttrValue::Make<uint64_t>(7, 0x100000005ull).ToUInt(), 5u);
}

TEST(ProtoObjAttrTest, EqualityAndOrder)
{
    // The type is compared before the value, so 5 differs from 5 across types and 1000 of type 1
    // sorts below -5 of type 2.
    EXPECT_NE(ObjAttrValue::Make<int32_t>(2, 5), ObjAttrValue::Make<uint32_t>(6, 5));
    EXPECT_TRUE(ObjAttrValue::Make<int16_t>(1, 1000) < ObjAttrValue::Make<int32_t>(2, -5));
    ObjAttrValue t13 = ObjAttrValue::Make<uint8_t>(13, 0);
    EXPECT_FALSE(t13 == t13);
    EXPECT_FALSE(t13 < t13);
    // Numbers compare with their own signedness: as an unsigned byte -1 would be 255 and sort
    // above 1, and as a signed one 255 would be -1 and sort below it.
    EXPECT_TRUE(ObjAttrValue::Make<int8_t>(0, -1) < ObjAttrValue::Make<int8_t>(0, 1));
    EXPECT_TRUE(ObjAttrValue::Make<uint8_t>(4, 1) < ObjAttrValue::Make<uint8_t>(4, 255));
    EXPECT_TRUE(ObjAttrValue::MakeText("ab") < ObjAttrValue::MakeText("b"));
    EXPECT_EQ(ObjAttrValue::MakeText("long text on the heap"), ObjAttrValue::MakeText("long text on the heap"));
}

TEST(ProtoObjAttrTest, UpdateListStopsWhereTheBytesEnd)
{
    CNetPacket<64> p;
    // The count promises three updates. Key 8 is complete; key 9 has its type byte but no payload,
    // so its number stays 0.
    p << uint32_t(3) << uint32_t(8) << ObjAttrValue::Make<int32_t>(2, 1) << uint32_t(9) << uint8_t(2);
    ObjAttrArray list;
    p >> list;
    // The first as sent; the second partly read; no bytes are left for a third.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].m_key, 8u);
    EXPECT_EQ(list[0].m_value.As<int32_t>(), 1);
    EXPECT_EQ(list[1].m_key, 9u);
    EXPECT_EQ(list[1].m_value.m_type, 2);
    EXPECT_EQ(list[1].m_value.As<int32_t>(), 0);
}

TEST(ProtoUserIdTest, Conversions)
{
    _UserId id("12345");
    EXPECT_EQ(static_cast<unsigned int>(id), 12345u);
    // Text that begins with '0' counts as an empty id, the same as null.
    EXPECT_TRUE(_UserId("0").empty());
    EXPECT_TRUE(_UserId("0123").empty());
    EXPECT_TRUE(_UserId().empty());
    EXPECT_TRUE(_UserId(nullptr).empty());
    EXPECT_FALSE(_UserId("1").empty());
    _UserId big;
    // The number is turned into text as a signed int, so the largest uint32 is kept as "-1";
    // converting back restores it.
    big = 4294967295u;
    EXPECT_STREQ(big.c_str(), "-1");
    EXPECT_EQ(static_cast<unsigned int>(big), 4294967295u);
    // Ids sort as text, not as numbers.
    EXPECT_TRUE(_UserId("10") < _UserId("9"));

    // 32 binary digits, a sign and the ending zero take 34 characters, so 40 are enough for any
    // base.
    char buf[40];
    EXPECT_STREQ(net::itoa(255, buf, 16), "ff");
    EXPECT_STREQ(net::itoa(-35, buf, 36), "-z");
    EXPECT_STREQ(net::itoa(std::numeric_limits<int>::min(), buf, 10), "-2147483648");
    // The digits 0-9 and a-z end at base 36; a larger base gives an empty string.
    EXPECT_STREQ(net::itoa(5, buf, 37), "");
    EXPECT_STREQ(net::itoa(0, buf, 2), "0");
}

// A key that one side lacks compares as integer 0, so a[2] = 0 and b[3] = 0 make no difference,
// but a[2] = 5 does. Values of type 0 compare by text and ignore the integer.
TEST(ProtoRoomTest, AttributeEquality)
{
    RoomAttributes a, b;
    a[1].m_int = 7;
    b[1].m_int = 7;
    a[2].m_int = 0; // type 1, integer 0
    b[3].m_int = 0;
    EXPECT_TRUE(a == b);
    a[2].m_int = 5;
    EXPECT_FALSE(a == b);
    RoomAttributeValue t1, t2;
    t1.m_type = t2.m_type = 0;
    t1.m_text = "x";
    t2.m_text = "x";
    t1.m_int = 1;
    EXPECT_TRUE(t1 == t2);
}

// Fields go out in the order assigned here, with no end offset in front. The owner id counts its
// ending zero, so "7" has length 2, while the address "h" has length 1. m_clientByte is not sent:
// the 9 is lost and the reader's copy shows 1.
TEST(ProtoRoomTest, RoomPropertyWireOrder)
{
    RoomProperty r;
    r.m_roomId = 0x11;
    r.m_num1 = 0x21;
    r.m_lobbyAddr = "h";
    r.m_lobbyPort = 0x0203;
    r.m_owner = "7";
    r.m_num2 = 2;
    r.m_num3 = 3;
    r.m_num4 = 4;
    r.m_attrs[5].m_int = 6;
    r.m_flags = 8;
    r.m_num5 = 5;
    r.m_clientByte = 9;
    CNetPacket<128> p;
    p << r;
    std::vector<uint8_t> want = {0x11, 0, 0, 0, 0x21, 0, 0, 0, 1, 0, 'h', 3, 2, 2, 0, '7', 0, 2, 0, 0, 0, 3, 0,
                                 0,    0, 4, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 6, 0, 0, 0, 8, 0, 0, 0, 5, 0,
                                 0,    0};
    EXPECT_EQ(BufferBytes(p), want);
    RoomProperty back;
    p >> back;
    EXPECT_EQ(back.m_lobbyPort, 0x0203);
    EXPECT_EQ(back.m_owner, "7");
    EXPECT_EQ(back.m_attrs, r.m_attrs);
    EXPECT_EQ(back.m_num5, 5);
    EXPECT_EQ(back.m_clientByte, 1);

    _RoomSearchAttribute s;
    s.m_key = 1;
    s.m_comparison = 3;
    s.m_value.m_type = 0;
    s.m_value.m_text = "ab";
    CNetPacket<32> q;
    q << s;
    EXPECT_EQ(BufferBytes(q), (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 2, 0, 'a', 'b'}));
}

// m_byte2 and m_extra differ from the start and don't count; the search text and search attributes
// do. After the text is cleared again, the attribute lists are the one difference left.
TEST(ProtoGameTest, GameInfoEqualityIgnoresCarriedBytes)
{
    GameInfo a, b;
    a.m_gameId = b.m_gameId = 5;
    a.m_kind = b.m_kind = 1;
    a.m_byte2 = 9;
    b.m_extra[1] = ObjAttrValue::Make<int32_t>(2, 1);
    EXPECT_TRUE(a == b);
    b.m_search.m_text = "x";
    EXPECT_TRUE(a != b);
    b.m_search.m_text.clear();
    b.m_search.m_attrs.emplace_back();
    EXPECT_TRUE(a != b);
    a.m_search.m_attrs.emplace_back();
    EXPECT_TRUE(a == b);
    a.m_search.m_attrs[0].m_comparison = 2;
    EXPECT_TRUE(a != b);
}

// Three records share one packet, so a reader that takes too few or too many bytes upsets the next
// one or the final Remaining() check.
TEST(ProtoGameTest, RecordsRoundTrip)
{
    TeamInfo t;
    t.m_teamId = 3;
    t.m_leader = "100";
    TeamMemberInfo m;
    m.m_userId = "100";
    m.m_name = "lead";
    m.m_attrs[21] = ObjAttrValue::Make<int32_t>(2, 42);
    m.m_status = 1;
    t.m_members = {m, m};
    GameModeUserCount g;
    g.m_game.m_gameId = 12;
    g.m_game.m_attrs[1].m_int = 4;
    g.m_game.m_search.m_text = "s";
    g.m_game.m_extra[2] = ObjAttrValue::MakeText("e");
    g.m_count1 = 9;
    g.m_userCount = 77;
    GameUserInfo gu;
    gu.m_userId = "5";
    gu.m_text = "t";
    gu.m_byte = 2;

    CNetPacket<512> p;
    p << t << g << gu;
    TeamInfo t2;
    GameModeUserCount g2;
    GameUserInfo gu2;
    p >> t2 >> g2 >> gu2;
    EXPECT_EQ(p.Remaining(), 0u);
    ASSERT_EQ(t2.m_members.size(), 2u);
    EXPECT_EQ(t2.m_members[1].m_name.str(), "lead");
    EXPECT_EQ(t2.m_members[1].m_attrs.Get(21).As<int32_t>(), 42);
    EXPECT_EQ(t2.m_leader, "100");
    EXPECT_TRUE(g2.m_game == g.m_game);
    // The comparison above leaves m_extra out, so it needs its own check.
    EXPECT_EQ(g2.m_game.m_extra.Get(2).m_text.str(), "e");
    EXPECT_EQ(g2.m_userCount, 77);
    EXPECT_EQ(gu2.m_text, "t");
    EXPECT_EQ(gu2.m_byte, 2);
}

TEST(ProtoGameTest, OlderWriterLeavesOptionalFields)
{
    // A GameModeUserCount whose end offset lies right after count 1.
    CNetPacket<256> p;
    GameInfo game;
    game.m_gameId = 1;
    // The record closes before the user count. The reader must stop there and keep the preset 55,
    // or it would eat into the 0xEE that belongs to the next read.
    p.BeginRecord();
    p << game << int32_t(3);
    p.EndRecord();
    p << uint8_t(0xEE);
    GameModeUserCount c;
    c.m_userCount = 55;
    p >> c;
    EXPECT_EQ(c.m_count1, 3);
    EXPECT_EQ(c.m_userCount, 55);
    uint8_t next = 0;
    p >> next;
    EXPECT_EQ(next, 0xEE);
}

// In version 0 the intimacy is absent and keeps its preset -1. In version 1 it is read as 5 and
// the unknown field after it is skipped. The 0x5A comes out right in both cases because reading
// resumes at the record's end offset.
TEST(ProtoUserTest, FriendFromOlderAndNewerServers)
{
    UserInfo_V2 u;
    u.m_userId = "321";
    u.m_name = "name";
    u.m_portrait = "url";
    u.m_text3 = "t3";
    u.m_text4 = "t4";
    u.m_gender = 2;
    u.m_state = UserInfo_V2::STATE_ONLINE;
    u.m_flowers = 10;
    u.m_attrs[21] = ObjAttrValue::Make<int32_t>(2, 8);

    // Older: no intimacy. Newer: an extra trailing field.
    for (int version = 0; version < 2; ++version) {
        CNetPacket<256> p;
        p.BeginRecord();
        p << u << uint8_t(1) << int32_t(99) << kqv::string_t<32>("txt");
        if (version == 1)
            p << int32_t(5) << uint32_t(0xABCDEF);
        p.EndRecord();
        p << uint8_t(0x5A);
        FriendInfo_V3 f;
        f.m_intimacy = -1;
        p >> f;
        EXPECT_EQ(f.m_user.m_userId, "321");
        EXPECT_EQ(f.m_user.m_name.str(), "name");
        EXPECT_EQ(f.m_user.m_portrait.str(), "url");
        EXPECT_EQ(f.m_user.m_text3.str(), "t3");
        EXPECT_EQ(f.m_user.m_text4.str(), "t4");
        EXPECT_EQ(f.m_user.m_flowers, 10u);
        EXPECT_EQ(f.m_user.m_attrs.Get(21).As<int32_t>(), 8);
        EXPECT_EQ(f.m_gameId, 99);
        EXPECT_EQ(f.m_intimacy, version == 0 ? -1 : 5);
        uint8_t tail = 0;
        p >> tail;
        EXPECT_EQ(tail, 0x5A);
    }
}

// The count is 1048576 with as many bytes behind it, so a check of the count against the bytes
// left would pass. Reserving that many friends up front would still take the count times
// sizeof(FriendInfo_V3).
TEST(ProtoUserTest, AListsMemoryFollowsTheBytesThatArrived)
{
    // A count as large as the bytes behind it, and bytes that make a single friend: what the
    // list takes stays in proportion to the message, not to the count times a friend's size.
    const uint32_t n = 1u << 20;
    CNetPacket<32> p;
    p << n;
    const std::vector<uint8_t> filler(n, 0xFF);
    p.Append(filler.data(), filler.size());
    std::vector<FriendInfo_V3> friends;
    p >> friends;
    EXPECT_LE(friends.size(), 1u);
    EXPECT_TRUE(p.ReadFailed());
    EXPECT_LE(friends.capacity() * sizeof(FriendInfo_V3), 8u * p.Size());
}

TEST(ProtoUserTest, UserInfoWireOrder)
{
    UserInfo_V2 u;
    u.m_userId = "1";
    u.m_name = "n";
    u.m_text3 = "3";
    u.m_portrait = "p";
    u.m_gender = 1;
    u.m_state = 2;
    u.m_flowers = 3;
    u.m_text4 = "4";
    CNetPacket<64> p;
    p << u;
    // The end offset includes its own four bytes. The id again counts its ending zero, and the
    // empty attribute map closes the record as a count of four zero bytes.
    std::vector<uint8_t> want = {33, 0, 0, 0, 2, 0, '1', 0, 1, 0, 'n', 1, 0, '3', 1, 0, 'p',
                                 1,  2, 3, 0, 0, 0, 1, 0, '4', 0, 0, 0, 0};
    // end offset: 4 + 4 + 3 + 3 + 3 + 1 + 1 + 4 + 3 + 4 = 30
    want[0] = 30;
    EXPECT_EQ(BufferBytes(p), want);
}

TEST(ProtoBitMaskTest, InitAndWalk)
{
    CNetPacket<32> p;
    // 40 bits need two words. The first gives bits 0 and 31, the low byte of the second gives bit
    // 32, and its upper 24 bits lie past the size and must not be found.
    p << uint32_t(40) << uint32_t(0x80000001u) << uint32_t(0xFFFFFF01u);
    CBitMask m;
    m.Init(p);
    EXPECT_EQ(m.Size(), 40u);
    EXPECT_EQ(m.FindFirst(), 0);
    EXPECT_EQ(m.FindNext(0), 31);
    EXPECT_EQ(m.FindNext(31), 32);
    EXPECT_EQ(m.FindNext(32), -1);
    EXPECT_EQ(p.Remaining(), 0u);

    CNetPacket<32> q;
    // 64 bits need two words and one is sent. The size is kept, but bit 0 of the word that arrived
    // is not reported.
    q << uint32_t(64) << uint32_t(1);
    CBitMask n;
    n.Init(q);
    EXPECT_EQ(n.Size(), 64u);
    EXPECT_EQ(n.FindFirst(), -1);

    CNetPacket<32> r;
    // A size this large leaves an empty mask. Rounding it up to words in 32-bit arithmetic,
    // 0xFFFFFFFF + 31, would wrap to 30.
    r << uint32_t(0xFFFFFFFF);
    CBitMask h;
    h.Init(r);
    EXPECT_EQ(h.Size(), 0u);
}

TEST(ProtoBitMaskTest, WhatFollowsTheMaskIsReadFromItsEnd)
{
    // A mask the reader refuses still spans its words: the field after it is read from the right
    // place, and a mask whose words are cut off marks the packet cut.
    struct Case {
        const char* name;
        uint32_t bits;
        uint32_t wordsSent;
        bool cut;
    } cases[] = {
        {"small mask", 40, 2, false},
        {"refused mask", CBitMask::kMaxBits + 32, CBitMask::kMaxBits / 32 + 1, false},
        {"small mask, words cut", 40, 1, true},
        {"refused mask, words cut", CBitMask::kMaxBits + 32, 3, true},
    };
    for (const Case& c : cases) {
        CNetPacket<32> p;
        p << c.bits;
        for (uint32_t i = 0; i < c.wordsSent; ++i)
            p << uint32_t(0);
        // The marker is left out of the cut cases because it would be taken for a mask word: one
        // word and the marker would complete the 40-bit mask.
        if (!c.cut)
            p << uint32_t(0x5EA1);
        CBitMask m;
        m.Init(p);
        EXPECT_EQ(p.ReadFailed(), c.cut) << c.name;
        if (!c.cut) {
            uint32_t next = 0;
            p >> next;
            EXPECT_EQ(next, 0x5EA1u) << c.name;
        }
    }
}

} // namespace
