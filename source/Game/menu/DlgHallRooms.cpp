// The hall's list side: the room searches behind the three tabs, the lists their replies make,
// the six rows of the scrolled list and a tap on a row's Join or Watch button.
#include "Game/menu/DlgHall.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/GameModes.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "Game/app/UIColors.h"
#include "base/thread/Logger.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <iterator>
#include <string>

// Searches for rooms on behalf of the three tabs, files the replies into lists by room type and
// shows the current tab's list in a scrolled book of reused rows. A tab change sends a search if
// that tab's timer is at zero and redraws from whatever its list holds; the reply changes the
// lists later and redraws through InitRoomBook. A tap goes from cursor to row to list index, and
// then through the checks of JoinRoom or WatchRoom; m_chosenRoomId carries the room over a
// question box. Replies must be handed in or dropped in the order of their sends, because
// m_pendingSearches pairs them by position alone.
int g_iJoinGameModeFromHallRoomList = 0;

namespace {

constexpr int kHallEasyRoomText = 933;
constexpr int kHallJoinRefusedText = 890;
constexpr int kHallAskHardRoomText = 632;
constexpr int kHallClosedRoomText = 474;
constexpr int kHallClosedSpecialRoomText = 1447;
constexpr int kHallTeamJoinText = 1226;
constexpr int kHallJoinText = 320;
constexpr int kHallTutorialLockText = 1407;
constexpr int kHallDefaultModeNameText = 346;
constexpr int kHallLevelLockText = 1126;
constexpr int kHallPassportText = 944;
constexpr int kHallPassportGoldText = 874;
constexpr int kHallPassportPlainText = 873;
constexpr int kHallIgnoredMode = 24;
constexpr int kHallWatchRefused = 2;
constexpr int kHallTeamRoomQuery = 5;
constexpr unsigned kHallWaitingDlg = 29;
constexpr int kHallVisibleRows = 3;

// The values of a room's attribute 1, both sent as a search condition and compared with what the
// lobby returns, so the numbers are fixed.
enum HallRoomType { HALL_ROOM_HOME = 1, HALL_ROOM_ORDINARY = 2, HALL_ROOM_TEAM = 3, HALL_ROOM_CONTEST = 4 };

// Modes a level-limited player joins without being asked about a hard room.
const int kHallNoHardRoomQuestion[] = {8, 9, 11, 12, 13, 14, 15, 16, 19, 20, 23, 25, 26, 27, 28, 29, 30, 32, 33};
// Modes whose easy rooms are open to every player.
const int kHallEasyRoomsForAll[] = {11, 12, 13, 20, 25, 28, 33};

// The array length is deduced, so a mode can be added to a list without a count to keep in step.
template <size_t N>
bool HallModeIn(const int (&set)[N], int mode)
{
    return std::find(std::begin(set), std::end(set), mode) != std::end(set);
}

// The mode's tutorial target; the game keeps none yet.
int HallTutorialMode()
{
    return -1;
}

// A message of the overlay: a notice without callback, else an offer answered through it.
void HallMessage(const std::string& text, CallbackFuncBase* callback)
{
    sessionui::ShowBoxForm(callback ? 30 : 10, text, callback);
}

// A missing key gives one static default value, so the reference outlives the call. A found one
// points into attrs and lasts no longer than that map's entry.
const RoomAttributeValue& HallAttrValue(const RoomAttributes& attrs, unsigned key)
{
    static const RoomAttributeValue none;
    const auto it = attrs.find(key);
    return it == attrs.end() ? none : it->second;
}

bool SameRoom(const RoomInfo& a, uint32_t id)
{
    return a.Id() == id;
}

// Keeps the first room of an id and drops later ones. When a reply is merged into a kept list, an
// entry that is already there is therefore not refreshed.
void AppendUnique(std::vector<RoomInfo>& list, RoomInfo&& room)
{
    if (std::none_of(list.begin(), list.end(), [&](const RoomInfo& r) { return SameRoom(r, room.Id()); }))
        list.push_back(std::move(room));
}

} // namespace

// An absent attribute and one of type 0 both read as 0, so a caller can't tell them from a stored
// 0. SetRoomScrollClicked looks attribute 5 up in the map itself for that reason.
int32_t RoomInfo::Attr(unsigned key) const
{
    const auto it = room.m_attrs.find(key);
    return it == room.m_attrs.end() || it->second.m_type == 0 ? 0 : it->second.m_int;
}

