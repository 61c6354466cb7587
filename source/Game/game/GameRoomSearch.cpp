// Room search and creation, the room record of a mode or level, joining a room or a friend's
// room, and invitations with their rate limit.
#include "Game/game/Game.h"
#include "Game/game/Aquarium/Aquarium.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModeRules.h"
#include "Game/strings/MenuText.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/Screens.h"
#include "vkrn_client/vkrn_client.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The same user is invited again once this many seconds have passed.
constexpr long kInviteIntervalSeconds = 31;
// Invited users remembered by the rate limit.
constexpr size_t kInvitedUsersKept = 51;

long SystemSeconds()
{
    return static_cast<long>(std::time(nullptr));
}

RoomAttributeValue IntRoomValue(int v)
{
    RoomAttributeValue value;
    value.m_type = 1;
    value.m_int = v;
    return value;
}

RoomAttributeValue TextRoomValue(const char* text)
{
    RoomAttributeValue value;
    value.m_type = 0;
    value.m_text = text;
    return value;
}

// Never null: without a session or a name it is an empty text, which TextRoomValue can store
// directly.
const char* CurrentUserName()
{
    CGameSession* session = CGameSession::s_instance.get();
    const char* name = session ? session->m_client.GetCurUserName() : nullptr;
    return name ? name : "";
}

void AppendSearch(RoomSearchAttributes& attrs, uint32_t key, const RoomAttributeValue& value)
{
    _RoomSearchAttribute a;
    a.m_key = key;
    a.m_value = value;
    a.m_comparison = 1;
    attrs.m_attrs.push_back(a);
}

void AppendSearchInt(RoomSearchAttributes& attrs, uint32_t key, int v)
{
    AppendSearch(attrs, key, IntRoomValue(v));
}

// A missing attribute never matches, whatever value RoomIntAttr returns for it. The call stands on
// the left so that the presence flag is set before it is read.
bool AttrIsInt(const RoomAttributes& attrs, uint32_t key, int v)
{
    bool present = false;
    return RoomIntAttr(attrs, key, &present) == v && present;
}

// A missing user gets grade 2, the same as an experienced one. The comparison is unsigned, so a
// negative level also lands in grade 2.
int NewcomerGrade(const GameRoomUser* user)
{
    return user && unsigned(user->m_level) <= unsigned(g_gameroomDifficultGrade) ? 1 : 2;
}

uint32_t LevelPlayers(const GameLevelRecord& level)
{
    return level.c58;
}

} // namespace

// All times of the invitation limit come from this pointer, so a test can replace the clock.
// Setting null through SetSecondsClockForTesting brings the system clock back.
long (*Game::s_secondsClock)() = &SystemSeconds;

void Game::SetSecondsClockForTesting(long (*clock)())
{
    s_secondsClock = clock ? clock : &SystemSeconds;
}

long Game::SecondsNow()
{
    return s_secondsClock();
}

