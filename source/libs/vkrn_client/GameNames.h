/*
 * Declares the packets for asking the lobby for its game names and receiving the list, plus two
 * lobby pushes: one with a single number and one with a flower notice. Each message fixes its
 * opcode in its constructor. Its toNetPack and loadFromNetPack form a pair that must move the same
 * fields in the same order.
 */
#pragma once
// The operator's game names, the lobby's one-number push messages and flower notices.
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/Cmd.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint16_t {
    OP_CL_GET_GAME_NAME = 0x1252,
    OP_LC_GET_GAME_NAME_LIST_RET = 0x2162,
    OP_LC_PUSH_MESSAGE = 0x2145,
    OP_LC_SEND_FLOWER = 0x2182,
};

// One entry of the game name list. pack and unpack must keep one field order, as fields are read
// back by position.
struct GameProductInfo {
    uint32_t game_id = 0;
    std::string icon;
    std::string name;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct CLGetGameNameRequest : CmdRequest {
    kqv::string_t<32> m_language;
    CLGetGameNameRequest() : CmdRequest(OP_CL_GET_GAME_NAME) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLGetGameNameRespone : CmdResponse {
    std::vector<GameProductInfo> m_products;
    CLGetGameNameRespone() : CmdResponse(OP_LC_GET_GAME_NAME_LIST_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Comes from the lobby although it derives from CmdRequest: the base decides what is packed ahead
// of the body, not who sends the message.
struct LCPushMessageRequest : CmdRequest {
    int32_t m_value = 0;
    LCPushMessageRequest() : CmdRequest(OP_LC_PUSH_MESSAGE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// No result code; the effect name is optional.
struct CmdLCSendFlowerMessage : CmdRequest {
    _UserId m_user1;
    _UserId m_user2;
    uint32_t m_count = 0;
    uint32_t m_flowerTotal = 0;
    uint32_t m_effectFlag = 0;
    std::string m_name1;
    std::string m_name2;
    std::string m_effect;
    CmdLCSendFlowerMessage() : CmdRequest(OP_LC_SEND_FLOWER) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};