// Prefers the mode's record whose maxUsers equals count and falls back to the mode's last record;
// -1 means no game or no such mode. With records of one mode at indexes 3 and 4 for 2 and 4 users,
// count 2 gives 3, count 4 gives 4, and count 6 gives 4 by the fallback.
int DlgHall::ModeRecordIndex(int mode, int count)
{
    Game* game = Game::getInstance();
    if (!game)
        return -1;
    const std::vector<_st_game_mode_data>& list = game->GetGameModeInfo();
    int last = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (int(list[i].modeId) != mode)
            continue;
        if (list[i].maxUsers == count)
            return int(i);
        last = int(i);
    }
    return last;
}

// A negative tab stands for the current one, and a value without a case of its own gets the
// ordinary list.
const std::vector<RoomInfo>& DlgHall::RoomList(int tab) const
{
    switch (tab < 0 ? int(m_curTab) : tab) {
    case ROOM_TYPE_FRIEND:
        return m_friendRooms;
    case ROOM_TYPE_CONTEST:
        return m_contestRooms;
    default:
        return m_ordinaryRooms;
    }
}

// Keeps the choice of list in RoomList alone. Casting const away is allowed because the lists are
// plain members and this method runs on a non-const hall.
std::vector<RoomInfo>& DlgHall::MutableList(int tab)
{
    return const_cast<std::vector<RoomInfo>&>(RoomList(tab));
}

void DlgHall::ChangeRoomStatus(ROOM_TYPENEW tab)
{
    // Indexed by the tab's number together with m_tabs and m_tabTexts, so the order of the keys
    // has to follow the values of ROOM_TYPENEW.
    static const char* const kTabKeys[3] = {"UI_HALL_RECOMMEND", "UI_ROOM_CONTEST", "UI_ROOM_CUSTOM"};
    for (int i = 0; i < 3; ++i) {
        SetClipFrame(m_tabs[i], i == int(tab) ? 1 : 0);
        if (m_tabTexts[i] && m_pMenu) {
            m_pMenu->SetSWFText(m_tabTexts[i], MenuText(kTabKeys[i]),
                                i == int(tab) ? g_selected_tab_font_color : g_unselected_tab_font_color);
        }
    }
    // Set before the search and the redraw, since RoomList reads it. A reply that arrives during
    // the send then already redraws the new tab.
    m_curTab = tab;
    if (tab == ROOM_TYPE_ORDINARY) {
        _StartSearchOrdinaryRoom(IsUserLevelLimited());
    } else if (tab == ROOM_TYPE_FRIEND) {
        // A friends search leaves no entry in m_pendingSearches: its answer comes through
        // SetFriendRoomInfo, which rebuilds its own list and needs no pairing.
        if (m_friendTimer == 0 && g_bInAquariumRoom) {
            m_friendTimer = kSearchIntervalMs;
            SendFriendsSearch();
        }
    } else {
        _StartSearchContestRoom();
    }
    // Also needed when the timer held the search back: the tab then shows the list of its last
    // reply.
    InitRoomBook();
}

// False without a session or when the session refuses the search. SendRoomSearch relies on this to
// decide whether its queued entry stays.
bool DlgHall::SendSearch(const RoomSearchAttributes& attrs)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->SearchRoom(attrs, 0, 30, kSearchTag);
}

bool DlgHall::SendFriendsSearch()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session && session->SearchRoomByFriends(kSearchTag);
}

void DlgHall::SendRoomSearch(SearchKind kind, const RoomSearchAttributes& attrs)
{
    // Kept before the send: a lobby that answers at once finds its search.
    m_pendingSearches.push_back(kind);
    // A search that did not go out gets no reply. If its entry stayed, the next reply would be
    // taken for it and the later ones would be paired one place off.
    if (!SendSearch(attrs))
        m_pendingSearches.pop_back();
}

// With limited set, the condition on key 7 is left out. ChangeRoomStatus passes the player's own
// state, so a limited player searches with key 1 = 2 alone, and another player with key 1 = 2 and
// key 7 = 2.
void DlgHall::_StartSearchOrdinaryRoom(bool limited)
{
    if (m_ordinaryTimer != 0 || !g_bInAquariumRoom)
        return;
    // Armed before the send and not taken back if it fails, so a failed search also waits out the
    // interval.
    m_ordinaryTimer = kSearchIntervalMs;
    RoomSearchAttributes attrs;
    auto add = [&attrs](uint32_t key, int32_t value) {
        _RoomSearchAttribute a;
        a.m_key = key;
        a.m_comparison = 1;
        a.m_value.m_int = value;
        attrs.m_attrs.push_back(a);
    };
    add(1, HALL_ROOM_ORDINARY);
    if (!limited)
        add(7, IsUserLevelLimited() ? 1 : 2);
    SendRoomSearch(SEARCH_ORDINARY, attrs);
}

