/*
 * Pins the virtual-table layout of three observer interfaces and checks some of their default
 * bodies and the recording test doubles. SlotOf reads a slot number out of a pointer to a virtual
 * member function; kSlots stores it beside the expected number, and two tests walk that table, one
 * comparing slots and one counting rows per interface. The remaining tests call observers directly
 * or through base pointers: the plain interfaces must ignore what they are given, the recorders
 * must keep names and arguments. Slots follow declaration order, so moving an operation in its
 * interface shows up here.
 */
#include "support/RecordingObservers.h"

#include "base/network/NetPacket.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// Slot of a virtual member function in its class's table (Itanium C++ ABI:
// the pointer holds 1 + the slot's byte offset).
template <class F>
long SlotOf(F f)
{
    // The Itanium ABI represents a pointer to member function as two pointer-sized words, the
    // function part and the adjustment to `this`. Where the representation has another size, the
    // build stops here instead of decoding meaningless bytes.
    static_assert(sizeof(F) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    // C++ has no cast from a member pointer to an integer, and reading it through a pointer to
    // another type would break the aliasing rules, so the bytes are copied. Only words[0] is used
    // afterwards; the `this` adjustment in words[1] says nothing about the slot.
    std::memcpy(words, &f, sizeof(words));
    // A slot's byte offset is a multiple of the pointer size, so adding 1 makes the word odd,
    // while a non-virtual function is represented by its address, which is even. This relies on
    // the ABI variant that keeps the virtual mark in the first word, as on x86-64; the ARM
    // variants keep it in the second.
    if ((words[0] & 1) == 0)
        return -1; // not virtual
    // Taking off the 1 leaves the byte offset, and dividing by the pointer size gives the index.
    // With 8-byte pointers a word of 17 gives (17 - 1) / 8 = 2, the first slot after the two
    // destructors. sizeof is unsigned, so the cast keeps the division signed.
    return static_cast<long>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// One line of the table. The operations have differing member-pointer types, which one array could
// not hold, so SlotOf runs while the row is built and just its number is kept. The operation's
// name must not be overloaded: with a second overload F could not be deduced and the row would not
// compile.
struct SlotRow {
    // Printed when a slot is wrong, and also the key by which the counting test assigns a row to
    // its interface. The part up to "::" must therefore be spelled exactly like the prefixes
    // there, without the vkrn namespace.
    const char* name;
    // The slot the compiler really gave the operation, or -1 if it is not virtual.
    long slot;
    // A fixed number that does not follow the headers. Numbering starts again at 2 for each
    // interface and rises by one per row, to 77 for LobbyObserver, 10 for GameServerObserver and
    // 75 for KQVPlusObserver.
    long expected;
};

// Two destructor slots come first in each interface.
const SlotRow kSlots[] = {
    {"LobbyObserver::OnLobbyStartRet", SlotOf(&vkrn::LobbyObserver::OnLobbyStartRet), 2},
    {"LobbyObserver::OnLobbyConnectionLost", SlotOf(&vkrn::LobbyObserver::OnLobbyConnectionLost), 3},
    {"LobbyObserver::OnLobbyChangedNotify", SlotOf(&vkrn::LobbyObserver::OnLobbyChangedNotify), 4},
    {"LobbyObserver::OnSetUserId", SlotOf(&vkrn::LobbyObserver::OnSetUserId), 5},
    {"LobbyObserver::OnLobbyLoginRet", SlotOf(&vkrn::LobbyObserver::OnLobbyLoginRet), 6},
    {"LobbyObserver::OnLobbyRegisterRet", SlotOf(&vkrn::LobbyObserver::OnLobbyRegisterRet), 7},
    {"LobbyObserver::OnLobbySearchRoomRet", SlotOf(&vkrn::LobbyObserver::OnLobbySearchRoomRet), 8},
    {"LobbyObserver::OnLobbySearchRoomByUserRet", SlotOf(&vkrn::LobbyObserver::OnLobbySearchRoomByUserRet), 9},
    {"LobbyObserver::OnLobbyJoinRoomRet", SlotOf(&vkrn::LobbyObserver::OnLobbyJoinRoomRet), 10},
    {"LobbyObserver::OnLobbyLeaveRoomRet", SlotOf(&vkrn::LobbyObserver::OnLobbyLeaveRoomRet), 11},
    {"LobbyObserver::OnLobbyLogoutRet", SlotOf(&vkrn::LobbyObserver::OnLobbyLogoutRet), 12},
    {"LobbyObserver::OnLobbyKickout", SlotOf(&vkrn::LobbyObserver::OnLobbyKickout), 13},
    {"LobbyObserver::OnLobbyRefreshUserInfoRet", SlotOf(&vkrn::LobbyObserver::OnLobbyRefreshUserInfoRet), 14},
    {"LobbyObserver::OnLobbyChatMsg", SlotOf(&vkrn::LobbyObserver::OnLobbyChatMsg), 15},
    {"LobbyObserver::OnLobbyInvite", SlotOf(&vkrn::LobbyObserver::OnLobbyInvite), 16},
    {"LobbyObserver::OnLobbyInviteReply", SlotOf(&vkrn::LobbyObserver::OnLobbyInviteReply), 17},
    {"LobbyObserver::OnLobbyRoomUpdated", SlotOf(&vkrn::LobbyObserver::OnLobbyRoomUpdated), 18},
    {"LobbyObserver::OnLobbyConfigUpdate", SlotOf(&vkrn::LobbyObserver::OnLobbyConfigUpdate), 19},
    {"LobbyObserver::OnLobbyAddFriendRet", SlotOf(&vkrn::LobbyObserver::OnLobbyAddFriendRet), 20},
    {"LobbyObserver::OnLobbyDelFriendRet", SlotOf(&vkrn::LobbyObserver::OnLobbyDelFriendRet), 21},
    {"LobbyObserver::OnLobbyGetFriendListRet", SlotOf(&vkrn::LobbyObserver::OnLobbyGetFriendListRet), 22},
    {"LobbyObserver::OnLobbyUpdateFriend", SlotOf(&vkrn::LobbyObserver::OnLobbyUpdateFriend), 23},
    {"LobbyObserver::OnLobbyAddFollower", SlotOf(&vkrn::LobbyObserver::OnLobbyAddFollower), 24},
    {"LobbyObserver::OnLobbyGetGameNameListRet", SlotOf(&vkrn::LobbyObserver::OnLobbyGetGameNameListRet), 25},
    {"LobbyObserver::OnLobbyRecommendedFriends", SlotOf(&vkrn::LobbyObserver::OnLobbyRecommendedFriends), 26},
    {"LobbyObserver::OnLobbyGetUserInfoRet", SlotOf(&vkrn::LobbyObserver::OnLobbyGetUserInfoRet), 27},
    {"LobbyObserver::OnLobbyGetGuildInfoRet", SlotOf(&vkrn::LobbyObserver::OnLobbyGetGuildInfoRet), 28},
    {"LobbyObserver::OnLobbySendFlowerMessage", SlotOf(&vkrn::LobbyObserver::OnLobbySendFlowerMessage), 29},
    {"LobbyObserver::OnLobbyUserLeaderboardScoreRet", SlotOf(&vkrn::LobbyObserver::OnLobbyUserLeaderboardScoreRet), 30},
    {"LobbyObserver::OnLobbyUserLeaderboardRankChanged", SlotOf(&vkrn::LobbyObserver::OnLobbyUserLeaderboardRankChanged), 31},
    {"LobbyObserver::OnLobbyLeaderboardListRet", SlotOf(&vkrn::LobbyObserver::OnLobbyLeaderboardListRet), 32},
    {"LobbyObserver::OnLobbyLeaderboardRankRet", SlotOf(&vkrn::LobbyObserver::OnLobbyLeaderboardRankRet), 33},
    {"LobbyObserver::OnLobbyGuildListRet", SlotOf(&vkrn::LobbyObserver::OnLobbyGuildListRet), 34},
    {"LobbyObserver::OnLobbyGuildInfoRet", SlotOf(&vkrn::LobbyObserver::OnLobbyGuildInfoRet), 35},
    {"LobbyObserver::OnLobbyGuildApplicationCountRet", SlotOf(&vkrn::LobbyObserver::OnLobbyGuildApplicationCountRet), 36},
    {"LobbyObserver::OnLobbyGuildApplicationsListRet", SlotOf(&vkrn::LobbyObserver::OnLobbyGuildApplicationsListRet), 37},
    {"LobbyObserver::OnLobbyGuildInfo", SlotOf(&vkrn::LobbyObserver::OnLobbyGuildInfo), 38},
    {"LobbyObserver::OnLobbyGuildNotify", SlotOf(&vkrn::LobbyObserver::OnLobbyGuildNotify), 39},
    {"LobbyObserver::OnLobbyGuildInvitation", SlotOf(&vkrn::LobbyObserver::OnLobbyGuildInvitation), 40},
    {"LobbyObserver::OnLobbyGuildAddMember", SlotOf(&vkrn::LobbyObserver::OnLobbyGuildAddMember), 41},
    {"LobbyObserver::OnLobbyUpdateUserInfo", SlotOf(&vkrn::LobbyObserver::OnLobbyUpdateUserInfo), 42},
    {"LobbyObserver::OnLobbyUpdateFriendGuild", SlotOf(&vkrn::LobbyObserver::OnLobbyUpdateFriendGuild), 43},
    {"LobbyObserver::OnLobbyGuildUpdateMember", SlotOf(&vkrn::LobbyObserver::OnLobbyGuildUpdateMember), 44},
    {"LobbyObserver::OnLobbySendFlowerRet", SlotOf(&vkrn::LobbyObserver::OnLobbySendFlowerRet), 45},
    {"LobbyObserver::OnLobbyUpdateUserGameAttrs", SlotOf(&vkrn::LobbyObserver::OnLobbyUpdateUserGameAttrs), 46},
    {"LobbyObserver::OnLobbyNewMailNotify", SlotOf(&vkrn::LobbyObserver::OnLobbyNewMailNotify), 47},
    {"LobbyObserver::OnLobbyQueryGameModeUserCountRet", SlotOf(&vkrn::LobbyObserver::OnLobbyQueryGameModeUserCountRet), 48},
    {"LobbyObserver::OnLobbyEnterGameModeRet", SlotOf(&vkrn::LobbyObserver::OnLobbyEnterGameModeRet), 49},
    {"LobbyObserver::OnLobbyLeaveGameModeRet", SlotOf(&vkrn::LobbyObserver::OnLobbyLeaveGameModeRet), 50},
    {"LobbyObserver::OnLobbyUpdateGameModeInfo", SlotOf(&vkrn::LobbyObserver::OnLobbyUpdateGameModeInfo), 51},
    {"LobbyObserver::OnLobbyQuickPlayRet", SlotOf(&vkrn::LobbyObserver::OnLobbyQuickPlayRet), 52},
    {"LobbyObserver::OnLobbyTeamInviteRet", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamInviteRet), 53},
    {"LobbyObserver::OnLobbyTeamInviteReply", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamInviteReply), 54},
    {"LobbyObserver::OnLobbyTeamInvite", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamInvite), 55},
    {"LobbyObserver::OnLobbyTeamInviteReplyRet", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamInviteReplyRet), 56},
    {"LobbyObserver::OnLobbyLeaveTeamRet", SlotOf(&vkrn::LobbyObserver::OnLobbyLeaveTeamRet), 57},
    {"LobbyObserver::OnLobbyTeamUpdate", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamUpdate), 58},
    {"LobbyObserver::OnLobbyUserJoinTeam", SlotOf(&vkrn::LobbyObserver::OnLobbyUserJoinTeam), 59},
    {"LobbyObserver::OnLobbyUserLeaveTeam", SlotOf(&vkrn::LobbyObserver::OnLobbyUserLeaveTeam), 60},
    {"LobbyObserver::OnLobbyKickoutTeamMember", SlotOf(&vkrn::LobbyObserver::OnLobbyKickoutTeamMember), 61},
    {"LobbyObserver::OnLobbyChangeTeamLeaderRet", SlotOf(&vkrn::LobbyObserver::OnLobbyChangeTeamLeaderRet), 62},
    {"LobbyObserver::OnLobbyTeamLeaderChanged", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamLeaderChanged), 63},
    {"LobbyObserver::OnLobbyChangeGameModeRet", SlotOf(&vkrn::LobbyObserver::OnLobbyChangeGameModeRet), 64},
    {"LobbyObserver::OnLobbyGameModeChanged", SlotOf(&vkrn::LobbyObserver::OnLobbyGameModeChanged), 65},
    {"LobbyObserver::OnLobbyReadyInTeamRet", SlotOf(&vkrn::LobbyObserver::OnLobbyReadyInTeamRet), 66},
    {"LobbyObserver::OnLobbyStartMatchingRet", SlotOf(&vkrn::LobbyObserver::OnLobbyStartMatchingRet), 67},
    {"LobbyObserver::OnLobbyCancelMatchingRet", SlotOf(&vkrn::LobbyObserver::OnLobbyCancelMatchingRet), 68},
    {"LobbyObserver::OnLobbyTeamMemberStatusChanged", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamMemberStatusChanged), 69},
    {"LobbyObserver::OnLobbyTeamMatching", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamMatching), 70},
    {"LobbyObserver::OnLobbyTeamMatchResult", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamMatchResult), 71},
    {"LobbyObserver::OnLobbyTeamCreateRoomResult", SlotOf(&vkrn::LobbyObserver::OnLobbyTeamCreateRoomResult), 72},
    {"LobbyObserver::OnLobbyUpdateCharacterData", SlotOf(&vkrn::LobbyObserver::OnLobbyUpdateCharacterData), 73},
    {"LobbyObserver::OnLobbyExistsUnfinishedGame", SlotOf(&vkrn::LobbyObserver::OnLobbyExistsUnfinishedGame), 74},
    {"LobbyObserver::OnLobbyResumeUnfinishedGameResponse", SlotOf(&vkrn::LobbyObserver::OnLobbyResumeUnfinishedGameResponse), 75},
    {"LobbyObserver::OnLobbyQueryTeamInfoRequest", SlotOf(&vkrn::LobbyObserver::OnLobbyQueryTeamInfoRequest), 76},
    {"LobbyObserver::OnLobbyNotification", SlotOf(&vkrn::LobbyObserver::OnLobbyNotification), 77},
    {"GameServerObserver::OnGSConnectionLost", SlotOf(&vkrn::GameServerObserver::OnGSConnectionLost), 2},
    {"GameServerObserver::OnGSJoinRoomRet", SlotOf(&vkrn::GameServerObserver::OnGSJoinRoomRet), 3},
    {"GameServerObserver::OnGSUserJoinRoom", SlotOf(&vkrn::GameServerObserver::OnGSUserJoinRoom), 4},
    {"GameServerObserver::OnGSUserLeaveRoom", SlotOf(&vkrn::GameServerObserver::OnGSUserLeaveRoom), 5},
    {"GameServerObserver::OnProcessPlayPacket", SlotOf(&vkrn::GameServerObserver::OnProcessPlayPacket), 6},
    {"GameServerObserver::OnUpdateUserInfo", SlotOf(&vkrn::GameServerObserver::OnUpdateUserInfo), 7},
    {"GameServerObserver::OnAddGood", SlotOf(&vkrn::GameServerObserver::OnAddGood), 8},
    {"GameServerObserver::OnGSChatMsg", SlotOf(&vkrn::GameServerObserver::OnGSChatMsg), 9},
    {"GameServerObserver::OnGSCreateGuildRet", SlotOf(&vkrn::GameServerObserver::OnGSCreateGuildRet), 10},
    {"KQVPlusObserver::OnConnectionLost", SlotOf(&KQVPlusObserver::OnConnectionLost), 2},
    {"KQVPlusObserver::OnLoginRet", SlotOf(&KQVPlusObserver::OnLoginRet), 3},
    {"KQVPlusObserver::OnRegister", SlotOf(&KQVPlusObserver::OnRegister), 4},
    {"KQVPlusObserver::OnSearchRoomRet", SlotOf(&KQVPlusObserver::OnSearchRoomRet), 5},
    {"KQVPlusObserver::OnSearchRoomByUserRet", SlotOf(&KQVPlusObserver::OnSearchRoomByUserRet), 6},
    {"KQVPlusObserver::OnJoinRoomRet", SlotOf(&KQVPlusObserver::OnJoinRoomRet), 7},
    {"KQVPlusObserver::OnLeaveRoomRet", SlotOf(&KQVPlusObserver::OnLeaveRoomRet), 8},
    {"KQVPlusObserver::OnLogoutRet", SlotOf(&KQVPlusObserver::OnLogoutRet), 9},
    {"KQVPlusObserver::OnKickout", SlotOf(&KQVPlusObserver::OnKickout), 10},
    {"KQVPlusObserver::OnUserJoinRoom", SlotOf(&KQVPlusObserver::OnUserJoinRoom), 11},
    {"KQVPlusObserver::OnUserLeaveRoom", SlotOf(&KQVPlusObserver::OnUserLeaveRoom), 12},
    {"KQVPlusObserver::OnAddGood", SlotOf(&KQVPlusObserver::OnAddGood), 13},
    {"KQVPlusObserver::OnUserPortraitLoaded", SlotOf(&KQVPlusObserver::OnUserPortraitLoaded), 14},
    {"KQVPlusObserver::OnChatMsg", SlotOf(&KQVPlusObserver::OnChatMsg), 15},
    {"KQVPlusObserver::OnSysMsg", SlotOf(&KQVPlusObserver::OnSysMsg), 16},
    {"KQVPlusObserver::OnConfigUpdate", SlotOf(&KQVPlusObserver::OnConfigUpdate), 17},
    {"KQVPlusObserver::OnAddFriendRet", SlotOf(&KQVPlusObserver::OnAddFriendRet), 18},
    {"KQVPlusObserver::OnDelFriendRet", SlotOf(&KQVPlusObserver::OnDelFriendRet), 19},
    {"KQVPlusObserver::OnInvite", SlotOf(&KQVPlusObserver::OnInvite), 20},
    {"KQVPlusObserver::OnInviteReply", SlotOf(&KQVPlusObserver::OnInviteReply), 21},
    {"KQVPlusObserver::OnFriendOnline", SlotOf(&KQVPlusObserver::OnFriendOnline), 22},
    {"KQVPlusObserver::OnFriendOffline", SlotOf(&KQVPlusObserver::OnFriendOffline), 23},
    {"KQVPlusObserver::OnUserInfoUpdate", SlotOf(&KQVPlusObserver::OnUserInfoUpdate), 24},
    {"KQVPlusObserver::OnUserAttrUpdate", SlotOf(&KQVPlusObserver::OnUserAttrUpdate), 25},
    {"KQVPlusObserver::OnUpdateUserCurrency", SlotOf(&KQVPlusObserver::OnUpdateUserCurrency), 26},
    {"KQVPlusObserver::OnUserFriendsInfoUpdate", SlotOf(&KQVPlusObserver::OnUserFriendsInfoUpdate), 27},
    {"KQVPlusObserver::OnAddFollowerNotify", SlotOf(&KQVPlusObserver::OnAddFollowerNotify), 28},
    {"KQVPlusObserver::OnRecommendedFriends", SlotOf(&KQVPlusObserver::OnRecommendedFriends), 29},
    {"KQVPlusObserver::OnNewMailNotify", SlotOf(&KQVPlusObserver::OnNewMailNotify), 30},
    {"KQVPlusObserver::OnUserLeaderboardScoreRet", SlotOf(&KQVPlusObserver::OnUserLeaderboardScoreRet), 31},
    {"KQVPlusObserver::OnTeamLeaderboardScoreRankChanged", SlotOf(&KQVPlusObserver::OnTeamLeaderboardScoreRankChanged), 32},
    {"KQVPlusObserver::OnUserLeaderboardScoreRankChanged", SlotOf(&KQVPlusObserver::OnUserLeaderboardScoreRankChanged), 33},
    {"KQVPlusObserver::OnLeaderboardListRet", SlotOf(&KQVPlusObserver::OnLeaderboardListRet), 34},
    {"KQVPlusObserver::OnLeaderboardRankRet", SlotOf(&KQVPlusObserver::OnLeaderboardRankRet), 35},
    {"KQVPlusObserver::OnGuildInfoUpdate", SlotOf(&KQVPlusObserver::OnGuildInfoUpdate), 36},
    {"KQVPlusObserver::OnGetGuildListRet", SlotOf(&KQVPlusObserver::OnGetGuildListRet), 37},
    {"KQVPlusObserver::OnGetGuildDetailRet", SlotOf(&KQVPlusObserver::OnGetGuildDetailRet), 38},
    {"KQVPlusObserver::OnGetGuildApplicationCountRet", SlotOf(&KQVPlusObserver::OnGetGuildApplicationCountRet), 39},
    {"KQVPlusObserver::OnGetGuildApplicationsListRet", SlotOf(&KQVPlusObserver::OnGetGuildApplicationsListRet), 40},
    {"KQVPlusObserver::OnGuildNotify", SlotOf(&KQVPlusObserver::OnGuildNotify), 41},
    {"KQVPlusObserver::OnGuildInvitation", SlotOf(&KQVPlusObserver::OnGuildInvitation), 42},
    {"KQVPlusObserver::OnGuildAddMember", SlotOf(&KQVPlusObserver::OnGuildAddMember), 43},
    {"KQVPlusObserver::OnCreateGuildRet", SlotOf(&KQVPlusObserver::OnCreateGuildRet), 44},
    {"KQVPlusObserver::OnSendFlowerRet", SlotOf(&KQVPlusObserver::OnSendFlowerRet), 45},
    {"KQVPlusObserver::OnSendFlowerMessage", SlotOf(&KQVPlusObserver::OnSendFlowerMessage), 46},
    {"KQVPlusObserver::OnQueryGameModeUserCountRet", SlotOf(&KQVPlusObserver::OnQueryGameModeUserCountRet), 47},
    {"KQVPlusObserver::OnEnterGameModeRet", SlotOf(&KQVPlusObserver::OnEnterGameModeRet), 48},
    {"KQVPlusObserver::OnLeaveGameModeRet", SlotOf(&KQVPlusObserver::OnLeaveGameModeRet), 49},
    {"KQVPlusObserver::OnUpdateGameModeInfo", SlotOf(&KQVPlusObserver::OnUpdateGameModeInfo), 50},
    {"KQVPlusObserver::OnQuickPlayRet", SlotOf(&KQVPlusObserver::OnQuickPlayRet), 51},
    {"KQVPlusObserver::OnTeamInviteRet", SlotOf(&KQVPlusObserver::OnTeamInviteRet), 52},
    {"KQVPlusObserver::OnTeamInviteReply", SlotOf(&KQVPlusObserver::OnTeamInviteReply), 53},
    {"KQVPlusObserver::OnTeamInvite", SlotOf(&KQVPlusObserver::OnTeamInvite), 54},
    {"KQVPlusObserver::OnTeamInviteReplyRet", SlotOf(&KQVPlusObserver::OnTeamInviteReplyRet), 55},
    {"KQVPlusObserver::OnLeaveTeamRet", SlotOf(&KQVPlusObserver::OnLeaveTeamRet), 56},
    {"KQVPlusObserver::OnTeamUpdate", SlotOf(&KQVPlusObserver::OnTeamUpdate), 57},
    {"KQVPlusObserver::OnUserJoinTeam", SlotOf(&KQVPlusObserver::OnUserJoinTeam), 58},
    {"KQVPlusObserver::OnUserLeaveTeam", SlotOf(&KQVPlusObserver::OnUserLeaveTeam), 59},
    {"KQVPlusObserver::OnChangeTeamLeaderRet", SlotOf(&KQVPlusObserver::OnChangeTeamLeaderRet), 60},
    {"KQVPlusObserver::OnTeamLeaderChanged", SlotOf(&KQVPlusObserver::OnTeamLeaderChanged), 61},
    {"KQVPlusObserver::OnChangeGameModeRet", SlotOf(&KQVPlusObserver::OnChangeGameModeRet), 62},
    {"KQVPlusObserver::OnGameModeChanged", SlotOf(&KQVPlusObserver::OnGameModeChanged), 63},
    {"KQVPlusObserver::OnReadyInTeamRet", SlotOf(&KQVPlusObserver::OnReadyInTeamRet), 64},
    {"KQVPlusObserver::OnStartMatchingRet", SlotOf(&KQVPlusObserver::OnStartMatchingRet), 65},
    {"KQVPlusObserver::OnCancelMatchingRet", SlotOf(&KQVPlusObserver::OnCancelMatchingRet), 66},
    {"KQVPlusObserver::OnTeamMemberStatusChanged", SlotOf(&KQVPlusObserver::OnTeamMemberStatusChanged), 67},
    {"KQVPlusObserver::OnTeamMatching", SlotOf(&KQVPlusObserver::OnTeamMatching), 68},
    {"KQVPlusObserver::OnTeamMatchResult", SlotOf(&KQVPlusObserver::OnTeamMatchResult), 69},
    {"KQVPlusObserver::OnTeamCreateRoomResult", SlotOf(&KQVPlusObserver::OnTeamCreateRoomResult), 70},
    {"KQVPlusObserver::OnUpdateCharacterData", SlotOf(&KQVPlusObserver::OnUpdateCharacterData), 71},
    {"KQVPlusObserver::OnExistsUnfinishedGame", SlotOf(&KQVPlusObserver::OnExistsUnfinishedGame), 72},
    {"KQVPlusObserver::OnResumeUnfinishedGameResponse", SlotOf(&KQVPlusObserver::OnResumeUnfinishedGameResponse), 73},
    {"KQVPlusObserver::OnNotification", SlotOf(&KQVPlusObserver::OnNotification), 74},
    {"KQVPlusObserver::OnHandlePlayPacket", SlotOf(&KQVPlusObserver::OnHandlePlayPacket), 75},
};