// Builds one attribute list and sends it through the session, for a search as well as for a
// creation. When a level is given, its map, mode and player count replace the arguments and the
// general maximum.
void Game::SearchOrCreateGameRoom(DlgBase* from, bool create, int modeId, int mapId, GameLevelRecord* level,
                                  uint32_t searchFlags)
{
    ui::Game().WaitingRoomReturnsTo(from);
    int map = mapId, mode = modeId;
    uint32_t players = GetGameModeUserNumMax();
    if (level) {
        map = level->Col(9);
        mode = level->Col(10);
        players = LevelPlayers(*level);
    }
    RoomSearchAttributes attrs;
    AppendSearchInt(attrs, 1, 2);
    AppendSearchInt(attrs, 7, NewcomerGrade(GetCurUser()));
    AppendSearchInt(attrs, 9, m_bTutorialLevel ? 1 : 2);
    AppendSearchInt(attrs, 5, int(players));
    if (level) {
        AppendSearchInt(attrs, 15, level->StoryType());
        AppendSearchInt(attrs, 16, level->SequenceIdx());
        if (create)
            AppendSearchInt(attrs, 18, 2);
    }
    // Mode 1 is left out of the attributes, so such a search is not narrowed to a mode.
    if (mode != 1) {
        AppendSearchInt(attrs, 2, mode);
        if (create) {
            if (const _st_game_mode_data* record = GetGameModeInfoInMax(unsigned(mode)))
                AppendSearchInt(attrs, 17, int(record->searchValue));
        } else if (level ? LevelPlayers(*level) == 1 : IsSoloSearchMode(mode)) {
            // Marks a search for one player. If there is a level its player count decides, and
            // otherwise the mode does. A creation does not get here and does not use these flags
            // at all.
            searchFlags |= 2;
        }
    }
    bool present = false;
    // This is the mode of the stored game info and not the one being searched for. If it is a solo
    // mode, the map and the user's own name are added below, as for a creation.
    const int roomMode = RoomIntAttr(m_gameInfo.m_attrs, 2, &present);
    if (create || m_bTutorialLevel || (present && IsSoloSearchMode(roomMode))) {
        AppendSearchInt(attrs, 3, map);
        AppendSearch(attrs, 6, TextRoomValue(CurrentUserName()));
    }
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    // The current room is left before the new search goes out, and it stays left even if the
    // session then refuses the search.
    session->m_client.LeaveRoom();
    // The session's search starts the over-time wait of the room search, with its indicator.
    const unsigned first = create ? 3 : searchFlags;
    const unsigned second = create ? 1 : (AttrIsInt(m_gameInfo.m_attrs, 2, 1) ? 4 : 1);
    // Only a result of 1 means that the search was taken, so the screens are told of a start in
    // that case alone.
    if (session->SearchRoom(attrs, first, second, 0) != 1)
        return;
    ui::Game().RoomSearchStarted(create);
}

// Fills the info from a level for two or more players, or else from the mode record. The search
// attributes are appended and not replaced, so the info should come in with an empty search list,
// as a second call on it would double them.
void Game::PrepareGameInfo(GameInfo& info, const _st_game_mode_data* record, const GameLevelRecord* level)
{
    const bool multi = level && LevelPlayers(*level) >= 2;
    const int mode = multi ? level->Col(10) : record ? int(record->modeId) : 0;
    info.m_gameId = static_cast<uint32_t>(std::atoi(g_ggi.c_str()));
    info.m_attrs[2] = IntRoomValue(mode);
    info.m_attrs[12] = IntRoomValue(0);
    if (multi) {
        info.m_attrs[15] = IntRoomValue(level->StoryType());
        info.m_attrs[16] = IntRoomValue(level->SequenceIdx());
        info.m_attrs[12] = IntRoomValue(4);
    }
    info.m_extra[17] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(record ? record->searchValue : 1));
    AppendSearchInt(info.m_search, 1, 3);
    if (multi)
        AppendSearchInt(info.m_search, 3, level->Col(9));
    // Any level decides the kind by its player count, even a one-player level that otherwise goes
    // by the mode record.
    info.m_kind = level ? TeamModeOfPlayerCount(LevelPlayers(*level)) : TeamModeOfMode(mode);
    info.m_extra[10] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(3));
    if (multi) {
        // The mode record fills these two bytes with its maximum and minimum of users. For a level
        // both are the same number, so a level for 4 has 4 as both.
        info.m_byte2 = info.m_byte3 = static_cast<uint8_t>(LevelPlayers(*level));
        info.m_byte4 = 0;
    } else if (record) {
        info.m_byte2 = static_cast<uint8_t>(record->maxUsers);
        info.m_byte3 = static_cast<uint8_t>(record->minUsers);
        info.m_byte4 = static_cast<uint8_t>(record->extraCount);
    } else {
        info.m_byte2 = info.m_byte3 = info.m_byte4 = 0;
    }
}

