#pragma once
// Chat lines to and from the lobby and the game server of the current room.
#include "base/proto/UserId.h"
#include "vkrn_client/Cmd.h"
#include "vkrn_client/VkrnTypes.h"

#include <cstdint>
#include <string>

enum : uint16_t {
    OP_CL_CHAT = 0x1221,
    OP_LC_CHAT = 0x2121,
    OP_CG_CHAT = 0x130B,
};

// Channels the client gives a meaning to; every other value passes through.
enum MESSAGE_CHANNEL : int32_t {
    MESSAGE_CHANNEL_PRIVATE = 0,
    MESSAGE_CHANNEL_ROOM = 5,
    MESSAGE_CHANNEL_GUILD = 6,
    MESSAGE_CHANNEL_SYSTEM = 8,
    MESSAGE_CHANNEL_SYSTEM2 = 10,
};

// On the wire the receiver comes between type and channel.
struct CLChatRequest : CmdRequest {
    int32_t m_type = 0;
    int32_t m_channel = 0;
    _UserId m_receiver;
    std::string m_text;
    CLChatRequest() : CmdRequest(OP_CL_CHAT) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CGChatRequest : CLChatRequest {
    CGChatRequest() { m_opcode = OP_CG_CHAT; }
};

struct CLChatRespone : CmdResponse {
    int32_t m_type = 0;
    uint32_t m_channel = 0;
    uint32_t m_gameId = 0;
    _UserId m_sender;
    std::string m_senderName;
    _UserId m_receiver;
    std::string m_receiverName;
    std::string m_text;
    CLChatRespone() : CmdResponse(OP_LC_CHAT) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// The lobby's line without the game id.
struct CGChatRespone : CmdResponse {
    int32_t m_type = 0;
    uint32_t m_channel = 0;
    _UserId m_sender;
    std::string m_senderName;
    _UserId m_receiver;
    std::string m_receiverName;
    std::string m_text;
    static constexpr uint16_t kOpcode = 0x310E; // game server to client
    CGChatRespone() : CmdResponse(kOpcode) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};
