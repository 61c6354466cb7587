/*
 * Turns callbacks into text, so that a test can check which callbacks arrived, in what order and
 * with which simple values. Each override passes its own name and its arguments, in declaration
 * order, to Record; the ArgText overloads render them, the entry joins the log, and an optional
 * hook then runs. Each recorder object inherits a log of its own, so the order of calls between
 * two recorders is not kept unless a hook collects it. Structured arguments leave just a
 * placeholder, which keeps the positions of the others stable.
 */
#pragma once
// Observers of the platform client that record every call (name and the
// arguments as text) for tests.
#include "vkrn_client/GameServerObserver.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"
#include "vkrn_client/KQVPlusObserver.h"
#include "vkrn_client/LobbyObserver.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace testkit {

// Holds text copies rather than references, so an entry stays readable after the callback's own
// arguments are gone.
struct ObserverCall {
    std::string name;
    // One entry per parameter, in declaration order, so args[2] is the parameter a2. Empty for a
    // callback without parameters.
    std::vector<std::string> args;
};

// Keeps a null pointer apart from an empty string: null gives "(null)", "" gives "". The check
// must come first, because building a std::string from null is undefined. Being a non-template,
// this overload also wins over the template below, which would turn a pointer into "{}".
inline std::string ArgText(const char* s) { return s ? s : "(null)"; }
// Copies the full length, including zero bytes inside the string. Without this overload the
// template would take strings and return "{}".
inline std::string ArgText(const std::string& s) { return s; }
// Makes ids comparable as plain text in a test. The template would otherwise be the better match
// and hide the id behind "{}".
inline std::string ArgText(const _UserId& u) { return u.c_str(); }
// Needed because std::to_string(true) would give "1": a bool is an arithmetic type, so the
// template would accept it.
inline std::string ArgText(bool b) { return b ? "true" : "false"; }
// Fallback for types without an overload above. The argument is taken by const reference, so
// packets, buffers and large containers are neither copied nor required to be copyable.
template <class T>
std::string ArgText(const T& v)
{
    // The branches are chosen at compile time, so std::to_string is not instantiated for a class
    // type. Enums go through long long because a scoped enum has no implicit conversion to a
    // number; an enumerator of value 3 becomes "3". An 8-bit integer is promoted to int, so 7
    // becomes "7" and not a control character. Everything else, a vector or a map for instance,
    // becomes "{}" whatever it holds.
    if constexpr (std::is_enum_v<T>)
        return std::to_string(static_cast<long long>(v));
    else if constexpr (std::is_arithmetic_v<T>)
        return std::to_string(v);
    else
        return "{}";
}

// The call log shared by the three recorders.
class CallLog {
public:
    // Oldest call first. Pointers and references to entries last only until the log grows or is
    // cleared.
    std::vector<ObserverCall> calls;
    // Runs after a call was recorded (a test can act from inside a callback).
    std::function<void(const ObserverCall&)> onCall;

    // Arguments are rendered here, at the time of the call, so a later change to the caller's
    // objects does not alter the entry. For example, Record("X", 5, true) stores the name "X" with
    // args {"5", "true"}.
    template <class... A>
    void Record(const char* name, const A&... args)
    {
        // The braces form an initializer list, which keeps the texts in argument order; an empty
        // pack gives an empty args vector.
        calls.push_back(ObserverCall{name, {ArgText(args)...}});
        // The hook runs after the push, so Count and Last already include the current call when it
        // looks at the log. The test for an empty hook is needed because invoking an empty
        // std::function throws. The hook receives a reference to the entry inside calls, so it
        // should read what it needs before doing anything that records again or clears the log.
        if (onCall)
            onCall(calls.back());
    }
    // Matches the whole name, case included; a name that was not recorded gives 0. With the log A,
    // B, A, Count("A") is 2.
    size_t Count(const std::string& name) const
    {
        size_t n = 0;
        // The comparison binds tighter than the addition, so each entry adds 1 or 0.
        for (const auto& c : calls)
            n += c.name == name;
        return n;
    }
    // The last call of that name, or null.
    const ObserverCall* Last(const std::string& name) const
    {
        // Walks from the newest entry back, so the first match is the latest call. With the log A,
        // B, A, Last("A") is the third entry.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name)
                return &*it;
        // A test must check for null before reading args. A non-null result points into calls, so
        // it must not be used after a further Record or a Clear.
        return nullptr;
    }
    // Returns a copy in call order with repeats kept, so a test can compare a whole sequence with
    // one expected list, and the result stays usable after Clear.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const auto& c : calls)
            out.push_back(c.name);
        return out;
    }
    // Drops the entries but leaves onCall installed, so a test can discard its setup phase and
    // keep its hook. Pointers obtained from Last become invalid.
    void Clear() { calls.clear(); }
};

