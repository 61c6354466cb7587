/*
 * Declares the message types that carry friend data and their opcodes. A type passes its opcode to
 * the base constructor, so creating the object already settles which message it is. Types with
 * fields of their own override toNetPack and loadFromNetPack, which have to handle those fields in
 * the same order. Types built on CmdResponse also bring a result code; those built on CmdRequest,
 * the pushes among them, do not.
 */
#pragma once
// Lobby messages of the friend list, the black list, followers, recommended
// friends and friends' guilds, and the friend report to the game server.
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"
#include "vkrn_client/Cmd.h"

#include <cstdint>
#include <string>
#include <vector>

enum : uint16_t {
    OP_CL_ADD_FRIEND = 0x1241,
    OP_CL_DEL_FRIEND = 0x1242,
    OP_CL_GET_FRIEND_LIST = 0x1243,
    OP_CL_ADD_FRIEND_BY_NAME = 0x1244,
    OP_LC_ADD_FRIEND_RET = 0x2151,
    OP_LC_DEL_FRIEND_RET = 0x2152,
    OP_LC_GET_FRIEND_LIST_RET = 0x2153,
    OP_LC_UPDATE_FRIEND = 0x2154,
    OP_LC_ADD_FOLLOWER = 0x2155,
    OP_TC_GET_RECOMMENDED_FRIEND = 0x1411,
    OP_TC_GET_RECOMMENDED_FRIEND_RET = 0x4111,
    OP_TC_UPDATE_FIREND_GUILD = 0x4122,
    OP_CG_REPORT_FRIENDS = 0x130D,
};

struct CLAddFriendRequest : CmdRequest {
    _UserId m_userId;
    // A single byte here and in the add, add-by-name and delete messages, but a list of IgnoreInfo
    // in CLGetFriendListRespone.
    uint8_t m_blackList = 0;
    CLAddFriendRequest() : CmdRequest(OP_CL_ADD_FRIEND) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLAddFriendByNameRequest : CmdRequest {
    std::string m_name;
    uint8_t m_blackList = 0;
    CLAddFriendByNameRequest() : CmdRequest(OP_CL_ADD_FRIEND_BY_NAME) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLDelFriendRequest : CmdRequest {
    _UserId m_userId;
    uint8_t m_blackList = 0;
    CLDelFriendRequest() : CmdRequest(OP_CL_DEL_FRIEND) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLGetFriendListRequest : CmdRequest {
    CLGetFriendListRequest() : CmdRequest(OP_CL_GET_FRIEND_LIST) {}
};

// Brings a whole friend record, not just an id, so the receiver can add the entry without a
// further query.
struct CLAddFriendRespone : CmdResponse {
    uint8_t m_blackList = 0;
    FriendInfo_V3 m_friend;
    CLAddFriendRespone() : CmdResponse(OP_LC_ADD_FRIEND_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Repeats the id and the list byte of the request, so the receiver can find the entry without
// having kept what it sent.
struct CLDelFriendRespone : CmdResponse {
    _UserId m_userId;
    uint8_t m_blackList = 0;
    CLDelFriendRespone() : CmdResponse(OP_LC_DEL_FRIEND_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLGetFriendListRespone : CmdResponse {
    std::vector<FriendInfo_V3> m_friends;
    std::vector<IgnoreInfo> m_blackList;
    CLGetFriendListRespone() : CmdResponse(OP_LC_GET_FRIEND_LIST_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Pushed: the mask of the fields the record carries.
struct CLUpdateFriendRequest : CmdRequest {
    // Zero marks no field as carried, so a sender has to set the bits for what it fills in
    // m_friend.
    uint32_t m_mask = 0;
    FriendInfo_V3 m_friend;
    CLUpdateFriendRequest() : CmdRequest(OP_LC_UPDATE_FRIEND) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLAddFollowerRequest : CmdRequest {
    uint8_t m_flag = 0;
    FriendInfo_V3 m_friend;
    CLAddFollowerRequest() : CmdRequest(OP_LC_ADD_FOLLOWER) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGetRecommendedFriend : CmdRequest {
    _UserId m_userId;
    uint32_t m_count = 0;
    TCGetRecommendedFriend() : CmdRequest(OP_TC_GET_RECOMMENDED_FRIEND) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// No result on the wire: the list alone.
struct TCGetRecommendedFriendRes : CmdRequest {
    // With no result code beside it, an empty list cannot tell a failed lookup from one that found
    // nobody.
    std::vector<UserInfo_V2> m_users;
    TCGetRecommendedFriendRes() : CmdRequest(OP_TC_GET_RECOMMENDED_FRIEND_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCUpdateFriendGuild : CmdRequest {
    std::vector<FriendGuildInfo> m_list;
    TCUpdateFriendGuild() : CmdRequest(OP_TC_UPDATE_FIREND_GUILD) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// One friend present in a game room.
struct GCFriend {
    _UserId m_userId;
    uint8_t m_relation = 0;
    uint32_t m_intimacy = 0;

    // unpack has to take the fields in the order pack writes them, or the entries of
    // CGReportFriends decode wrongly.
    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct CGReportFriends : CmdRequest {
    std::vector<GCFriend> m_friends;
    CGReportFriends() : CmdRequest(OP_CG_REPORT_FRIENDS) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};
