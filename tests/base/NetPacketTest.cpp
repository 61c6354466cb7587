/*
 * Exercises how packets are allocated and how their buffers write and read values. The pool tests
 * work on process-wide pools and counters, so those that count spares empty the pools first and
 * compare with a baseline instead of fixed totals. The buffer tests write with the stream
 * operators, then either compare the raw bytes or read them back and look at the read position and
 * failure flags. Short, oversized and lying input is covered as well as round trips, because a
 * failed read has to leave target and position in a defined state.
 */
#include "base/network/NetPacket.h"
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"

#include "support/BufferBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using testkit::BufferBytes;

TEST(PacketPoolTest, SizeClassTable)
{
    // Requests sit on each side of a class bound: 32 stays in class 32 while 33 moves up to 64.
    // There is no heap class of 2048, so 1025 and 2048 both get 4096. Requests above 262144 still
    // get the largest class.
    struct Case {
        unsigned request;
        unsigned cls;
    } cases[] = {{0, 32},        {32, 32},         {33, 64},          {64, 64},          {65, 128},
                 {129, 256},     {257, 512},       {513, 1024},       {1025, 4096},      {2000, 4096},
                 {2048, 4096},   {4097, 8192},     {8193, 32768},     {32769, 65536},    {65537, 131072},
                 {131072, 131072}, {131073, 262144}, {1000000, 262144}};
    for (const Case& c : cases) {
        INetPacket* p = NEW_NETPACKET(c.request, 0x1234);
        EXPECT_EQ(p->InlineSize(), c.cls) << "request " << c.request;
        EXPECT_EQ(p->GetOpcode(), 0x1234);
        EXPECT_EQ(p->Size(), 0u);
        // The inline size is fixed at creation, but capacity stays 0 until the first byte is
        // written.
        EXPECT_EQ(p->Capacity(), 0u);
        INetPacket::Free(p);
        // Free takes the pointer by reference and clears it, so a stale pointer can't be used
        // again by accident.
        EXPECT_EQ(p, nullptr);
    }
}

// Fills the pool of class N from a burst one packet larger than it holds: the pool keeps as many as
// fit the budget (and never fewer than the class's fewest), frees the rest, and hands out the last
// one kept first.
template <unsigned N>
void CheckPoolKeepsItsBudget(unsigned request)
{
    SCOPED_TRACE(N);
    // Spares left by earlier tests would otherwise fill part of the pool and upset the counts
    // below.
    ClearNetPackPools();
    using Packet = CNetPacket<N>;
    const int capacity = Packet::s_packet_pool.Capacity();
    EXPECT_GE(capacity, NetPacketPoolLeast(N));
    // The guaranteed fewest may exceed the budget for large classes; any capacity other than that
    // minimum has to fit it.
    EXPECT_TRUE(capacity == NetPacketPoolLeast(N) ||
                static_cast<size_t>(capacity) * sizeof(Packet) <= kNetPacketPoolBudget);
    std::vector<INetPacket*> live;
    // The bound is inclusive, so capacity + 1 packets are live and exactly one of them finds the
    // pool full when freed.
    for (int i = 0; i <= capacity; ++i) {
        live.push_back(NEW_NETPACKET(request, 1));
        ASSERT_EQ(live.back()->InlineSize(), N);
    }
    // s_cur_cnt includes packets waiting in the pool, so freeing the whole burst lowers it only by
    // the one packet that didn't fit.
    const int allocated = Packet::s_cur_cnt;
    for (auto*& p : live)
        INetPacket::Free(p);
    EXPECT_EQ(Packet::s_packet_pool.Count(), capacity);
    EXPECT_EQ(Packet::s_cur_cnt, allocated - 1);
    size_t kept = 0;
    for (const NetPackPoolStat& st : NetPackPoolStats())
        if (st.inlineBytes == N)
            kept = st.keptBytes;
    EXPECT_EQ(kept, static_cast<size_t>(capacity) * sizeof(Packet));
    void* last = nullptr;
    // Taking the top spare and giving it straight back reveals its address without changing the
    // pool. The next allocation of this class must then return that same address, with opcode and
    // size reset.
    ASSERT_TRUE(Packet::s_packet_pool.Take(last));
    ASSERT_TRUE(Packet::s_packet_pool.GiveBack(last));
    INetPacket* again = NEW_NETPACKET(request, 7);
    EXPECT_EQ(static_cast<void*>(again), last);
    EXPECT_EQ(again->GetOpcode(), 7);
    EXPECT_EQ(again->Size(), 0u);
    INetPacket::Free(again);
    ClearNetPackPools();
    EXPECT_EQ(Packet::s_packet_pool.Count(), 0);
}

