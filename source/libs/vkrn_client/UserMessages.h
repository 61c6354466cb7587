#pragma once
// Lobby messages of user information and of the guild record that the caches
// ask for, with the lobby-table handlers that pass them to the facade.
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"
#include "vkrn_client/Cmd.h"
#include "vkrn_client/GuildRecords.h"

#include <cstdint>
#include <string>

enum : uint16_t {
    OP_CL_GET_USER_INFO = 0x1281,
    OP_LC_GET_USER_INFO_RET = 0x2181,
    OP_LC_REFRESH_USER_INFO_RET = 0x2115,
    OP_TC_UPDATE_USER_INFO = 0x4121,
    OP_CL_GET_GUILD_INFO = 0x1282,
    OP_LC_GET_GUILD_INFO_RET = 0x2184,
};

struct CLGetUserInfoRequest : CmdRequest {
    _UserId m_userId;
    CLGetUserInfoRequest() : CmdRequest(OP_CL_GET_USER_INFO) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Two leading words the client does not use, then the user record.
struct CLGetUserInfoRespone : CmdResponse {
    uint32_t m_word1 = 0;
    uint32_t m_word2 = 0;
    UserInfo_V2 m_info;
    CLGetUserInfoRespone() : CmdResponse(OP_LC_GET_USER_INFO_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLRefreshUserInfoRespone : CmdResponse {
    _UserId m_userId;
    uint32_t m_mask = 0;
    uint32_t m_a1 = 0;
    uint32_t m_a2 = 0;
    uint32_t m_a3 = 0;
    std::string m_name;
    std::string m_portrait;
    uint32_t m_a4 = 0;
    uint8_t m_gender = 0;  // optional
    uint8_t m_state = 0;   // optional
    uint32_t m_flowers = 0; // optional
    CLRefreshUserInfoRespone() : CmdResponse(OP_LC_REFRESH_USER_INFO_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Pushed: a user record and the mask of its valid fields (0 when absent).
struct TCUpdateUserInfo : CmdRequest {
    UserInfo_V2 m_info;
    uint32_t m_mask = 0;
    TCUpdateUserInfo() : CmdRequest(OP_TC_UPDATE_USER_INFO) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLGetGuildInfoRequest : CmdRequest {
    uint32_t m_guildId = 0;
    CLGetGuildInfoRequest() : CmdRequest(OP_CL_GET_GUILD_INFO) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLGetGuildInfoRespone : CmdResponse {
    GUILD m_guild;
    CLGetGuildInfoRespone() : CmdResponse(OP_LC_GET_GUILD_INFO_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

namespace vkrn {
// Puts the user-information and guild-record handlers into the lobby
// session's table in place of whatever it holds for their codes.
void InstallUserHandlers();
} // namespace vkrn
