/*
 * Makes and recycles network packets in fixed size classes and keeps their shared counters cheap
 * to update. NEW_NETPACKET picks a class, whose operator new asks PacketBatch::TakeSpare for
 * pooled memory; operator delete hands it back through KeepSpare. While a PacketBatch is in charge
 * on the thread, both work on its stashes and counter changes gather in its entries, until its
 * destructor settles them. With no batch, each call goes straight to the shared pool or counter.
 */
#include "base/network/NetPacket.h"

#include "base/thread/Logger.h"
#include "base/thread/OS.h"

#include <array>
#include <iterator>
#include <utility>

std::atomic<int32_t> INetPacket::s_total_cnt{0};

namespace {

// The outermost live batch of this thread, null when there is none. A batch must end on the thread
// that began it.
thread_local PacketBatch* t_packetBatch = nullptr;

// Calls fn.template operator()<N>() for every packet class, smallest first.
template <class F>
void ForEachPacketClass(F&& fn)
{
    [&]<size_t... I>(std::index_sequence<I...>) {
        (fn.template operator()<kNetPacketClasses[I]>(), ...);
    }(std::make_index_sequence<kNetPacketClassCount>{});
}

// A class's pool as the batches reach it, by class index.
struct PacketPoolOps {
    int (*takeMany)(void** out, int max);
    // Returns how many it accepted, counted from the front; the caller still owns the rest.
    int (*giveBackMany)(void* const* items, int count);
    void (*keepOrFree)(void* const* items, int count);
};

template <unsigned N>
int TakeManyPackets(void** out, int max)
{
    return CNetPacket<N>::s_packet_pool.TakeMany(out, max);
}

template <unsigned N>
int GiveBackManyPackets(void* const* items, int count)
{
    return CNetPacket<N>::s_packet_pool.GiveBackMany(items, count);
}

// Built in the order of kNetPacketClasses, so a class index known only at run time reaches the
// right template's pool: entry 3 serves the 256-byte class.
constexpr auto kPacketPoolOps = []<size_t... I>(std::index_sequence<I...>) {
    return std::array<PacketPoolOps, sizeof...(I)>{PacketPoolOps{&TakeManyPackets<kNetPacketClasses[I]>,
                                                                 &GiveBackManyPackets<kNetPacketClasses[I]>,
                                                                 &CNetPacket<kNetPacketClasses[I]>::KeepOrFree}...};
}(std::make_index_sequence<kNetPacketClassCount>{});

} // namespace

PacketBatch::PacketBatch() : m_outer(t_packetBatch == nullptr)
{
    if (m_outer)
        t_packetBatch = this;
}

PacketBatch::~PacketBatch()
{
    if (!m_outer)
        return;
    // The stashes first: what the pools refuse is freed and counted in this batch.
    for (unsigned cls = 0; cls < kNetPacketClassCount; ++cls)
        if (m_stash[cls].count > 0)
            kPacketPoolOps[cls].keepOrFree(m_stash[cls].items, m_stash[cls].count);
    // Cleared before this object goes away, so that later packets on the thread use the pools
    // directly.
    t_packetBatch = nullptr;
    for (unsigned i = 0; i < m_count; ++i)
        Apply(*m_entries[i].counter, m_entries[i].delta, m_entries[i].peak);
}

bool PacketBatch::TakeSpare(unsigned cls, void*& p)
{
    PacketBatch* b = t_packetBatch;
    if (!b)
        return kPacketPoolOps[cls].takeMany(&p, 1) == 1;
    Stash& st = b->m_stash[cls];
    // Refilled only when empty: one visit to the pool serves up to kStash takes. If the pool is
    // empty too, the false return makes operator new allocate.
    if (st.count == 0)
        st.count = kPacketPoolOps[cls].takeMany(st.items, kStash);
    if (st.count == 0)
        return false;
    p = st.items[--st.count];
    // The next spare was last written on another thread: start moving its first lines here while
    // this packet fills, so the next one does not wait for them.
    if (st.count > 0) {
        const char* next = static_cast<const char*>(st.items[st.count - 1]);
        for (int line = 0; line < 4; ++line)
            __builtin_prefetch(next + 64 * line, 1);
    }
    return true;
}

bool PacketBatch::KeepSpare(unsigned cls, void* p)
{
    PacketBatch* b = t_packetBatch;
    if (!b)
        return kPacketPoolOps[cls].giveBackMany(&p, 1) == 1;
    Stash& st = b->m_stash[cls];
    if (st.count == kStash) {
        // A full stash moves out in one go and the packet at hand starts the next one, so within a
        // batch this never returns false.
        kPacketPoolOps[cls].keepOrFree(st.items, st.count);
        st.count = 0;
    }
    st.items[st.count++] = p;
    return true;
}