// Has its own timer, so a recent ordinary search does not hold it back. The reply comes in through
// SetOrdinaryRoomInfo, where the SEARCH_CONTEST entry tells which list to clear.
void DlgHall::_StartSearchContestRoom()
{
    if (m_contestTimer != 0 || !g_bInAquariumRoom)
        return;
    m_contestTimer = kSearchIntervalMs;
    RoomSearchAttributes attrs;
    _RoomSearchAttribute kind;
    kind.m_key = 1;
    kind.m_comparison = 1;
    kind.m_value.m_int = HALL_ROOM_CONTEST;
    attrs.m_attrs.push_back(kind);
    SendRoomSearch(SEARCH_CONTEST, attrs);
}

// Takes the replies of ordinary and contest searches alike. The search decides which lists are
// emptied, but each room's attribute 1 decides where it is filed. An empty reply still clears the
// lists of its search.
void DlgHall::SetOrdinaryRoomInfo(const std::vector<RoomProperty>& rooms)
{
    // The lobby answers in order: a reply replaces the lists of the search it answers. One that
    // answers no search of ours is merged.
    if (!m_pendingSearches.empty()) {
        const SearchKind kind = m_pendingSearches.front();
        m_pendingSearches.pop_front();
        if (kind == SEARCH_ORDINARY) {
            m_ordinaryRooms.clear();
            m_teamRooms.clear();
        } else {
            m_contestRooms.clear();
        }
    }
    for (const RoomProperty& property : rooms) {
        RoomInfo room;
        room.room = property;
        const int mode = room.Attr(2);
        // A count of 0 becomes -1, so that ModeRecordIndex falls back to the mode's last record
        // instead of looking for one made for 0 users.
        const int count = room.Attr(5) == 0 ? -1 : room.Attr(5);
        if (mode == kHallIgnoredMode || room.Capacity() == 1)
            continue;
        std::vector<RoomInfo>* list = nullptr;
        switch (room.Attr(1)) {
        case HALL_ROOM_ORDINARY:
            list = &m_ordinaryRooms;
            break;
        case HALL_ROOM_TEAM:
            list = &m_teamRooms;
            break;
        case HALL_ROOM_CONTEST:
            list = &m_contestRooms;
            break;
        default:
            // This continue belongs to the loop, not to the switch: a home room or one of unknown
            // type is skipped, and list is never null below.
            continue;
        }
        room.modeLocked = IsModeLocked(ModeRecordIndex(mode, count));
        room.closedFlag = (property.m_flags & kClosedFlag) != 0;
        // The room is moved from here, so its lock and closed flag have to be filled in before
        // this line.
        AppendUnique(*list, std::move(room));
    }
    InitRoomBook();
}

// For a search that ends without a room list. It takes off the oldest entry so that the next reply
// meets its own search, and leaves the shown lists as they are.
void DlgHall::DropRoomSearchReply()
{
    if (!m_pendingSearches.empty())
        m_pendingSearches.pop_front();
}

// Rebuilds the friends' list from nothing, with one entry per room however many friends are in it.
// Locations of friends A and B in room 5 and C in room 8 give two entries, with friendCount 2 and
// 1.
void DlgHall::SetFriendRoomInfo(const std::vector<UserLocation>& locations)
{
    m_friendRooms.clear();
    CGameSession* session = CGameSession::s_instance.get();
    const vkrn::vkrn_client* lobby = session ? &session->m_client : nullptr;
    // Without a session there is no lobby to ask, and nobody counts as a real friend.
    auto isRealFriend = [lobby](const _UserId& id) {
        const vkrn::User* user = lobby ? lobby->GetFriend(id) : nullptr;
        return user && user->IsRealFriend();
    };
    for (const UserLocation& location : locations) {
        const RoomAttributes& attrs = location.m_room.m_attrs;
        // The same reading as RoomInfo::Attr, done on the location's map so that a room about to
        // be skipped is not copied first.
        auto attr = [&attrs](unsigned key) {
            const RoomAttributeValue& v = HallAttrValue(attrs, key);
            return v.m_type == 0 ? 0 : v.m_int;
        };
        const int mode = attr(2);
        if (mode == kHallIgnoredMode || attr(1) == HALL_ROOM_HOME || location.m_room.m_num1 == 1)
            continue;
        const int count = attr(5) == 0 ? -1 : attr(5);
        auto same = std::find_if(m_friendRooms.begin(), m_friendRooms.end(),
                                 [&](const RoomInfo& r) { return SameRoom(r, location.m_room.m_roomId); });
        if (same != m_friendRooms.end()) {
            same->friendNames.push_back(location.m_text);
            same->friendIds.push_back(location.m_userId);
            ++same->friendCount;
            // One real friend is enough for the whole room, so the lobby is not asked again once
            // the flag is set. SetRoomItem uses the flag to allow watching.
            if (!same->realFriend && isRealFriend(location.m_userId))
                same->realFriend = true;
            continue;
        }
        RoomInfo room;
        room.room = location.m_room;
        room.friendCount = 1;
        room.friendNames.push_back(location.m_text);
        room.friendIds.push_back(location.m_userId);
        room.modeLocked = IsModeLocked(ModeRecordIndex(mode, count));
        room.realFriend = isRealFriend(location.m_userId);
        room.closedFlag = (location.m_room.m_flags & kClosedFlag) != 0;
        m_friendRooms.push_back(std::move(room));
    }
    InitRoomBook();
}

