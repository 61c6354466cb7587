#pragma once
// A game-side observer of the platform client that records every callback as
// a line of text ("OnLoginRet 0"), in order, for tests to compare.
#include "vkrn_client/KQVPlusObserver.h"
#include "vkrn_client/User.h"

#include <string>
#include <vector>

namespace testkit {

class VkrnRecordingObserver : public KQVPlusObserver {
public:
    std::vector<std::string> events;
    // The answer OnRegister gives.
    bool registerAnswer = true;

    void Clear() { events.clear(); }
    size_t Count(const std::string& line) const
    {
        size_t n = 0;
        for (const auto& e : events)
            n += e == line;
        return n;
    }

    void OnConnectionLost(int c) override { Add("OnConnectionLost " + std::to_string(c)); }
    void OnLoginRet(int r) override { Add("OnLoginRet " + std::to_string(r)); }
    bool OnRegister() override
    {
        Add("OnRegister");
        return registerAnswer;
    }
    void OnSearchRoomRet(int r, const std::vector<RoomProperty>&, uint32_t) override { Add("OnSearchRoomRet " + std::to_string(r)); }
    void OnSearchRoomByUserRet(int r, const std::vector<UserLocation>&, uint32_t) override { Add("OnSearchRoomByUserRet " + std::to_string(r)); }
    void OnJoinRoomRet(int r, uint32_t, USER_ROLE) override { Add("OnJoinRoomRet " + std::to_string(r)); }
    void OnLeaveRoomRet(int r) override { Add("OnLeaveRoomRet " + std::to_string(r)); }
    void OnLogoutRet(int r) override { Add("OnLogoutRet " + std::to_string(r)); }
    void OnKickout(int c) override { Add("OnKickout " + std::to_string(c)); }
    void OnUserJoinRoom(const vkrn::User& u, USER_ROLE) override { Add(std::string("OnUserJoinRoom ") + u.m_userId.c_str()); }
    void OnUserLeaveRoom(const vkrn::User& u, USER_ROLE) override { Add(std::string("OnUserLeaveRoom ") + u.m_userId.c_str()); }
    void OnAddGood(const _UserId&, const _UserId&) override { Add("OnAddGood"); }
    void OnUserPortraitLoaded(const char* key, const std::string&) override { Add(std::string("OnUserPortraitLoaded ") + (key ? key : "")); }
    void OnChatMsg(int, MESSAGE_TYPE, uint32_t, uint32_t, const _UserId&, const char*, const _UserId&, const char*, const char*) override { Add("OnChatMsg"); }
    void OnSysMsg(MESSAGE_TYPE, const _UserId&, const char*, const char*) override { Add("OnSysMsg"); }
    void OnConfigUpdate(const char* t) override { Add(std::string("OnConfigUpdate ") + (t ? t : "")); }
    void OnAddFriendRet(int r, const vkrn::User&, bool) override { Add("OnAddFriendRet " + std::to_string(r)); }
    void OnDelFriendRet(int r, const _UserId&, const char*, bool) override { Add("OnDelFriendRet " + std::to_string(r)); }
    void OnInvite(int, const _UserId&, const char*, uint32_t, const _UserId&, const char*, const RoomProperty&, const char*, INVITE_TYPE) override { Add("OnInvite"); }
    void OnInviteReply(int, const _UserId&, const char*, const _UserId&, const char*, uint32_t, bool) override { Add("OnInviteReply"); }
    void OnFriendOnline(const _UserId& id, const char*) override { Add(std::string("OnFriendOnline ") + id.c_str()); }
    void OnFriendOffline(const _UserId& id, const char*) override { Add(std::string("OnFriendOffline ") + id.c_str()); }
    void OnUserInfoUpdate(const _UserId& id) override { Add(std::string("OnUserInfoUpdate ") + id.c_str()); }
    void OnUserAttrUpdate(const _UserId&, const uint32_t&, const ObjAttrValue&, const ObjAttrValue&) override { Add("OnUserAttrUpdate"); }
    void OnUpdateUserCurrency(const _UserId& id, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t f) override
    {
        Add(std::string("OnUpdateUserCurrency ") + id.c_str() + " " + std::to_string(a1) + " " + std::to_string(a2) + " " +
            std::to_string(a3) + " " + std::to_string(f));
    }
    void OnUserFriendsInfoUpdate() override { Add("OnUserFriendsInfoUpdate"); }
    void OnAddFollowerNotify(const FriendInfo_V3&, bool) override { Add("OnAddFollowerNotify"); }
    void OnRecommendedFriends(const std::vector<UserInfo_V2>&) override { Add("OnRecommendedFriends"); }
    void OnNewMailNotify(const _UserId&, uint32_t) override { Add("OnNewMailNotify"); }
    void OnUserLeaderboardScoreRet(int, uint32_t, uint32_t, const std::vector<USER_RANK_SCORE_INFO>&, const char*, bool) override { Add("OnUserLeaderboardScoreRet"); }
    void OnTeamLeaderboardScoreRankChanged(uint32_t, int, int, const char*) override { Add("OnTeamLeaderboardScoreRankChanged"); }
    void OnUserLeaderboardScoreRankChanged(uint32_t, int, int, const char*) override { Add("OnUserLeaderboardScoreRankChanged"); }
    void OnLeaderboardListRet(int, const std::string&, const std::vector<LEADERBOARD_CLASS>&, const std::vector<LEADERBOARD_VIEW>&) override { Add("OnLeaderboardListRet"); }
    void OnLeaderboardRankRet(int, uint32_t, uint32_t, uint32_t, uint32_t, const std::vector<USER_RANK_SCORE_INFO>&) override { Add("OnLeaderboardRankRet"); }
    void OnGuildInfoUpdate(uint32_t id) override { Add("OnGuildInfoUpdate " + std::to_string(id)); }
    void OnGetGuildListRet(int, uint32_t, uint32_t, const char*, const std::vector<GUILD_BRIEF_INFO>&) override { Add("OnGetGuildListRet"); }
    void OnGetGuildDetailRet(int, const GUILD&, const std::map<_UserId, vkrn::User>&) override { Add("OnGetGuildDetailRet"); }
    void OnGetGuildApplicationCountRet(int, uint32_t) override { Add("OnGetGuildApplicationCountRet"); }
    void OnGetGuildApplicationsListRet(int, const std::vector<GUILD_APPLICATION_INFO>&) override { Add("OnGetGuildApplicationsListRet"); }
    void OnGuildNotify(int, const _UserId&, GUILD_OPERATE_TYPE, const _UserId&, int, int, const char*) override { Add("OnGuildNotify"); }
    void OnGuildInvitation(const std::vector<GuildInvitation>&) override { Add("OnGuildInvitation"); }
    void OnGuildAddMember(const vkrn::User&) override { Add("OnGuildAddMember"); }
    void OnCreateGuildRet(int) override { Add("OnCreateGuildRet"); }
    void OnSendFlowerRet(int) override { Add("OnSendFlowerRet"); }
    void OnSendFlowerMessage(const _UserId&, const char*, const _UserId&, const char*, uint32_t, uint32_t, uint32_t, const char*) override { Add("OnSendFlowerMessage"); }
    void OnQueryGameModeUserCountRet(int, const std::vector<GameModeUserCount>&) override { Add("OnQueryGameModeUserCountRet"); }
    void OnEnterGameModeRet(int, const GameInfo&, const ObjAttrs&) override { Add("OnEnterGameModeRet"); }
    void OnLeaveGameModeRet(int) override { Add("OnLeaveGameModeRet"); }
    void OnUpdateGameModeInfo(const GameInfo&, const std::vector<GameUserInfo>&, uint32_t, uint32_t) override { Add("OnUpdateGameModeInfo"); }
    void OnQuickPlayRet(int) override { Add("OnQuickPlayRet"); }
    void OnTeamInviteRet(int, const vkrn::User&) override { Add("OnTeamInviteRet"); }
    void OnTeamInviteReply(const vkrn::User&, bool, TEAM_INVITE_REPLY_REASON) override { Add("OnTeamInviteReply"); }
    void OnTeamInvite(const _UserId&, const char*, const GameInfo&) override { Add("OnTeamInvite"); }
    void OnTeamInviteReplyRet(int, const vkrn::User&, bool, const GameInfo&) override { Add("OnTeamInviteReplyRet"); }
    void OnLeaveTeamRet(int) override { Add("OnLeaveTeamRet"); }
    void OnTeamUpdate(const TeamInfo&) override { Add("OnTeamUpdate"); }
    void OnUserJoinTeam(const TeamMemberInfo&) override { Add("OnUserJoinTeam"); }
    void OnUserLeaveTeam(const vkrn::User&, MEMBER_LEAVE_REASON) override { Add("OnUserLeaveTeam"); }
    void OnChangeTeamLeaderRet(int) override { Add("OnChangeTeamLeaderRet"); }
    void OnTeamLeaderChanged(const vkrn::User&) override { Add("OnTeamLeaderChanged"); }
    void OnChangeGameModeRet(int) override { Add("OnChangeGameModeRet"); }
    void OnGameModeChanged(const GameInfo&) override { Add("OnGameModeChanged"); }
    void OnReadyInTeamRet(int) override { Add("OnReadyInTeamRet"); }
    void OnStartMatchingRet(int) override { Add("OnStartMatchingRet"); }
    void OnCancelMatchingRet(int) override { Add("OnCancelMatchingRet"); }
    void OnTeamMemberStatusChanged(const vkrn::User&, TEAM_MEMBER_STATUS) override { Add("OnTeamMemberStatusChanged"); }
    void OnTeamMatching(uint32_t) override { Add("OnTeamMatching"); }
    void OnTeamMatchResult(int, const std::vector<TeamInfo>&) override { Add("OnTeamMatchResult"); }
    void OnTeamCreateRoomResult(int, const RoomProperty&) override { Add("OnTeamCreateRoomResult"); }
    void OnUpdateCharacterData(const _UserId&, const ObjAttrs&, IStreamBuffer&) override { Add("OnUpdateCharacterData"); }
    void OnExistsUnfinishedGame(int, const GameInfo&, const std::vector<TeamInfo>&, const RoomProperty&) override { Add("OnExistsUnfinishedGame"); }
    void OnResumeUnfinishedGameResponse(int) override { Add("OnResumeUnfinishedGameResponse"); }
    void OnNotification(uint32_t, const ObjAttrs&) override { Add("OnNotification"); }

private:
    void Add(std::string line) { events.push_back(std::move(line)); }
};

} // namespace testkit
