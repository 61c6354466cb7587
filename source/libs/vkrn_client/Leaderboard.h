/*
 * Declares what travels between client and lobby for leaderboards: records with pack and unpack,
 * and messages that hold them in vectors. Each message hands its own opcode to the CmdRequest or
 * CmdResponse constructor, so creating the struct is enough to fix its type. Member initializers
 * double as the values of optional fields, which loading leaves alone when a packet ends early.
 * The width of a member decides how it is written, so changing a type here changes the wire
 * format.
 */
#pragma once
// Leaderboard records and the lobby messages that carry them.
#include "base/proto/UserId.h"
#include "base/proto/UserRecords.h"
#include "vkrn_client/Cmd.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Each value is used by one message below. Both ends of the connection must agree on them, so they
// can't be renumbered on one side alone.
enum : uint16_t {
    OP_CT_GET_LEADERBOARD_LIST = 0x1441,
    OP_CT_GET_LEADERBOARD_RANK = 0x1442,
    OP_CL_GET_USER_LB_SCORE = 0x1261,
    OP_CL_GET_FRIEND_LB_SCORE = 0x1262,
    OP_TC_GET_LEADERBOARD_LIST_RET = 0x4151,
    OP_TC_GET_LEADERBOARD_RANK_RET = 0x4152,
    OP_LC_GET_LB_SCORE_RET = 0x2171,
    OP_LC_USER_LB_RANK = 0x2172,
};

struct USER_RANK_SCORE {
    _UserId id;
    int32_t score = 0;
    int32_t rank = 0; // 1 is the top

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// pack and unpack hide the base versions and are not virtual: called through a USER_RANK_SCORE
// reference, they would handle the three bare fields without record frame or members.
struct USER_RANK_SCORE_INFO : USER_RANK_SCORE {
    // A vector of pairs, not a map: it keeps the order of the wire and allows the same id twice.
    std::vector<std::pair<_UserId, UserInfoBasic>> members;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct SUB_LEADERBOARD {
    std::string text1;
    std::string text2;
    std::string text3;
    int32_t leaderboard_id = 0;
    int32_t score_type = 0;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// Members are grouped by kind here, so take the wire order from pack, not from this list.
struct LEADERBOARD_VIEW {
    std::string text1;
    std::string text2;
    std::string text3; // optional
    std::string text4; // optional
    int32_t number1 = 0;
    int32_t number2 = 0;
    int32_t number3 = 0; // display order
    int32_t number4 = 0; // 4 to 7 optional
    int32_t number5 = 0;
    int32_t number6 = 0;
    int32_t number7 = 0;
    std::vector<SUB_LEADERBOARD> subs;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

// Only the class id, three texts and the last number travel.
struct LEADERBOARD_CLASS {
    uint32_t class_id = 0;
    // Not written by pack and not touched by unpack, so it stays 0 in a received record unless set
    // locally; the same goes for number3, while text4 stays empty.
    uint32_t number2 = 0;
    uint32_t number3 = 0;
    std::string text1;
    std::string text2;
    std::string text3;
    std::string text4;
    uint32_t last = 0;

    void pack(IStreamBuffer& b) const;
    void unpack(IStreamBuffer& b);
};

struct CTGetLeaderboardListRequest : CmdRequest {
    // Filled by vkrn_client from the current user, as in the rank request.
    _UserId m_userId;
    CTGetLeaderboardListRequest() : CmdRequest(OP_CT_GET_LEADERBOARD_LIST) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct TCGetLeaderboardListResponse : CmdResponse {
    std::vector<LEADERBOARD_VIEW> m_views;
    // Present together with m_classes or not at all, since the loader makes a single test for
    // both.
    std::string m_text;                      // optional
    std::vector<LEADERBOARD_CLASS> m_classes; // optional
    TCGetLeaderboardListResponse() : CmdResponse(OP_TC_GET_LEADERBOARD_LIST_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CTGetLeaderboardRankRequest : CmdRequest {
    _UserId m_userId;
    int32_t m_leaderboardId = 0;
    // 32 bits here and in the rank response, but one byte in the user score messages.
    int32_t m_scoreType = 0;
    int32_t m_firstRank = 0;
    int32_t m_count = 0;
    CTGetLeaderboardRankRequest() : CmdRequest(OP_CT_GET_LEADERBOARD_RANK) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// The reply carries the leaderboard, score type and range beside the entries, so its handler can
// report them without looking up the request.
struct TCGetLeaderboardRankResponse : CmdResponse {
    int32_t m_leaderboardId = 0;
    int32_t m_scoreType = 0;
    int32_t m_firstRank = 0;
    int32_t m_count = 0;
    std::vector<USER_RANK_SCORE_INFO> m_entries;
    TCGetLeaderboardRankResponse() : CmdResponse(OP_TC_GET_LEADERBOARD_RANK_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLGetUserLeaderboardScore : CmdRequest {
    int32_t m_leaderboardId = 0;
    std::vector<_UserId> m_users;
    // Stays 0 when the packet ends after m_users.
    uint8_t m_scoreType = 0;
    CLGetUserLeaderboardScore() : CmdRequest(OP_CL_GET_USER_LB_SCORE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct CLGetFriendLeaderboardScore : CmdRequest {
    int32_t m_leaderboardId = 0;
    CLGetFriendLeaderboardScore() : CmdRequest(OP_CL_GET_FRIEND_LB_SCORE) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

struct LCGetUserLeaderboardScoreResponse : CmdResponse {
    int32_t m_leaderboardId = 0;
    std::vector<USER_RANK_SCORE_INFO> m_entries;
    std::string m_text;      // optional
    uint8_t m_scoreType = 0; // optional
    // Reaches observers as a bool: any nonzero value is true.
    uint8_t m_friends = 0;   // optional
    LCGetUserLeaderboardScoreResponse() : CmdResponse(OP_LC_GET_LB_SCORE_RET) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};

// Built on CmdRequest although the client receives it, so its handler has no m_errCode to pass on,
// unlike the three responses.
struct LCUserLeaderboardRankChangedRequest : CmdRequest {
    int32_t m_leaderboardId = 0;
    int32_t m_previousRank = 0;
    int32_t m_newRank = 0;
    uint8_t m_team = 0;
    std::string m_name; // optional
    LCUserLeaderboardRankChangedRequest() : CmdRequest(OP_LC_USER_LB_RANK) {}
    void toNetPack(INetPacket& p) const override;
    void loadFromNetPack(INetPacket& p) override;
};