// Renews the stored locks of the current tab's rooms; the other lists keep theirs until their own
// replies. JoinRoom does not depend on the stored value, as it asks IsModeLocked again.
void DlgHall::RefreshModeLock()
{
    for (RoomInfo& room : MutableList(m_curTab))
        room.modeLocked = IsModeLocked(ModeRecordIndex(room.Attr(2), room.Attr(5)));
    InitRoomBook();
}

void DlgHall::InitRoomBook()
{
    // Carried over the reset by hand, so the list keeps its touch area whatever ResetBook clears.
    fplayer::character* touch = m_book.m_pTouchArea;
    m_book.ResetBook();
    m_book.m_pTouchArea = touch;
    m_book.SetCommonInfo(m_pMenu, this, &DlgHall::SetRoomItem, &DlgHall::ClearRoomItemList, false);
    // This method runs on each reply and tab change, so the book is added only if it isn't among
    // m_books yet.
    if (std::find(m_books.begin(), m_books.end(), &m_book) == m_books.end())
        AddBook(&m_book);
    // Has to come before m_itemCount is read below for the length of the scroll bar.
    SetRoomBookDataCount();
    fplayer::character* moving = m_listGroup ? RoradeVO::Find("bgteam", m_listGroup) : nullptr;
    m_book.SetAxis(2);
    m_book.m_pListClip = moving;
    m_book.m_pSlotClip0 = m_rows[0].line;
    m_book.m_pSlotClip1 = m_rows[1].line;
    m_book.m_perRow = 1;
    m_book.m_visibleRows = kHallVisibleRows;
    m_book.m_slotRows = 5;
    m_book.m_slotCount = kRows;
    m_book.m_pScrollBarClip = m_scrollBarGroup;
    const int count = m_book.m_itemCount;
    if (moving && m_rows[0].line && m_rows[1].line) {
        // The row height is measured from the first two lines. Lines at y 10 and 70 give a pitch
        // of 60, so the view is 180 high, and 8 rooms make a content of 480.
        const float pitch = GetClipMember(m_rows[1].line, "_y") - GetClipMember(m_rows[0].line, "_y");
        m_book.m_scrollBar.Init(2, m_pMenu, m_scrollBarGroup, pitch * kHallVisibleRows, pitch * float(count));
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
    }
    // Fills all slots, not just the visible ones. SetRoomItem hides those that lie past the end of
    // the list.
    for (int slot = 0; slot < kRows; ++slot)
        SetRoomItem(slot, m_book.m_firstItemIdx + slot, 1);
    SetClipFrame(moving, 0);
    m_book.m_bEnabled = 1;
    SetClipVisible(moving, true);
    SetClipVisible(m_scrollBarGroup, count > kHallVisibleRows);
}

void DlgHall::SetRoomBookDataCount()
{
    const int count = int(RoomList().size());
    m_book.m_itemCount = count;
    if (count > 0) {
        m_book.m_bEnabled = 1;
        SetClipVisible(m_book.m_pListClip, true);
    }
    // Three rows fit the view, so the bar appears from the fourth room on.
    SetClipVisible(m_scrollBarGroup, count > kHallVisibleRows);
}

