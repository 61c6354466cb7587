#include "base/network/NetPacket.h"

#include "base/thread/OS.h"

std::atomic<int32_t> INetPacket::s_total_cnt{0};

INetPacket::INetPacket(uint16_t opcode) : m_opcode(opcode), m_createTime(OS::GetTimeMS()) { ++s_total_cnt; }

INetPacket::~INetPacket() { --s_total_cnt; }

void INetPacket::Free(INetPacket*& packet)
{
    delete packet;
    packet = nullptr;
}

INetPacket* NEW_NETPACKET(unsigned int size, unsigned short opcode)
{
    if (size <= 32)
        return new CNetPacket<32>(opcode);
    if (size <= 64)
        return new CNetPacket<64>(opcode);
    if (size <= 128)
        return new CNetPacket<128>(opcode);
    if (size <= 256)
        return new CNetPacket<256>(opcode);
    if (size <= 512)
        return new CNetPacket<512>(opcode);
    if (size <= 1024)
        return new CNetPacket<1024>(opcode);
    if (size <= 4096)
        return new CNetPacket<4096>(opcode);
    if (size <= 8192)
        return new CNetPacket<8192>(opcode);
    if (size <= 32768)
        return new CNetPacket<32768>(opcode);
    if (size <= 65536)
        return new CNetPacket<65536>(opcode);
    if (size <= 131072)
        return new CNetPacket<131072>(opcode);
    return new CNetPacket<262144>(opcode);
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
