/*
 * Keeps the received invitations, newest first, and presents them as an animated tip and as a
 * scrolling list in which each one can be accepted or refused. SetInviteMsg turns texts and room
 * attributes into a room or team invitation object, stores it and opens the tip. The dialog owns
 * these objects; the rows only borrow pointers, so the rows are bound again after the collection
 * changes. Clicks reach a row's object through onClicked, which sends the answer before deleting
 * the invitation. Update must keep running, because it alone carries the tip through opening,
 * waiting and closing.
 */
#include "Game/menu/DlgInviteMsg.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameModeRules.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgGameLevel.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// The invitations caption.
constexpr int kTextInvitations = 758;
// Room attribute of the invited mode.
constexpr unsigned kModeAttr = 2;

// Gives null while no game instance exists, so callers have to test the result before using it.
Game* InviteGame()
{
    return Game::IsHaveInstance() ? Game::getInstance() : nullptr;
}

// Both answers to a team invitation run this before replying. It creates the aquarium when none
// exists yet, so the selection does not depend on an earlier visit there.
void SelectFish()
{
    Aquarium* aquarium = Aquarium::s_instance.get();
    if (!aquarium)
        aquarium = Aquarium::newInstance();
    if (aquarium)
        aquarium->AutoSelectFish();
}
} // namespace

// ---- invitations ----

_st_invite_data::_st_invite_data(const std::vector<std::string>& texts, size_t needed, bool flag,
                                 const RoomAttributes& attrs)
    : m_flag(flag), m_attrs(attrs)
{
    // Too few texts leave the inviter and the captions at their defaults. The check covers the
    // whole set at once, so the indexing below cannot run past the end.
    if (texts.size() < needed) {
        LOG_W("an invitation of %zu texts is shown empty", texts.size());
        return;
    }
    m_inviter = texts[0].c_str();
    m_inviterName = texts[1];
    m_modeText = texts[2];
    m_gameText = texts[3];
}

// The rectangle is the icon's place on the screen, last stored by displayCallback. Without a CGM
// instance the click does nothing.
void _st_invite_data::OnIconClicked(eng::core::rect<int>& rect)
{
    if (CGM* cgm = CGM::s_instance.get())
        cgm->AddFriend(rect, m_inviter, m_inviterName.c_str(), nullptr, true, false);
}

void _st_invite_data::Fill(_st_invite_res* row)
{
    if (!row)
        return;
    row->SetText(row->nameText, m_inviterName);
    row->SetText(row->modeText, m_modeText);
    row->SetText(row->gameText, m_gameText);
}

_st_invite_data_playing_game::_st_invite_data_playing_game(const std::vector<std::string>& texts, bool flag,
                                                           const RoomAttributes& attrs)
    : _st_invite_data(texts, 5, flag, attrs)
{
    // The base constructor returns early on a short list but does not stop this one, so the size
    // is tested again before the fifth text is read.
    if (texts.size() >= 5)
        m_extra = texts[4];
}

// Without a game nothing is sent. The caller deletes the invitation afterwards, so it cannot be
// accepted a second time.
void _st_invite_data_playing_game::Accept()
{
    Game* game = InviteGame();
    if (!game)
        return;
    // The invited mode comes from the room itself, not from a caption.
    game->AcceptUserInvite(m_inviter, m_inviterName.c_str(), uint32_t(RoomIntAttr(m_attrs, kModeAttr)), 0);
}

void _st_invite_data_playing_game::Refuse()
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.SendInviteReply(m_inviter, false);
}

_st_invite_data_jioning_team::_st_invite_data_jioning_team(const std::vector<std::string>& texts, bool flag,
                                                           const RoomAttributes& attrs)
    : _st_invite_data(texts, 4, flag, attrs)
{
}

// The match state is set and the fish chosen before the answer goes out. Both steps happen even
// when there is no session, in which case no answer is sent.
void _st_invite_data_jioning_team::Accept()
{
    if (Game* game = InviteGame())
        game->SetMatchState(true);
    SelectFish();
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    session->SendTeamInviteAnswer(m_inviter, true);
    // The flag that came with the invitation decides whether the match information is requested as
    // well, after the acceptance.
    if (m_flag)
        session->SendAccountGetMatchInfo();
}