// The book's fill callback, also called directly by InitRoomBook. It returns the index after the
// one given, even for a slot or index out of range, so that a caller can step through the slots
// with it.
int DlgHall::SetRoomItem(int slot, int index, int)
{
    const std::vector<RoomInfo>& list = RoomList();
    m_book.m_itemCount = int(list.size());
    if (slot < 0 || slot >= kRows)
        return index + 1;
    RoomItem& row = m_rows[slot];
    if (index < 0 || index >= int(list.size())) {
        SetClipVisible(row.line, false);
        return index + 1;
    }
    RoomInfo& room = MutableList(m_curTab)[size_t(index)];
    SetClipVisible(row.line, true);
    row.SetRoomItem(room, m_pMenu);
    std::string name;
    // A room whose attribute 13 names a known contest takes the contest's own title; the others
    // get the name of their mode.
    if (const GameMatch* contest = Game::GameMatchCost(room.Attr(13))) {
        const int language = CStringManager::m_nLanguage;
        // The language is used as an array index and may lie outside the slots; the name then
        // stays empty.
        if (language >= 0 && language < String_Match::kLanguageSlots)
            name = (contest->value8 != 0 ? contest->second : contest->first).texts[language];
    } else if (Game* game = Game::getInstance()) {
        name = game->GetGameModeName(room.room.m_attrs, int(room.Capacity()), false).c_str();
    }
    if (!name.empty())
        SetText(row.name, name.c_str());
    SetClipVisible(row.name, true);
    const int mode = room.Attr(2);
    // With attribute 6 set, a room can still be watched if a real friend is in it, but it can't be
    // joined. A room with attribute 6 = 1 and a real friend thus has a working Watch button and a
    // disabled Join button, provided it is open and its mode isn't 17 or 18.
    row.watchAllowed = !room.closedFlag && mode != 17 && mode != 18 && (room.Attr(6) == 0 || room.realFriend);
    row.joinAllowed = room.Attr(1) != HALL_ROOM_CONTEST && room.Attr(6) == 0;
    // Has to follow the two flags above, because it picks the button frames from them.
    row.ResetButtons();
    if (fplayer::character* label = row.join ? RoradeVO::Find("txtJoin", row.join) : nullptr)
        SetText(label, CStringManager::GetString(room.Attr(1) == HALL_ROOM_TEAM ? kHallTeamJoinText : kHallJoinText));
    return index + 1;
}

void DlgHall::ClearRoomItemList()
{
    for (RoomItem& row : m_rows)
        SetClipVisible(row.line, false);
}

void DlgHall::displayCallbackRoomlist(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    const std::vector<RoomInfo>& list = RoomList();
    // Turns the callback's id back into a list entry: the third icon, id kFirstIconCallback + 2,
    // shows entry 6 when the first slot holds entry 4.
    const int index = m_book.m_firstItemIdx + id - kFirstIconCallback;
    Game* game = Game::getInstance();
    if (!game || index < 0 || index >= int(list.size()))
        return;
    const RoomInfo& room = list[size_t(index)];
    const int record = ModeRecordIndex(room.Attr(2), room.Attr(5) == 0 ? -1 : room.Attr(5));
    const std::vector<_st_game_mode_data>& modes = game->GetGameModeInfo();
    if (record < 0 || size_t(record) >= modes.size() || modes[size_t(record)].text3.empty())
        return;
    ShowIcon(modes[size_t(record)].text3.c_str(), false, "", x, y, w, h, m_listMask, false, colour);
}

void DlgHall::SetRoomScrollPressed(const RoradeVO::Cursor& cursor, int controller)
{
    // Lights at most one button: the loop stops at the first hit, and a button that isn't allowed
    // keeps its disabled frame.
    if (!RoomList().empty())
        for (RoomItem& row : m_rows) {
            if (row.watchAllowed && row.watch && IsCursorOnChr(row.watch, controller, cursor)) {
                SetClipFrame(row.watch, 1);
                break;
            }
            if (row.joinAllowed && row.join && IsCursorOnChr(row.join, controller, cursor)) {
                SetClipFrame(row.join, 1);
                break;
            }
        }
    // Stored even if the press hit no button, since SetRoomScrollClicked measures the finger's
    // move from here.
    m_pressX = cursor.x;
    m_pressY = cursor.y;
}

void DlgHall::SetRoomScrollReleased()
{
    for (const RoomItem& row : m_rows)
        row.ResetButtons();
}

