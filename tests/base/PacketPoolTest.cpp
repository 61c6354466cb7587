#include "base/network/NetPacket.h"
#include "base/network/Session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace {

using BigPacket = CNetPacket<65536>;
constexpr unsigned kBigRequest = 40000;

// Every class's pool holds no more than its capacity, the capacity fits the budget (or is the
// class's fewest), and every packet of a class is either live elsewhere or kept in its pool.
void ExpectPoolsWithinBudget(const std::vector<NetPackPoolStat>& before)
{
    const std::vector<NetPackPoolStat> now = NetPackPoolStats();
    ASSERT_EQ(now.size(), before.size());
    for (size_t i = 0; i < now.size(); ++i) {
        const NetPackPoolStat& st = now[i];
        SCOPED_TRACE(st.inlineBytes);
        EXPECT_LE(st.kept, st.capacity);
        EXPECT_TRUE(st.keptBytes <= kNetPacketPoolBudget || st.capacity == NetPacketPoolLeast(st.inlineBytes));
        EXPECT_EQ(st.allocated, before[i].allocated + st.kept);
    }
}

// Within a batch, freed packets wait in the thread's stash and reach the pool a stash at a time,
// the rest when the batch ends; a packet made meanwhile reuses the last one freed. What the pool
// has no room for is freed, so it never holds more than its capacity.
TEST(PacketBatchTest, FreedPacketsReachThePoolAStashAtATime)
{
    ClearNetPackPools();
    const int capacity = BigPacket::s_packet_pool.Capacity();
    const int cur = BigPacket::s_cur_cnt;
    std::vector<INetPacket*> live;
    for (int i = 0; i < capacity + PacketBatch::kStash + 5; ++i)
        live.push_back(NEW_NETPACKET(kBigRequest, 1));
    {
        PacketBatch batch;
        for (int i = 0; i < PacketBatch::kStash + 1; ++i) {
            INetPacket::Free(live.back());
            live.pop_back();
        }
        EXPECT_EQ(BigPacket::s_packet_pool.Count(), PacketBatch::kStash);
        void* lastFreed = live.back();
        INetPacket::Free(live.back());
        live.pop_back();
        INetPacket* again = NEW_NETPACKET(kBigRequest, 2);
        EXPECT_EQ(static_cast<void*>(again), lastFreed);
        INetPacket::Free(again);
        EXPECT_EQ(BigPacket::s_packet_pool.Count(), PacketBatch::kStash);
    }
    EXPECT_EQ(BigPacket::s_packet_pool.Count(), PacketBatch::kStash + 2);
    EXPECT_EQ(BigPacket::s_cur_cnt, cur + capacity + PacketBatch::kStash + 5);
    {
        PacketBatch batch;
        for (INetPacket*& p : live)
            INetPacket::Free(p);
    }
    EXPECT_EQ(BigPacket::s_packet_pool.Count(), capacity);
    EXPECT_EQ(BigPacket::s_cur_cnt, cur + capacity);
    ClearNetPackPools();
    EXPECT_EQ(BigPacket::s_cur_cnt, cur);
}

// The game end of the road: reads each packet's serial number and counts it.
class SerialSink : public NetPacketProcessor {
public:
    explicit SerialSink(size_t serials) : seen(serials, 0) {}
    int HandlePacket(INetPacket& packet) override
    {
        uint32_t serial = UINT32_MAX;
        packet >> serial;
        if (serial < seen.size())
            ++seen[serial];
        ++handled;
        return 0;
    }
    std::vector<int> seen;
    size_t handled = 0;
};

struct RoadCase {
    int rounds;
    int burst;
    int workerFreesEvery; // 0: the worker frees none itself
};

// A worker makes bursts of numbered packets in three classes (one of them kept only 63 deep), in
// batches or not, frees some itself and queues the rest; the game thread dispatches and frees them
// meanwhile. Every number arrives exactly once, either freed by the worker or handled by the game,
// so no packet was lost or handed out twice, and the pools stay within their budgets.
void RunRoad(const RoadCase& c)
{
    ClearNetPackPools();
    const std::vector<NetPackPoolStat> before = NetPackPoolStats();
    const int total = INetPacket::s_total_cnt;
    const size_t serials = static_cast<size_t>(c.rounds) * static_cast<size_t>(c.burst);
    std::vector<int> freedByWorker(serials, 0);
    size_t queued = 0;
    std::atomic<bool> done{false};
    {
        SerialSink sink(serials);
        std::thread worker([&] {
            const unsigned sizes[] = {10, 300, kBigRequest};
            uint32_t serial = 0;
            for (int r = 0; r < c.rounds; ++r) {
                std::optional<PacketBatch> batch;
                if (r % 2 == 0)
                    batch.emplace();
                std::vector<INetPacket*> out;
                for (int i = 0; i < c.burst; ++i, ++serial) {
                    INetPacket* p = NEW_NETPACKET(sizes[serial % 3], 0x77);
                    *p << serial;
                    if (c.workerFreesEvery > 0 && serial % static_cast<uint32_t>(c.workerFreesEvery) == 0) {
                        ++freedByWorker[serial];
                        INetPacket::Free(p);
                    } else {
                        out.push_back(p);
                    }
                }
                queued += out.size();
                sink.QueueRecvPackets(out.data(), static_cast<unsigned>(out.size()));
            }
            done = true;
        });
        while (!done.load())
            if (sink.Update() <= 0)
                std::this_thread::yield();
        worker.join();
        while (sink.Update() > 0) {
        }
        EXPECT_EQ(sink.handled, queued);
        for (size_t i = 0; i < serials; ++i)
            ASSERT_EQ(sink.seen[i] + freedByWorker[i], 1) << "packet " << i;
    }
    EXPECT_EQ(INetPacket::s_total_cnt, total);
    ExpectPoolsWithinBudget(before);
    ClearNetPackPools();
}

TEST(PacketPoolThreadTest, BurstBeyondTheBudgetLosesAndDoublesNoPacket) { RunRoad({4, 300, 0}); }

TEST(PacketPoolThreadTest, WorkerAndGameThreadGiveBackInterleaved) { RunRoad({40, 90, 4}); }

} // namespace
