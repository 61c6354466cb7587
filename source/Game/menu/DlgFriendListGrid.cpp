// The friend screen's two grids: their books, the entries of friends, of empty "add" slots and
// of recommended players, and the portraits and icons drawn into them.
#include "Game/menu/DlgFriendList.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/game/Game.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "Common/screen/ScreenMetrics.h"
#include "eng/IDevice.h"
#include "eng/core/rect.h"
#include "eng/video/C2DDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>

namespace {

// Bounds the friend count before FriendSlotCount converts it to int, so a huge unsigned value
// can't turn negative and adding up to two slots can't overflow.
constexpr int kFriendSlotCap = 1 << 16;
// A bit of the room's m_flags. While it is set, ChatMode gives the friend's button the whisper
// role instead of the invitation.
constexpr uint32_t kRoomNoInvite = 0x20;

// Returns a borrowed pointer to a member of the session, so it must not be kept beyond the
// session's life. Without a session it is null, which the grids treat as having no friends.
vkrn::vkrn_client* GridClient()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? &session->m_client : nullptr;
}

fplayer::character* GridChild(const char* name, fplayer::character* parent)
{
    return parent ? RoradeVO::Find(name, parent) : nullptr;
}

// Puts an entry back to its unpressed look. The online and offline backgrounds exclude each other,
// and the pressed one is cleared, so a caller that wants a pressed look must apply it after this
// call.
void Looks(_st_Item& entry, bool online)
{
    SetClipVisible(entry.m_pBgPressed, false);
    SetClipVisible(entry.m_pBgOnline, online);
    SetClipVisible(entry.m_pBgOffline, !online);
    StopClipOnFrame(entry.m_pStateIcon, online ? 1 : 0);
}

// The waiting room's state when it is shown, else -1.
int ShownWaitingState()
{
    // A missing dialog and a hidden one give the same -1. Callers rely on that: a test for 0 or
    // more means "shown in some state", and a test for more than 1 also rules out the hidden case.
    LGM* lgm = LGM::s_instance.get();
    auto* waiting = lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(LGM::DLG_WAITING)) : nullptr;
    return waiting && waiting->IsShow() ? waiting->m_state : -1;
}

// The chat button of an online friend: its text id and whether it whispers.
std::pair<int, bool> ChatMode(const vkrn::User& user)
{
    // The friend's own state is tested first, so a playing or observing friend gets a status text
    // whatever the local player is doing. SetChatBtnState then puts the button of such a friend on
    // its disabled frame.
    if (user.IsPlaying())
        return {325, false};
    if (user.IsObserver())
        return {892, false};
    CGameSession* session = CGameSession::s_instance.get();
    Game* game = Game::getInstance();
    if (session && session->IsCurUserInGame()) {
        // While the game is in matching mode the room's capacity and flags are not consulted, and
        // the button whispers.
        if (game && game->IsForMatching())
            return {497, true};
        const RoomProperty& room = session->m_client.GetCurRoom();
        // An invitation needs a friend who is not yet in the room, a count below the limit, the
        // no-invite bit clear and no tutorial level. With m_num1 at 4, an m_num2 of 3 still allows
        // it, while 4 falls back to whispering.
        const bool canInvite = !session->m_gameRoom.GetGameRoomUser(user.m_userId) && room.m_num2 < room.m_num1 &&
                               !(room.m_flags & kRoomNoInvite) && !(game && game->m_bTutorialLevel);
        return canInvite ? std::pair<int, bool>{529, false} : std::pair<int, bool>{497, true};
    }
    // Outside a game, a visible waiting room is enough to offer the invitation text.
    // SetChatBtnState may still disable the button, depending on that dialog's state.
    if (ShownWaitingState() >= 0)
        return {529, false};
    return {497, true};
}

bool Under(fplayer::character* clip, const RoradeVO::Cursor& cursor)
{
    return clip && clip->m_visible && DlgBase::IsCursorOnChr(clip, 0, cursor);
}

} // namespace

// The count is friends plus one, rounded up to an even number because the book shows entries in
// pairs. No friends give 1, rounded to 2; one friend gives 2; two friends give 3, rounded to 4.
int DlgFriendList::FriendSlotCount(uint32_t friends)
{
    // Every friend gets a slot after the "add" entry, and the last column is always full.
    const int n = int(std::min<uint32_t>(friends, kFriendSlotCap));
    return (n + 1) % 2 ? n + 2 : n + 1;
}