// The name given to Record is a hand-written string that the compiler does not compare with the
// method, while tests look calls up by that string; renaming a callback means changing both. The
// override keyword covers the signature: a change in the base interface stops the build here
// rather than leaving a callback unrecorded.
class RecordingLobbyObserver : public vkrn::LobbyObserver, public CallLog {
public:
    void OnLobbyStartRet(int a0) override { Record("OnLobbyStartRet", a0); }
    void OnLobbyConnectionLost() override { Record("OnLobbyConnectionLost"); }
    void OnLobbyChangedNotify() override { Record("OnLobbyChangedNotify"); }
    void OnSetUserId(const _UserId& a0) override { Record("OnSetUserId", a0); }
    // Seven arguments: the result is args[0] and the user id args[2]. Any of the four C strings
    // may be null and then reads "(null)", so a test can tell a missing text from an empty one.
    void OnLobbyLoginRet(int a0, const char* a1, const _UserId& a2, const char* a3, const char* a4, const char* a5, uint32_t a6) override { Record("OnLobbyLoginRet", a0, a1, a2, a3, a4, a5, a6); }
    void OnLobbyRegisterRet(int a0, const _UserId& a1, const char* a2, const char* a3) override { Record("OnLobbyRegisterRet", a0, a1, a2, a3); }
    // The room list is recorded as "{}" whether it is empty or full. With a0 = 0, three rooms and
    // a2 = 7 the args are {"0", "{}", "7"}, so the list's size cannot be checked from the log.
    void OnLobbySearchRoomRet(int a0, const std::vector<RoomProperty>& a1, uint32_t a2) override { Record("OnLobbySearchRoomRet", a0, a1, a2); }
    void OnLobbySearchRoomByUserRet(int a0, const std::vector<UserLocation>& a1, uint32_t a2) override { Record("OnLobbySearchRoomByUserRet", a0, a1, a2); }
    void OnLobbyJoinRoomRet(int a0, const _UserId& a1, const RoomProperty& a2, const char* a3, uint16_t a4, const char* a5) override { Record("OnLobbyJoinRoomRet", a0, a1, a2, a3, a4, a5); }
    void OnLobbyLeaveRoomRet(int a0) override { Record("OnLobbyLeaveRoomRet", a0); }
    void OnLobbyLogoutRet(int a0) override { Record("OnLobbyLogoutRet", a0); }
    void OnLobbyKickout(int a0) override { Record("OnLobbyKickout", a0); }
    // The long list makes positions easy to miscount: the two strings are args[7] and args[8], and
    // the two 8-bit values args[9] and args[10] appear as decimal numbers.
    void OnLobbyRefreshUserInfoRet(int a0, uint32_t a1, const _UserId& a2, uint32_t a3, uint32_t a4, uint32_t a5, uint32_t a6, const char* a7, const char* a8, uint8_t a9, uint8_t a10, uint32_t a11) override { Record("OnLobbyRefreshUserInfoRet", a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11); }
    void OnLobbyChatMsg(int a0, MESSAGE_TYPE a1, uint32_t a2, uint32_t a3, const _UserId& a4, const char* a5, const _UserId& a6, const char* a7, const char* a8) override { Record("OnLobbyChatMsg", a0, a1, a2, a3, a4, a5, a6, a7, a8); }
    // Ten arguments, one more than OnInvite of the KQVPlus recorder, which has no counterpart of
    // a9. The first nine positions have the same types in both.
    void OnLobbyInvite(int a0, const _UserId& a1, const char* a2, uint32_t a3, const _UserId& a4, const char* a5, const RoomProperty& a6, const char* a7, INVITE_TYPE a8, uint32_t a9) override { Record("OnLobbyInvite", a0, a1, a2, a3, a4, a5, a6, a7, a8, a9); }
    // The final flag is args[6] and reads "true" or "false", not "1" or "0".
    void OnLobbyInviteReply(int a0, const _UserId& a1, const char* a2, const _UserId& a3, const char* a4, uint32_t a5, bool a6) override { Record("OnLobbyInviteReply", a0, a1, a2, a3, a4, a5, a6); }
    void OnLobbyRoomUpdated(uint32_t a0, uint32_t a1) override { Record("OnLobbyRoomUpdated", a0, a1); }
    void OnLobbyConfigUpdate(const char* a0) override { Record("OnLobbyConfigUpdate", a0); }
    void OnLobbyAddFriendRet(int a0, const FriendInfo_V3& a1, bool a2) override { Record("OnLobbyAddFriendRet", a0, a1, a2); }
    void OnLobbyDelFriendRet(int a0, const _UserId& a1, bool a2) override { Record("OnLobbyDelFriendRet", a0, a1, a2); }
    // Both lists become "{}", so the log proves that the callback came and with which result code,
    // but not which entries it carried.
    void OnLobbyGetFriendListRet(int a0, const std::vector<FriendInfo_V3>& a1, const std::vector<IgnoreInfo>& a2) override { Record("OnLobbyGetFriendListRet", a0, a1, a2); }
    void OnLobbyUpdateFriend(const FriendInfo_V3& a0, uint32_t a1) override { Record("OnLobbyUpdateFriend", a0, a1); }
    void OnLobbyAddFollower(const FriendInfo_V3& a0, bool a1) override { Record("OnLobbyAddFollower", a0, a1); }
    void OnLobbyGetGameNameListRet(int a0, const std::vector<GameProductInfo>& a1) override { Record("OnLobbyGetGameNameListRet", a0, a1); }
    void OnLobbyRecommendedFriends(const std::vector<UserInfo_V2>& a0) override { Record("OnLobbyRecommendedFriends", a0); }
    void OnLobbyGetUserInfoRet(const UserInfo_V2& a0) override { Record("OnLobbyGetUserInfoRet", a0); }
    void OnLobbyGetGuildInfoRet(const GUILD& a0) override { Record("OnLobbyGetGuildInfoRet", a0); }
    void OnLobbySendFlowerMessage(const _UserId& a0, const char* a1, const _UserId& a2, const char* a3, uint32_t a4, uint32_t a5, uint32_t a6, const char* a7) override { Record("OnLobbySendFlowerMessage", a0, a1, a2, a3, a4, a5, a6, a7); }
    // a4 is a std::string here and is copied as it is. The similar callback of the KQVPlus
    // recorder takes a C string in that position, where null is possible and reads "(null)".
    void OnLobbyUserLeaderboardScoreRet(int a0, uint32_t a1, uint32_t a2, const std::vector<USER_RANK_SCORE_INFO>& a3, const std::string& a4, bool a5) override { Record("OnLobbyUserLeaderboardScoreRet", a0, a1, a2, a3, a4, a5); }
    // Signedness shows in the text: a1 or a2 of -1 is recorded as "-1", while an a0 with all 32
    // bits set reads "4294967295".
    void OnLobbyUserLeaderboardRankChanged(uint32_t a0, int a1, int a2, bool a3, const std::string& a4) override { Record("OnLobbyUserLeaderboardRankChanged", a0, a1, a2, a3, a4); }
    void OnLobbyLeaderboardListRet(int a0, const std::string& a1, const std::vector<LEADERBOARD_CLASS>& a2, const std::vector<LEADERBOARD_VIEW>& a3) override { Record("OnLobbyLeaderboardListRet", a0, a1, a2, a3); }
    void OnLobbyLeaderboardRankRet(int a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, const std::vector<USER_RANK_SCORE_INFO>& a5) override { Record("OnLobbyLeaderboardRankRet", a0, a1, a2, a3, a4, a5); }
    void OnLobbyGuildListRet(int a0, uint32_t a1, uint32_t a2, const char* a3, const std::vector<GUILD_BRIEF_INFO>& a4) override { Record("OnLobbyGuildListRet", a0, a1, a2, a3, a4); }
    // The member map becomes "{}" like the vectors do, so neither the members nor their number can
    // be read from the entry.
    void OnLobbyGuildInfoRet(int a0, const GUILD& a1, const std::map<_UserId, GuildMemberInfo>& a2) override { Record("OnLobbyGuildInfoRet", a0, a1, a2); }
    void OnLobbyGuildApplicationCountRet(int a0, uint32_t a1) override { Record("OnLobbyGuildApplicationCountRet", a0, a1); }
    void OnLobbyGuildApplicationsListRet(int a0, const std::vector<GUILD_APPLICATION_INFO>& a1) override { Record("OnLobbyGuildApplicationsListRet", a0, a1); }
    void OnLobbyGuildInfo(const GUILD& a0, const std::map<_UserId, GuildMemberInfo>& a1) override { Record("OnLobbyGuildInfo", a0, a1); }
    // Seven arguments with two user ids, at args[1] and args[3], both as text; the trailing string
    // at args[6] may be "(null)".
    void OnLobbyGuildNotify(int a0, const _UserId& a1, GUILD_OPERATE_TYPE a2, const _UserId& a3, int a4, int a5, const char* a6) override { Record("OnLobbyGuildNotify", a0, a1, a2, a3, a4, a5, a6); }
    void OnLobbyGuildInvitation(const std::vector<GuildInvitation>& a0) override { Record("OnLobbyGuildInvitation", a0); }
    void OnLobbyGuildAddMember(const GuildMemberInfo& a0) override { Record("OnLobbyGuildAddMember", a0); }
    void OnLobbyUpdateUserInfo(const UserInfo_V2& a0, uint32_t a1) override { Record("OnLobbyUpdateUserInfo", a0, a1); }
    void OnLobbyUpdateFriendGuild(const std::vector<FriendGuildInfo>& a0) override { Record("OnLobbyUpdateFriendGuild", a0); }
    void OnLobbyGuildUpdateMember(const GUILD_MEMBER& a0) override { Record("OnLobbyGuildUpdateMember", a0); }
    void OnLobbySendFlowerRet(int a0) override { Record("OnLobbySendFlowerRet", a0); }
    void OnLobbyUpdateUserGameAttrs(const _UserId& a0, const ObjAttrArray& a1) override { Record("OnLobbyUpdateUserGameAttrs", a0, a1); }
    void OnLobbyNewMailNotify(const _UserId& a0, uint32_t a1) override { Record("OnLobbyNewMailNotify", a0, a1); }
    void OnLobbyQueryGameModeUserCountRet(int a0, const std::vector<GameModeUserCount>& a1) override { Record("OnLobbyQueryGameModeUserCountRet", a0, a1); }
    void OnLobbyEnterGameModeRet(int a0, const GameInfo& a1, const ObjAttrs& a2) override { Record("OnLobbyEnterGameModeRet", a0, a1, a2); }
    void OnLobbyLeaveGameModeRet(int a0) override { Record("OnLobbyLeaveGameModeRet", a0); }
    void OnLobbyUpdateGameModeInfo(const GameInfo& a0, const std::vector<GameUserInfo>& a1, uint32_t a2, uint32_t a3) override { Record("OnLobbyUpdateGameModeInfo", a0, a1, a2, a3); }
    void OnLobbyQuickPlayRet(int a0) override { Record("OnLobbyQuickPlayRet", a0); }
    void OnLobbyTeamInviteRet(int a0, const _UserId& a1) override { Record("OnLobbyTeamInviteRet", a0, a1); }
    // Two flags surround the reason: a1 is args[1] and a3 is args[3]. The KQVPlus recorder's
    // OnTeamInviteReply ends after the reason, so a check on args[3] works for this one alone.
    void OnLobbyTeamInviteReply(const TeamMemberInfo& a0, bool a1, TEAM_INVITE_REPLY_REASON a2, bool a3) override { Record("OnLobbyTeamInviteReply", a0, a1, a2, a3); }
    void OnLobbyTeamInvite(const _UserId& a0, const char* a1, const GameInfo& a2) override { Record("OnLobbyTeamInvite", a0, a1, a2); }
    void OnLobbyTeamInviteReplyRet(int a0, const _UserId& a1, bool a2, const GameInfo& a3) override { Record("OnLobbyTeamInviteReplyRet", a0, a1, a2, a3); }
    void OnLobbyLeaveTeamRet(int a0) override { Record("OnLobbyLeaveTeamRet", a0); }
    void OnLobbyTeamUpdate(const TeamInfo& a0) override { Record("OnLobbyTeamUpdate", a0); }
    void OnLobbyUserJoinTeam(const TeamMemberInfo& a0) override { Record("OnLobbyUserJoinTeam", a0); }
    void OnLobbyUserLeaveTeam(const _UserId& a0, MEMBER_LEAVE_REASON a1) override { Record("OnLobbyUserLeaveTeam", a0, a1); }
    void OnLobbyKickoutTeamMember(const _UserId& a0, const _UserId& a1) override { Record("OnLobbyKickoutTeamMember", a0, a1); }
    void OnLobbyChangeTeamLeaderRet(int a0) override { Record("OnLobbyChangeTeamLeaderRet", a0); }
    void OnLobbyTeamLeaderChanged(const _UserId& a0) override { Record("OnLobbyTeamLeaderChanged", a0); }
    void OnLobbyChangeGameModeRet(int a0) override { Record("OnLobbyChangeGameModeRet", a0); }
    void OnLobbyGameModeChanged(const GameInfo& a0) override { Record("OnLobbyGameModeChanged", a0); }
    void OnLobbyReadyInTeamRet(int a0) override { Record("OnLobbyReadyInTeamRet", a0); }
    void OnLobbyStartMatchingRet(int a0) override { Record("OnLobbyStartMatchingRet", a0); }
    void OnLobbyCancelMatchingRet(int a0) override { Record("OnLobbyCancelMatchingRet", a0); }
    void OnLobbyTeamMemberStatusChanged(const _UserId& a0, TEAM_MEMBER_STATUS a1) override { Record("OnLobbyTeamMemberStatusChanged", a0, a1); }
    void OnLobbyTeamMatching(uint32_t a0) override { Record("OnLobbyTeamMatching", a0); }
    void OnLobbyTeamMatchResult(int a0, const std::vector<TeamInfo>& a1) override { Record("OnLobbyTeamMatchResult", a0, a1); }
    void OnLobbyTeamCreateRoomResult(int a0, const RoomProperty& a1) override { Record("OnLobbyTeamCreateRoomResult", a0, a1); }
    // The buffer arrives by non-const reference but is not read: the fallback ArgText ignores its
    // value, so recording does not consume anything from it.
    void OnLobbyUpdateCharacterData(const _UserId& a0, const ObjAttrs& a1, IStreamBuffer& a2) override { Record("OnLobbyUpdateCharacterData", a0, a1, a2); }
    void OnLobbyExistsUnfinishedGame(int a0, const GameInfo& a1, const std::vector<TeamInfo>& a2, const RoomProperty& a3) override { Record("OnLobbyExistsUnfinishedGame", a0, a1, a2, a3); }
    void OnLobbyResumeUnfinishedGameResponse(int a0) override { Record("OnLobbyResumeUnfinishedGameResponse", a0); }
    // Just logs the request and supplies nothing in return. A test that wants a reaction has to
    // act from onCall or after finding the entry.
    void OnLobbyQueryTeamInfoRequest() override { Record("OnLobbyQueryTeamInfoRequest"); }
    // Four arguments, with the user id first; OnNotification of the KQVPlus recorder has two and
    // starts with a number, so the positions do not carry over.
    void OnLobbyNotification(const _UserId& a0, uint32_t a1, uint32_t a2, const ObjAttrs& a3) override { Record("OnLobbyNotification", a0, a1, a2, a3); }
};