void PacketBatch::Apply(std::atomic<int32_t>& counter, int32_t delta, std::atomic<int32_t>* peak)
{
    if (delta == 0)
        return;
    const int32_t now = counter.fetch_add(delta, std::memory_order_relaxed) + delta;
    // Only a rise can set a new peak. A batch applies its net change: +5 and -3 on a counter at
    // 100 give 102, and the peak sees 102, not 105.
    if (!peak || delta < 0)
        return;
    int32_t high = peak->load(std::memory_order_relaxed);
    // A failed exchange reloads high, so the loop ends once this value is stored or another thread
    // has stored one at least as large.
    while (now > high && !peak->compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
}

void PacketBatch::Add(std::atomic<int32_t>& counter, int32_t delta, std::atomic<int32_t>* peak)
{
    PacketBatch* b = t_packetBatch;
    if (b) {
        for (unsigned i = 0; i < b->m_count; ++i) {
            if (b->m_entries[i].counter == &counter) {
                b->m_entries[i].delta += delta;
                if (peak)
                    b->m_entries[i].peak = peak;
                return;
            }
        }
        // With all entries taken by other counters, a new counter is not batched but changed at
        // once below.
        if (b->m_count < std::size(b->m_entries)) {
            b->m_entries[b->m_count++] = Entry{&counter, peak, delta};
            return;
        }
    }
    Apply(counter, delta, peak);
}

// Packets built here are mostly sent, and a send stamps every packet: the coarse clock keeps the
// stamp off the per-packet cost. Received packets get the worker's time.
INetPacket::INetPacket(uint16_t opcode) : INetPacket(opcode, OS::GetTimeMSCoarse()) {}

INetPacket::INetPacket(uint16_t opcode, uint32_t createTime) : m_opcode(opcode), m_createTime(createTime)
{
    PacketBatch::Add(s_total_cnt, 1);
}

INetPacket::~INetPacket()
{
    // Uncounted views never raised the total, so they must not lower it.
    if (m_counted)
        PacketBatch::Add(s_total_cnt, -1);
}

void INetPacket::Free(INetPacket*& packet)
{
    delete packet;
    packet = nullptr;
}

// Rounds up to a class: 1000 bytes get 1024, while 1500 get 4096, as 2048 is not handed out here.
// Anything above 131072 gets the largest class, even when size exceeds its inline bytes.
INetPacket* NEW_NETPACKET(unsigned int size, unsigned short opcode, uint32_t createTime)
{
    if (size <= 32)
        return new CNetPacket<32>(opcode, createTime);
    if (size <= 64)
        return new CNetPacket<64>(opcode, createTime);
    if (size <= 128)
        return new CNetPacket<128>(opcode, createTime);
    if (size <= 256)
        return new CNetPacket<256>(opcode, createTime);
    if (size <= 512)
        return new CNetPacket<512>(opcode, createTime);
    if (size <= 1024)
        return new CNetPacket<1024>(opcode, createTime);
    if (size <= 4096)
        return new CNetPacket<4096>(opcode, createTime);
    if (size <= 8192)
        return new CNetPacket<8192>(opcode, createTime);
    if (size <= 32768)
        return new CNetPacket<32768>(opcode, createTime);
    if (size <= 65536)
        return new CNetPacket<65536>(opcode, createTime);
    if (size <= 131072)
        return new CNetPacket<131072>(opcode, createTime);
    return new CNetPacket<262144>(opcode, createTime);
}

INetPacket* NEW_NETPACKET(unsigned int size, unsigned short opcode)
{
    return NEW_NETPACKET(size, opcode, OS::GetTimeMS());
}

void InitNetPackPools() {}

namespace {

template <unsigned N>
NetPackPoolStat PoolStatOf()
{
    // Spares lying in a thread's stash are not in the pool: they count as allocated but not as
    // kept.
    const int kept = CNetPacket<N>::s_packet_pool.Count();
    return NetPackPoolStat{N,
                           kept,
                           CNetPacket<N>::s_packet_pool.Capacity(),
                           static_cast<size_t>(kept) * sizeof(CNetPacket<N>),
                           CNetPacket<N>::s_cur_cnt.load(std::memory_order_relaxed),
                           CNetPacket<N>::s_max_cnt.load(std::memory_order_relaxed)};
}

} // namespace

std::vector<NetPackPoolStat> NetPackPoolStats()
{
    std::vector<NetPackPoolStat> out;
    ForEachPacketClass([&]<unsigned N>() { out.push_back(PoolStatOf<N>()); });
    return out;
}

void ClearNetPackPools()
{
    ForEachPacketClass([]<unsigned N>() {
        // Read before ClearPool empties the pool, so the log shows what was held; classes with no
        // recorded peak are not logged.
        const NetPackPoolStat st = PoolStatOf<N>();
        if (st.peak > 0)
            LOG_N("Peak of CNetPacket<%u> Pool:(%d / %d), %d kept in %zu bytes", N, st.peak, st.capacity, st.kept,
                  st.keptBytes);
        CNetPacket<N>::ClearPool();
    });
}
