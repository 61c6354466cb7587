/*
 * Declares the messages exchanged with the game server, from login and keep-alive to room
 * membership and user updates. Constructors bind each type to its opcode, and the session picks
 * its handler by that opcode. Types built on CmdResponse carry a result in m_errCode that the
 * session tests or passes on. Messages with no fields of their own inherit the packing methods
 * unchanged.
 */
#pragma once
// Messages of the game-server session's own protocol (codes from 0x1000 up).
#include "vkrn_client/Cmd.h"
#include "vkrn_client/VkrnTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// The session sends codes above OP_PLAY_PACKET_LAST to its registered handlers and the rest to the
// observer. 0x0FFF therefore still counts as a game packet, while 0x3106 is a platform message,
// and a new platform code must be 0x1000 or higher.
enum : uint16_t {
    OP_CG_LOGIN = 0x1303,
    OP_CG_LOGOUT = 0x1304,
    OP_CG_KEEPALIVE = 0x1305,
    OP_CG_ADD_GOOD = 0x1309,
    OP_CG_SYNC_TIME = 0x3110,
    OP_GC_LOGIN_RET = 0x3103,
    OP_GC_LOGOUT_RET = 0x3104,
    OP_GC_KEEPALIVE_RET = 0x3105,
    OP_GC_USER_JOIN_ROOM = 0x3106,
    OP_GC_USER_LEAVE_ROOM = 0x3107,
    OP_GC_UPDATE_USER_INFO = 0x310C,
    OP_GC_ADD_GOOD_RET = 0x310D,
    OP_GC_CHAT = 0x310E,
    OP_GC_CREATE_GUILD_RET = 0x310F,
    // The game's own packets use 0x0001 to this code.
    OP_PLAY_PACKET_LAST = 0x0FFF,
};

// One user of a room as the game server describes it.
struct RoomUserInfo {
    _UserId m_userId;
    kqv::string_t<32> m_name;
    int32_t m_currency = 0;
    std::string m_portrait;
    uint8_t m_role = 0;
    std::string m_extra;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// Built by the session's Login from the values stored by Connect. The "en" default for the
// language is replaced there by the client's current setting.
struct CGLoginRequest : CmdRequest {
    _UserId m_userId;
    std::string m_key;
    int32_t m_roomId = 0;
    std::string m_version;
    std::string m_language = "en";
    CGLoginRequest() : CmdRequest(OP_CG_LOGIN) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// A non-zero m_errCode means the join was refused. The room, amounts and role are passed to the
// observer in either case.
struct CGLoginReply : CmdResponse {
    uint32_t m_roomId = 0;
    uint32_t m_amount1 = 0;
    uint32_t m_amount2 = 0;
    uint32_t m_amount3 = 0;
    uint8_t m_role = 0;
    CGLoginReply() : CmdResponse(OP_GC_LOGIN_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CGLogoutRequest : CmdRequest {
    CGLogoutRequest() : CmdRequest(OP_CG_LOGOUT) {}
};

struct CGLogoutReply : CmdResponse {
    CGLogoutReply() : CmdResponse(OP_GC_LOGOUT_RET) {}
};

// m_time is the sender's clock in milliseconds. The server echoes it, and the session subtracts it
// from its clock at arrival to get the round trip.
struct CGKeepAliveRequest : CmdRequest {
    uint32_t m_time = 0;
    CGKeepAliveRequest() : CmdRequest(OP_CG_KEEPALIVE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// The echoed client time alone, no result.
struct CGKeepAliveReply : Cmd {
    uint32_t m_time = 0;
    CGKeepAliveReply() : Cmd(OP_GC_KEEPALIVE_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CGSyncTimeRequest : CmdRequest {
    uint32_t m_now = 0;
    uint32_t m_roundTrip = 0;
    CGSyncTimeRequest() : CmdRequest(OP_CG_SYNC_TIME) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// One message can announce several users of the same room; the session reports them one by one.
// m_one is written to the packet but skipped when loading.
struct GCUserJoinRoom : CmdRequest {
    uint8_t m_one = 1;
    int32_t m_roomId = 0;
    std::vector<RoomUserInfo> m_users;
    GCUserJoinRoom() : CmdRequest(OP_GC_USER_JOIN_ROOM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct GCUserLeaveRoom : CmdRequest {
    _UserId m_userId;
    int32_t m_roomId = 0;
    uint8_t m_role = 0;
    GCUserLeaveRoom() : CmdRequest(OP_GC_USER_LEAVE_ROOM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Travels from the server to the client despite the CG prefix, as its GC opcode shows.
struct CGUpdateUserInfo : CmdRequest {
    _UserId m_userId;
    uint32_t m_amount1 = 0;
    uint32_t m_amount2 = 0;
    uint32_t m_amount3 = 0;
    std::string m_text;
    CGUpdateUserInfo() : CmdRequest(OP_GC_UPDATE_USER_INFO) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Names just the receiver; the reply carries the giver as well.
struct CGAddGood : CmdRequest {
    _UserId m_receiver;
    CGAddGood() : CmdRequest(OP_CG_ADD_GOOD) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CGAddGoodRespon : CmdResponse {
    _UserId m_giver;
    _UserId m_receiver;
    CGAddGoodRespon() : CmdResponse(OP_GC_ADD_GOOD_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};
