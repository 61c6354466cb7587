/*
 * Defines the guild messages as plain structs that bind an opcode in the constructor and, apart
 * from the empty create reply, serialise themselves through toNetPack and loadFromNetPack. A
 * sender fills a struct and packs it; a receiver builds a default one and loads it from the
 * packet. Changes inside a guild share CLGuildOperateRequest, where the operation code decides
 * what the target, the two numbers and the text mean, and TCGuildNotify carries the same kinds of
 * field together with the acting user and a result. The bodies reuse the guild records, so a
 * change to a record's layout changes these messages too.
 */
#pragma once
// Guild traffic: the requests of the guild service, the one operation message
// that carries every change made inside a guild, and the replies and pushes
// that keep the guild state current.
#include "base/proto/UserId.h"
#include "base/utils/kqvString.h"
#include "vkrn_client/Cmd.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/VkrnTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Both ends identify a message by these numbers, so a value cannot change on one side alone.
// Requests lie in 0x12xx to 0x14xx, replies and pushes in 0x41xx.
enum : uint16_t {
    OP_CL_GUILD_OPERATE = 0x1271,
    OP_TC_GUILD_GET_LIST = 0x1401,
    OP_TC_GUILD_GET_APPLICATIONS = 0x1402,
    OP_TC_GUILD_GET_APPLICATION_COUNT = 0x1403,
    OP_CT_GET_GUILD_INFO = 0x1404,
    OP_CG_CREATE_GUILD = 0x130C,
    OP_TC_USER_GUILD_INFO = 0x4101,
    OP_TC_GUILD_NOTIFY = 0x4102,
    OP_TC_GUILD_INVITATION = 0x4103,
    OP_TC_GUILD_ADD_MEMBER = 0x4104,
    OP_TC_GUILD_GET_LIST_RET = 0x4105,
    OP_TC_GUILD_GET_APPLICATIONS_RET = 0x4106,
    OP_TC_GUILD_UPDATE_MEMBER = 0x4107,
    OP_TC_GUILD_GET_APPLICATION_COUNT_RET = 0x4108,
    OP_TC_GUILD_GET_INFO_RET = 0x4109,
};

// Kinds of guild operations.
enum : uint32_t {
    // The code travels as a plain uint32_t in m_operation, so these numbers are part of the
    // protocol. They have gaps, such as 0x1004, which is why each one is written out instead of
    // following from the line before.
    GUILD_OP_CHANGE_MASTER = 1,
    GUILD_OP_INVITE = 2,
    GUILD_OP_APPROVE = 3,
    GUILD_OP_KICK = 4,
    GUILD_OP_LEAVE = 5,
    GUILD_OP_UPGRADE_TITLE = 6,
    GUILD_OP_DEGRADE_TITLE = 7,
    GUILD_OP_CHAT = 8,
    GUILD_OP_TITLE_NAME = 0x101,
    GUILD_OP_MODIFY_STR = 0x102,
    GUILD_OP_MODIFY_LOGO = 0x103,
    GUILD_OP_LABEL = 0x104,
    GUILD_OP_MEMBER_STR = 0x201,
    GUILD_OP_ACCEPT_INVITATION = 0x301,
    GUILD_OP_APPLY_JOIN = 0x302,
    GUILD_OP_DISMISSED = 0x401,
    GUILD_OP_MEMBER_ONLINE = 0x402,
    GUILD_OP_MEMBER_OFFLINE = 0x403,
    GUILD_OP_REPORT_WANTED = 0x404,
    GUILD_OP_REPORT = 0x405,
    GUILD_OP_VALUE_A = 0x1001,
    GUILD_OP_VALUE_B = 0x1002,
    GUILD_OP_MEMBER_LIMIT = 0x1003,
    GUILD_OP_TROPHY = 0x1005,
    GUILD_OP_MEMBER_VALUE = 0x1101,
};

// Member lists travel as bare records; the reader keys them by member id.
using GuildMemberMap = std::map<_UserId, GuildMemberInfo>;
// The map key itself is not sent, so an entry's key has to equal its member.id, or the map read
// back is keyed differently.
void WriteGuildMembers(IStreamBuffer& b, const GuildMemberMap& members);
void ReadGuildMembers(IStreamBuffer& b, GuildMemberMap& members);