void DlgHall::SetRoomScrollClicked(const RoradeVO::Cursor& cursor, int controller)
{
    // A release further from the press than the threshold in x ends a drag and is not a tap.
    if (std::abs(cursor.x - m_pressX) > kDraggedThreshold)
        return;
    const std::vector<RoomInfo>& list = RoomList();
    if (list.empty())
        return;
    // Cleared before a row is looked for, so that nothing of an earlier tap remains if this one
    // hits no button. WatchRoom and RememberTap raise them again.
    g_bObserverMode = false;
    g_bJoinGameFromHallRoomList = false;
    Game* game = Game::getInstance();
    for (int slot = 0; slot < kRows; ++slot) {
        const int index = m_book.m_firstItemIdx + slot;
        if (index < 0 || index >= int(list.size()))
            continue;
        // A copy, because the calls below could lead to a reply that clears the list, and a
        // reference into it would then dangle.
        const RoomInfo room = list[size_t(index)];
        const int mode = room.Attr(2);
        // Done before the button tests, so that the game already holds this room's mode and player
        // count when JoinRoom picks the record by GetGameModeUserNumMax.
        if (game) {
            GameInfo info;
            info.m_attrs[2].m_type = 1;
            info.m_attrs[2].m_int = mode;
            info.m_byte2 = 0xFF;
            info.m_extra[17] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(0));
            game->SetGameInfoEx(info, false);
            // Three cases that Attr would merge: a missing attribute leaves the game's player
            // count alone, a typeless one sets it to 0, and a typed 0 leaves it alone too.
            const auto players = room.room.m_attrs.find(5);
            if (players != room.room.m_attrs.end()) {
                if (players->second.m_type == 0)
                    game->SetGameModeUserNumMax(0);
                else if (players->second.m_int != 0)
                    game->SetGameModeUserNumMax(players->second.m_int);
            }
        }
        const RoomItem& row = m_rows[slot];
        if (row.watch && IsCursorOnChr(row.watch, controller, cursor)) {
            if (!row.watchAllowed)
                continue;
            WatchRoom(room, index);
            return;
        }
        // Unlike Watch, a disabled Join still goes on, because JoinRoom answers it with a message
        // that gives the reason.
        if (row.join && IsCursorOnChr(row.join, controller, cursor)) {
            JoinRoom(room, index);
            return;
        }
    }
}

// Records the tap and not an entry: JoinRoom calls it even after a refusal message or while its
// question is still open. A closed room leaves the earlier record in place.
void DlgHall::RememberTap(const RoomInfo& room, int index)
{
    if (room.room.m_flags & kClosedFlag)
        return;
    g_bJoinGameFromHallRoomList = true;
    g_iJoinGameModeFromHallRoomList = room.Attr(2);
    m_lastTappedTab = m_curTab;
    m_lastTappedIndex = index;
}

// The match state and the remembered tap are set before the refusal is tested, so they change even
// when the watch is refused. The hall stays open in that case.
void DlgHall::WatchRoom(const RoomInfo& room, int index)
{
    Game* game = Game::getInstance();
    m_chosenRoomId = room.Id();
    if (game) {
        if (room.Attr(1) == HALL_ROOM_ORDINARY)
            game->SetMatchState(false);
        else if (room.Attr(1) == HALL_ROOM_TEAM || room.Attr(1) == HALL_ROOM_CONTEST)
            game->SetMatchState(true);
    }
    RememberTap(room, index);
    // Raised only for a watch that goes out: left set by a refusal, the next search's join
    // would go in as a watcher.
    if (room.Attr(18) == kHallWatchRefused) {
        if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
            interrupts->CanNotJoinGame(7);
        return;
    }
    g_bObserverMode = true;
    // The third argument is true here and false in EnterGameRoom; it is what makes the same call a
    // watch or a join.
    if (game)
        game->JoinCertainGameRoom("", m_chosenRoomId, true, false);
    Show(false);
}

// Sends no join of its own: it stores the team's game info, queries the unfinished game and leaves
// kHallTeamRoomQuery in m_pendingLobbyPage. The game must exist, which JoinRoom has checked.
void DlgHall::JoinTeamRoom(const RoomInfo& room)
{
    Game* game = Game::getInstance();
    // The mode's record by the hall's rule: a fresh record's player limit names no record, and
    // the team would lose its mode.
    const int record = ModeRecordIndex(room.Attr(2), game->GetGameModeUserNumMax());
    const std::vector<_st_game_mode_data>& modes = game->GetGameModeInfo();
    GameInfo info;
    game->PrepareGameInfo(info, record >= 0 ? &modes[size_t(record)] : nullptr,
                          game->GetGameLevelByAttr(room.room.m_attrs));
    game->SetGameInfoEx(info, true);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.QueryUnfinishedGame();
    game->m_pendingLobbyPage = kHallTeamRoomQuery;
}

