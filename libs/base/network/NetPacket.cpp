#include "base/network/NetPacket.h"

#include "base/thread/OS.h"

std::atomic<int32_t> INetPacket::s_total_cnt{0};

INetPacket::INetPacket(uint16_t opcode) : INetPacket(opcode, OS::GetTimeMS()) {}

INetPacket::INetPacket(uint16_t opcode, uint32_t createTime) : m_opcode(opcode), m_createTime(createTime)
{
    ++s_total_cnt;
}

INetPacket::~INetPacket() { --s_total_cnt; }

void INetPacket::Free(INetPacket*& packet)
{
    delete packet;
    packet = nullptr;
}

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

void ClearNetPackPools()
{
    CNetPacket<32>::ClearPool();
    CNetPacket<64>::ClearPool();
    CNetPacket<128>::ClearPool();
    CNetPacket<256>::ClearPool();
    CNetPacket<512>::ClearPool();
    CNetPacket<1024>::ClearPool();
    CNetPacket<2048>::ClearPool();
    CNetPacket<4096>::ClearPool();
    CNetPacket<8192>::ClearPool();
    CNetPacket<32768>::ClearPool();
    CNetPacket<65536>::ClearPool();
    CNetPacket<131072>::ClearPool();
    CNetPacket<262144>::ClearPool();
}