struct CLGuildOperateRequest : CmdRequest {
    uint32_t m_operation = 0;
    _UserId m_target;
    // Unsigned here but signed in TCGuildNotify: the bits 0xFFFFFFFF are 4294967295 in this field
    // and -1 in that one.
    uint32_t m_p1 = 0;
    uint32_t m_p2 = 0;
    std::string m_text;
    CLGuildOperateRequest() : CmdRequest(OP_CL_GUILD_OPERATE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGuildGetList : CmdRequest {
    _UserId m_userId;
    // The list reply has m_first and m_name as well, so an answer can be matched to the window and
    // name that were asked for.
    uint32_t m_first = 0;
    uint32_t m_count = 0;
    kqv::string_t<32> m_name;
    TCGuildGetList() : CmdRequest(OP_TC_GUILD_GET_LIST) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGuildGetApplications : CmdRequest {
    _UserId m_userId;
    TCGuildGetApplications() : CmdRequest(OP_TC_GUILD_GET_APPLICATIONS) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGuildGetApplicationCount : CmdRequest {
    _UserId m_userId;
    TCGuildGetApplicationCount() : CmdRequest(OP_TC_GUILD_GET_APPLICATION_COUNT) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTGetGuildInfo : CmdRequest {
    _UserId m_userId;
    // 0 is the id that means no guild, so this has to be set before sending.
    uint32_t m_guildId = 0;
    CTGetGuildInfo() : CmdRequest(OP_CT_GET_GUILD_INFO) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Game-server request.
struct CGCreateGuild : CmdRequest {
    GUILD m_guild;
    CGCreateGuild() : CmdRequest(OP_CG_CREATE_GUILD) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// No result on the wire; m_errCode stays 0.
struct TCGuildGetListRes : CmdResponse {
    uint32_t m_first = 0;
    uint32_t m_total = 0;
    // Because m_errCode stays 0, a handler has to judge the outcome from this list and m_total.
    std::vector<GUILD_BRIEF_INFO> m_guilds;
    kqv::string_t<32> m_name;
    TCGuildGetListRes() : CmdResponse(OP_TC_GUILD_GET_LIST_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Holds the same two fields as TCUserGuildInfo, but as a CmdResponse with its own opcode, so a
// handler for one does not receive the other.
struct TCGetGuildInfoRet : CmdResponse {
    GUILD m_guild;
    GuildMemberMap m_members;
    TCGetGuildInfoRet() : CmdResponse(OP_TC_GUILD_GET_INFO_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGuildGetApplicationsRes : CmdResponse {
    std::vector<GUILD_APPLICATION_INFO> m_applications;
    TCGuildGetApplicationsRes() : CmdResponse(OP_TC_GUILD_GET_APPLICATIONS_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGuildGetApplicationCountRes : CmdResponse {
    uint32_t m_count = 0;
    TCGuildGetApplicationCountRes() : CmdResponse(OP_TC_GUILD_GET_APPLICATION_COUNT_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCUserGuildInfo : CmdRequest {
    // cached_at does not travel, so it is still 0 after loading into a fresh message; whoever
    // caches the guild has to set it.
    GUILD m_guild;
    GuildMemberMap m_members;
    TCUserGuildInfo() : CmdRequest(OP_TC_USER_GUILD_INFO) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// The result comes sixth, after p2.
struct TCGuildNotify : CmdResponse {
    _UserId m_acting;
    uint32_t m_operation = 0;
    _UserId m_target;
    int32_t m_p1 = 0;
    int32_t m_p2 = 0;
    std::string m_text;
    TCGuildNotify() : CmdResponse(OP_TC_GUILD_NOTIFY) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGuildInvitation : CmdRequest {
    std::vector<GuildInvitation> m_invitations;
    TCGuildInvitation() : CmdRequest(OP_TC_GUILD_INVITATION) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGuildAddMember : CmdRequest {
    GuildMemberInfo m_info;
    TCGuildAddMember() : CmdRequest(OP_TC_GUILD_ADD_MEMBER) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGuildUpdateMember : CmdRequest {
    // The changed bits are local and are not packed, so a receiver has to compare the fields with
    // its own copy to learn what differs.
    GUILD_MEMBER m_member;
    TCGuildUpdateMember() : CmdRequest(OP_TC_GUILD_UPDATE_MEMBER) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Adds no fields and no overrides, so reading and writing it rest on CmdResponse alone.
struct CGCreateGuildRespon : CmdResponse {
    static constexpr uint16_t kOpcode = 0x310F; // game server to client
    CGCreateGuildRespon() : CmdResponse(kOpcode) {}
};
