#pragma once
#include "base/network/Buffer.h"
#include "base/thread/ThreadSafePool.h"
#include "base/thread/RwLock.h"

#include <atomic>
#include <cstdint>
#include <iterator>
#include <new>
#include <vector>

// The packet classes, smallest first: the size classes of NEW_NETPACKET and the stack packet of
// Session::SendCmd.
inline constexpr unsigned kNetPacketClasses[] = {32,   64,    128,   256,   512,    1024,  2048,
                                                 4096, 8192, 32768, 65536, 131072, 262144};
inline constexpr unsigned kNetPacketClassCount = std::size(kNetPacketClasses);

// The class's place in kNetPacketClasses; kNetPacketClassCount for a size that is no class.
constexpr unsigned NetPacketClassIndex(unsigned n)
{
    for (unsigned i = 0; i < kNetPacketClassCount; ++i)
        if (kNetPacketClasses[i] == n)
            return i;
    return kNetPacketClassCount;
}

// While one lives on a thread, the packet counters that thread changes are summed in it and
// applied once when it ends, and the packets it makes and frees are taken from and given back to
// their pools a stash at a time: a burst of packets made on the network worker, or freed on the
// game thread, then moves the shared lines of the counters and the pools between the two once per
// stash, not once per packet. A nested one leaves the outer one in charge.
class PacketBatch {
public:
    PacketBatch();
    ~PacketBatch();
    PacketBatch(const PacketBatch&) = delete;
    PacketBatch& operator=(const PacketBatch&) = delete;

    // Adds delta to the counter, now or when this thread's batch ends; a rise also raises
    // `peak` (when given) to the counter's new value.
    static void Add(std::atomic<int32_t>& counter, int32_t delta, std::atomic<int32_t>* peak = nullptr);

    // The memory of a spare packet of the class (an index into kNetPacketClasses), through this
    // thread's batch or straight from the pool; false when there is none.
    static bool TakeSpare(unsigned cls, void*& p);
    // Keeps the memory of a freed packet of the class: in this thread's batch, or straight in the
    // pool; false when the pool is full (the caller frees it).
    static bool KeepSpare(unsigned cls, void* p);

    // Packets taken from or given back to a pool at once.
    static constexpr int kStash = 32;

private:
    struct Entry {
        std::atomic<int32_t>* counter;
        std::atomic<int32_t>* peak;
        int32_t delta;
    };
    struct Stash {
        void* items[kStash];
        int count = 0;
    };
    static void Apply(std::atomic<int32_t>& counter, int32_t delta, std::atomic<int32_t>* peak);

    Entry m_entries[16];
    unsigned m_count = 0;
    Stash m_stash[kNetPacketClassCount];
    bool m_outer;
};

// One message: a stream buffer with an operation code and its creation time.
class INetPacket : public IStreamBuffer {
public:
    explicit INetPacket(uint16_t opcode = 0);
    // Stamped with a time the caller read once for many packets.
    INetPacket(uint16_t opcode, uint32_t createTime);
    ~INetPacket() override;

    uint16_t GetOpcode() const { return m_opcode; }
    void SetOpcode(uint16_t op) { m_opcode = op; }
    uint32_t GetCreateTime() const { return m_createTime; }
    void SetCreateTime(uint32_t t) { m_createTime = t; }

    // Inline bytes of the concrete class (its size class).
    virtual unsigned InlineSize() const = 0;

    // A run of whole received frames (length, code, body each) that the network worker hands to
    // the session in one piece; the session cuts it into its packets on its own thread.
    bool IsFrameBlock() const { return m_frameBlock; }
    void MarkFrameBlock() { m_frameBlock = true; }
    // Empties the packet, keeping its storage, for the next message of the given code and time.
    void Refill(uint16_t opcode, uint32_t createTime)
    {
        Reset();
        m_writeFailed = false;
        m_opcode = opcode;
        m_createTime = createTime;
    }

    // Deletes the packet (back into its class's pool) and clears the pointer.
    static void Free(INetPacket*& packet);

    static std::atomic<int32_t> s_total_cnt;

protected:
    // A view over storage that belongs to something else, alive for one call: it stays out of
    // s_total_cnt, which would cost a send two shared-line updates per packet.
    struct Uncounted {};
    INetPacket(uint16_t opcode, Uncounted) : m_opcode(opcode), m_counted(false), m_createTime(0) {}

private:
    uint16_t m_opcode;
    bool m_frameBlock = false;
    bool m_counted = true;
    uint32_t m_createTime;
};