void _st_invite_data_jioning_team::Refuse()
{
    SelectFish();
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendTeamInviteAnswer(m_inviter, false);
}

// ---- rows ----

void _st_invite_res::Init(BaseMenu* owner, const char* name, fplayer::character* panel)
{
    *this = _st_invite_res();
    menu = owner;
    row = RoradeVO::Find(name, panel);
    iconButton = RoradeVO::Find("btnicon", row);
    refuseButton = RoradeVO::Find("btnrefuse", row);
    StopClipOnFrame(refuseButton, 0);
    lineButton = RoradeVO::Find("btnline", row);
    StopClipOnFrame(lineButton, 0);
    icon = RoradeVO::Find("displaycallback", row);
    nameText = RoradeVO::Find("txtfriendname", row);
    modeText = RoradeVO::Find("txtmode", row);
    gameText = RoradeVO::Find("txtgame", row);
}

void _st_invite_res::SetText(fplayer::character* text, const std::string& value)
{
    if (menu && text)
        menu->SetSWFText(text, value.c_str(), eng::video::SColor(0));
}

// Drops the borrowed pointer without deleting the invitation, which belongs to the dialog's
// collection. The clips found by Init stay, so the row can be filled again.
void _st_invite_res::Clear()
{
    filled = false;
    SetClipVisible(row, false);
    data = nullptr;
    SetText(nameText, "");
    SetText(modeText, "");
    SetText(gameText, "");
}

// ---- the box ----

DlgInviteMsg::DlgInviteMsg(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgInviteMsg::~DlgInviteMsg() = default;

// The order matters: the rows must exist before _InitText clears them and before InitInviteMsgList
// takes the first two as its measuring clips.
bool DlgInviteMsg::Init()
{
    DlgBase::Init();
    m_pTip = FindUnder("animinvitetip");
    StopClipOnFrame(m_pTip, 0);
    m_pTipButton = RoradeVO::Find("btntip", m_pTip);
    m_pTipIcon = RoradeVO::Find("displaycallback", m_pTip);
    m_pTipCount = RoradeVO::Find("txtnumber", m_pTip);
    m_pListPanel = FindUnder("bginvitemsg");
    m_pOutsideButton = RoradeVO::Find("btn", m_pListPanel);
    m_pListGroup = RoradeVO::Find("bginvitegroup", m_pListPanel);
    m_pTouchArea = RoradeVO::Find("btnscroll", m_pListPanel);
    m_pCloseButton = FindUnder("btnWindowClose");
    if (m_pOutsideButton)
        ScaleSwfAndSetPos(m_pOutsideButton, true, true);
    SetClipVisible(m_pListPanel, false);
    m_rows.assign(kRows, {});
    // Clip names count from 1 and rows from 0: n = 1 looks up "bgline01" and stores it in
    // m_rows[0].
    for (int n = 1; n <= kRows; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "bgline%02d", n);
        m_rows[size_t(n - 1)].Init(m_pMenu, name, m_pListGroup ? m_pListGroup : m_pListPanel);
    }
    // Registered against the right edge of the screen, and only when the clip was found.
    if (m_pTip)
        RegisterChNewPos(m_pTip, ADJUST_RIGHT);
    _InitText();
    Show(false);
    InitInviteMsgList();
    return true;
}

// Connects the rows to the scrolling book. The book gets this dialog with SetItem and
// ClearItemList as its callbacks, so those two must cope with being called at any scroll position.
void DlgInviteMsg::InitInviteMsgList()
{
    Book<DlgInviteMsg>& book = m_book;
    book.ResetBook();
    book.SetCommonInfo(m_pMenu, this, &DlgInviteMsg::SetItem, &DlgInviteMsg::ClearItemList, false);
    AddBook(&book);
    book.SetAxis(2);
    book.m_pListClip = m_pListGroup;
    // Two neighbouring rows are needed because their distance gives the row pitch. With fewer than
    // two rows both clips stay null and the set-up steps below are skipped.
    book.m_pSlotClip0 = m_rows.size() > 1 ? m_rows[0].row : nullptr;
    book.m_pSlotClip1 = m_rows.size() > 1 ? m_rows[1].row : nullptr;
    book.m_perRow = 1;
    book.m_visibleRows = kRowsPerPage;
    book.m_slotRows = kRows - 1;
    book.m_slotCount = kRows;
    book.SetItemCount(int(m_invitations.size()));
    book.m_pScrollBarClip = FindUnder("bgScrollbargroup");
    if (book.m_pListClip && book.m_pSlotClip0 && book.m_pSlotClip1) {
        book.UpdateAnimstartAndItemwidth();
        book.InitAnimStart();
        book.InitFirstItemIdx();
        book.UpdateMoveScope();
        book.Rebind();
    }
    SetClipVisible(m_pListGroup, true);
}

