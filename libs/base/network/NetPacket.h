#pragma once
#include "base/network/Buffer.h"
#include "base/thread/ThreadSafePool.h"
#include "base/thread/RwLock.h"

#include <atomic>
#include <cstdint>
#include <new>

// While one lives on a thread, the packet counters that thread changes are summed in it and
// applied once when it ends: a burst of packets made on the network worker, or freed on the game
// thread, then moves the counters' shared lines between the two once, not once per packet. A
// nested one leaves the outer one in charge.
class PacketCountBatch {
public:
    PacketCountBatch();
    ~PacketCountBatch();
    PacketCountBatch(const PacketCountBatch&) = delete;
    PacketCountBatch& operator=(const PacketCountBatch&) = delete;

    // Adds delta to the counter, now or when this thread's batch ends; a rise also raises
    // `peak` (when given) to the counter's new value.
    static void Add(std::atomic<int32_t>& counter, int32_t delta, std::atomic<int32_t>* peak = nullptr);

private:
    struct Entry {
        std::atomic<int32_t>* counter;
        std::atomic<int32_t>* peak;
        int32_t delta;
    };
    static void Apply(std::atomic<int32_t>& counter, int32_t delta, std::atomic<int32_t>* peak);

    Entry m_entries[16];
    unsigned m_count = 0;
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

    // Inline bytes of the concrete class (its size class).
    virtual unsigned InlineSize() const = 0;

    // Deletes the packet (back into its class's pool) and clears the pointer.
    static void Free(INetPacket*& packet);

    static std::atomic<int32_t> s_total_cnt;

private:
    uint16_t m_opcode;
    uint32_t m_createTime;
};

// Spare packets kept per size class.
constexpr int NetPacketPoolCapacity(unsigned n)
{
    return n <= 128 ? 16 : n <= 256 ? 8 : n <= 512 ? 4 : n <= 1024 ? 2 : 1;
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
        void* p = nullptr;
        if (size == sizeof(CNetPacket) && s_packet_pool.Take(p))
            return p;
        p = ::operator new(size);
        PacketCountBatch::Add(s_cur_cnt, 1, &s_max_cnt);
        return p;
    }
    static void operator delete(void* p, size_t size)
    {
        if (!p)
            return;
        if (size == sizeof(CNetPacket) && s_packet_pool.GiveBack(p))
            return;
        PacketCountBatch::Add(s_cur_cnt, -1);
        ::operator delete(p);
    }

    // Frees the pooled packets of this class.
    static void ClearPool()
    {
        void* p = nullptr;
        while (s_packet_pool.Take(p)) {
            PacketCountBatch::Add(s_cur_cnt, -1);
            ::operator delete(p);
        }
    }

    inline static ThreadSafePool<void*, NetPacketPoolCapacity(N), RwLock> s_packet_pool;
    inline static std::atomic<int32_t> s_cur_cnt{0};
    inline static std::atomic<int32_t> s_max_cnt{0};

protected:
    void _Resize(unsigned long needed) override { ResizeInline(needed, m_inline, N); }

private:
    alignas(8) uint8_t m_inline[N];
};

// A packet of the size class that holds `size` bytes (a hint; nothing is reserved).
INetPacket* NEW_NETPACKET(unsigned int size, unsigned short opcode);
// The same with a creation time read by the caller (one clock read for a whole receive).
INetPacket* NEW_NETPACKET(unsigned int size, unsigned short opcode, uint32_t createTime);
// The pools are static objects; nothing to do.
void InitNetPackPools();
// Frees every pooled packet of every class.
void ClearNetPackPools();
