/*
 * Declares the messages that LobbySession and vkrn_client exchange with the lobby about modes and
 * matching. The client fills a request and hands it to SendCmd; replies and pushes reach a
 * LobbySession handler by type, which passes their fields to the observer. Replies built on
 * CmdResponse carry m_errCode, and several consist of nothing else. Default member values matter,
 * because a loader may leave a field unread when the message does not carry it.
 */
#pragma once
// Lobby messages of game modes, matching, unfinished games and the pushes of
// character data, game attributes and notifications.
#include "vkrn_client/Cmd.h"
#include "vkrn_client/VkrnTypes.h"

#include "base/network/Buffer.h"

#include <cstdint>
#include <vector>

// A reply's number cannot be worked out from its request: entering is 0x1420 and is answered by
// 0x4130, while changing the mode is 0x1438 and is answered by 0x219B. Keep the pairs explicit.
enum : uint16_t {
    OP_CT_ENTER_GAME_MODE = 0x1420,
    OP_CT_LEAVE_GAME_MODE = 0x1421,
    OP_CT_QUERY_GAME_MODE_USER_COUNT = 0x1422,
    OP_CT_CHANGE_GAME_MODE = 0x1438,
    OP_CT_QUERY_UNFINISHED_GAME = 0x143A,
    OP_CT_RESUME_UNFINISHED_GAME = 0x143B,
    OP_CT_START_MATCHING = 0x143D,
    OP_CT_MATCHING_KEEPALIVE = 0x143E,
    OP_TC_ENTER_GAME_MODE_RET = 0x4130,
    OP_TC_LEAVE_GAME_MODE_RET = 0x4131,
    OP_TC_UPDATE_GAME_MODE_INFO = 0x4132,
    OP_TC_QUERY_GAME_MODE_USER_COUNT_RET = 0x4133,
    OP_TC_NOTIFICATION = 0x4153,
    OP_TC_QUICK_PLAY_RET = 0x2190,
    OP_TC_CHANGE_GAME_MODE_RET = 0x219B,
    OP_TC_GAME_MODE_CHANGED = 0x219C,
    OP_TC_TEAM_STATUS_CHANGED = 0x219F,
    OP_TC_UPDATE_CHARACTER_DATA = 0x21A0,
    OP_TC_EXISTS_UNFINISHED_GAME = 0x21A1,
    OP_TC_RESUME_UNFINISHED_GAME_RET = 0x21A2,
    OP_TC_START_MATCHING_RET = 0x21A4,
    OP_TC_CANCEL_MATCHING_RET = 0x21A5,
    OP_LC_UPDATE_USER_GAME_ATTRS = 0x2183,
};

