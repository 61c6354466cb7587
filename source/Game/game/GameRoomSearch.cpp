// Room search and creation, the room record of a mode or level, joining a room or a friend's
// room, and invitations with their rate limit.
#include "Game/game/Game.h"
#include "Game/game/Aquarium/Aquarium.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModeRules.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuText.h"
#include "Game/menu/MenuWGM.h"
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

bool AttrIsInt(const RoomAttributes& attrs, uint32_t key, int v)
{
    bool present = false;
    return RoomIntAttr(attrs, key, &present) == v && present;
}

int NewcomerGrade(const GameRoomUser* user)
{
    return user && unsigned(user->m_level) <= unsigned(g_gameroomDifficultGrade) ? 1 : 2;
}

uint32_t LevelPlayers(const GameLevelRecord& level)
{
    return level.c58;
}

template <class D>
D* LobbyScreen(unsigned slot)
{
    return sessionui::LobbyDlg<D>(slot);
}

DlgTopTipMsg* TopTip()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)) : nullptr;
}

} // namespace

long (*Game::s_secondsClock)() = &SystemSeconds;

void Game::SetSecondsClockForTesting(long (*clock)())
{
    s_secondsClock = clock ? clock : &SystemSeconds;
}

long Game::SecondsNow()
{
    return s_secondsClock();
}

void Game::SearchOrCreateGameRoom(DlgBase* from, bool create, int modeId, int mapId, GameLevelRecord* level,
                                  uint32_t searchFlags)
{
    if (DlgWaiting* waiting = LobbyScreen<DlgWaiting>(LGM::DLG_WAITING))
        waiting->SetLastDlg(from);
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
    if (mode != 1) {
        AppendSearchInt(attrs, 2, mode);
        if (create) {
            if (const _st_game_mode_data* record = GetGameModeInfoInMax(unsigned(mode)))
                AppendSearchInt(attrs, 17, int(record->searchValue));
        } else if (level ? LevelPlayers(*level) == 1 : IsSoloSearchMode(mode)) {
            searchFlags |= 2;
        }
    }
    bool present = false;
    const int roomMode = RoomIntAttr(m_gameInfo.m_attrs, 2, &present);
    if (create || m_bTutorialLevel || (present && IsSoloSearchMode(roomMode))) {
        AppendSearchInt(attrs, 3, map);
        AppendSearch(attrs, 6, TextRoomValue(CurrentUserName()));
    }
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    session->m_client.LeaveRoom();
    // The session's search starts the over-time wait of the room search, with its indicator.
    const unsigned first = create ? 3 : searchFlags;
    const unsigned second = create ? 1 : (AttrIsInt(m_gameInfo.m_attrs, 2, 1) ? 4 : 1);
    if (session->SearchRoom(attrs, first, second, 0) != 1)
        return;
    if (LGM* lgm = LGM::s_instance.get()) {
        if (DlgBase* search = lgm->GetDlg(LGM::DLG_SEARCH_ROOM))
            search->Show(true);
        lgm->SetCurDlg(LGM::DLG_SEARCH_ROOM, true);
    }
    if (!create)
        g_bChooseFish = true;
}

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
    info.m_kind = level ? TeamModeOfPlayerCount(LevelPlayers(*level)) : TeamModeOfMode(mode);
    info.m_extra[10] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(3));
    if (multi) {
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
    g_isCreateMap = createMap;
    g_isCurrentAquarium = true;
    g_bChooseFish = chooseFish;
}