// Uses the same logging as the lobby recorder but in a log of its own, so clearing or counting
// here does not affect the other recorders.
class RecordingGameServerObserver : public vkrn::GameServerObserver, public CallLog {
public:
    void OnGSConnectionLost() override { Record("OnGSConnectionLost"); }
    // The result code is args[0], the four unsigned values follow as args[1] to args[4], and the
    // role comes last as args[5].
    void OnGSJoinRoomRet(int a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, USER_ROLE a5) override { Record("OnGSJoinRoomRet", a0, a1, a2, a3, a4, a5); }
    void OnGSUserJoinRoom(uint32_t a0, const RoomUserInfo& a1) override { Record("OnGSUserJoinRoom", a0, a1); }
    void OnGSUserLeaveRoom(uint32_t a0, const _UserId& a1, USER_ROLE a2) override { Record("OnGSUserLeaveRoom", a0, a1, a2); }
    // Records the packet as "{}" without reading from it, then answers 0 each time. A test that
    // needs another answer has to override this method in a derived class.
    int OnProcessPlayPacket(INetPacket& a0) override { Record("OnProcessPlayPacket", a0); return 0; }
    void OnUpdateUserInfo(const _UserId& a0, uint32_t a1, uint32_t a2, uint32_t a3, const char* a4) override { Record("OnUpdateUserInfo", a0, a1, a2, a3, a4); }
    // The KQVPlus recorder logs a callback under this same name with the same arguments; which
    // layer reported it is known from the recorder whose log holds the entry.
    void OnAddGood(const _UserId& a0, const _UserId& a1) override { Record("OnAddGood", a0, a1); }
    void OnGSChatMsg(int a0, MESSAGE_TYPE a1, uint32_t a2, const _UserId& a3, const char* a4, const _UserId& a5, const char* a6, const char* a7) override { Record("OnGSChatMsg", a0, a1, a2, a3, a4, a5, a6, a7); }
    void OnGSCreateGuildRet(int a0) override { Record("OnGSCreateGuildRet", a0); }
};