TEST(PacketPoolTest, EachClassKeepsSparesUpToItsBudget)
{
    // The argument is a request that falls into the class, not the class size: 2048 lands in 4096,
    // and 1000000 exceeds every class and lands in the last.
    CheckPoolKeepsItsBudget<32>(10);
    CheckPoolKeepsItsBudget<64>(64);
    CheckPoolKeepsItsBudget<128>(100);
    CheckPoolKeepsItsBudget<256>(200);
    CheckPoolKeepsItsBudget<512>(500);
    CheckPoolKeepsItsBudget<1024>(1000);
    CheckPoolKeepsItsBudget<4096>(2048);
    CheckPoolKeepsItsBudget<8192>(5000);
    CheckPoolKeepsItsBudget<32768>(9000);
    CheckPoolKeepsItsBudget<65536>(40000);
    CheckPoolKeepsItsBudget<131072>(100000);
    CheckPoolKeepsItsBudget<262144>(1000000);
}

// Inside a batch the counters stand still; when the outermost batch ends they show every packet
// made and freed meanwhile, and the class's high-water mark covers the rise. Without a batch
// they change at once.
TEST(PacketPoolTest, ACountBatchAppliesItsChangesWhenTheOutermostEnds)
{
    ClearNetPackPools();
    const int total = INetPacket::s_total_cnt;
    const int cur = CNetPacket<64>::s_cur_cnt;
    // The high-water mark is lowered to the current count, otherwise an earlier peak could hide
    // the rise of 40.
    CNetPacket<64>::s_max_cnt = cur;
    std::vector<INetPacket*> made;
    {
        PacketBatch outer;
        {
            PacketBatch inner;
            // A request of 50 falls into class 64, the class whose counters are watched here.
            for (int i = 0; i < 40; ++i)
                made.push_back(NEW_NETPACKET(50, 1));
        }
        // The inner batch has ended but the outer one is still open, so nothing has been applied
        // yet.
        EXPECT_EQ(INetPacket::s_total_cnt, total);
        EXPECT_EQ(CNetPacket<64>::s_cur_cnt, cur);
        INetPacket::Free(made.back()); // kept for the pool: still allocated
        made.pop_back();
    }
    // The two counters differ in what they count. With 40 made and one freed, s_total_cnt rises by
    // the 39 in use, while s_cur_cnt rises by 40 because the freed one is kept as a spare.
    EXPECT_EQ(INetPacket::s_total_cnt, total + 39);
    EXPECT_EQ(CNetPacket<64>::s_cur_cnt, cur + 40);
    EXPECT_EQ(CNetPacket<64>::s_max_cnt, cur + 40);
    INetPacket::Free(made.back());
    made.pop_back();
    EXPECT_EQ(INetPacket::s_total_cnt, total + 38);
    for (INetPacket*& p : made)
        INetPacket::Free(p);
    EXPECT_EQ(INetPacket::s_total_cnt, total);
    EXPECT_EQ(CNetPacket<64>::s_cur_cnt, cur + 40); // the pool keeps them all
    ClearNetPackPools();
    EXPECT_EQ(CNetPacket<64>::s_cur_cnt, cur);
}

TEST(PacketPoolTest, StackPacketsLeaveThePoolAlone)
{
    ClearNetPackPools();
    {
        // This packet is destroyed by leaving its scope and never passes through INetPacket::Free,
        // so it can't end up among the spares.
        CNetPacket<2048> p(5);
        p << uint32_t(1);
    }
    EXPECT_EQ(CNetPacket<2048>::s_packet_pool.Count(), 0);
}