// The first check that fails decides the message, so the order of the chain matters. A team room
// passes its own checks first and falls through to the common chain if the waiting dialog isn't
// there; a contest room leaves before m_chosenRoomId changes.
void DlgHall::JoinRoom(const RoomInfo& room, int index)
{
    Game* game = Game::getInstance();
    if (!game || game->GetGameModeInfo().empty())
        return;
    const int mode = room.Attr(2);
    const int record = ModeRecordIndex(mode, game->GetGameModeUserNumMax());
    // For a tap the difference is simply the slot that was hit; the clamp keeps the array access
    // in range for any other index.
    const RoomItem& row = m_rows[std::clamp(index - m_book.m_firstItemIdx, 0, kRows - 1)];
    if (room.Attr(1) == HALL_ROOM_TEAM && row.joinAllowed) {
        if (IsModeLocked(record)) {
            ShowLockedModeMessage(mode, record);
            return;
        }
        if (!game->CheckHasEnoughPower(mode, false, nullptr)) {
            game->TipPowerShortage();
            return;
        }
        if (!game->CheckHasChalngTimes(mode, nullptr)) {
            game->TipChalngTimesNotEnough(mode, this);
            return;
        }
        LGM* lgm = LGM::s_instance.get();
        if (lgm && lgm->GetDlg(kHallWaitingDlg)) {
            JoinTeamRoom(room);
            return;
        }
    } else if (room.Attr(1) == HALL_ROOM_CONTEST) {
        return;
    }
    m_chosenRoomId = room.Id();
    bool ask = false;
    // The question is for a limited player who taps a room that isn't easy outside the friends'
    // tab. Mode 10 asks, while mode 11 is in the list and modes 38 to 41 are exempt, so these go
    // in without it.
    if (m_curTab != ROOM_TYPE_FRIEND && IsUserLevelLimited() && !(mode >= 38 && mode <= 41) &&
        !HallModeIn(kHallNoHardRoomQuestion, mode))
        ask = !IsShowNewbieIcon(HallAttrValue(room.room.m_attrs, 7));
    // A room with a nonzero game level is refused with the same message as a closed one.
    if ((room.room.m_flags & kClosedFlag) || game->GetGameLevelByAttr(room.room.m_attrs)) {
        CanNotJoinRoom(mode);
    } else if (IsModeLocked(record)) {
        ShowLockedModeMessage(mode, record);
    } else if (!HallModeIn(kHallEasyRoomsForAll, mode) && !IsUserLevelLimited() &&
               IsEasyRoom(HallAttrValue(room.room.m_attrs, 7))) {
        HallMessage(CStringManager::GetString(kHallEasyRoomText), nullptr);
    } else if (!row.joinAllowed) {
        HallMessage(CStringManager::GetString(kHallJoinRefusedText), nullptr);
    } else if (!game->CheckHasEnoughPower(mode, false, nullptr)) {
        game->TipPowerShortage();
    } else if (!game->CheckHasChalngTimes(game->GetGameModeID(), nullptr)) {
        game->TipChalngTimesNotEnough(game->GetGameModeID(), this);
    } else {
        EnterGameRoom(ask);
    }
    RememberTap(room, index);
    if (!(room.room.m_flags & kClosedFlag) && m_curTab == ROOM_TYPE_FRIEND)
        g_bPlayWithFriend = true;
}

// Tests the tutorial, level and passport locks in that order and explains just the first that
// holds, even if more than one does.
void DlgHall::ShowLockedModeMessage(int mode, int index)
{
    if (!sessionui::OverlayMsgBox())
        return;
    Game* game = Game::getInstance();
    if (IsTuitionLocked(mode)) {
        std::string name = CStringManager::GetString(kHallDefaultModeNameText);
        if (game)
            for (const _st_game_mode_data& r : game->GetGameModeInfo())
                if (int(r.modeId) == HallTutorialMode()) {
                    name = CStringManager::GetString(r.nameKey.c_str());
                    break;
                }
        name = FillText("%s", {name}, 63);
        HallMessage(FillText(CStringManager::GetString(kHallTutorialLockText), {name}, 127),
                    new CallbackFuncMember<DlgHall>(&DlgHall::CallbackToTuition, this));
        return;
    }
    if (IsLevelLocked(index)) {
        const std::vector<_st_game_mode_data>* list = game ? &game->GetGameModeInfo() : nullptr;
        // The index comes from ModeRecordIndex and may be -1, hence the range test; the level then
        // reads as 0.
        const int level = list && index >= 0 && size_t(index) < list->size() ? (*list)[size_t(index)].requiredLevel : 0;
        HallMessage(FillText(CStringManager::GetString(kHallLevelLockText), {level}, 511), nullptr);
        return;
    }
    if (IsPassportLocked(mode)) {
        const _st_passport_info passport = game ? game->m_mapPassport[mode] : _st_passport_info();
        const std::string price = FillText(
            CStringManager::GetString(passport.currency ? kHallPassportGoldText : kHallPassportPlainText),
            {passport.price}, 127);
        g_pCallbackBaseDlg = this;
        LGM* lgm = LGM::s_instance.get();
        auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
        // Without the aquarium dialog there is nobody to carry out the purchase, and the null
        // callback turns the offer into a plain notice.
        HallMessage(FillText(CStringManager::GetString(kHallPassportText), {price}, 511),
                    home ? new CallbackFuncMember<DlgAquarium>(&DlgAquarium::CallbackBuyModePassport, home) : nullptr);
    }
}