// Brings the book in line with the current number of invitations. It has to run after every
// insertion or removal, since SetItem checks items against the book's own count.
void DlgInviteMsg::FillListWithNewData()
{
    Book<DlgInviteMsg>& book = m_book;
    const int count = int(m_invitations.size());
    book.SetItemCount(count);
    if (count > 0)
        SetClipVisible(m_pListGroup, true);
    // The scroll bar appears only when the invitations do not fit on one page; exactly
    // kRowsPerPage of them still show none.
    SetClipVisible(book.m_pScrollBarClip, count > kRowsPerPage);
    if (!book.m_pListClip || !book.m_pSlotClip0 || !book.m_pSlotClip1)
        return;
    // The list stays where it was; a shorter list pulls its first item back.
    book.SetFirstItemIdx(book.m_firstItemIdx, false);
    book.UpdateMoveScope();
    book.Rebind();
    // The pitch is the vertical distance between the first two rows. The bar receives the length
    // of a page and of the whole list: with a pitch of 40 and 6 invitations the list is 240 long.
    const float pitch = GetClipMember(book.m_pSlotClip1, "_y") - GetClipMember(book.m_pSlotClip0, "_y");
    book.m_scrollBar.Init(2, m_pMenu, book.m_pScrollBarClip, pitch * kRowsPerPage, pitch * float(count));
}

// Null data hides the row and marks it unfilled, which also keeps clicks from acting on it.
// Otherwise both buttons return to frame 0, so a row reused for another invitation does not look
// pressed.
void DlgInviteMsg::ShowRow(_st_invite_res& row, _st_invite_data* data)
{
    row.data = data;
    row.filled = data != nullptr;
    SetClipVisible(row.row, data != nullptr);
    if (!data)
        return;
    data->Fill(&row);
    StopClipOnFrame(row.refuseButton, 0);
    StopClipOnFrame(row.lineButton, 0);
}

// Binds one item to one slot and returns the next item, or the same item when nothing was bound.
// With 3 invitations, item 2 is shown and gives 3, while item 3 leaves the row cleared and gives 3
// again.
int DlgInviteMsg::SetItem(int slot, int item, int)
{
    if (slot < 0 || slot >= int(m_rows.size()))
        return item;
    _st_invite_res& row = m_rows[size_t(slot)];
    // Cleared before the range check, so that a slot past the end of the list does not keep the
    // previous invitation.
    row.Clear();
    if (item < 0 || item >= m_book.m_itemCount)
        return item;
    ShowRow(row, item < int(m_invitations.size()) ? m_invitations[size_t(item)].get() : nullptr);
    return item + 1;
}

void DlgInviteMsg::ClearItemList()
{
    for (_st_invite_res& row : m_rows)
        SetClipVisible(row.row, false);
}

// Empties the rows as well as setting the captions, so Show has to call SetInviteData afterwards
// to bring the invitations back.
void DlgInviteMsg::_InitText()
{
    for (_st_invite_res& row : m_rows)
        row.Clear();
    if (m_pMenu) {
        const char* caption = CStringManager::GetString(kTextInvitations);
        for (fplayer::character* text : {FindUnder("txtfriend"), RoradeVO::Find("txtfriend", m_pTip)})
            if (text)
                m_pMenu->SetSWFText(text, caption, eng::video::SColor(0));
        if (m_pTipCount)
            m_pMenu->SetSWFText(m_pTipCount, "", eng::video::SColor(0));
    }
}

