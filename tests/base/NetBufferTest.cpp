#include "base/network/RecvBuffer.h"
#include "base/network/SendBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <numeric>
#include <random>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

void Append(SendBuffer& sb, const Bytes& b)
{
    sb.LockWrite();
    sb._BeginWrite();
    sb._Write(b.data(), b.size());
    sb._EndWrite();
    sb.UnlockWrite();
}

TEST(NetSendBufferTest, NothingQueuedGivesNothing)
{
    SendBuffer sb;
    unsigned long n = 7;
    EXPECT_EQ(sb.GetData(n), nullptr);
    EXPECT_EQ(n, 0u);
}

TEST(NetSendBufferTest, AppendWhileSendingGoesInTheNextBlock)
{
    SendBuffer sb;
    Append(sb, Bytes{1, 2, 3});
    unsigned long n = 0;
    const unsigned char* d = sb.GetData(n);
    ASSERT_EQ(n, 3u);
    Append(sb, Bytes{4, 5});
    // The block being sent is untouched.
    EXPECT_EQ(Bytes(d, d + n), (Bytes{1, 2, 3}));
    sb.RemoveData(1);
    d = sb.GetData(n);
    EXPECT_EQ(Bytes(d, d + n), (Bytes{2, 3}));
    sb.RemoveData(2);
    d = sb.GetData(n);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Bytes(d, d + n), (Bytes{4, 5}));
    sb.RemoveData(2);
    EXPECT_EQ(sb.GetData(n), nullptr);
}

TEST(NetSendBufferTest, BlocksReturnToTheOwnPoolThenTheSharedOne)
{
    SendBuffer::ClearBufferPool();
    {
        SendBuffer sb;
        for (int i = 0; i < 4; ++i) {
            Append(sb, Bytes{1});
            unsigned long n = 0;
            sb.GetData(n);
            sb.RemoveData(n);
        }
        EXPECT_EQ(sb.OwnPoolCount(), 1);
        Append(sb, Bytes{1});
        sb.Clear();
        unsigned long n = 0;
        EXPECT_EQ(sb.GetData(n), nullptr);
    }
    // The destructor hands its blocks to the shared pool.
    EXPECT_GE(SendBuffer::FreeListCount(), 2);
    SendBuffer::ClearBufferPool();
    EXPECT_EQ(SendBuffer::FreeListCount(), 0);
}

// Appends one packet's bytes as the framer does: room first, then the bytes.
void AppendPacket(SendBuffer& sb, const Bytes& b)
{
    sb.LockWrite();
    sb.MakeRoom(b.size());
    sb._BeginWrite();
    sb._Write(b.data(), b.size());
    sb._EndWrite();
    sb.UnlockWrite();
}

// Takes one block's bytes as the worker does.
Bytes TakeBlock(SendBuffer& sb)
{
    unsigned long n = 0;
    const unsigned char* d = sb.GetData(n);
    Bytes out(d, d + n);
    sb.RemoveData(n);
    return out;
}

TEST(NetSendBufferTest, ABurstFillsFreshBlocksInsteadOfGrowingOne)
{
    SendBuffer sb;
    const Bytes a(30000, 1), b(2768, 2), c(1, 3), big(40000, 4), d(5, 5);
    AppendPacket(sb, a);
    AppendPacket(sb, b); // exactly fills the inline room: no new block
    EXPECT_EQ(sb.FullBlockCount(), 0u);
    AppendPacket(sb, c);
    EXPECT_EQ(sb.FullBlockCount(), 1u);
    AppendPacket(sb, big); // larger than a block: a block of its own
    AppendPacket(sb, d);
    EXPECT_EQ(sb.FullBlockCount(), 3u);
    EXPECT_EQ(sb.PendingBytes(), a.size() + b.size() + c.size() + big.size() + d.size());

    Bytes first = a;
    first.insert(first.end(), b.begin(), b.end());
    EXPECT_EQ(TakeBlock(sb), first);
    EXPECT_FALSE(sb.SendingTookCurrent());
    EXPECT_EQ(TakeBlock(sb), c);
    EXPECT_EQ(TakeBlock(sb), big);
    EXPECT_EQ(TakeBlock(sb), d);
    EXPECT_TRUE(sb.SendingTookCurrent());
    EXPECT_TRUE(sb.IsEmpty());
    unsigned long n = 0;
    EXPECT_EQ(sb.GetData(n), nullptr);
}