// ---- entries ----

void DlgFriendList::SetChatBtnState(int index, _st_Item* entry)
{
    // Fills one entry from a friend index, which is the slot number minus one. Index -1 is
    // therefore the "add" slot, and it takes the same path as an index for which the client
    // returns no user.
    if (!entry)
        return;
    vkrn::vkrn_client* client = GridClient();
    const vkrn::User* user = client && index >= 0 ? client->GetFriendByIndex(uint32_t(index)) : nullptr;
    fplayer::character* gender = GridChild("bggender", entry->m_pClip);
    if (!user) {
        // A null m_pUser is what marks the entry as an empty slot. The press and click code tests
        // it to choose between the friend's card and the add-player view.
        entry->m_pUser = nullptr;
        Looks(*entry, false);
        SetClipVisible(gender, false);
        return;
    }
    // The entry borrows the client's user object and does not own it. Drawing and touch handling
    // read it later, so the entry has to be filled again when the friend list changes.
    entry->m_pUser = const_cast<vkrn::User*>(user);
    const std::string name = user->GetName() ? user->GetName() : "";
    std::string state;
    std::string chat;
    if (user->IsOnline()) {
        const char* game = user->m_gameId && client ? client->GetGameName(user->m_gameId) : nullptr;
        state = game ? game : "";
        const auto [text, whisper] = ChatMode(*user);
        chat = CStringManager::GetString(text);
        // Set for online friends only, so an offline entry may keep an earlier value.
        // ClickChatButton tests that the friend is online before it reads this flag.
        entry->m_bWhisperMode = whisper;
        Looks(*entry, true);
    } else {
        state = CStringManager::GetString(541);
        Looks(*entry, false);
    }
    SetClipVisible(gender, false);
    const std::string label = CStringManager::GetString(user->IsRealFriend() ? 543 : 542);
    SetClipVisible(entry->m_pBgLabel, user->IsRealFriend());
    entry->setText(label, name, state);
    entry->setGender(user->m_gender);
    // InitEmptyItem has just shown the add icon on both entries of the row, so an entry that turns
    // out to hold a friend must hide it again.
    entry->SetIconAddFriendVisible(false);
    if (entry->m_pTxtChat) {
        // The chat button and the state text replace each other. An offline friend has no chat
        // text and shows the state text, while an online one shows the button, which hides the
        // game name set above.
        if (chat.empty()) {
            SetClipVisible(entry->m_pBtnChat, false);
            SetClipVisible(entry->m_pTxtState, true);
        } else {
            if (m_pMenu)
                m_pMenu->SetSWFText(entry->m_pTxtChat, chat.c_str(), eng::video::SColor(0));
            SetClipVisible(entry->m_pBtnChat, true);
            StopClipOnFrame(entry->m_pBtnChat, 0);
            SetClipVisible(entry->m_pTxtState, false);
        }
    }
    // Frame 2 means disabled: presses don't highlight the button, RedrawFriendsPlain leaves it
    // alone and ClickChatButton ignores it. This must follow the switch to frame 0 above, which
    // would otherwise enable the button again.
    if (!user->IsOnline() || user->IsPlaying() || user->IsObserver())
        StopClipOnFrame(entry->m_pBtnChat, 2);
    // A shown waiting room in a state above 1 blocks invitations but not whispers. States 0 and 1,
    // and the -1 of a hidden dialog, leave the button as it is.
    if (!entry->m_bWhisperMode && entry->m_pBtnChat && ShownWaitingState() > 1)
        StopClipOnFrame(entry->m_pBtnChat, 2);
}

void DlgFriendList::InitEmptyItem(int row)
{
    // SetFriendItem calls this before its own range check, so the row has to be tested here as
    // well.
    if (row < 0 || size_t(row) >= m_friendRows.size())
        return;
    for (_st_Item* entry : {&m_friendRows[size_t(row)].m_itemA, &m_friendRows[size_t(row)].m_itemB}) {
        entry->SetIconAddFriendVisible(true);
        entry->setEmptyText();
    }
    for (_st_Item* entry : {&m_friendRows[size_t(row)].m_itemA, &m_friendRows[size_t(row)].m_itemB}) {
        SetClipVisible(entry->m_pBgLabel, false);
        entry->initGender();
    }
}