// Sends the full member record with its attributes, where leaving needs only the user id.
struct CTEnterGameModeRequest : CmdRequest {
    TeamMemberInfo m_member;
    GameInfo m_game;
    CTEnterGameModeRequest() : CmdRequest(OP_CT_ENTER_GAME_MODE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// The game and the attributes are optional.
struct CTEnterGameModeResponse : CmdResponse {
    // Stays a default GameInfo when the reply ends after its result, so look at m_errCode before
    // using it.
    GameInfo m_game;
    ObjAttrs m_attrs;
    CTEnterGameModeResponse() : CmdResponse(OP_TC_ENTER_GAME_MODE_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTLeaveGameModeRequest : CmdRequest {
    _UserId m_userId;
    GameInfo m_game;
    CTLeaveGameModeRequest() : CmdRequest(OP_CT_LEAVE_GAME_MODE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Adds no fields, so the base class does all the packing. The separate type still matters: it
// fixes the opcode and selects the handler.
struct CTLeaveGameModeResponse : CmdResponse {
    CTLeaveGameModeResponse() : CmdResponse(OP_TC_LEAVE_GAME_MODE_RET) {}
};

// The current user's id alone: the body of several small requests.
struct CTUserIdRequest : CmdRequest {
    _UserId m_userId;
    // Takes the opcode from the derived type, which is why a new request of this shape needs only
    // a constructor.
    explicit CTUserIdRequest(uint16_t op) : CmdRequest(op) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTQueryGameModeUserCountRequest : CTUserIdRequest {
    CTQueryGameModeUserCountRequest() : CTUserIdRequest(OP_CT_QUERY_GAME_MODE_USER_COUNT) {}
};

// Sent by vkrn_client::SendMatchingKeepAlive while the matching state is 2.
struct CTMatchingKeepAliveRequest : CTUserIdRequest {
    CTMatchingKeepAliveRequest() : CTUserIdRequest(OP_CT_MATCHING_KEEPALIVE) {}
};

struct CTQueryUnfinishedGameRequest : CTUserIdRequest {
    CTQueryUnfinishedGameRequest() : CTUserIdRequest(OP_CT_QUERY_UNFINISHED_GAME) {}
};

struct CTQueryGameModeUserCountResponse : CmdResponse {
    std::vector<GameModeUserCount> m_counts;
    CTQueryGameModeUserCountResponse() : CmdResponse(OP_TC_QUERY_GAME_MODE_USER_COUNT_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCUpdateGameModeInfoRequest : CmdRequest {
    GameInfo m_game;
    std::vector<GameUserInfo> m_users;
    // This and m_second are handed to the observers as they arrive; the client does not interpret
    // them.
    uint32_t m_first = 0;
    uint32_t m_second = 0;
    TCUpdateGameModeInfoRequest() : CmdRequest(OP_TC_UPDATE_GAME_MODE_INFO) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Its reply holds only a result. The client's current game changes when TCGameModeChanged arrives,
// not when this is sent.
struct CTChangeGameModeRequest : CmdRequest {
    _UserId m_userId;
    GameInfo m_game;
    CTChangeGameModeRequest() : CmdRequest(OP_CT_CHANGE_GAME_MODE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTChangeGameModeResponse : CmdResponse {
    CTChangeGameModeResponse() : CmdResponse(OP_TC_CHANGE_GAME_MODE_RET) {}
};

// On arrival vkrn_client stores m_game as its current game before it tells the observers.
struct TCGameModeChanged : CmdRequest {
    GameInfo m_game;
    TCGameModeChanged() : CmdRequest(OP_TC_GAME_MODE_CHANGED) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTQuickPlayResponse : CmdResponse {
    CTQuickPlayResponse() : CmdResponse(OP_TC_QUICK_PLAY_RET) {}
};

struct CTStartMatchingRequest : CmdRequest {
    TeamMemberInfo m_member;
    GameInfo m_game;
    uint8_t m_flag = 1;
    CTStartMatchingRequest() : CmdRequest(OP_CT_START_MATCHING) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTStartMatchingResponse : CmdResponse {
    CTStartMatchingResponse() : CmdResponse(OP_TC_START_MATCHING_RET) {}
};

struct CTCancelMatchingResponse : CmdResponse {
    CTCancelMatchingResponse() : CmdResponse(OP_TC_CANCEL_MATCHING_RET) {}
};

// The body depends on the kind byte: 3 or 4 progress value, 5 match result
// (teams when the result is 0), 7 team-room result (room when 0).
struct TCTeamStatusChanged : CmdRequest {
    // These values travel in the packet, so they must not be renumbered. A new kind needs a case
    // in toNetPack, in loadFromNetPack and in LobbySession::HandleTeamStatusChanged.
    enum : uint8_t { KIND_MATCHING = 3, KIND_MATCHING_2 = 4, KIND_MATCH_RESULT = 5, KIND_ROOM_RESULT = 7 };
    uint8_t m_kind = 0;
    // Filled for kinds 3 and 4 only; for the others it stays 0.
    uint32_t m_value = 0;
    // Its 0 default equals success, so read it only for kinds 5 and 7, where the packet really
    // supplies it.
    int32_t m_result = 0;
    // Empty unless the kind is 5 and the result 0; m_room likewise needs kind 7 and result 0.
    std::vector<TeamInfo> m_teams;
    RoomProperty m_room;
    TCTeamStatusChanged() : CmdRequest(OP_TC_TEAM_STATUS_CHANGED) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Built as a CmdResponse, so it has an m_errCode even though its name has no reply ending.
struct TCExistsUnfinishedGame : CmdResponse {
    GameInfo m_game;
    std::vector<TeamInfo> m_teams;
    RoomProperty m_room;
    TCExistsUnfinishedGame() : CmdResponse(OP_TC_EXISTS_UNFINISHED_GAME) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTResumeUnfinishedGameRequest : CmdRequest {
    _UserId m_userId;
    GameInfo m_game;
    // Chosen by the caller of ResumeUnfinishedGame and sent on unchanged.
    uint32_t m_roomId = 0;
    CTResumeUnfinishedGameRequest() : CmdRequest(OP_CT_RESUME_UNFINISHED_GAME) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTResumeUnfinishedGameResponse : CmdResponse {
    CTResumeUnfinishedGameResponse() : CmdResponse(OP_TC_RESUME_UNFINISHED_GAME_RET) {}
};

// Character data: opaque bytes the game reads from the buffer's start.
struct CmdTCUpdateCharacterDataRequest : CmdRequest {
    _UserId m_userId;
    ObjAttrs m_attrs;
    // Sent as a byte count followed by the bytes; a count of 0 leaves the buffer as it is.
    CBuffer<256> m_data;
    CmdTCUpdateCharacterDataRequest() : CmdRequest(OP_TC_UPDATE_CHARACTER_DATA) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Names the user it concerns, who may be the current user or somebody in the user cache; ids found
// in neither place are ignored.
struct LCUpdateUserGameAttrs : CmdRequest {
    _UserId m_userId;
    ObjAttrArray m_attrs;
    LCUpdateUserGameAttrs() : CmdRequest(OP_LC_UPDATE_USER_GAME_ATTRS) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCNotificationRequest : CmdRequest {
    _UserId m_userId;
    // Loaded like the user id, but vkrn_client::OnLobbyNotification passes neither on: its
    // observers get the type and the attributes.
    uint32_t m_first = 0;
    uint32_t m_type = 0;
    ObjAttrs m_attrs;
    TCNotificationRequest() : CmdRequest(OP_TC_NOTIFICATION) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};