// At least 1 even without a clip, which keeps the last frame's index, TipFrames() - 1, from going
// below 0.
int DlgInviteMsg::TipFrames() const
{
    return m_pTip ? std::max(1, m_pTip->get_frame_count()) : 1;
}

bool DlgInviteMsg::TipPlaying() const
{
    return m_pTip && m_pTip->get_play_state() == fplayer::character::PLAY;
}

void DlgInviteMsg::SetInviteMsg(int type, const std::vector<std::string>& texts, bool flag,
                                const RoomAttributes& attrs)
{
    // While the tuition is on screen an invitation is dropped: it is neither stored nor answered.
    if (TuitionMgr* tuition = TuitionMgr::s_instance.get(); tuition && tuition->IsShow())
        return;
    std::unique_ptr<_st_invite_data> data;
    if (type == INVITATION_ROOM)
        data = std::make_unique<_st_invite_data_playing_game>(texts, flag, attrs);
    else if (type == INVITATION_TEAM)
        data = std::make_unique<_st_invite_data_jioning_team>(texts, flag, attrs);
    else
        return;
    // Invitations are matched by inviter alone, whatever their type, so a team invitation replaces
    // an earlier room invitation from the same user.
    auto same = std::find_if(m_invitations.begin(), m_invitations.end(),
                             [&](const auto& held) { return held->m_inviter == data->m_inviter; });
    // Replacing frees a place, so only a new inviter can push the list over its limit. In that
    // case the last entry, the oldest, goes without an answer.
    if (same != m_invitations.end())
        m_invitations.erase(same);
    else if (int(m_invitations.size()) >= kMaxInvitations)
        m_invitations.pop_back();
    // The front holds the newest invitation; the tip's icon and the removal of the oldest rely on
    // this order.
    m_invitations.insert(m_invitations.begin(), std::move(data));
    // Show refills the rows and makes the tip visible, so it comes before the animation starts.
    // Resetting the timer afterwards gives a tip that is already open its full waiting time again.
    Show(true);
    OpenTip();
    m_tipTimer = 0;
}

// Does nothing while the tip is opening or waiting open. A tip at rest is only flagged here, and
// Update starts the clip; a tip that is playing while inactive is on its way to closing and is
// turned round at once.
void DlgInviteMsg::OpenTip()
{
    if (m_bTipActive || !m_pTip)
        return;
    if (!TipPlaying()) {
        m_bTipOpening = true;
        m_bTipActive = true;
        return;
    }
    // Closing: reopen from the mirrored frame of the opening half.
    m_pTip->goto_frame(TipFrames() - 1 - m_pTip->get_current_frame());
    m_pTip->set_play_state(fplayer::character::PLAY);
    m_bTipOpening = true;
    m_tipStopFrame = TipFrames() / 2 - 1;
    m_bTipActive = true;
}

// Hiding keeps the invitations but resets the tip to its closed frame and closes the list. Showing
// with no invitations leaves the tip hidden.
void DlgInviteMsg::Show(bool show)
{
    SetClipVisible(m_pTip, show && !m_invitations.empty());
    if (show) {
        _InitText();
        SetInviteData();
    } else {
        SetClipVisible(m_pListPanel, false);
        m_bTipActive = m_bTipOpening = false;
        m_tipStopFrame = 0;
        StopClipOnFrame(m_pTip, 0);
    }
    DlgBase::Show(show);
}

// First puts invitation i into row i, which is what remains when the book lacks its clips.
// FillListWithNewData then binds the rows again for the current scroll position.
void DlgInviteMsg::SetInviteData()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        ShowRow(m_rows[i], i < m_invitations.size() ? m_invitations[i].get() : nullptr);
    if (m_pTipCount && m_pMenu)
        m_pMenu->SetSWFText(m_pTipCount, std::to_string(m_invitations.size()).c_str(), eng::video::SColor(0));
    SetClipVisible(m_pListGroup, !m_invitations.empty());
    FillListWithNewData();
}

void DlgInviteMsg::DeleteAnInvitationData(_st_invite_res& row)
{
    auto held = std::find_if(m_invitations.begin(), m_invitations.end(),
                             [&](const auto& data) { return data.get() == row.data; });
    if (held == m_invitations.end())
        return;
    m_invitations.erase(held);
    row.data = nullptr;
    SetInviteData();
}