// Bytes of spare packets each size class may keep. The network worker makes received packets and
// the game thread frees them: a pool deep enough for a burst spares the worker an allocation and
// the game thread a free into the worker's allocator arena, for every packet.
constexpr size_t kNetPacketPoolBudget = size_t(1) << 22;

// The fewest spares a class keeps, whatever the budget.
constexpr int NetPacketPoolLeast(unsigned n)
{
    return n <= 128 ? 16 : n <= 256 ? 8 : n <= 512 ? 4 : n <= 1024 ? 2 : 1;
}

// Spare packets kept per size class: as many as fit the budget, at least the fewest.
constexpr int NetPacketPoolCapacity(unsigned n)
{
    const size_t fit = kNetPacketPoolBudget / (sizeof(INetPacket) + n);
    const int least = NetPacketPoolLeast(n);
    return fit > static_cast<size_t>(least) ? static_cast<int>(fit) : least;
}

template <unsigned N>
class CNetPacket : public INetPacket {
public:
    explicit CNetPacket(uint16_t opcode = 0) : INetPacket(opcode) {}
    CNetPacket(uint16_t opcode, uint32_t createTime) : INetPacket(opcode, createTime) {}
    ~CNetPacket() override { FreeHeap(m_inline); }

    void Clear() override
    {
        FreeHeap(m_inline);
        IStreamBuffer::Clear();
    }
    unsigned InlineSize() const override { return N; }

    // Heap packets come from and go back to the class's pool; stack packets never touch it.
    static void* operator new(size_t size)
    {
        static_assert(sizeof(CNetPacket) == sizeof(INetPacket) + N, "the budget counts whole packets");
        void* p = nullptr;
        if (size == sizeof(CNetPacket) && TakeSpare(p))
            return p;
        p = ::operator new(size);
        PacketBatch::Add(s_cur_cnt, 1, &s_max_cnt);
        return p;
    }
    static void operator delete(void* p, size_t size)
    {
        if (!p)
            return;
        if (size == sizeof(CNetPacket) && KeepSpare(p))
            return;
        PacketBatch::Add(s_cur_cnt, -1);
        ::operator delete(p);
    }

    // Puts spare packets into the pool while it has room and frees the rest.
    static void KeepOrFree(void* const* items, int count)
    {
        for (int i = s_packet_pool.GiveBackMany(items, count); i < count; ++i) {
            PacketBatch::Add(s_cur_cnt, -1);
            ::operator delete(items[i]);
        }
    }

    // Frees the pooled packets of this class.
    static void ClearPool()
    {
        void* p = nullptr;
        while (s_packet_pool.Take(p)) {
            PacketBatch::Add(s_cur_cnt, -1);
            ::operator delete(p);
        }
    }

    inline static ThreadSafePool<void*, NetPacketPoolCapacity(N), RwLock> s_packet_pool;
    inline static std::atomic<int32_t> s_cur_cnt{0};
    inline static std::atomic<int32_t> s_max_cnt{0};

protected:
    void _Resize(unsigned long needed) override { ResizeInline(needed, m_inline, N); }

private:
    static constexpr unsigned kClass = NetPacketClassIndex(N);

    static bool TakeSpare(void*& p)
    {
        if constexpr (kClass < kNetPacketClassCount)
            return PacketBatch::TakeSpare(kClass, p);
        else
            return s_packet_pool.Take(p);
    }
    static bool KeepSpare(void* p)
    {
        if constexpr (kClass < kNetPacketClassCount)
            return PacketBatch::KeepSpare(kClass, p);
        else
            return s_packet_pool.GiveBack(p);
    }

    alignas(8) uint8_t m_inline[N];
};

// A packet of the size class that holds `size` bytes (a hint; nothing is reserved).
INetPacket* NEW_NETPACKET(unsigned int size, unsigned short opcode);
// The same with a creation time read by the caller (one clock read for a whole receive).
INetPacket* NEW_NETPACKET(unsigned int size, unsigned short opcode, uint32_t createTime);
// The pools are static objects; nothing to do.
void InitNetPackPools();
// Frees every pooled packet of every class, after logging what each class's pool held.
void ClearNetPackPools();

// What one size class's pool holds now.
struct NetPackPoolStat {
    unsigned inlineBytes; // the class
    int kept;             // spare packets in the pool
    int capacity;
    size_t keptBytes;     // memory the pool holds
    int32_t allocated;    // packets of the class allocated, spares included
    int32_t peak;         // the most ever allocated at once
};
// Every class, smallest first.
std::vector<NetPackPoolStat> NetPackPoolStats();