// Stores a copy. For matching, the kind in that copy is worked out anew from its own attributes,
// so the caller's value for it is ignored.
void Game::SetGameInfoEx(const GameInfo& info, bool forMatching)
{
    m_bGameInfoChanged = true;
    m_gameInfo = info;
    if (forMatching) {
        const GameLevelRecord* level = GetGameLevelByAttr(m_gameInfo.m_attrs);
        m_gameInfo.m_kind =
            level ? TeamModeOfPlayerCount(LevelPlayers(*level)) : TeamModeOfMode(RoomIntAttr(m_gameInfo.m_attrs, 2));
    }
    m_bForMatching = forMatching;
}

void Game::QuickStartGame(bool chooseFish, bool createMap)
{
    ui::Game().QuickStart(chooseFish, createMap);
}

// A room id takes precedence, and the user's name is searched for only when the id is 0. The two
// calls report success differently: any non-zero result for the join, exactly 1 for the search.
void Game::JoinCertainGameRoom(const char* userName, uint32_t roomId, bool observer, bool second)
{
    m_bVisitingOtherAquarium = false;
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->AutoSelectFish();
    ui::Game().CloseOverlayScreens();
    // Set before the attempt because both outcomes below use it. Observers do not count as playing
    // with a friend, so their failed join shows no message here.
    g_bPlayWithFriend = userName && *userName && !observer;
    CGameSession* session = CGameSession::s_instance.get();
    bool ok = false;
    if (session && roomId)
        ok = session->JoinGamePlayRoom(roomId, observer, second) != 0;
    else if (session && userName && *userName)
        ok = session->SearchRoomByUserName(userName, 0) == 1;
    if (ok) {
        ui::Game().RoomJoinStarted(g_bPlayWithFriend);
        return;
    }
    if (g_bPlayWithFriend)
        ui::Game().FriendRoomJoinFailed();
}

// Checks whether the player can start the mode and then only notes the invitation in the globals.
// The joining itself happens in AcceptInviteGame, which reads them.
void Game::AcceptUserInvite(const _UserId& inviter, const char* inviterName, uint32_t modeId, uint32_t roomId)
{
    if (!g_bObserverMode) {
        GameLevelRecord* current = m_pGameLevelMgr ? m_pGameLevelMgr->GetCurGameLevel() : nullptr;
        const bool enough = current ? CheckHasEnoughPower(int(modeId), false, current)
                                    : m_userPower.IsPowerEnough(int(modeId));
        if (!enough) {
            GetPowerGoods(true);
            return;
        }
    }
    // The opposite of the test in CheckHasChalngTimes: a mode without an entry passes, and one
    // whose used count has reached the limit leads to the offer.
    if (const auto it = m_mapChalngTimes.find(modeId); it != m_mapChalngTimes.end() && it->second.limit <= it->second.used) {
        TipChalngTimesNotEnough(int(modeId), ui::Game().ChatScreen());
        return;
    }
    m_bForMatching = false;
    m_bVisitingOtherAquarium = false;
    CGameSession* session = CGameSession::s_instance.get();
    if (session) {
        session->m_client.SendInviteReply(inviter, true);
        // The inviter is already in the same room, so the reply is enough and no join is noted.
        if (session->m_gameRoom.GetGameRoomUser(inviter))
            return;
    }
    g_bAcceptInvite = true;
    g_strInviteName = inviterName ? inviterName : "";
    g_roomId = int(roomId);
    g_bJoinRoomFromHall = false;
    ui::Game().ForgetLobbyShortcuts();
}

void Game::AcceptInviteGame()
{
    if (!g_bAcceptInvite)
        return;
    // Cleared before joining, so that a second call does not join again.
    g_bAcceptInvite = false;
    g_bBeInvitedByInRoomPlayer = true;
    JoinCertainGameRoom(g_strInviteName.c_str(), uint32_t(g_roomId), g_bObserverMode, false);
    // Cleared only after the call, because the join was given a pointer into this very string.
    g_strInviteName.clear();
    g_roomId = 0;
}

