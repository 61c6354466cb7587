/*
 * Declares the team messages as plain structs whose constructors hand a fixed code to the base
 * class. Those based on CmdResponse carry a result in m_errCode, the others do not. Numeric fields
 * start at 0, so a field the sender leaves alone has a defined value. A message with fields of its
 * own overrides both stream methods, and one without relies on the base class.
 */
#pragma once
// Lobby messages of teams and team invitations. The lobby forwards some
// client messages to another client with the same code and layout, so a few
// request classes are also read.
#include "vkrn_client/Cmd.h"
#include "vkrn_client/VkrnTypes.h"

#include <cstdint>
#include <string>

// These codes identify messages to the other side, so a value must not change and a new entry
// needs an explicit number. The CT or TC in a class name does not always match its code:
// CTTeamInviteResponse uses OP_TC_TEAM_INVITE_RET.
enum : uint16_t {
    OP_CT_TEAM_INVITE = 0x1431,
    OP_CT_TEAM_INVITE_REPLY = 0x1432,
    OP_CT_TEAM_INVITE_ACK = 0x1433,
    OP_CT_LEAVE_TEAM = 0x1435,
    OP_CT_KICKOUT_TEAM_MEMBER = 0x1436,
    OP_TC_QUERY_TEAM_INFO_RES = 0x143C,
    OP_TC_TEAM_INVITE_RET = 0x2191,
    OP_TC_TEAM_INVITE_REPLY_RET = 0x2192,
    OP_TC_LEAVE_TEAM_RET = 0x2194,
    OP_TC_USER_JOIN_TEAM = 0x2195,
    OP_TC_USER_LEAVE_TEAM = 0x2196,
    OP_TC_TEAM_UPDATE = 0x2198,
    OP_TC_CHANGE_TEAM_LEADER_RET = 0x2199,
    OP_TC_TEAM_LEADER_CHANGED = 0x219A,
    OP_TC_READY_IN_TEAM_RET = 0x219D,
    OP_TC_TEAM_MEMBER_STATUS_CHANGED = 0x219E,
    OP_TC_QUERY_TEAM_INFO = 0x21A3,
};

// Sent by SendTeamInvite and also received when someone else invites this user. The inviter
// travels as a full member record, so the receiver can show a name without a lookup.
struct CTTeamInviteRequest : CmdRequest {
    uint32_t m_teamId = 0;
    TeamMemberInfo m_inviter;
    _UserId m_invitee;
    GameInfo m_game;
    CTTeamInviteRequest() : CmdRequest(OP_CT_TEAM_INVITE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTTeamInviteResponse : CmdResponse {
    _UserId m_invitee;
    CTTeamInviteResponse() : CmdResponse(OP_TC_TEAM_INVITE_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTTeamInviteReply : CmdRequest {
    _UserId m_inviter;
    TeamMemberInfo m_replier;
    // Read as a flag: any value other than 0 means accepted.
    uint8_t m_accept = 0;
    // When not 0, the inviter's client answers with a CTTeamInviteAck.
    uint8_t m_needAck = 0;
    // Carries a TEAM_INVITE_REPLY_REASON in one byte, so its values must stay within 0 to 255.
    uint8_t m_reason = 0;
    CTTeamInviteReply() : CmdRequest(OP_CT_TEAM_INVITE_REPLY) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// The game is present only when bytes follow the accept byte.
struct CTTeamInviteReplyResponse : CmdResponse {
    _UserId m_inviter;
    uint8_t m_accept = 0;
    GameInfo m_game;
    CTTeamInviteReplyResponse() : CmdResponse(OP_TC_TEAM_INVITE_REPLY_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Result 0 while the inviter waits for the answer, 18 otherwise.
struct CTTeamInviteAck : CmdResponse {
    enum { NOT_WAITING = 18 };
    TeamMemberInfo m_inviter;
    TeamMemberInfo m_replier;
    // Filled in only when the result is 0; otherwise it stays as constructed.
    GameInfo m_game;
    CTTeamInviteAck() : CmdResponse(OP_CT_TEAM_INVITE_ACK) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Carries the whole team, which replaces the receiver's stored one, unlike the join and leave
// messages that change a single member.
struct TCTeamUpdate : CmdRequest {
    TeamInfo m_team;
    TCTeamUpdate() : CmdRequest(OP_TC_TEAM_UPDATE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCUserJoinTeam : CmdRequest {
    TeamMemberInfo m_member;
    TCUserJoinTeam() : CmdRequest(OP_TC_USER_JOIN_TEAM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTLeaveTeamRequest : CmdRequest {
    _UserId m_userId;
    std::string m_name;
    uint32_t m_teamId = 0;
    CTLeaveTeamRequest() : CmdRequest(OP_CT_LEAVE_TEAM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Nothing but the result code of the base class, so no stream methods are needed.
struct CTLeaveTeamResponse : CmdResponse {
    CTLeaveTeamResponse() : CmdResponse(OP_TC_LEAVE_TEAM_RET) {}
};

struct TCUserLeaveTeam : CmdRequest {
    _UserId m_userId;
    // A MEMBER_LEAVE_REASON stored in one byte.
    uint8_t m_reason = 0;
    TCUserLeaveTeam() : CmdRequest(OP_TC_USER_LEAVE_TEAM) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTKickoutTeamMemberRequest : CmdRequest {
    _UserId m_leader;
    _UserId m_member;
    CTKickoutTeamMemberRequest() : CmdRequest(OP_CT_KICKOUT_TEAM_MEMBER) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTChangeTeamLeaderResponse : CmdResponse {
    _UserId m_userId;
    CTChangeTeamLeaderResponse() : CmdResponse(OP_TC_CHANGE_TEAM_LEADER_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCTeamLeaderChanged : CmdRequest {
    _UserId m_leader;
    TCTeamLeaderChanged() : CmdRequest(OP_TC_TEAM_LEADER_CHANGED) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCTeamMemberStatusChanged : CmdRequest {
    _UserId m_userId;
    // A TEAM_MEMBER_STATUS stored in one byte.
    uint8_t m_status = 0;
    TCTeamMemberStatusChanged() : CmdRequest(OP_TC_TEAM_MEMBER_STATUS_CHANGED) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTReadyInTeamResponse : CmdResponse {
    CTReadyInTeamResponse() : CmdResponse(OP_TC_READY_IN_TEAM_RET) {}
};

// Has no fields; its arrival alone is the question, and the team leader's client answers with
// TCQueryTeamInfoResponse.
struct TCQueryTeamInfoRequest : CmdRequest {
    TCQueryTeamInfoRequest() : CmdRequest(OP_TC_QUERY_TEAM_INFO) {}
};

// Built by the client although its name starts with TC: it is the leader's answer to
// TCQueryTeamInfoRequest.
struct TCQueryTeamInfoResponse : CmdResponse {
    _UserId m_userId;
    TeamInfo m_team;
    GameInfo m_game;
    TCQueryTeamInfoResponse() : CmdResponse(OP_TC_QUERY_TEAM_INFO_RES) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};