TEST(NetSendBufferTest, ClearDropsTheFullBlocksToo)
{
    SendBuffer sb;
    for (int i = 0; i < 5; ++i)
        AppendPacket(sb, Bytes(20000, static_cast<uint8_t>(i)));
    EXPECT_EQ(sb.FullBlockCount(), 4u);
    sb.Clear();
    EXPECT_EQ(sb.FullBlockCount(), 0u);
    EXPECT_TRUE(sb.IsEmpty());
    AppendPacket(sb, Bytes{9});
    EXPECT_EQ(TakeBlock(sb), Bytes{9});
}

// Clear from the game thread while the worker writes a block to the socket: the packets queued
// next fill blocks from the pools, and none may be the block the socket is still reading, whether
// the send ends whole (RemoveData) or the socket was full and the worker comes back (GetData).
TEST(NetSendBufferTest, ClearDuringASendLeavesTheLentBytesAlone)
{
    for (const bool sentWhole : {true, false}) {
        SCOPED_TRACE(sentWhole ? "sent whole" : "socket full");
        SendBuffer sb;
        const Bytes lent(1000, 1);
        AppendPacket(sb, lent);
        unsigned long n = 0;
        const unsigned char* d = sb.GetData(n);
        ASSERT_EQ(n, lent.size());
        sb.Clear();
        for (uint8_t i = 2; i < 5; ++i)
            AppendPacket(sb, Bytes(30000, i));
        EXPECT_EQ(Bytes(d, d + n), lent);
        if (sentWhole)
            sb.RemoveData(n);
        EXPECT_FALSE(sb.IsEmpty());
        for (uint8_t i = 2; i < 5; ++i)
            EXPECT_EQ(TakeBlock(sb), Bytes(30000, i));
        EXPECT_TRUE(sb.IsEmpty());
    }
}

// The worker takes blocks, and asks whether anything waits, while a sender writes packet after
// packet: every byte arrives once and in order, and neither side waits on the other for good.
TEST(NetSendBufferTest, BlocksTakenDuringABurstHoldTheWholeStreamInOrder)
{
    SendBuffer sb;
    std::mt19937 rng(11);
    std::vector<Bytes> packets;
    Bytes expected;
    for (int i = 0; i < 1500; ++i) {
        // Mostly small packets, now and then one larger than a block.
        const size_t n = i % 97 == 0 ? 40000 : 1 + rng() % 600;
        Bytes p(n);
        for (uint8_t& b : p)
            b = static_cast<uint8_t>(rng());
        expected.insert(expected.end(), p.begin(), p.end());
        packets.push_back(std::move(p));
    }
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (const Bytes& p : packets)
            AppendPacket(sb, p);
        done = true;
    });
    Bytes got;
    for (int round = 0; got.size() < expected.size(); ++round) {
        unsigned long n = 0;
        const unsigned char* d = sb.GetData(n);
        if (!d) {
            if (done && sb.IsEmpty())
                break;
            std::this_thread::yield();
            continue;
        }
        // Short sends too, as a full socket makes them.
        const unsigned long sent = round % 3 == 0 ? std::min<unsigned long>(n, 1 + round % 500) : n;
        got.insert(got.end(), d, d + sent);
        sb.RemoveData(sent);
        if (round % 5 == 0)
            sb.PendingBytes();
    }
    sender.join();
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    EXPECT_TRUE(sb.IsEmpty());
}

TEST(NetSendBufferTest, ZipBlocksOfABurstDecodeToTheWholeStreamInOrder)
{
    SendBufferZipCompressed sb;
    std::mt19937 rng(7);
    Bytes plain;
    for (int i = 0; i < 12; ++i) {
        // Random bytes, escape values among them, with a run to code.
        Bytes p(9000 + i);
        for (uint8_t& v : p)
            v = static_cast<uint8_t>(rng());
        std::fill(p.begin() + 100, p.begin() + 400, static_cast<uint8_t>(i));
        plain.insert(plain.end(), p.begin(), p.end());
        AppendPacket(sb, p);
    }
    EXPECT_GT(sb.FullBlockCount(), 1u);
    Bytes coded;
    for (;;) {
        Bytes block = TakeBlock(sb);
        if (block.empty())
            break;
        coded.insert(coded.end(), block.begin(), block.end());
    }
    RecvBufferZipCompressed rb(262144);
    unsigned room = 0;
    char* w = rb.GetContiguousWriteBuffer(room);
    ASSERT_GE(room, coded.size());
    std::memcpy(w, coded.data(), coded.size());
    rb.PostContiguousWrite(static_cast<unsigned>(coded.size()));
    Bytes back(plain.size() + 1);
    EXPECT_EQ(rb.ReadAndRemove(reinterpret_cast<char*>(back.data()), static_cast<unsigned>(back.size())),
              plain.size());
    back.resize(plain.size());
    EXPECT_TRUE(back == plain);
    EXPECT_FALSE(rb.IsBroken());
}