void Game::JoinCertainGameRoom(const char* userName, uint32_t roomId, bool observer, bool second)
{
    m_bVisitingOtherAquarium = false;
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->AutoSelectFish();
    if (CGM* cgm = CGM::s_instance.get())
        cgm->CloseAllDlg(nullptr);
    g_bPlayWithFriend = userName && *userName && !observer;
    CGameSession* session = CGameSession::s_instance.get();
    bool ok = false;
    if (session && roomId)
        ok = session->JoinGamePlayRoom(roomId, observer, second) != 0;
    else if (session && userName && *userName)
        ok = session->SearchRoomByUserName(userName, 0) == 1;
    if (ok) {
        g_isCurrentAquarium = true;
        g_isCreateMap = false;
        DlgBase* hall = LobbyScreen<DlgBase>(LGM::DLG_HALL);
        g_bToGameHallDirectly = hall && hall->IsShow();
        g_bChooseFish = true;
        if (!g_bPlayWithFriend)
            if (DlgBase* search = LobbyScreen<DlgBase>(LGM::DLG_SEARCH_ROOM))
                search->Show(true);
        return;
    }
    if (g_bPlayWithFriend)
        if (DlgBase* aquarium = LobbyScreen<DlgBase>(LGM::DLG_AQUARIUM); aquarium && !aquarium->IsShow())
            aquarium->Show(true);
}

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
    if (const auto it = m_mapChalngTimes.find(modeId); it != m_mapChalngTimes.end() && it->second.limit <= it->second.used) {
        CGM* cgm = CGM::s_instance.get();
        TipChalngTimesNotEnough(int(modeId), cgm ? cgm->GetDlg(CGM::DLG_CHAT_CONTROL) : nullptr);
        return;
    }
    m_bForMatching = false;
    m_bVisitingOtherAquarium = false;
    CGameSession* session = CGameSession::s_instance.get();
    if (session) {
        session->m_client.SendInviteReply(inviter, true);
        if (session->m_gameRoom.GetGameRoomUser(inviter))
            return;
    }
    g_bAcceptInvite = true;
    g_strInviteName = inviterName ? inviterName : "";
    g_bToGameHallDirectly = false;
    g_roomId = int(roomId);
    g_bJoinRoomFromHall = false;
    g_bToShopMenuDirectly = false;
}

void Game::AcceptInviteGame()
{
    if (!g_bAcceptInvite)
        return;
    g_bAcceptInvite = false;
    g_bBeInvitedByInRoomPlayer = true;
    JoinCertainGameRoom(g_strInviteName.c_str(), uint32_t(g_roomId), g_bObserverMode, false);
    g_strInviteName.clear();
    g_roomId = 0;
}

void Game::SendInviteMsg(const _UserId& user, bool team)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session || session->m_client.GetCurUser().IsObserver())
        return;
    if (!team && session->m_gameRoom.m_users.size() >= size_t(std::max(0, g_waitingroom_max_player_num))) {
        sessionui::ShowNotice(MenuText(538));
        return;
    }
    if (!CheckInviteTime(user)) {
        if (DlgTopTipMsg* tip = TopTip(); tip && tip->GetCurMsgType() != 3)
            tip->SetTopTipMsg(MenuText(552), 3);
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
    std::snprintf(text, sizeof(text), "%d,%d", RoomIntAttr(m_gameInfo.m_attrs, 2), int(GetGameModeUserNumMax()));
    session->m_client.SendInvite(user, text);
}

bool Game::CheckInviteTime(const _UserId& user)
{
    const long now = s_secondsClock();
    if (auto it = m_mapInviteTime.find(user); it != m_mapInviteTime.end()) {
        if (now - it->second < kInviteIntervalSeconds)
            return false;
        it->second = now;
    } else {
        if (m_mapInviteTime.size() >= kInvitedUsersKept && !m_vecInviteOrder.empty()) {
            m_mapInviteTime.erase(m_vecInviteOrder.front());
            m_vecInviteOrder.erase(m_vecInviteOrder.begin());
        }
        m_mapInviteTime[user] = now;
        m_vecInviteOrder.push_back(user);
    }
    if (DlgTopTipMsg* tip = TopTip())
        tip->ClearMsg(3);
    return true;
}

void Game::ResetInviteTime(const _UserId& user)
{
    // The order list follows the map, so that the eviction always removes a remembered user.
    m_mapInviteTime.erase(user);
    std::erase(m_vecInviteOrder, user);
}

void Game::VersionNotMatch(bool first, bool withCallback)
{
    if (!sessionui::OverlayMsgBox())
        return;
    sessionui::ShowNotice(MenuText(first ? 754 : 755),
                          withCallback ? new CallbackFuncMember<Game>(&Game::CallbackVersionNotMatch, this) : nullptr);
}

void Game::CallbackVersionNotMatch(void*)
{
    g_bShowLogin = false;
    BackToGameStart(false);
    if (g_bShowLogin) {
        g_bConnecting = false;
        return;
    }
    if (DlgBase* login = LobbyScreen<DlgBase>(LGM::DLG_LOGIN)) {
        g_bConnecting = true;
        login->Show(true);
    }
}

bool Game::IsDuringMakingTeamOrMatching() const
{
    DlgWaiting* waiting = LobbyScreen<DlgWaiting>(LGM::DLG_WAITING);
    return waiting && waiting->IsShow() && waiting->m_state > 0;
}