void DlgFriendList::ClearItemList()
{
    // Resets texts, gender and background of both entries in each row, but leaves m_pUser and the
    // visibility of the entry clips unchanged.
    for (_st_Item_List& row : m_friendRows)
        for (_st_Item* entry : {&row.m_itemA, &row.m_itemB}) {
            entry->initText();
            entry->initGender();
            Looks(*entry, false);
        }
}

void DlgFriendList::ClearRecommendItemList()
{
    // Given to the recommend book as its clear callback. It hides the entry clips but not the row
    // clip, and FillRecommendEntry shows an entry again once it has a record.
    for (_st_Item_List& row : m_recommendRows) {
        SetClipVisible(row.m_itemA.m_pClip, false);
        SetClipVisible(row.m_itemB.m_pClip, false);
    }
}

void DlgFriendList::FillRecommendEntry(_st_Item& entry, const UserInfo_V2& record)
{
    // Recommended players get the online background whatever their real state, and
    // ReleaseRecommended returns to that same look after a press.
    entry.setText("", record.m_name.str(), "");
    entry.initGender();
    entry.setGender(record.m_gender);
    SetClipVisible(entry.m_pBgOnline, true);
    SetClipVisible(entry.m_pBgPressed, false);
    SetClipVisible(entry.m_pBgOffline, false);
    StopClipOnFrame(entry.m_pClip, 0);
    SetClipVisible(entry.m_pClip, true);
}

// ---- books ----

int DlgFriendList::SetFriendItem(int row, int firstSlot, int)
{
    // Both entries are first reset to "add" slots, then overwritten where a friend exists. The
    // result is the slot after this pair, and it is the same for a row out of range.
    InitEmptyItem(row);
    if (row < 0 || size_t(row) >= m_friendRows.size())
        return firstSlot + 2;
    _st_Item_List& list = m_friendRows[size_t(row)];
    const int slots = m_friendBook.m_itemCount;
    if (firstSlot < slots) {
        // Slot 0 is the "add" entry, so friends are shifted by one. A firstSlot of 0 gives indices
        // -1 and 0, and a firstSlot of 4 gives friends 3 and 4.
        SetChatBtnState(firstSlot - 1, &list.m_itemA);
        SetClipVisible(list.m_itemA.m_pClip, true);
        if (firstSlot + 1 < slots) {
            SetChatBtnState(firstSlot, &list.m_itemB);
            SetClipVisible(list.m_itemB.m_pClip, true);
        } else {
            SetClipVisible(list.m_itemB.m_pClip, false);
        }
    } else {
        SetClipVisible(list.m_itemA.m_pClip, false);
        SetClipVisible(list.m_itemB.m_pClip, false);
    }
    return firstSlot + 2;
}

int DlgFriendList::SetRecommendItem(int row, int firstSlot, int)
{
    if (row < 0 || size_t(row) >= m_recommendRows.size())
        return firstSlot + 2;
    _st_Item_List& list = m_recommendRows[size_t(row)];
    const int slots = int(m_recommended.size());
    // This grid has no "add" slot, so slots index m_recommended directly and the count may be odd.
    // With five records, firstSlot 4 fills the first entry with record 4 and hides the second.
    if (slots != 0 && firstSlot >= 0 && firstSlot < slots) {
        SetClipVisible(list.m_pRow, true);
        FillRecommendEntry(list.m_itemA, m_recommended[size_t(firstSlot)]);
        if (firstSlot + 1 < slots)
            FillRecommendEntry(list.m_itemB, m_recommended[size_t(firstSlot + 1)]);
        else
            SetClipVisible(list.m_itemB.m_pClip, false);
    } else {
        // Hiding the whole row also takes it out of touch handling, since PressRecommended and
        // ReleaseRecommended skip rows whose clip is not visible.
        SetClipVisible(list.m_pRow, false);
    }
    return firstSlot + 2;
}