// Differs from the other two recorders in having an answer that the test can set, used by
// OnRegister. Users passed as vkrn::User are logged as "{}", whereas a _UserId keeps its text, so
// callbacks of this class often identify a user less exactly than the lobby ones.
class RecordingKQVPlusObserver : public KQVPlusObserver, public CallLog {
public:
    // What OnRegister answers.
    bool registerAnswer = true;
    void OnConnectionLost(int a0) override { Record("OnConnectionLost", a0); }
    void OnLoginRet(int a0) override { Record("OnLoginRet", a0); }
    // The answer is read after Record returns, so an onCall hook may still change registerAnswer
    // for the very call being recorded.
    bool OnRegister() override { Record("OnRegister"); return registerAnswer; }
    void OnSearchRoomRet(int a0, const std::vector<RoomProperty>& a1, uint32_t a2) override { Record("OnSearchRoomRet", a0, a1, a2); }
    void OnSearchRoomByUserRet(int a0, const std::vector<UserLocation>& a1, uint32_t a2) override { Record("OnSearchRoomByUserRet", a0, a1, a2); }
    void OnJoinRoomRet(int a0, uint32_t a1, USER_ROLE a2) override { Record("OnJoinRoomRet", a0, a1, a2); }
    void OnLeaveRoomRet(int a0) override { Record("OnLeaveRoomRet", a0); }
    void OnLogoutRet(int a0) override { Record("OnLogoutRet", a0); }
    void OnKickout(int a0) override { Record("OnKickout", a0); }
    // The user becomes "{}", so args[1], the role, is the part worth comparing; who joined has to
    // be checked through some other state.
    void OnUserJoinRoom(const vkrn::User& a0, USER_ROLE a1) override { Record("OnUserJoinRoom", a0, a1); }
    void OnUserLeaveRoom(const vkrn::User& a0, USER_ROLE a1) override { Record("OnUserLeaveRoom", a0, a1); }
    void OnAddGood(const _UserId& a0, const _UserId& a1) override { Record("OnAddGood", a0, a1); }
    // a1 is copied with its full length, so binary content with zero bytes survives, while a0 ends
    // at its first zero byte.
    void OnUserPortraitLoaded(const char* a0, const std::string& a1) override { Record("OnUserPortraitLoaded", a0, a1); }
    void OnChatMsg(int a0, MESSAGE_TYPE a1, uint32_t a2, uint32_t a3, const _UserId& a4, const char* a5, const _UserId& a6, const char* a7, const char* a8) override { Record("OnChatMsg", a0, a1, a2, a3, a4, a5, a6, a7, a8); }
    void OnSysMsg(MESSAGE_TYPE a0, const _UserId& a1, const char* a2, const char* a3) override { Record("OnSysMsg", a0, a1, a2, a3); }
    void OnConfigUpdate(const char* a0) override { Record("OnConfigUpdate", a0); }
    void OnAddFriendRet(int a0, const vkrn::User& a1, bool a2) override { Record("OnAddFriendRet", a0, a1, a2); }
    // Here the deleted friend is a _UserId and readable at args[1]; in OnAddFriendRet the friend
    // is a vkrn::User and args[1] is "{}".
    void OnDelFriendRet(int a0, const _UserId& a1, const char* a2, bool a3) override { Record("OnDelFriendRet", a0, a1, a2, a3); }
    void OnInvite(int a0, const _UserId& a1, const char* a2, uint32_t a3, const _UserId& a4, const char* a5, const RoomProperty& a6, const char* a7, INVITE_TYPE a8) override { Record("OnInvite", a0, a1, a2, a3, a4, a5, a6, a7, a8); }
    void OnInviteReply(int a0, const _UserId& a1, const char* a2, const _UserId& a3, const char* a4, uint32_t a5, bool a6) override { Record("OnInviteReply", a0, a1, a2, a3, a4, a5, a6); }
    void OnFriendOnline(const _UserId& a0, const char* a1) override { Record("OnFriendOnline", a0, a1); }
    void OnFriendOffline(const _UserId& a0, const char* a1) override { Record("OnFriendOffline", a0, a1); }
    void OnUserInfoUpdate(const _UserId& a0) override { Record("OnUserInfoUpdate", a0); }
    // a1 comes by reference but is stored as text at once, so the entry keeps the number it had
    // during the call.
    void OnUserAttrUpdate(const _UserId& a0, const uint32_t& a1, const ObjAttrValue& a2, const ObjAttrValue& a3) override { Record("OnUserAttrUpdate", a0, a1, a2, a3); }
    void OnUpdateUserCurrency(const _UserId& a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4) override { Record("OnUpdateUserCurrency", a0, a1, a2, a3, a4); }
    void OnUserFriendsInfoUpdate() override { Record("OnUserFriendsInfoUpdate"); }
    void OnAddFollowerNotify(const FriendInfo_V3& a0, bool a1) override { Record("OnAddFollowerNotify", a0, a1); }
    void OnRecommendedFriends(const std::vector<UserInfo_V2>& a0) override { Record("OnRecommendedFriends", a0); }
    void OnNewMailNotify(const _UserId& a0, uint32_t a1) override { Record("OnNewMailNotify", a0, a1); }
    void OnUserLeaderboardScoreRet(int a0, uint32_t a1, uint32_t a2, const std::vector<USER_RANK_SCORE_INFO>& a3, const char* a4, bool a5) override { Record("OnUserLeaderboardScoreRet", a0, a1, a2, a3, a4, a5); }
    // The name differs from the next callback's in one word and the arguments have the same types.
    // Count and Last compare whole names, so the two are not mixed up.
    void OnTeamLeaderboardScoreRankChanged(uint32_t a0, int a1, int a2, const char* a3) override { Record("OnTeamLeaderboardScoreRankChanged", a0, a1, a2, a3); }
    void OnUserLeaderboardScoreRankChanged(uint32_t a0, int a1, int a2, const char* a3) override { Record("OnUserLeaderboardScoreRankChanged", a0, a1, a2, a3); }
    void OnLeaderboardListRet(int a0, const std::string& a1, const std::vector<LEADERBOARD_CLASS>& a2, const std::vector<LEADERBOARD_VIEW>& a3) override { Record("OnLeaderboardListRet", a0, a1, a2, a3); }
    void OnLeaderboardRankRet(int a0, uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, const std::vector<USER_RANK_SCORE_INFO>& a5) override { Record("OnLeaderboardRankRet", a0, a1, a2, a3, a4, a5); }
    void OnGuildInfoUpdate(uint32_t a0) override { Record("OnGuildInfoUpdate", a0); }
    void OnGetGuildListRet(int a0, uint32_t a1, uint32_t a2, const char* a3, const std::vector<GUILD_BRIEF_INFO>& a4) override { Record("OnGetGuildListRet", a0, a1, a2, a3, a4); }
    // Result code at args[0]; the member map at args[2] is a placeholder, even when the map is
    // empty.
    void OnGetGuildDetailRet(int a0, const GUILD& a1, const std::map<_UserId, vkrn::User>& a2) override { Record("OnGetGuildDetailRet", a0, a1, a2); }
    void OnGetGuildApplicationCountRet(int a0, uint32_t a1) override { Record("OnGetGuildApplicationCountRet", a0, a1); }
    void OnGetGuildApplicationsListRet(int a0, const std::vector<GUILD_APPLICATION_INFO>& a1) override { Record("OnGetGuildApplicationsListRet", a0, a1); }
    void OnGuildNotify(int a0, const _UserId& a1, GUILD_OPERATE_TYPE a2, const _UserId& a3, int a4, int a5, const char* a6) override { Record("OnGuildNotify", a0, a1, a2, a3, a4, a5, a6); }
    void OnGuildInvitation(const std::vector<GuildInvitation>& a0) override { Record("OnGuildInvitation", a0); }
    void OnGuildAddMember(const vkrn::User& a0) override { Record("OnGuildAddMember", a0); }
    void OnCreateGuildRet(int a0) override { Record("OnCreateGuildRet", a0); }
    void OnSendFlowerRet(int a0) override { Record("OnSendFlowerRet", a0); }
    // Eight arguments: the ids are args[0] and args[2], each followed by a C string, then three
    // numbers at args[4] to args[6] and a closing string.
    void OnSendFlowerMessage(const _UserId& a0, const char* a1, const _UserId& a2, const char* a3, uint32_t a4, uint32_t a5, uint32_t a6, const char* a7) override { Record("OnSendFlowerMessage", a0, a1, a2, a3, a4, a5, a6, a7); }
    void OnQueryGameModeUserCountRet(int a0, const std::vector<GameModeUserCount>& a1) override { Record("OnQueryGameModeUserCountRet", a0, a1); }
    void OnEnterGameModeRet(int a0, const GameInfo& a1, const ObjAttrs& a2) override { Record("OnEnterGameModeRet", a0, a1, a2); }
    void OnLeaveGameModeRet(int a0) override { Record("OnLeaveGameModeRet", a0); }
    void OnUpdateGameModeInfo(const GameInfo& a0, const std::vector<GameUserInfo>& a1, uint32_t a2, uint32_t a3) override { Record("OnUpdateGameModeInfo", a0, a1, a2, a3); }
    void OnQuickPlayRet(int a0) override { Record("OnQuickPlayRet", a0); }
    void OnTeamInviteRet(int a0, const vkrn::User& a1) override { Record("OnTeamInviteRet", a0, a1); }
    void OnTeamInviteReply(const vkrn::User& a0, bool a1, TEAM_INVITE_REPLY_REASON a2) override { Record("OnTeamInviteReply", a0, a1, a2); }
    void OnTeamInvite(const _UserId& a0, const char* a1, const GameInfo& a2) override { Record("OnTeamInvite", a0, a1, a2); }
    void OnTeamInviteReplyRet(int a0, const vkrn::User& a1, bool a2, const GameInfo& a3) override { Record("OnTeamInviteReplyRet", a0, a1, a2, a3); }
    void OnLeaveTeamRet(int a0) override { Record("OnLeaveTeamRet", a0); }
    void OnTeamUpdate(const TeamInfo& a0) override { Record("OnTeamUpdate", a0); }
    void OnUserJoinTeam(const TeamMemberInfo& a0) override { Record("OnUserJoinTeam", a0); }
    void OnUserLeaveTeam(const vkrn::User& a0, MEMBER_LEAVE_REASON a1) override { Record("OnUserLeaveTeam", a0, a1); }
    void OnChangeTeamLeaderRet(int a0) override { Record("OnChangeTeamLeaderRet", a0); }
    void OnTeamLeaderChanged(const vkrn::User& a0) override { Record("OnTeamLeaderChanged", a0); }
    void OnChangeGameModeRet(int a0) override { Record("OnChangeGameModeRet", a0); }
    void OnGameModeChanged(const GameInfo& a0) override { Record("OnGameModeChanged", a0); }
    void OnReadyInTeamRet(int a0) override { Record("OnReadyInTeamRet", a0); }
    void OnStartMatchingRet(int a0) override { Record("OnStartMatchingRet", a0); }
    void OnCancelMatchingRet(int a0) override { Record("OnCancelMatchingRet", a0); }
    void OnTeamMemberStatusChanged(const vkrn::User& a0, TEAM_MEMBER_STATUS a1) override { Record("OnTeamMemberStatusChanged", a0, a1); }
    void OnTeamMatching(uint32_t a0) override { Record("OnTeamMatching", a0); }
    void OnTeamMatchResult(int a0, const std::vector<TeamInfo>& a1) override { Record("OnTeamMatchResult", a0, a1); }
    void OnTeamCreateRoomResult(int a0, const RoomProperty& a1) override { Record("OnTeamCreateRoomResult", a0, a1); }
    // As with the lobby counterpart, the stream is left unread, so an onCall hook or the caller
    // finds it in the state in which it arrived.
    void OnUpdateCharacterData(const _UserId& a0, const ObjAttrs& a1, IStreamBuffer& a2) override { Record("OnUpdateCharacterData", a0, a1, a2); }
    void OnExistsUnfinishedGame(int a0, const GameInfo& a1, const std::vector<TeamInfo>& a2, const RoomProperty& a3) override { Record("OnExistsUnfinishedGame", a0, a1, a2, a3); }
    void OnResumeUnfinishedGameResponse(int a0) override { Record("OnResumeUnfinishedGameResponse", a0); }
    void OnNotification(uint32_t a0, const ObjAttrs& a1) override { Record("OnNotification", a0, a1); }
    // Answers 0 whatever the packet holds, and does not read from it. The entry's single argument
    // is "{}", so a test can count packets but not tell them apart.
    int OnHandlePlayPacket(INetPacket& a0) override { Record("OnHandlePlayPacket", a0); return 0; }
};

} // namespace testkit