TEST(PacketBufferTest, GrowthDoublesOrTakesTheNeed)
{
    // The first 20 bytes fit the inline 32. Another 20 need 40, and doubling 32 to 64 covers that.
    CNetPacket<32> a;
    std::vector<uint8_t> forty(40, 1);
    a.Append(forty.data(), 20);
    EXPECT_EQ(a.Capacity(), 32u);
    a.Append(forty.data(), 20);
    EXPECT_EQ(a.Capacity(), 64u);
    EXPECT_EQ(a.Size(), 40u);

    // Doubling 32 gives 64, too little for 100 bytes, so the capacity becomes exactly the need.
    // After Clear the packet starts over from its inline 32.
    CNetPacket<32> b;
    std::vector<uint8_t> hundred(100, 2);
    b.Append(hundred.data(), 100);
    EXPECT_EQ(b.Capacity(), 100u);
    EXPECT_EQ(BufferBytes(b), hundred);
    b.Clear();
    EXPECT_EQ(b.Capacity(), 0u);
    b << uint8_t(9);
    EXPECT_EQ(b.Capacity(), 32u);
}

TEST(PacketBufferTest, NumbersAreLittleEndian)
{
    CNetPacket<64> p;
    // Mixed widths without padding: -2 as int16_t is FE FF, and 1.5f has the bit pattern
    // 0x3FC00000, hence 00 00 C0 3F at the end.
    p << uint8_t(0x01) << int16_t(-2) << uint32_t(0x04030201) << uint64_t(0x0807060504030201ull) << 1.5f;
    std::vector<uint8_t> want = {0x01, 0xFE, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0x03,
                                 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x00, 0xC0, 0x3F};
    EXPECT_EQ(BufferBytes(p), want);
    uint8_t a = 0;
    int16_t b = 0;
    uint32_t c = 0;
    uint64_t d = 0;
    float e = 0;
    p >> a >> b >> c >> d >> e;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x04030201u);
    EXPECT_EQ(d, 0x0807060504030201ull);
    EXPECT_EQ(e, 1.5f);
}

TEST(PacketBufferTest, ShortReadLeavesTargetAndPosition)
{
    CNetPacket<32> p;
    p << uint8_t(1) << uint8_t(2) << uint8_t(3);
    // Only three bytes are there for a four-byte read, so the value set here must survive. The
    // failure consumes nothing and doesn't block later reads: the two-byte read still gets 01 02,
    // which is 0x0201.
    uint32_t v = 0xDEADBEEF;
    p >> v;
    EXPECT_EQ(v, 0xDEADBEEFu);
    EXPECT_EQ(p.PosRead(), 0u);
    uint16_t s = 0;
    p >> s;
    EXPECT_EQ(s, 0x0201);
    EXPECT_EQ(p.PosRead(), 2u);
}

TEST(PacketBufferTest, TextWithMissingBytes)
{
    CNetPacket<32> p;
    // The text claims 10 characters but only four follow. The length prefix is consumed, leaving
    // the position at 2, and the target is emptied instead of keeping its old text.
    p << uint16_t(10) << uint32_t(0x61616161);
    std::string s = "old";
    p >> s;
    EXPECT_EQ(s, "");
    EXPECT_EQ(p.PosRead(), 2u);

    CNetPacket<32> q;
    q << uint16_t(10) << uint32_t(0x61616161);
    kqv::string_t<8> k("old");
    q >> k;
    EXPECT_EQ(k.length(), 0);
    EXPECT_EQ(q.PosRead(), 2u);
}

TEST(PacketBufferTest, TextRoundTripAndTooLongTextRefused)
{
    CNetPacket<32> p;
    // Both string types share one wire form, a two-byte length and the characters without a
    // terminator, so either can read what the other wrote.
    p << std::string("abc") << kqv::string_t<32>("de");
    EXPECT_EQ(BufferBytes(p), (std::vector<uint8_t>{3, 0, 'a', 'b', 'c', 2, 0, 'd', 'e'}));
    std::string a;
    kqv::string_t<8> b;
    p >> a >> b;
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b.str(), "de");
    EXPECT_FALSE(p.WriteFailed());

    CNetPacket<32> big;
    // 65535 is the largest length a two-byte prefix can hold, giving 2 + 65535 = 65537 bytes.
    big << std::string(65535, 'x');
    EXPECT_FALSE(big.WriteFailed());
    EXPECT_EQ(big.Size(), 65537u);
    CNetPacket<32> huge;
    // One character more can't be expressed. Nothing of the text is written, not even its prefix,
    // so only the leading byte remains.
    huge << uint8_t(1) << std::string(65536, 'x');
    EXPECT_TRUE(huge.WriteFailed());
    EXPECT_EQ(huge.Size(), 1u);
}