// Inserting, removing or moving a virtual function inside an interface shifts the slots of those
// declared after it, so one such change makes a run of rows fail, and the first of them points at
// the place. An operation that stops being virtual yields -1, which no row expects.
TEST(ObserverTest, OperationsSitInTheirSlots)
{
    // EXPECT lets the loop go on after a mismatch, so one run names all the shifted operations.
    for (const SlotRow& r : kSlots)
        EXPECT_EQ(r.slot, r.expected) << r.name;
}

// Counts the rows of kSlots, not the functions in the headers. It catches a row lost from the
// table, which the slot comparison would pass over because it sees just the rows that are there. A
// new operation needs its own row and a higher number here.
TEST(ObserverTest, InterfacesHaveTheirOperationCounts)
{
    size_t lobby = 0, gs = 0, game = 0;
    for (const SlotRow& r : kSlots) {
        std::string n = r.name;
        // rfind with start position 0 can match nowhere but at the beginning, so each of these
        // lines is a starts-with test whose bool adds 0 or 1. For "LobbyObserver::OnLobbyInvite"
        // the first comparison is 0 == 0 and adds one; the other two get npos and add nothing.
        lobby += n.rfind("LobbyObserver::", 0) == 0;
        gs += n.rfind("GameServerObserver::", 0) == 0;
        game += n.rfind("KQVPlusObserver::", 0) == 0;
    }
    // The counts agree with the slot ranges: 2 to 77 is 76 operations, 2 to 10 is 9, and 2 to 75
    // is 74.
    EXPECT_EQ(lobby, 76u);
    EXPECT_EQ(gs, 9u);
    EXPECT_EQ(game, 74u);
}