// The invitations are destroyed first, so the rows must drop their pointers before anything reads
// them again.
void DlgInviteMsg::Reset()
{
    m_invitations.clear();
    for (_st_invite_res& row : m_rows)
        row.Clear();
    Show(false);
}

// Hides the list and lets the tip play its closing half. With m_bTipActive false, Update waits for
// the last frame and then rests the clip on frame 0.
void DlgInviteMsg::CloseList()
{
    SetClipVisible(m_pListPanel, false);
    m_tipTimer = 0;
    m_bTipActive = false;
    m_tipStopFrame = TipFrames() - 1;
    if (m_pTip)
        m_pTip->set_play_state(fplayer::character::PLAY);
}

// Checks power, then challenge times, then the lock, and stops at the first failure with its own
// message. Without a game the first two are skipped. Passing is not free of effects: the level's
// tuition flag and story position are written into the game for the match to come.
bool DlgInviteMsg::AcceptChecksPass(_st_invite_data& data)
{
    if (LGM* lgm = LGM::s_instance.get())
        if (auto* shop = dynamic_cast<DlgChestShop*>(lgm->GetDlg(LGM::DLG_SHOP)); shop && shop->IsShow())
            shop->ResetAvatar();
    const int mode = RoomIntAttr(data.m_attrs, kModeAttr);
    Game* game = InviteGame();
    GameLevelRecord* level = game ? game->GetGameLevelByAttr(data.m_attrs) : nullptr;
    if (game && !game->CheckHasEnoughPower(mode, false, level)) {
        game->TipPowerShortage();
        return false;
    }
    if (game && !game->CheckHasChalngTimes(mode, level)) {
        game->TipChalngTimesNotEnough(mode, this);
        return false;
    }
    // A known level is judged by its own unlock state; only when the attributes give no level does
    // the mode's lock decide.
    const bool locked = level ? !VoDereLevelUnlocked(level) : VoDereModeLocked(mode);
    if (locked) {
        CGM* cgm = CGM::s_instance.get();
        if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr)
            box->ShowMsg(CStringManager::GetString(kTextLocked), nullptr, 10, 2, 1, false, false, true, false, false,
                         "", "", false, false);
        return false;
    }
    if (game && level) {
        game->m_bTutorialLevel = level->HasTuition();
        if (GameLevelMgr* levels = game->GetGameLevelMgr())
            levels->SetGameLevelStoryTypeAndIdx(level->StoryType(), level->SequenceIdx());
    }
    return true;
}

// The member pointer names which button to compare, so one search serves all kinds. The test of ch
// matters: a row whose clip was not found holds null and would otherwise match a null ch.
_st_invite_res* DlgInviteMsg::RowOf(const fplayer::character* ch, fplayer::character* _st_invite_res::*button)
{
    for (_st_invite_res& row : m_rows)
        if (ch && row.*button == ch)
            return &row;
    return nullptr;
}

// The touch area lies over the rows, so a press on it has to be traced to a button by position.
// The start point is kept for TouchAreaTapped.
bool DlgInviteMsg::onPressed(char* path, const fplayer::character* ch, int controller,
                             const RoradeVO::Cursor& cursor)
{
    DlgBase::onPressed(path, ch, controller, cursor);
    if (ch && ch == m_pTouchArea) {
        // The row's refuse button, else its line, shows pressed under the finger.
        m_touchPressed = true;
        m_touchStart = cursor;
        ResetRowButtons();
        for (auto button : {&_st_invite_res::refuseButton, &_st_invite_res::lineButton})
            if (_st_invite_res* row = RowUnder(cursor, button)) {
                StopClipOnFrame(row->*button, 1);
                break;
            }
        m_book.OnPressed(cursor);
        return true;
    }
    for (auto button : {&_st_invite_res::refuseButton, &_st_invite_res::lineButton})
        if (_st_invite_res* row = RowOf(ch, button))
            StopClipOnFrame(row->*button, 1);
    return true;
}