TEST(PacketBufferTest, UserIdWireForm)
{
    CNetPacket<64> p;
    // The terminator is sent only when it fits into 11 bytes: "42" goes out as length 3 with its
    // zero, while an id of 11 characters goes out as length 11 without one.
    _UserId eleven("12345678901");
    _UserId two("42");
    p << eleven << two;
    std::vector<uint8_t> want = {11, 0, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', 3, 0, '4', '2', 0};
    EXPECT_EQ(BufferBytes(p), want);
    _UserId a, b;
    p >> a >> b;
    EXPECT_EQ(a, "12345678901");
    EXPECT_EQ(b, "42");

}

TEST(PacketBufferTest, UserIdReadsAreBoundedAndWhole)
{
    // The first case has no terminator, so the old value's characters after the fifth must be
    // cleared. In the second, length 12 exceeds the 11 allowed; all 12 bytes are skipped so that
    // the next field still reads 9. In the third, too few bytes remain for the next field either,
    // and it stays 0.
    struct Case {
        const char* what;
        std::vector<uint8_t> wire;
        const char* before;
        const char* after;
        uint32_t next; // the field read after the id
        bool failed;
    } cases[] = {
        {"a shorter id keeps no tail of the last", {5, 0, 'a', 'b', 'c', 'd', 'e', 9, 0, 0, 0}, "1234567890", "abcde",
         9, false},
        {"an id too long is passed over whole", {12, 0, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', 9, 0,
                                                 0, 0},
         "7", "7", 9, true},
        {"an id cut short changes nothing", {6, 0, 'a', 'b'}, "7", "7", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNetPacket<64> p;
        p.Append(c.wire.data(), c.wire.size());
        _UserId id(c.before);
        uint32_t next = 0;
        p >> id >> next;
        EXPECT_EQ(id, c.after);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(p.ReadFailed(), c.failed);
    }
}

TEST(PacketBufferTest, UserIdFromLongTextIsCutAndTerminated)
{
    _UserId id("1234567890123456");
    EXPECT_EQ(std::string(id.c_str()), "12345678901");
    // Index 11 is the slot after the longest id and must hold the terminator.
    EXPECT_EQ(id.m_id[11], 0);
    CNetPacket<32> p;
    p << id;
    // Two bytes of length plus the 11 characters kept.
    EXPECT_EQ(p.Size(), 13u);
}

TEST(PacketBufferTest, VectorCountsStopAtTheEnd)
{
    CNetPacket<32> p;
    p << uint32_t(3);
    std::vector<uint32_t> v;
    p >> v;
    EXPECT_TRUE(v.empty());

    CNetPacket<32> q;
    q << uint32_t(3) << uint32_t(10) << uint32_t(20) << uint32_t(30);
    // Reading a list appends to what the vector already holds; it doesn't replace it.
    std::vector<uint32_t> w = {1};
    q >> w;
    EXPECT_EQ(w, (std::vector<uint32_t>{1, 10, 20, 30}));
}

TEST(PacketBufferTest, HugeCountsEndQuickly)
{
    // A count of 2^32 - 1 with a few bytes behind it must neither allocate nor loop for long.
    auto start = std::chrono::steady_clock::now();
    CNetPacket<32> p;
    p << uint32_t(0xFFFFFFFF) << uint8_t(1) << uint8_t(2) << uint8_t(3);
    std::map<uint32_t, uint32_t> m;
    p >> m;
    // One element is tolerated, since an entry may be created before its missing bytes are
    // noticed.
    EXPECT_TRUE(m.size() <= 1u);
    CNetPacket<32> q;
    q << uint32_t(0xFFFFFFFF) << uint8_t(1);
    std::vector<std::vector<uint32_t>> vv;
    q >> vv;
    EXPECT_LE(vv.size(), 1u);
    CNetPacket<32> r;
    r << uint32_t(0xFFFFFFFF) << uint32_t(5) << uint8_t(7);
    std::map<uint32_t, std::string> ms;
    r >> ms;
    EXPECT_LE(ms.size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// Four bytes on the wire, a kilobyte in memory.
struct WideElement {
    uint32_t value = 0;
    // Not read by unpack; it only raises the size in memory to 1024 bytes.
    uint8_t padding[1020]{};
    void unpack(IStreamBuffer& b) { b >> value; }
};

TEST(PacketBufferTest, AListsCountReservesNoMoreThanItsElementsTake)
{
    // A count as large as the bytes behind it passes the count's bound, yet those bytes hold a
    // quarter as many elements: reserving by the count would take 20 MB for 5 MB of elements.
    constexpr uint32_t kCount = 20000;
    CNetPacket<32> p;
    p << kCount;
    for (uint32_t i = 0; i < kCount / 4; ++i)
        p << i;
    std::vector<WideElement> v;
    p >> v;
    EXPECT_TRUE(p.ReadFailed());
    // 20000 bytes hold 5000 four-byte elements. The element whose read fails must not stay in the
    // list.
    ASSERT_EQ(v.size(), kCount / 4);
    EXPECT_EQ(v.back().value, kCount / 4 - 1);
    EXPECT_LT(v.capacity(), kCount);
}

TEST(PacketBufferTest, MapMergesAndKeepsTheLastValue)
{
    CNetPacket<64> p;
    // Key 4 comes twice, so 200 replaces 100, while key 1 from before the read is kept.
    p << uint32_t(2) << uint32_t(4) << uint32_t(100) << uint32_t(4) << uint32_t(200);
    std::map<uint32_t, uint32_t> m = {{1, 1}};
    p >> m;
    EXPECT_EQ(m, (std::map<uint32_t, uint32_t>{{1, 1}, {4, 200}}));

    CNetPacket<64> w;
    w << std::map<uint32_t, uint8_t>{{9, 1}, {2, 2}};
    EXPECT_EQ(BufferBytes(w), (std::vector<uint8_t>{2, 0, 0, 0, 2, 0, 0, 0, 2, 9, 0, 0, 0, 1}));
}

// A record that plays a newer writer and an older reader: pack can write c, but unpack knows only
// a and b and steps over the rest.
struct Versioned {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    bool newer = true;
    void pack(IStreamBuffer& s) const
    {
        s.BeginRecord();
        s << a << b;
        if (newer)
            s << c;
        s.EndRecord();
    }
    void unpack(IStreamBuffer& s)
    {
        uint32_t end = s.ReadRecordEnd();
        s >> a;
        // A record that ends before b leaves b at its default instead of taking bytes that belong
        // to whatever follows.
        if (s.InRecord(end))
            s >> b;
        s.SkipTo(end);
    }
};

TEST(PacketBufferTest, RecordEndOffsetsNestAndSkip)
{
    CNetPacket<64> p;
    p << uint8_t(0xAA);
    Versioned outer{1, 2, 3, true};
    // Offsets count from the start of the body. The outer end takes bytes 1 to 4, the inner end 5
    // to 8, and the three fields 9 to 20, so the inner record ends at 21. The 77 fills 21 to 24,
    // the outer record ends at 25, and 0xBB is the last of 26 bytes.
    p.BeginRecord();
    outer.pack(p);
    p << uint32_t(77);
    p.EndRecord();
    p << uint8_t(0xBB);
    // Outer end offset at byte 1, inner record at 5 with its end at 5 + 16.
    uint32_t outerEnd = 0, innerEnd = 0;
    std::memcpy(&outerEnd, p.Data() + 1, 4);
    std::memcpy(&innerEnd, p.Data() + 5, 4);
    EXPECT_EQ(innerEnd, 21u);
    EXPECT_EQ(outerEnd, 25u);
    EXPECT_EQ(p.Size(), 26u);

    uint8_t head = 0;
    p >> head;
    uint32_t end = p.ReadRecordEnd();
    Versioned in;
    in.unpack(p);
    EXPECT_EQ(in.a, 1u);
    EXPECT_EQ(in.b, 2u);
    EXPECT_EQ(p.PosRead(), 21u);
    // The 77 is never read; skipping to the outer end must pass over it.
    p.SkipTo(end);
    uint8_t tail = 0;
    p >> tail;
    EXPECT_EQ(tail, 0xBB);

    // An end offset past the body stops at the end.
    CNetPacket<32> q;
    q << uint32_t(1000) << uint32_t(5);
    Versioned x;
    x.unpack(q);
    EXPECT_EQ(q.PosRead(), q.Size());
}

TEST(PacketBufferDeathTest, PopWithoutPushAsserts)
{
    // The statement runs in a child process, and the pattern must be found in what it prints to
    // stderr, so renaming _put_stack breaks this test.
    EXPECT_DEATH(
        {
            CNetPacket<32> p;
            p.PopReservedValue<uint32_t>(1);
        },
        "_put_stack");
}

} // namespace