TEST(NetRecvBufferTest, ReadWrapsAroundTheRing)
{
    RecvBuffer rb(100);
    Bytes all(130);
    std::iota(all.begin(), all.end(), 0);
    auto write = [&](const uint8_t* p, unsigned n) {
        unsigned room = 0;
        char* w = rb.GetContiguousWriteBuffer(room);
        ASSERT_GE(room, n);
        std::memcpy(w, p, n);
        rb.PostContiguousWrite(n);
    };
    write(all.data(), 100);
    char out[200];
    ASSERT_EQ(rb.ReadAndRemove(out, 90), 90u);
    // 10 bytes held, the read index 10 before the ring's end; 20 more go to the front.
    write(all.data() + 100, 20);
    EXPECT_EQ(rb.Held(), 30u);
    ASSERT_EQ(rb.ReadAndRemove(out, 200), 30u);
    EXPECT_EQ(Bytes(out, out + 30), Bytes(all.begin() + 90, all.begin() + 120));
    // Everything read: the next write starts at the ring's first byte.
    unsigned room = 0;
    char* w = rb.GetContiguousWriteBuffer(room);
    EXPECT_EQ(room, 100u);
    EXPECT_EQ(w, rb.GetContiguousWriteBuffer(room));
}

// A small remainder moves to the ring's first byte, intact, and the next write follows it; a
// remainder larger than the bound, or one already at the front, stays where it is.
TEST(NetRecvBufferTest, RealignMovesOnlyASmallRemainderToTheFront)
{
    struct Case {
        unsigned written, read; // into and out of a ring of 100 bytes
        bool moves;
    };
    const Case cases[] = {
        {90, 90, false},                                    // empty: already at the front
        {90, 80, true},                                     // 10 held
        {100, 100 - RecvBuffer::kRealignMax, true},         // exactly the bound
        {100, 100 - RecvBuffer::kRealignMax - 1, false},    // one over the bound
        {30, 0, false},                                     // nothing read: at the front
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.written << " written, " << c.read << " read");
        RecvBuffer rb(100);
        Bytes all(c.written);
        std::iota(all.begin(), all.end(), 1);
        unsigned room = 0;
        char* front = rb.GetContiguousWriteBuffer(room);
        std::memcpy(front, all.data(), c.written);
        rb.PostContiguousWrite(c.written);
        char out[100];
        ASSERT_EQ(rb.ReadAndRemove(out, c.read), c.read);
        const unsigned held = c.written - c.read;
        char* before = rb.GetContiguousWriteBuffer(room);
        rb.Realign();
        EXPECT_EQ(rb.Held(), held);
        char* w = rb.GetContiguousWriteBuffer(room);
        if (c.moves) {
            EXPECT_EQ(w, front + held);
            EXPECT_EQ(room, 100 - held);
        } else {
            EXPECT_EQ(w, before);
        }
        ASSERT_EQ(rb.ReadAndRemove(out, 100), held);
        EXPECT_TRUE(Bytes(out, out + held) == Bytes(all.begin() + c.read, all.end()));
    }
}

TEST(NetRecvBufferTest, FullRingOffersNothing)
{
    RecvBuffer rb(16);
    unsigned room = 0;
    rb.GetContiguousWriteBuffer(room);
    rb.PostContiguousWrite(room);
    EXPECT_EQ(rb.GetContiguousWriteBuffer(room), nullptr);
    EXPECT_EQ(room, 0u);
    char out[4];
    rb.ReadAndRemove(out, 4);
    char* w = rb.GetContiguousWriteBuffer(room);
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(room, 4u);
}

} // namespace