void DlgFriendList::InitFriendBook()
{
    Book<DlgFriendList>& book = m_friendBook;
    // The touch area is carried across ResetBook by hand, so the book can be set up again without
    // looking that clip up a second time.
    fplayer::character* touch = book.m_pTouchArea;
    book.ResetBook();
    book.m_pTouchArea = touch;
    book.SetCommonInfo(m_pMenu, this, &DlgFriendList::SetFriendItem, &DlgFriendList::ClearFriendItemList, false);
    AddBook(&book);
    vkrn::vkrn_client* client = GridClient();
    book.m_itemCount = FriendSlotCount(client ? client->GetFriendCount() : 0);
    book.m_bEnabled = 1;
    SetClipVisible(m_pFriendGroup, true);
    book.SetAxis(1);
    book.m_pListClip = m_pFriendGroup;
    book.m_pSlotClip0 = GridChild("Item01", m_pFriendGroup);
    book.m_pSlotClip1 = GridChild("Item02", m_pFriendGroup);
    book.m_perRow = 2;
    book.m_visibleRows = kFriendColumnsShown;
    book.m_slotCount = kFriendRows;
    book.m_slotRows = kFriendRows - 1;
    book.m_scrollBar.SetMovemode(1);
    // These steps work on the list clip, so they are skipped without one. The axis, slot clips and
    // row counts are set beforehand.
    if (book.m_pListClip) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
    }
    book.Rebind();
    StopClipOnFrame(m_pFriendGroup, 0);
    SetClipVisible(m_pFriendGroup, true);
}

void DlgFriendList::InitRecommendListBook()
{
    Book<DlgFriendList>& book = m_recommendBook;
    fplayer::character* touch = book.m_pTouchArea;
    book.ResetBook();
    book.m_pTouchArea = touch;
    book.SetCommonInfo(m_pMenu, this, &DlgFriendList::SetRecommendItem, &DlgFriendList::ClearRecommendItemList,
                       false);
    AddBook(&book);
    book.m_itemCount = int(m_recommended.size());
    // Unlike the friend book, which has at least two slots, this one can be empty and is then not
    // enabled. The area is shown here for the layout steps below, and its final visibility is set
    // at the end.
    if (book.m_itemCount > 0) {
        book.m_bEnabled = 1;
        SetClipVisible(m_pInviteArea, true);
    }
    book.SetAxis(1);
    book.m_pListClip = m_pInviteArea;
    book.m_pSlotClip0 = GridChild("Item01", m_pInviteArea);
    book.m_pSlotClip1 = GridChild("Item02", m_pInviteArea);
    book.m_perRow = 2;
    book.m_visibleRows = kRecommendColumnsShown;
    book.m_slotCount = kRecommendRows;
    book.m_slotRows = kRecommendRows - 1;
    book.m_scrollBar.SetMovemode(1);
    if (book.m_pListClip) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
    }
    book.Rebind();
    StopClipOnFrame(m_pInviteArea, 0);
    SetClipVisible(m_pInviteArea, !m_recommended.empty());
}

void DlgFriendList::ForceRefreshFriendInfo()
{
    // Refreshes the list without ResetBook, so the player's scroll position survives. The new slot
    // count goes in before the first index is set again, and a negative m_shownFirst, meaning
    // nothing shown yet, becomes 0.
    Book<DlgFriendList>& book = m_friendBook;
    vkrn::vkrn_client* client = GridClient();
    book.m_itemCount = FriendSlotCount(client ? client->GetFriendCount() : 0);
    book.m_bEnabled = 1;
    SetClipVisible(m_pFriendGroup, true);
    book.SetFirstItemIdx(book.m_shownFirst >= 0 ? book.m_shownFirst : 0, false);
    book.m_bNeedsRebind = 1;
    book.UpdateMoveScope();
    book.ShowResItem();
}

// ---- pressed looks ----

void DlgFriendList::RedrawFriendsPlain()
{
    // Serves both the start of a press and its release. Entries without a user take the offline
    // look, and chat buttons on frame 2 are skipped so that a disabled button doesn't become
    // active.
    for (_st_Item_List& row : m_friendRows)
        for (_st_Item* entry : {&row.m_itemA, &row.m_itemB}) {
            Looks(*entry, entry->m_pUser && entry->m_pUser->IsOnline());
            if (entry->m_pBtnChat && entry->m_pBtnChat->get_current_frame() != 2)
                StopClipOnFrame(entry->m_pBtnChat, 0);
        }
}

