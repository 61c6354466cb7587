/*
 * Declares the callback interface through which a lobby session tells its owner about results,
 * pushes and connection changes. LobbySession holds a pointer to one observer and calls it from
 * its update and its packet handlers, skipping the call when the pointer is null. A usual login is
 * seen as OnLobbyStartRet, then, after Login, OnSetUserId if the reply names a user,
 * OnLobbyChangedNotify and OnLobbyLoginRet. An override must match the signature exactly, or the
 * empty default stays in effect; the override keyword makes the compiler check this.
 */
#pragma once
#include "vkrn_client/VkrnTypes.h"

#include <map>
#include <string>
#include <vector>

namespace vkrn {

// What the lobby session reports, in slot order. The client facade implements
// every operation; the empty defaults let a small listener (a test, a tool)
// take only what it needs.
class LobbyObserver {
public:
    virtual ~LobbyObserver() = default;

    // 0 after a connection is made, otherwise the code of the step that failed. It also comes
    // after a planned move to another lobby, where the waiting join goes out only once a new Login
    // succeeds.
    virtual void OnLobbyStartRet(int) {}
    virtual void OnLobbyConnectionLost() {}
    // Called before the login result; when a join was waiting for this login, this call comes and
    // OnLobbyLoginRet does not.
    virtual void OnLobbyChangedNotify() {}
    virtual void OnSetUserId(const _UserId&) {}
    // In order: result, account, user id, nickname, portrait, device serial and a number from the
    // reply. The texts belong to the reply message, so copy what is needed after the call.
    virtual void OnLobbyLoginRet(int, const char*, const _UserId&, const char*, const char*, const char*, uint32_t) {}
    // On failure the user id and secret are the ones the session held before, not new ones.
    virtual void OnLobbyRegisterRet(int, const _UserId&, const char*, const char*) {}
    // The last argument is the search tag. For a reply that could not be read the session still
    // calls this, with an error result, an empty list and the tag of the latest search.
    virtual void OnLobbySearchRoomRet(int, const std::vector<RoomProperty>&, uint32_t) {}
    virtual void OnLobbySearchRoomByUserRet(int, const std::vector<UserLocation>&, uint32_t) {}
    virtual void OnLobbyJoinRoomRet(int, const _UserId&, const RoomProperty&, const char*, uint16_t, const char*) {}
    virtual void OnLobbyLeaveRoomRet(int) {}
    // Not called when the logout is part of a restart or a lobby change, which go on to reconnect.
    virtual void OnLobbyLogoutRet(int) {}
    virtual void OnLobbyKickout(int) {}
    virtual void OnLobbyRefreshUserInfoRet(int, uint32_t, const _UserId&, uint32_t, uint32_t, uint32_t, uint32_t, const char*, const char*, uint8_t, uint8_t, uint32_t) {}
    virtual void OnLobbyChatMsg(int, MESSAGE_TYPE, uint32_t, uint32_t, const _UserId&, const char*, const _UserId&, const char*, const char*) {}
    virtual void OnLobbyInvite(int, const _UserId&, const char*, uint32_t, const _UserId&, const char*, const RoomProperty&, const char*, INVITE_TYPE, uint32_t) {}
    virtual void OnLobbyInviteReply(int, const _UserId&, const char*, const _UserId&, const char*, uint32_t, bool) {}
    virtual void OnLobbyRoomUpdated(uint32_t, uint32_t) {}
    virtual void OnLobbyConfigUpdate(const char*) {}
    virtual void OnLobbyAddFriendRet(int, const FriendInfo_V3&, bool) {}
    virtual void OnLobbyDelFriendRet(int, const _UserId&, bool) {}
    virtual void OnLobbyGetFriendListRet(int, const std::vector<FriendInfo_V3>&, const std::vector<IgnoreInfo>&) {}
    virtual void OnLobbyUpdateFriend(const FriendInfo_V3&, uint32_t) {}
    virtual void OnLobbyAddFollower(const FriendInfo_V3&, bool) {}
    virtual void OnLobbyGetGameNameListRet(int, const std::vector<GameProductInfo>&) {}
    virtual void OnLobbyRecommendedFriends(const std::vector<UserInfo_V2>&) {}
    // This and the next are the only Ret operations without a leading int result; the data is all
    // a listener gets.
    virtual void OnLobbyGetUserInfoRet(const UserInfo_V2&) {}
    virtual void OnLobbyGetGuildInfoRet(const GUILD&) {}
    virtual void OnLobbySendFlowerMessage(const _UserId&, const char*, const _UserId&, const char*, uint32_t, uint32_t, uint32_t, const char*) {}
    virtual void OnLobbyUserLeaderboardScoreRet(int, uint32_t, uint32_t, const std::vector<USER_RANK_SCORE_INFO>&, const std::string&, bool) {}
    virtual void OnLobbyUserLeaderboardRankChanged(uint32_t, int, int, bool, const std::string&) {}
    virtual void OnLobbyLeaderboardListRet(int, const std::string&, const std::vector<LEADERBOARD_CLASS>&, const std::vector<LEADERBOARD_VIEW>&) {}
    virtual void OnLobbyLeaderboardRankRet(int, uint32_t, uint32_t, uint32_t, uint32_t, const std::vector<USER_RANK_SCORE_INFO>&) {}
    virtual void OnLobbyGuildListRet(int, uint32_t, uint32_t, const char*, const std::vector<GUILD_BRIEF_INFO>&) {}
    virtual void OnLobbyGuildInfoRet(int, const GUILD&, const std::map<_UserId, GuildMemberInfo>&) {}
    virtual void OnLobbyGuildApplicationCountRet(int, uint32_t) {}
    virtual void OnLobbyGuildApplicationsListRet(int, const std::vector<GUILD_APPLICATION_INFO>&) {}
    // Same data as OnLobbyGuildInfoRet but without a result, so take care which of the two is
    // overridden.
    virtual void OnLobbyGuildInfo(const GUILD&, const std::map<_UserId, GuildMemberInfo>&) {}
    virtual void OnLobbyGuildNotify(int, const _UserId&, GUILD_OPERATE_TYPE, const _UserId&, int, int, const char*) {}
    virtual void OnLobbyGuildInvitation(const std::vector<GuildInvitation>&) {}
    virtual void OnLobbyGuildAddMember(const GuildMemberInfo&) {}
    virtual void OnLobbyUpdateUserInfo(const UserInfo_V2&, uint32_t) {}
    virtual void OnLobbyUpdateFriendGuild(const std::vector<FriendGuildInfo>&) {}
    virtual void OnLobbyGuildUpdateMember(const GUILD_MEMBER&) {}
    virtual void OnLobbySendFlowerRet(int) {}
    virtual void OnLobbyUpdateUserGameAttrs(const _UserId&, const ObjAttrArray&) {}
    virtual void OnLobbyNewMailNotify(const _UserId&, uint32_t) {}
    virtual void OnLobbyQueryGameModeUserCountRet(int, const std::vector<GameModeUserCount>&) {}
    virtual void OnLobbyEnterGameModeRet(int, const GameInfo&, const ObjAttrs&) {}
    virtual void OnLobbyLeaveGameModeRet(int) {}
    virtual void OnLobbyUpdateGameModeInfo(const GameInfo&, const std::vector<GameUserInfo>&, uint32_t, uint32_t) {}
    virtual void OnLobbyQuickPlayRet(int) {}
    virtual void OnLobbyTeamInviteRet(int, const _UserId&) {}
    virtual void OnLobbyTeamInviteReply(const TeamMemberInfo&, bool, TEAM_INVITE_REPLY_REASON, bool) {}
    virtual void OnLobbyTeamInvite(const _UserId&, const char*, const GameInfo&) {}
    virtual void OnLobbyTeamInviteReplyRet(int, const _UserId&, bool, const GameInfo&) {}
    virtual void OnLobbyLeaveTeamRet(int) {}
    virtual void OnLobbyTeamUpdate(const TeamInfo&) {}
    virtual void OnLobbyUserJoinTeam(const TeamMemberInfo&) {}
    virtual void OnLobbyUserLeaveTeam(const _UserId&, MEMBER_LEAVE_REASON) {}
    virtual void OnLobbyKickoutTeamMember(const _UserId&, const _UserId&) {}
    virtual void OnLobbyChangeTeamLeaderRet(int) {}
    virtual void OnLobbyTeamLeaderChanged(const _UserId&) {}
    virtual void OnLobbyChangeGameModeRet(int) {}
    virtual void OnLobbyGameModeChanged(const GameInfo&) {}
    virtual void OnLobbyReadyInTeamRet(int) {}
    virtual void OnLobbyStartMatchingRet(int) {}
    virtual void OnLobbyCancelMatchingRet(int) {}
    virtual void OnLobbyTeamMemberStatusChanged(const _UserId&, TEAM_MEMBER_STATUS) {}
    virtual void OnLobbyTeamMatching(uint32_t) {}
    virtual void OnLobbyTeamMatchResult(int, const std::vector<TeamInfo>&) {}
    virtual void OnLobbyTeamCreateRoomResult(int, const RoomProperty&) {}
    // The stream is the interface's one non-const reference, so what a listener does to it can be
    // seen by the caller.
    virtual void OnLobbyUpdateCharacterData(const _UserId&, const ObjAttrs&, IStreamBuffer&) {}
    virtual void OnLobbyExistsUnfinishedGame(int, const GameInfo&, const std::vector<TeamInfo>&, const RoomProperty&) {}
    virtual void OnLobbyResumeUnfinishedGameResponse(int) {}
    virtual void OnLobbyQueryTeamInfoRequest() {}
    virtual void OnLobbyNotification(const _UserId&, uint32_t, uint32_t, const ObjAttrs&) {}
};

} // namespace vkrn
