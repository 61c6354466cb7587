#pragma once
#include "base/network/NetPacket.h"
#include "base/utils/Fatal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Base of every platform message: the packet's operation code.
struct Cmd {
    uint32_t m_opcode = 0;

    Cmd() = default;
    explicit Cmd(uint32_t opcode) : m_opcode(opcode) {}
    virtual ~Cmd() = default;

    virtual void toNetPack(INetPacket& packet) const
    {
        REEF_CHECK(m_opcode != 0, "command without an opcode");
        packet.SetOpcode(static_cast<uint16_t>(m_opcode));
    }
    virtual void loadFromNetPack(INetPacket& packet) { m_opcode = packet.GetOpcode(); }
};

struct CmdRequest : Cmd {
    using Cmd::Cmd;
};

// A reply: the result comes first in the body, 0 for success.
struct CmdResponse : Cmd {
    int32_t m_errCode = 0;

    using Cmd::Cmd;
    void toNetPack(INetPacket& packet) const override
    {
        Cmd::toNetPack(packet);
        packet << m_errCode;
    }
    void loadFromNetPack(INetPacket& packet) override
    {
        // The result is required: a body too short for it is a cut-off reply.
        Cmd::loadFromNetPack(packet);
        packet >> m_errCode;
    }
};
