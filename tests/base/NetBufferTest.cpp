#include "base/network/RecvBuffer.h"
#include "base/network/SendBuffer.h"

#include <gtest/gtest.h>

#include <numeric>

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
