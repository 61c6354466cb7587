/*
 * Declares the abstract callback interface through which a game learns of results and pushes about
 * login, rooms, friends, guilds, teams and matching. A game derives from it and has to override
 * every pure operation before its class can be instantiated. The interface holds no data, so
 * whatever a game wants to keep from a call it has to store itself. Strings, lists and records
 * arrive as pointers and references, and nothing here promises that they outlive the call, so keep
 * copies rather than addresses.
 */
#pragma once
#include "vkrn_client/VkrnTypes.h"

#include <map>
#include <string>
#include <vector>

// The game's side of the platform client: every platform event reaches the
// game through these operations, in slot order. Only the play-packet hook has
// a default (it ignores the packet and returns 0).
class KQVPlusObserver {
public:
    // Virtual so that deleting a game's observer through this base type runs the derived
    // destructor. New operations inserted between existing ones shift the slots after them, so the
    // game and the client have to be built against the same order.
    virtual ~KQVPlusObserver() = default;

    virtual void OnConnectionLost(int) = 0;
    virtual void OnLoginRet(int) = 0;
    // Apart from OnHandlePlayPacket, this is the only operation that returns a value to the
    // caller.
    virtual bool OnRegister() = 0;
    virtual void OnSearchRoomRet(int, const std::vector<RoomProperty>&, uint32_t) = 0;
    virtual void OnSearchRoomByUserRet(int, const std::vector<UserLocation>&, uint32_t) = 0;
    virtual void OnJoinRoomRet(int, uint32_t, USER_ROLE) = 0;
    virtual void OnLeaveRoomRet(int) = 0;
    virtual void OnLogoutRet(int) = 0;
    virtual void OnKickout(int) = 0;
    virtual void OnUserJoinRoom(const vkrn::User&, USER_ROLE) = 0;
    virtual void OnUserLeaveRoom(const vkrn::User&, USER_ROLE) = 0;
    virtual void OnAddGood(const _UserId&, const _UserId&) = 0;
    virtual void OnUserPortraitLoaded(const char*, const std::string&) = 0;
    // Two user ids and three strings share their types, so the compiler does not notice when an
    // override or a caller mixes up their order.
    virtual void OnChatMsg(int, MESSAGE_TYPE, uint32_t, uint32_t, const _UserId&, const char*, const _UserId&, const char*, const char*) = 0;
    virtual void OnSysMsg(MESSAGE_TYPE, const _UserId&, const char*, const char*) = 0;
    virtual void OnConfigUpdate(const char*) = 0;
    virtual void OnAddFriendRet(int, const vkrn::User&, bool) = 0;
    virtual void OnDelFriendRet(int, const _UserId&, const char*, bool) = 0;
    virtual void OnInvite(int, const _UserId&, const char*, uint32_t, const _UserId&, const char*, const RoomProperty&, const char*, INVITE_TYPE) = 0;
    virtual void OnInviteReply(int, const _UserId&, const char*, const _UserId&, const char*, uint32_t, bool) = 0;
    virtual void OnFriendOnline(const _UserId&, const char*) = 0;
    virtual void OnFriendOffline(const _UserId&, const char*) = 0;
    virtual void OnUserInfoUpdate(const _UserId&) = 0;
    // The second parameter is a reference to const uint32_t; an override that takes a plain
    // uint32_t does not match, and the derived class stays abstract.
    virtual void OnUserAttrUpdate(const _UserId&, const uint32_t&, const ObjAttrValue&, const ObjAttrValue&) = 0;
    virtual void OnUpdateUserCurrency(const _UserId&, uint32_t, uint32_t, uint32_t, uint32_t) = 0;
    // Carries no arguments, so the game has to fetch the friend data itself after this call.
    virtual void OnUserFriendsInfoUpdate() = 0;
    virtual void OnAddFollowerNotify(const FriendInfo_V3&, bool) = 0;
    virtual void OnRecommendedFriends(const std::vector<UserInfo_V2>&) = 0;
    virtual void OnNewMailNotify(const _UserId&, uint32_t) = 0;
    virtual void OnUserLeaderboardScoreRet(int, uint32_t, uint32_t, const std::vector<USER_RANK_SCORE_INFO>&, const char*, bool) = 0;
    virtual void OnTeamLeaderboardScoreRankChanged(uint32_t, int, int, const char*) = 0;
    virtual void OnUserLeaderboardScoreRankChanged(uint32_t, int, int, const char*) = 0;
    virtual void OnLeaderboardListRet(int, const std::string&, const std::vector<LEADERBOARD_CLASS>&, const std::vector<LEADERBOARD_VIEW>&) = 0;
    virtual void OnLeaderboardRankRet(int, uint32_t, uint32_t, uint32_t, uint32_t, const std::vector<USER_RANK_SCORE_INFO>&) = 0;
    // Passes a single number and no guild record, so the guild's contents have to be read
    // elsewhere.
    virtual void OnGuildInfoUpdate(uint32_t) = 0;
    // The string comes before the list here, whereas TCGuildGetListRes declares m_guilds before
    // m_name.
    virtual void OnGetGuildListRet(int, uint32_t, uint32_t, const char*, const std::vector<GUILD_BRIEF_INFO>&) = 0;
    // The map holds vkrn::User values rather than GuildMemberInfo, so a GuildMemberMap cannot be
    // handed over as it is and has to be converted first.
    virtual void OnGetGuildDetailRet(int, const GUILD&, const std::map<_UserId, vkrn::User>&) = 0;
    virtual void OnGetGuildApplicationCountRet(int, uint32_t) = 0;
    virtual void OnGetGuildApplicationsListRet(int, const std::vector<GUILD_APPLICATION_INFO>&) = 0;
    // After the leading int the parameters follow the field order of TCGuildNotify: acting user,
    // operation, target, p1, p2 and text. Both numbers are signed, as they are in that message.
    virtual void OnGuildNotify(int, const _UserId&, GUILD_OPERATE_TYPE, const _UserId&, int, int, const char*) = 0;
    virtual void OnGuildInvitation(const std::vector<GuildInvitation>&) = 0;
    virtual void OnGuildAddMember(const vkrn::User&) = 0;
    virtual void OnCreateGuildRet(int) = 0;
    virtual void OnSendFlowerRet(int) = 0;
    virtual void OnSendFlowerMessage(const _UserId&, const char*, const _UserId&, const char*, uint32_t, uint32_t, uint32_t, const char*) = 0;
    virtual void OnQueryGameModeUserCountRet(int, const std::vector<GameModeUserCount>&) = 0;
    virtual void OnEnterGameModeRet(int, const GameInfo&, const ObjAttrs&) = 0;
    virtual void OnLeaveGameModeRet(int) = 0;
    virtual void OnUpdateGameModeInfo(const GameInfo&, const std::vector<GameUserInfo>&, uint32_t, uint32_t) = 0;
    virtual void OnQuickPlayRet(int) = 0;
    virtual void OnTeamInviteRet(int, const vkrn::User&) = 0;
    virtual void OnTeamInviteReply(const vkrn::User&, bool, TEAM_INVITE_REPLY_REASON) = 0;
    virtual void OnTeamInvite(const _UserId&, const char*, const GameInfo&) = 0;
    virtual void OnTeamInviteReplyRet(int, const vkrn::User&, bool, const GameInfo&) = 0;
    virtual void OnLeaveTeamRet(int) = 0;
    virtual void OnTeamUpdate(const TeamInfo&) = 0;
    virtual void OnUserJoinTeam(const TeamMemberInfo&) = 0;
    virtual void OnUserLeaveTeam(const vkrn::User&, MEMBER_LEAVE_REASON) = 0;
    virtual void OnChangeTeamLeaderRet(int) = 0;
    virtual void OnTeamLeaderChanged(const vkrn::User&) = 0;
    virtual void OnChangeGameModeRet(int) = 0;
    virtual void OnGameModeChanged(const GameInfo&) = 0;
    virtual void OnReadyInTeamRet(int) = 0;
    virtual void OnStartMatchingRet(int) = 0;
    virtual void OnCancelMatchingRet(int) = 0;
    virtual void OnTeamMemberStatusChanged(const vkrn::User&, TEAM_MEMBER_STATUS) = 0;
    virtual void OnTeamMatching(uint32_t) = 0;
    virtual void OnTeamMatchResult(int, const std::vector<TeamInfo>&) = 0;
    virtual void OnTeamCreateRoomResult(int, const RoomProperty&) = 0;
    // The buffer is passed as a non-const reference, so an override works on the caller's own
    // object and not on a copy.
    virtual void OnUpdateCharacterData(const _UserId&, const ObjAttrs&, IStreamBuffer&) = 0;
    virtual void OnExistsUnfinishedGame(int, const GameInfo&, const std::vector<TeamInfo>&, const RoomProperty&) = 0;
    virtual void OnResumeUnfinishedGameResponse(int) = 0;
    virtual void OnNotification(uint32_t, const ObjAttrs&) = 0;
    // Since this one is not pure, an override with a slightly different signature still compiles
    // and is simply not called; marking it override makes the compiler check the match.
    virtual int OnHandlePlayPacket(INetPacket&) { return 0; }
};