// Sends an invitation to the room or, with the team flag, to a team. CheckInviteTime comes after
// the test for a full room because it records the attempt: a refusal for lack of space must not
// start the user's waiting time.
void Game::SendInviteMsg(const _UserId& user, bool team)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session || session->m_client.GetCurUser().IsObserver())
        return;
    // The lower bound of 0 keeps a negative setting from becoming a huge size, which would switch
    // the limit off.
    if (!team && session->m_gameRoom.m_users.size() >= size_t(std::max(0, g_waitingroom_max_player_num))) {
        ui::Common().ShowMessage(10, MenuText(538), 1);
        return;
    }
    if (!CheckInviteTime(user)) {
        ui::Game().InviteTooSoon(MenuText(552));
        return;
    }
    if (team) {
        if (!Aquarium::s_instance)
            Aquarium::newInstance();
        Aquarium::s_instance->AutoSelectFish();
        ObjAttrs attrs;
        attrs[64] = ObjAttrValue::Make(ObjAttrValue::T_UINT64, uint64_t(session->m_characterGuid));
        session->m_client.SendTeamInvite(user, m_gameInfo, attrs);
        return;
    }
    char text[16];
    // The text is the mode and the largest number of players: mode 3 with room for 10 gives
    // "3,10".
    std::snprintf(text, sizeof(text), "%d,%d", RoomIntAttr(m_gameInfo.m_attrs, 2), int(GetGameModeUserNumMax()));
    session->m_client.SendInvite(user, text);
}

// Not a pure test, as an allowed invitation is recorded at once. A user invited at second 100 is
// refused up to 130 and allowed again at 131, and refused attempts do not extend the wait.
bool Game::CheckInviteTime(const _UserId& user)
{
    const long now = s_secondsClock();
    if (auto it = m_mapInviteTime.find(user); it != m_mapInviteTime.end()) {
        if (now - it->second < kInviteIntervalSeconds)
            return false;
        it->second = now;
    } else {
        // At 51 remembered users the one who was entered first makes room for a new one. Inviting
        // a user again renews the time but not the place in the order, so a recently renewed user
        // can be the one removed.
        if (m_mapInviteTime.size() >= kInvitedUsersKept && !m_vecInviteOrder.empty()) {
            m_mapInviteTime.erase(m_vecInviteOrder.front());
            m_vecInviteOrder.erase(m_vecInviteOrder.begin());
        }
        m_mapInviteTime[user] = now;
        m_vecInviteOrder.push_back(user);
    }
    ui::Game().InviteAllowed();
    return true;
}

// Lets the user be invited again at once. For a user who is not remembered it does nothing.
void Game::ResetInviteTime(const _UserId& user)
{
    // The order list follows the map, so that the eviction always removes a remembered user.
    m_mapInviteTime.erase(user);
    std::erase(m_vecInviteOrder, user);
}

// Does nothing when no notice can be shown. Without the callback the notice is for information
// only and does not lead back to the start.
void Game::VersionNotMatch(bool first, bool withCallback)
{
    if (!ui::Game().CanShowNotice())
        return;
    ui::Game().ShowNotice(MenuText(first ? 754 : 755),
                          withCallback ? new CallbackFuncMember<Game>(&Game::CallbackVersionNotMatch, this) : nullptr);
}

// The button is not looked at, so any answer to the notice returns the player to the start.
void Game::CallbackVersionNotMatch(void*)
{
    ui::Game().LoginNotShown();
    BackToGameStart(false);
    ui::Game().LoginAfterRestart();
}

bool Game::IsDuringMakingTeamOrMatching() const
{
    return ui::Game().WaitingRoomBusy();
}
