/*
 * Defines the opcodes and message structs with which a client registers, logs in, joins and leaves
 * rooms, and logs out. Except for LobbyUnhandledMessage, each struct hands its opcode to
 * CmdRequest or CmdResponse in the constructor. Login takes two exchanges: CLLoginRequest0 is
 * answered by a challenge in CLLoginReply0, and CLLoginRequest1 returns a proof made from it.
 * Structs that add no members use the serialization of their base.
 */
#pragma once
// Messages of the lobby session itself: keep-alive, registration, the two
// login steps, logout, kick-out, the user-info refresh and room join/leave.
#include "vkrn_client/Cmd.h"
#include "vkrn_client/VkrnTypes.h"
#include "base/utils/kqvString.h"

#include <cstdint>
#include <string>

// A reply keeps the low byte of its request, as in 0x1232 for a join and 0x2132 for its answer.
// The kick-out 0x2116 is a push with no request here. LobbySession.cpp repeats these numbers as
// literals in its handler and name tables, so a changed value must be changed there too.
enum : uint16_t {
    OP_CL_KEEPALIVE = 0x1203,
    OP_LC_KEEPALIVE_RET = 0x2103,
    OP_CL_REGISTER = 0x1211,
    OP_LC_REGISTER_RET = 0x2111,
    OP_CL_LOGIN_0 = 0x1212,
    OP_LC_LOGIN_RET_0 = 0x2112,
    OP_CL_LOGIN_1 = 0x1213,
    OP_LC_LOGIN_RET_1 = 0x2113,
    OP_CL_LOGOUT = 0x1214,
    OP_LC_LOGOUT_RET = 0x2114,
    OP_CL_REFRESH_USER_INFO = 0x1215,
    OP_LC_KICKOUT_USER = 0x2116,
    OP_CL_JOIN_ROOM = 0x1232,
    OP_LC_JOIN_ROOM_RET = 0x2132,
    OP_CL_LEAVE_ROOM = 0x1234,
    OP_LC_LEAVE_ROOM_RET = 0x2134,
};

struct CLKeepAliveRequest : CmdRequest {
    // The sender's clock as a signed 32-bit number; OnUpdate fills it from Now().
    int32_t m_time = 0;
    CLKeepAliveRequest() : CmdRequest(OP_CL_KEEPALIVE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// The body is the int32 alone; the result stays 0.
struct CLKeepAliveReply : CmdResponse {
    int32_t m_time = 0;
    CLKeepAliveReply() : CmdResponse(OP_LC_KEEPALIVE_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLRegisterRequest : CmdRequest {
    kqv::string_t<32> m_deviceSN;
    kqv::string_t<32> m_language;
    uint32_t m_ggi = 0;
    // Register leaves this and the next member empty, yet both are sent, since the fields after
    // them are found by position.
    kqv::string_t<32> m_empty1;
    kqv::string_t<32> m_empty2;
    int64_t m_deviceTime = 0;
    uint8_t m_clientType = 5;
    kqv::string_t<32> m_saleChannel;
    kqv::string_t<32> m_macAddress;
    CLRegisterRequest() : CmdRequest(OP_CL_REGISTER) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLRegisterReply : CmdResponse {
    _UserId m_userId;
    // On success the session keeps this as its login secret, replacing the one it had.
    std::string m_secret;
    std::string m_deviceSN; // optional on the wire
    CLRegisterReply() : CmdResponse(OP_LC_REGISTER_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// First login step: it names the account but does not carry the secret, which stays in the session
// until the challenge arrives.
struct CLLoginRequest0 : CmdRequest {
    std::string m_account;
    _UserId m_userId;
    uint32_t m_ggi = 0;
    std::string m_version;
    uint8_t m_clientType = 5;
    CLLoginRequest0() : CmdRequest(OP_CL_LOGIN_0) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLLoginReply0 : CmdResponse {
    std::string m_challenge;
    _UserId m_userId;
    CLLoginReply0() : CmdResponse(OP_LC_LOGIN_RET_0) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLLoginRequest1 : CmdRequest {
    // Hex MD5 of the secret followed by the challenge: 32 characters, within the 40 declared here.
    kqv::string_t<40> m_proof;
    kqv::string_t<80> m_deviceToken;
    kqv::string_t<32> m_language;
    kqv::string_t<64> m_deviceSN;
    kqv::string_t<32> m_machineName;
    kqv::string_t<32> m_macAddress;
    kqv::string_t<32> m_saleChannel;
    kqv::string_t<64> m_idfa;
    kqv::string_t<64> m_openUdid;
    int32_t m_one = 1;
    CLLoginRequest1() : CmdRequest(OP_CL_LOGIN_1) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLLoginReply1 : CmdResponse {
    std::string m_text1;
    std::string m_text2;
    std::string m_account;
    _UserId m_userId;
    std::string m_portrait;
    std::string m_nickname;
    std::string m_deviceSN;
    uint32_t m_value = 0;
    CLLoginReply1() : CmdResponse(OP_LC_LOGIN_RET_1) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// 0 before a stop or restart, 1 before switching to another lobby.
struct CLLogoutRequest : CmdRequest {
    int32_t m_value = 0;
    CLLogoutRequest() : CmdRequest(OP_CL_LOGOUT) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLLogoutReply : CmdResponse {
    CLLogoutReply() : CmdResponse(OP_LC_LOGOUT_RET) {}
};

// Another login took the account: the result is the reason, the address only logged.
struct CmdLCPushKickoutRequest : CmdResponse {
    std::string m_kickip;
    CmdLCPushKickoutRequest() : CmdResponse(OP_LC_KICKOUT_USER) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLRefreshUserInfoRequest : CmdRequest {
    uint32_t m_mask = 0;
    CLRefreshUserInfoRequest() : CmdRequest(OP_CL_REFRESH_USER_INFO) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLJoinRoomRequest : CmdRequest {
    // In the session's stored copy of this request, 0 means that no join is waiting.
    uint32_t m_roomId = 0;
    uint8_t m_role = 0;
    uint8_t m_flag = 0;
    uint32_t m_joinKey = 0;
    CLJoinRoomRequest() : CmdRequest(OP_CL_JOIN_ROOM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Result 0x2123 (8483): the room lives on the lobby named by the room's address and port.
struct CLJoinRoomReply : CmdResponse {
    // A result code, not an opcode: the handler table uses the same number 0x2123 for an unrelated
    // message, and the two travel in different fields.
    enum { ROOM_ON_OTHER_LOBBY = 0x2123 };
    RoomProperty m_room;
    std::string m_gameServerDomain;
    uint16_t m_gameServerPort = 0;
    std::string m_gameServerKey;
    CLJoinRoomReply() : CmdResponse(OP_LC_JOIN_ROOM_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLLeaveRoomRequest : CmdRequest {
    uint32_t m_roomId = 0;
    CLLeaveRoomRequest() : CmdRequest(OP_CL_LEAVE_ROOM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLLeaveRoomReply : CmdResponse {
    CLLeaveRoomReply() : CmdResponse(OP_LC_LEAVE_ROOM_RET) {}
};

// A lobby message whose feature has no handler of its own yet: only the
// leading result is read.
struct LobbyUnhandledMessage : CmdResponse {
    // No opcode is set here because one type serves several codes; the handler logs the m_opcode
    // of the message it was given.
    LobbyUnhandledMessage() = default;
};