void DlgHall::CanNotJoinRoom(int mode)
{
    HallMessage(FillText("%s", {CStringManager::GetString(mode == 36 ? kHallClosedSpecialRoomText : kHallClosedRoomText)},
                         127),
                nullptr);
}

// With ask set it just puts the question. The answer comes back through CallbackJoinGame, which
// calls this again with false for the room still held in m_chosenRoomId.
void DlgHall::EnterGameRoom(bool ask)
{
    if (ask) {
        HallMessage(CStringManager::GetString(kHallAskHardRoomText),
                    new CallbackFuncMember<DlgHall>(&DlgHall::CallbackJoinGame, this));
        return;
    }
    Show(false);
    if (Game* game = Game::getInstance())
        game->JoinCertainGameRoom("", m_chosenRoomId, false, false);
}

// The code points to an int, and 10 is the one answer that goes on. Null or another value leaves
// the hall open with nothing sent.
void DlgHall::CallbackJoinGame(void* code)
{
    if (code && *static_cast<int*>(code) == 10)
        EnterGameRoom(false);
}

void DlgHall::CallbackToTuition(void* code)
{
    LGM* lgm = LGM::s_instance.get();
    auto* modes = lgm ? dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE)) : nullptr;
    // The answer and the target dialog are both tested before the hall is hidden, so that the
    // player is never left without either of them.
    if (!code || *static_cast<int*>(code) != 10 || !modes)
        return;
    Show(false);
    modes->SetLastDlg(this);
    modes->Show(true);
    int position = -1;
    modes->ShowTarMode(1, HallTutorialMode(), position);
}

// False for a player without the level limit, even if the room is easy. JoinRoom negates it only
// for limited players, where it comes down to whether the room is easy.
bool DlgHall::IsShowNewbieIcon(const RoomAttributeValue& value)
{
    return IsUserLevelLimited() && IsEasyRoom(value);
}

void DlgHall::RoomItem::Init(int rowIndex, BaseMenu* owner, fplayer::character* group)
{
    menu = owner;
    // Rows count from 0 and the clips from 1: row 0 is bgline01 and row 5 is bgline06.
    line = group ? RoradeVO::Find(NumberedName("bgline%02d", rowIndex + 1).c_str(), group) : nullptr;
    // Without its line a row stays unbound, and SetRoomItem returns at once for it.
    if (!line)
        return;
    number = RoradeVO::Find("txt02", line);
    newbie = RoradeVO::Find("bgnewbie", line);
    newbieEn = RoradeVO::Find("bgnewbie_en", line);
    smile = RoradeVO::Find("smileface", line);
    name = RoradeVO::Find("txt01", line);
    join = RoradeVO::Find("btnJoin", line);
    watch = RoradeVO::Find("btnwatch", line);
    icon = RoradeVO::Find("displaycallback", line);
    energy = RoradeVO::Find("bgBattery", line);
    count = RoradeVO::Find("txt03", line);
    SetClipFrame(join, 0);
    SetClipFrame(watch, 0);
    SetClipVisible(energy, false);
    watchAllowed = joinAllowed = false;
}

void DlgHall::RoomItem::SetRoomItem(RoomInfo& room, BaseMenu* owner)
{
    if (!owner || !line)
        return;
    Game* game = Game::getInstance();
    const std::map<int, _st_gamemode_cost_power>* costs = game ? &game->m_userPower.modeCosts : nullptr;
    // Without a game this is an empty iterator that must not be compared; the test of costs below
    // comes first for that reason.
    const auto cost = costs ? costs->find(room.Attr(2)) : std::map<int, _st_gamemode_cost_power>::const_iterator();
    if (costs && cost != costs->end()) {
        if (fplayer::character* text = RoradeVO::Find("txtBatterynumber", line))
            owner->SetSWFText(text, std::to_string(cost->second.cost).c_str(), eng::video::SColor(0));
        SetClipVisible(energy, cost->second.costs != 0);
    } else {
        SetClipVisible(energy, false);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%u / %u", room.Players(), room.Capacity());
    const eng::video::SColor plain(0);
    if (count)
        owner->SetSWFText(count, text, plain);
    // Shows the last four digits, padded with zeros: id 1234567 reads 4567 and id 42 reads 0042.
    std::snprintf(text, sizeof text, "%04u", room.Id() % 10000u);
    if (number)
        owner->SetSWFText(number, text, plain);
}

// Frame 0 is the usable button and 2 the disabled one. SetRoomScrollPressed puts a button on frame
// 1, and this takes it back.
void DlgHall::RoomItem::ResetButtons() const
{
    SetClipFrame(join, joinAllowed ? 0 : 2);
    SetClipFrame(watch, watchAllowed ? 0 : 2);
}