// An observer that does not override these hooks answers 0 to a packet. The game's hook is tried
// by a qualified call on a recorder, the game server's on an object of the interface itself.
TEST(ObserverTest, PlayPacketHookDefaultsToIgnoring)
{
    testkit::RecordingKQVPlusObserver game;
    CNetPacket<64> packet(0x0101);
    packet << static_cast<int32_t>(5);
    // The interface's own body: nothing happens, 0 comes back.
    EXPECT_EQ(game.KQVPlusObserver::OnHandlePlayPacket(packet), 0);
    // The qualified name in the call above turns virtual dispatch off, so the base body runs
    // although the object is a recorder. Written as game.OnHandlePlayPacket(packet), the call
    // would go to an override if the recorder has one. The empty list confirms that nothing was
    // recorded.
    EXPECT_TRUE(game.calls.empty());
    // Built without a derived class, which works only while GameServerObserver has no pure virtual
    // function; making an operation pure would stop this test from compiling.
    vkrn::GameServerObserver gs;
    EXPECT_EQ(gs.OnProcessPlayPacket(packet), 0);
}

// There is no result to compare, so the test passes by getting through the calls; SUCCEED at the
// end adds no check of its own. The three calls differ in what they pass: one number, a mix of
// texts, id and numbers, and a null pointer.
TEST(ObserverTest, LobbyObserverDefaultsDoNothing)
{
    // An object of the interface itself requires that no operation is pure virtual. Derived
    // observers fall back on the same bodies for operations they leave out.
    vkrn::LobbyObserver plain;
    vkrn::LobbyObserver* o = &plain;
    o->OnLobbyStartRet(49);
    o->OnLobbyLoginRet(0, "a", _UserId("1"), "n", "p", "d", 3);
    // The default body must not look into its argument, since null is passed here.
    o->OnLobbyConfigUpdate(nullptr);
    SUCCEED();
}