// Over the touch area every row is reset, because the finger may have left the button that was lit
// by the press.
bool DlgInviteMsg::onReleased(char* path, const fplayer::character* ch, int controller,
                              const RoradeVO::Cursor& cursor)
{
    DlgBase::onReleased(path, ch, controller, cursor);
    if (ch && ch == m_pTouchArea) {
        m_book.OnReleased(cursor);
        ResetRowButtons();
        return true;
    }
    for (auto button : {&_st_invite_res::refuseButton, &_st_invite_res::lineButton})
        if (_st_invite_res* row = RowOf(ch, button))
            StopClipOnFrame(row->*button, 0);
    return true;
}

void DlgInviteMsg::ResetRowButtons()
{
    for (_st_invite_res& row : m_rows) {
        StopClipOnFrame(row.refuseButton, 0);
        StopClipOnFrame(row.lineButton, 0);
    }
}

// Hidden or unfilled rows are passed over, so a leftover clip position cannot catch a touch.
_st_invite_res* DlgInviteMsg::RowUnder(const RoradeVO::Cursor& cursor, fplayer::character* _st_invite_res::*button)
{
    for (_st_invite_res& row : m_rows)
        if (row.filled && row.data && row.*button && row.row && row.row->m_visible &&
            IsCursorOnChr(row.*button, 0, cursor))
            return &row;
    return nullptr;
}

bool DlgInviteMsg::TouchAreaTapped(const RoradeVO::Cursor& cursor)
{
    if (!m_touchPressed)
        return false;
    // The press is used up here, so a second click without a new press does not count as a tap.
    m_touchPressed = false;
    // A list that fits takes no drags: the distance tells a drag from a tap there too.
    const float dx = cursor.x - m_touchStart.x, dy = cursor.y - m_touchStart.y;
    // Compares squares and needs no root: a move of 3 by 4 gives 25, which is still a tap when
    // kTapSlop is 5 or more.
    return dx * dx + dy * dy <= kTapSlop * kTapSlop;
}

bool DlgInviteMsg::onDragged(char* path, const fplayer::character* ch, int controller,
                             const RoradeVO::Cursor& cursor)
{
    DlgBase::onDragged(path, ch, controller, cursor);
    if (ch && ch == m_pTouchArea)
        m_book.OnDragged(cursor);
    return true;
}

bool DlgInviteMsg::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return true;
    if (ch == m_pTouchArea) {
        // A drag over the list scrolls it: only the list's tap picks a row.
        m_book.OnClicked(cursor);
        // TouchAreaTapped stands first so that it clears the press even when the book reports a
        // scroll. Both tests must agree before a row is picked.
        if (!TouchAreaTapped(cursor) || m_book.m_moveState != BookImpl::MOVE_CLICKED)
            return false;
        // The first row whose refuse, icon or line button is under the finger decides.
        for (auto button : {&_st_invite_res::refuseButton, &_st_invite_res::iconButton, &_st_invite_res::lineButton})
            if (_st_invite_res* row = RowUnder(cursor, button))
                return onClicked(nullptr, row->*button, 0, cursor);
        return true;
    }
    // Clicks during the animation are ignored. On the closed tip a click only opens it; once it
    // rests open, the next click shows the list.
    if (ch == m_pTipButton) {
        if (TipPlaying())
            return true;
        if (m_pTip && m_pTip->get_current_frame() == 0) {
            m_bTipActive = m_bTipOpening = true;
            return true;
        }
        ResetRowButtons();
        SetClipVisible(m_pListPanel, true);
        CGM* cgm = CGM::s_instance.get();
        auto* panel = cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr;
        auto* bar = cgm ? dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT)) : nullptr;
        // An active chat input is ended, and its panel told that the keyboard height is 0, when
        // the list opens.
        if (panel && panel->IsShow() && bar && bar->IsEditInputActive()) {
            bar->ActiveEditInput(false);
            panel->OnKeyboardHeightChange(0);
        }
        return true;
    }
    if (ch == m_pOutsideButton || ch == m_pCloseButton) {
        CloseList();
        return true;
    }
    // The answer must go out before the deletion, which destroys the object that sends it. The
    // list stays open while other invitations remain.
    if (_st_invite_res* row = RowOf(ch, &_st_invite_res::refuseButton); row && row->filled && row->data) {
        row->data->Refuse();
        DeleteAnInvitationData(*row);
        if (m_invitations.empty()) {
            CloseList();
            ShowNotEffect(false);
        }
        return true;
    }
    if (_st_invite_res* row = RowOf(ch, &_st_invite_res::iconButton); row && row->filled && row->data) {
        row->data->OnIconClicked(row->iconRect);
        return true;
    }
    if (_st_invite_res* row = RowOf(ch, &_st_invite_res::lineButton); row && row->filled && row->data) {
        // Failed checks only skip Accept; the invitation is removed and the list closed in both
        // cases.
        if (AcceptChecksPass(*row->data))
            row->data->Accept();
        DeleteAnInvitationData(*row);
        CloseList();
        if (m_invitations.empty())
            ShowNotEffect(false);
        return true;
    }
    return true;
}

