#pragma once
#include "base/network/NetPacket.h"

#include <boost/dynamic_bitset.hpp>
#include <cstdint>

// A set of bits received in a packet (bit count, then 32-bit words).
class CBitMask {
public:
    // Largest bit count accepted from a packet.
    static constexpr uint32_t kMaxBits = 1u << 20;

    void Init(INetPacket& packet);
    long FindFirst() const;
    long FindNext(unsigned long pos) const;

    size_t Size() const { return m_bits.size(); }
    bool Test(size_t i) const { return i < m_bits.size() && m_bits.test(i); }

private:
    boost::dynamic_bitset<uint32_t> m_bits;
};