void DlgFriendList::PressFriends(const RoradeVO::Cursor& cursor)
{
    // Clears the highlights of an earlier press before the new one is drawn.
    RedrawFriendsPlain();
    for (_st_Item_List& row : m_friendRows) {
        _st_Item* chat = nullptr;
        _st_Item* hit = nullptr;
        // Chat buttons are tried before the entries themselves, so a touch on a button doesn't
        // count as a press on the friend around it.
        for (_st_Item* entry : {&row.m_itemA, &row.m_itemB})
            if (!chat && Under(entry->m_pBtnChat, cursor))
                chat = entry;
        if (!chat)
            for (_st_Item* entry : {&row.m_itemA, &row.m_itemB})
                if (!hit && entry->m_pClip && row.m_itemA.m_pClip && row.m_itemA.m_pClip->m_visible &&
                    Under(entry->m_pClip, cursor))
                    hit = entry;
        if (!chat && !hit)
            continue;
        // Both flags of the pair are cleared first, so at most one of its entries ends up pressed.
        // ClickFriends accepts a tap only where the matching flag was set here.
        for (_st_Item* entry : {&row.m_itemA, &row.m_itemB})
            entry->m_bEntryPressed = entry->m_bChatPressed = false;
        if (chat) {
            // A touch on a disabled chat button leaves the flag false. The tap that follows then
            // does nothing, and it doesn't open the friend's card either.
            chat->m_bChatPressed = chat->m_pBtnChat->get_current_frame() != 2;
            if (chat->m_bChatPressed)
                StopClipOnFrame(chat->m_pBtnChat, 1);
        } else {
            hit->m_bEntryPressed = true;
            // An empty slot highlights its invite button and an online friend the background. An
            // offline friend gets the flag without a visible change, and can still be tapped.
            if (!hit->m_pUser) {
                StopClipOnFrame(hit->m_pBtnInvite, 1);
            } else if (hit->m_pUser->IsOnline()) {
                SetClipVisible(hit->m_pBgPressed, true);
                StopClipOnFrame(hit->m_pStateIcon, 1);
            }
        }
        return;
    }
}

void DlgFriendList::PressRecommended(const RoradeVO::Cursor& cursor)
{
    for (_st_Item_List& row : m_recommendRows) {
        if (!row.m_pRow || !row.m_pRow->m_visible)
            continue;
        // Invite buttons of the row are tested before the entries that surround them, the same
        // priority ClickRecommended uses for the tap.
        for (_st_Item* entry : {&row.m_itemA, &row.m_itemB})
            if (Under(entry->m_pBtnInvite, cursor)) {
                StopClipOnFrame(entry->m_pBtnInvite, 1);
                return;
            }
        for (_st_Item* entry : {&row.m_itemA, &row.m_itemB})
            if (Under(entry->m_pClip, cursor)) {
                SetClipVisible(entry->m_pBgPressed, true);
                return;
            }
    }
}

void DlgFriendList::ReleaseRecommended()
{
    // Takes no cursor and resets each visible row, because the finger may have moved away from the
    // entry it first pressed.
    for (_st_Item_List& row : m_recommendRows) {
        if (!row.m_pRow || !row.m_pRow->m_visible)
            continue;
        for (_st_Item* entry : {&row.m_itemA, &row.m_itemB}) {
            StopClipOnFrame(entry->m_pBtnInvite, 0);
            SetClipVisible(entry->m_pBgPressed, false);
            SetClipVisible(entry->m_pBgOnline, true);
        }
    }
}

// ---- drawing ----

void DlgFriendList::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Ids encode row and side: row r gets 2r and 2r + 1, shifted by the base of its group. Row 1
    // has portraits 2 and 3. displayCallback reverses this with k / 2 and k % 2, so the groups
    // must not overlap, and portrait ids must stay below 31.
    for (size_t r = 0; r < m_friendRows.size(); ++r) {
        const int id = int(2 * r);
        AddDisplayCallback(callback, m_friendRows[r].m_itemA.m_pDisplayCallback, id);
        AddDisplayCallback(callback, m_friendRows[r].m_itemB.m_pDisplayCallback, id + 1);
        AddDisplayCallback(callback, m_friendRows[r].m_itemA.m_pGameIconCallback, kGameIconIds + id);
        AddDisplayCallback(callback, m_friendRows[r].m_itemB.m_pGameIconCallback, kGameIconIds + id + 1);
    }
    AddDisplayCallback(callback, FindUnder("displaycallback01"), 31);
    if (m_pMenuBar)
        m_pMenuBar->RegisterDisplayCallback(callback, m_displayCallbacks, kMenuBarIds);
    for (size_t r = 0; r < m_recommendRows.size(); ++r) {
        const int id = kRecommendIds + int(2 * r);
        AddDisplayCallback(callback, m_recommendRows[r].m_itemA.m_pDisplayCallback, id);
        AddDisplayCallback(callback, m_recommendRows[r].m_itemB.m_pDisplayCallback, id + 1);
    }
    RegisterBgMask(callback, 100);
}