// Tests that compare recorded calls can be no better than the recorder, so this one checks what it
// stores: the name, the arguments as text in parameter order, and the order of the calls.
TEST(ObserverTest, RecorderKeepsNamesAndArguments)
{
    testkit::RecordingLobbyObserver rec;
    // Through the interface pointer a call reaches the recorder only where it overrides the
    // operation. Were it to declare a different signature without overriding, the base body would
    // run and nothing would be recorded.
    vkrn::LobbyObserver* o = &rec;
    // The arguments all differ, so two of them recorded in swapped places would show up in the
    // comparison below.
    o->OnLobbyLoginRet(0, "acct", _UserId("123"), "nick", "por", "sn", 9);
    o->OnLobbyStartRet(65);
    // ASSERT ends the test when a call is missing; going on would index past the end of calls.
    ASSERT_EQ(rec.calls.size(), 2u);
    EXPECT_EQ(rec.calls[0].name, "OnLobbyLoginRet");
    // Numbers are kept in decimal and the user id as its bare text: 9 becomes "9" and
    // _UserId("123") becomes "123".
    EXPECT_EQ(rec.calls[0].args, (std::vector<std::string>{"0", "acct", "123", "nick", "por", "sn", "9"}));
    ASSERT_NE(rec.Last("OnLobbyStartRet"), nullptr);
    EXPECT_EQ(rec.Last("OnLobbyStartRet")->args[0], "65");

    testkit::RecordingKQVPlusObserver game;
    // Has to be set before the call, because it decides what the recorder returns from OnRegister.
    game.registerAnswer = false;
    KQVPlusObserver* g = &game;
    EXPECT_FALSE(g->OnRegister());
    g->OnLoginRet(50);
    // Names come back oldest first. OnRegister is among them although it answered false, so the
    // answer does not affect the recording.
    EXPECT_EQ(game.Names(), (std::vector<std::string>{"OnRegister", "OnLoginRet"}));
}

} // namespace