// With 20 frames the tip plays from 0 to 9, waits there for more than kTipOpenMs, plays on to 19
// and returns to 0. The list scrolls independently of this, even without a tip clip.
void DlgInviteMsg::Update(int dt)
{
    if (m_pListGroup)
        m_book.Update(dt);
    if (!m_pTip)
        return;
    if (m_bTipActive) {
        // An open list holds the tip as it is: neither the opening steps nor the waiting time
        // advance until the panel is hidden.
        const bool panelHidden = !m_pListPanel || !m_pListPanel->m_visible;
        if (m_bTipOpening && panelHidden) {
            if (!TipPlaying() && m_pTip->get_current_frame() == 0) {
                m_pTip->set_play_state(fplayer::character::PLAY);
                m_tipStopFrame = TipFrames() / 2 - 1;
            } else if (TipPlaying() && m_pTip->get_current_frame() >= m_tipStopFrame) {
                // A slow frame may carry the clip past the stop frame, so the test is "at or
                // beyond" and the clip is set back to the exact frame.
                StopClipOnFrame(m_pTip, m_tipStopFrame);
                m_bTipOpening = false;
                m_tipTimer = 0;
            }
        } else if (!TipPlaying() && m_pTip->get_current_frame() != 0 && panelHidden) {
            m_tipTimer += dt;
            if (m_tipTimer > kTipOpenMs) {
                m_tipTimer = 0;
                m_bTipActive = false;
                m_tipStopFrame = TipFrames() - 1;
                m_pTip->set_play_state(fplayer::character::PLAY);
            }
        }
        return;
    }
    if (TipPlaying() && m_pTip->get_current_frame() >= TipFrames() - 1)
        StopClipOnFrame(m_pTip, 0);
}

// Id 0 is the tip's icon and row i gets i + 1; displayCallback undoes the same shift. The rows
// must already exist, or only the tip's icon is registered.
void DlgInviteMsg::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    AddDisplayCallback(callback, m_pTipIcon, 0);
    for (int i = 0; i < int(m_rows.size()); ++i)
        AddDisplayCallback(callback, m_rows[size_t(i)].icon, i + 1);
}

void DlgInviteMsg::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id == 0) {
        // The tip shows the newest inviter, the one at the front.
        if (!m_invitations.empty())
            ShowUserIcon(m_invitations.front()->m_inviter, x, y, w, h, nullptr, false, nullptr);
        return;
    }
    if (id < 1 || id > int(m_rows.size()))
        return;
    _st_invite_res& row = m_rows[size_t(id - 1)];
    // A row without data still draws, with a default user id in place of an inviter.
    const _UserId user = row.data ? row.data->m_inviter : _UserId();
    ShowUserIcon(user, x, y, w, h, RoradeVO::Find("mask", m_pListPanel), false, nullptr);
    const int left = int(ScnXToSwfX(float(x)));
    const int top = int(ScnYToSwfY(float(y)));
    // Sizes are turned from screen to clip units by dividing by the scale: at 0.5, a width of 40
    // becomes 80. A scale that is not above zero counts as 1 to avoid dividing by it.
    const float sx = scaling_X_swf > 0 ? scaling_X_swf : 1.0f, sy = scaling_Y_swf > 0 ? scaling_Y_swf : 1.0f;
    row.iconRect = eng::core::rect<int>(left, top, left + int(float(w) / sx), top + int(float(h) / sy));
}
