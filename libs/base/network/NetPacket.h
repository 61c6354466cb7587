#pragma once
#include "base/network/Buffer.h"
#include "base/thread/ThreadSafePool.h"
#include "base/thread/RwLock.h"

#include <atomic>
#include <cstdint>
#include <new>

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
        int cur = ++s_cur_cnt;
        int max = s_max_cnt.load(std::memory_order_relaxed);
        while (cur > max && !s_max_cnt.compare_exchange_weak(max, cur)) {
        }
        return p;
    }
    static void operator delete(void* p, size_t size)
    {
        if (!p)
            return;
        if (size == sizeof(CNetPacket) && s_packet_pool.GiveBack(p))
            return;
        --s_cur_cnt;
        ::operator delete(p);
    }

    // Frees the pooled packets of this class.
    static void ClearPool()
    {
        void* p = nullptr;
        while (s_packet_pool.Take(p)) {
            --s_cur_cnt;
            ::operator delete(p);
        }
    }

    inline static ThreadSafePool<void*, NetPacketPoolCapacity(N), RwLock> s_packet_pool;
    inline static std::atomic<int> s_cur_cnt{0};
    inline static std::atomic<int> s_max_cnt{0};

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
