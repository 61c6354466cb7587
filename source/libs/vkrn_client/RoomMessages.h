/*
 * Declares the message types and operation codes with which rooms are searched, users located,
 * invitations exchanged and room changes announced. Each constructor hands its code to the
 * CmdRequest or CmdResponse base, so a default-constructed message already carries the right one.
 * The senders fill in the public fields and toNetPack writes them, while on receipt
 * loadFromNetPack fills the same fields for the handler.
 */
#pragma once
// Lobby messages of rooms: search, location of users, invitations, room
// updates; and the game-server request that makes a room public or private.
#include "vkrn_client/Cmd.h"
#include "vkrn_client/VkrnTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Codes pair up as 0x12xx for a request and 0x21xx for its answer, for example 0x1235 with 0x2135.
// The pattern breaks at 0x1237: the search by name has no reply type of its own, and 0x2137 is the
// room update push.
enum : uint16_t {
    OP_CL_INVITE = 0x1222,
    OP_CL_INVITE_REPLY = 0x1223,
    OP_LC_INVITE = 0x2122,
    OP_LC_INVITE_REPALY = 0x2123,
    OP_CL_SEARCH_ROOM = 0x1235,
    OP_LC_SEARCH_ROOM_RET = 0x2135,
    OP_CL_SEARCH_ROOM_BY_FRIEND = 0x1236,
    OP_CL_SEARCH_ROOM_BY_FRIEND_NAME = 0x1237,
    OP_LC_SEARCH_ROOM_BY_FRIEND_RET = 0x2136,
    OP_LC_UPDATE_ROOM = 0x2137,
    OP_CG_UPDATE_ROOM = 0x130A,
};

struct CLSearchRoomRequest : CmdRequest {
    uint32_t m_start = 0;
    RoomSearchAttributes m_attrs;
    uint32_t m_count = 0;
    // Chosen by the caller of the search. The reply has a tag as well, so that a result can be
    // matched to its search.
    uint32_t m_tag = 0;
    CLSearchRoomRequest() : CmdRequest(OP_CL_SEARCH_ROOM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLSearchRoomReply : CmdResponse {
    std::vector<RoomProperty> m_roomList;
    uint32_t m_tag = 0;
    CLSearchRoomReply() : CmdResponse(OP_LC_SEARCH_ROOM_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLGetLocationByUserRequest : CmdRequest {
    std::vector<_UserId> m_users;
    uint32_t m_tag = 0;
    // Last field on the wire, sent as 1 unless the sender changes it.
    uint8_t m_one = 1;
    CLGetLocationByUserRequest() : CmdRequest(OP_CL_SEARCH_ROOM_BY_FRIEND) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Same layout as the request by user id, but with strings in the list, so it needs its own code
// for the receiver to decode it properly.
struct CLGetLocationByUserNameRequest : CmdRequest {
    std::vector<std::string> m_names;
    uint32_t m_tag = 0;
    uint8_t m_one = 1;
    CLGetLocationByUserNameRequest() : CmdRequest(OP_CL_SEARCH_ROOM_BY_FRIEND_NAME) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLGetLocationByUserReply : CmdResponse {
    std::vector<UserLocation> m_locationList;
    uint32_t m_tag = 0;
    CLGetLocationByUserReply() : CmdResponse(OP_LC_SEARCH_ROOM_BY_FRIEND_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// A push from the lobby, yet built on CmdRequest, so its base part is read as that of a request
// and not of a response.
struct LCUpdateRoom : CmdRequest {
    uint32_t m_roomId = 0;
    uint32_t m_flags = 0;
    LCUpdateRoom() : CmdRequest(OP_LC_UPDATE_ROOM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLInvite : CmdRequest {
    uint32_t m_roomId = 0;
    _UserId m_invitee;
    std::string m_message;
    CLInvite() : CmdRequest(OP_CL_INVITE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// The invitation itself (to the invitee) or its outcome (to the inviter).
struct CLInviteResponse : CmdResponse {
    uint32_t m_gameId = 0;
    // Holds a place in the wire layout; removing it would shift every field after it.
    uint32_t m_unused = 0;
    _UserId m_invitee;
    std::string m_inviteeName;
    _UserId m_inviter;
    std::string m_inviterName;
    std::string m_message;
    uint8_t m_type = 0;
    uint32_t m_joinKey = 0; // optional
    RoomProperty m_room;    // optional
    CLInviteResponse() : CmdResponse(OP_LC_INVITE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Of its own fields only the inviter's id tells which invitation is answered; no room id is sent.
struct CLInviteReply : CmdRequest {
    _UserId m_inviter;
    uint8_t m_accept = 0;
    CLInviteReply() : CmdRequest(OP_CL_INVITE_REPLY) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLInviteReplyResponse : CmdResponse {
    uint32_t m_gameId = 0;
    _UserId m_inviter;
    std::string m_inviterName;
    _UserId m_invitee;
    std::string m_inviteeName;
    uint8_t m_accept = 0;
    CLInviteReplyResponse() : CmdResponse(OP_LC_INVITE_REPALY) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Sent on the game-server session: value 0 public, 2 private.
struct CGUpdateRoomRequest : CmdRequest {
    enum { VALUE_PUBLIC = 0, VALUE_PRIVATE = 2 };
    uint32_t m_roomId = 0;
    // Separate from the value, although its default equals VALUE_PRIVATE. With the default kept,
    // making room 7 private sends 7, 2, 2 and making it public sends 7, 2, 0.
    uint32_t m_what = 2;
    // Starts as VALUE_PUBLIC, so a request for a private room must set it.
    uint32_t m_value = 0;
    CGUpdateRoomRequest() : CmdRequest(OP_CG_UPDATE_ROOM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};