void DlgFriendList::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    const int recommendEnd = kRecommendIds + 2 * int(m_recommendRows.size());
    const int iconEnd = kGameIconIds + 2 * int(m_friendRows.size());
    // These two ids are registered for other clips and draw nothing here. They are dropped before
    // the range tests so that no grid can claim them.
    if (id == 31 || id == 100)
        return;
    if (m_pMenuBar && m_pMenuBar->isCallbackInThis(id)) {
        m_pMenuBar->displayCallback(x, y, w, h, id, colour);
        return;
    }
    if (id >= kRecommendIds && id < recommendEnd) {
        const int k = id - kRecommendIds;
        // Clips are fixed while the records scroll under them, so the first shown slot is added.
        // With first at 4, clip 3 draws record 7 into the second entry of row 1. A negative first
        // counts as 0.
        const int first = std::max(m_recommendBook.m_shownFirst, 0);
        const size_t index = size_t(k + first);
        if (m_recommended.empty() || index >= m_recommended.size())
            return;
        const _UserId& user = m_recommended[index].m_userId;
        ShowUserIcon(user, x, y, w, h, m_pMask, false, nullptr);
        ShowUserTrophyIcon(user, x, y, w, h, m_pMask, false);
        _st_Item& entry = k % 2 ? m_recommendRows[size_t(k / 2)].m_itemB : m_recommendRows[size_t(k / 2)].m_itemA;
        // Stores where the portrait was drawn, converted from screen to SWF units.
        // ClickRecommended later passes this rectangle on with the player's card. A width of 100
        // at a scale of 2 becomes 50.
        const int left = int(ScnXToSwfX(float(x)));
        const int top = int(ScnYToSwfY(float(y)));
        entry.m_rect = eng::core::rect<int>(left, top, int(float(left) + float(w) / scaling_X_swf),
                                            int(float(top) + float(h) / scaling_Y_swf));
        ShowUserVIP(user, entry.m_pBgVip);
        return;
    }
    if (id >= kGameIconIds && id < iconEnd) {
        const int k = id - kGameIconIds;
        _st_Item& entry = k % 2 ? m_friendRows[size_t(k / 2)].m_itemB : m_friendRows[size_t(k / 2)].m_itemA;
        vkrn::vkrn_client* client = GridClient();
        // Offline friends and empty slots have no game icon. The icon is also skipped while its
        // texture is not available.
        if (!entry.m_pUser || !entry.m_pUser->IsOnline() || !client)
            return;
        const char* name = client->GetGameIcon(entry.m_pUser->m_gameId);
        IconMgr* icons = IconMgr::s_instance.get();
        RenderIcon* icon = name && *name && icons ? icons->AddIcon(name, false) : nullptr;
        eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
        if (icon && icon->texture && driver)
            eng::video::C2DDriver::draw2DImage(driver, icon->texture, eng::core::rect<int>(x, y, x + w, y + h),
                                               icon->srcRect, nullptr, nullptr, true);
        return;
    }
    if (id < 0 || id >= 2 * int(m_friendRows.size()))
        return;
    // Portraits are drawn by this callback rather than by the clips, so they have to be suppressed
    // while the add-player panel is open.
    if (m_pAddPlayerPanel && m_pAddPlayerPanel->m_visible)
        return;
    _st_Item& entry = id % 2 ? m_friendRows[size_t(id / 2)].m_itemB : m_friendRows[size_t(id / 2)].m_itemA;
    if (!entry.m_pUser)
        return;
    const _UserId user = entry.m_pUser->m_userId;
    ShowUserVIP(user, entry.m_pBgVip);
    ShowUserIcon(user, x, y, w, h, m_pMask, true, nullptr);
    ShowUserTrophyIcon(user, x, y, w, h, m_pMask, false);
}
