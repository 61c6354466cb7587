/*
 * Runs the message panel that slides open over the home aquarium or a visited one, with a tips
 * list and a list of visitors' messages behind two tabs. Init finds the clips and sets up both
 * lists, and Show then decides whose board it is, asks for that owner's visits and starts the
 * opening animation. Touch handlers mostly change state at once, but a delete is only flagged and
 * Update carries it out before it steps the animation. The lists share one scroll bar and one
 * touch clip, so m_tab decides what is shown, while m_ownBoard decides whether the edit button
 * deletes or writes.
 */
#include "Game/menu/DlgMessageBoard.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>
#include <string>

namespace {

// Text ids for MenuText. The limit text and the greeting count are templates that FillText
// completes with a number.
constexpr int kMsgBoardDeleteLabel = 246;
constexpr int kMsgBoardWriteLabel = 1038;
constexpr int kMsgBoardGreetLabel = 1436;
constexpr int kMsgBoardSendLabel = 496;
constexpr int kMsgBoardLimitText = 1131;
constexpr int kMsgBoardTipsTab = 1836;
constexpr int kMsgBoardMessagesTab = 941;
constexpr int kMsgBoardTipsHeadline = 1886;
constexpr int kMsgBoardGreetRemain = 1437;
constexpr int kMsgBoardGreeted = 1438;
constexpr int kMsgBoardGreetMessage = 1439;
constexpr int kMsgBoardBlankMessage = 1136;
// Frames of the delete or write button's state clip.
constexpr int kMsgBoardBtnEnabled = 0;
constexpr int kMsgBoardBtnPressed = 1;
// This frame is also the state itself: press, release and the delete click read it back from the
// clip, so no separate flag exists to keep in step.
constexpr int kMsgBoardBtnDisabled = 3;
// The panel's timeline opens from frame 0 to 5 and closes from 5 to 9; StepAnimation stops it at 5
// and rewinds it to 0 once 9 is reached.
constexpr int kMsgBoardPanelOpen = 5;
constexpr int kMsgBoardPanelClosed = 9;
constexpr int kMsgBoardVisibleRows = 3;

LGM* MsgBoardLgm()
{
    return LGM::s_instance.get();
}

// Gives null without a layer manager and also when the slot holds a dialog of another type, so
// callers test the result.
template <class T>
T* MsgBoardLgmDlg(int slot)
{
    LGM* lgm = MsgBoardLgm();
    return lgm ? dynamic_cast<T*>(lgm->GetDlg(slot)) : nullptr;
}

bool MsgBoardShown(DlgBase* dlg)
{
    return dlg && dlg->IsShow();
}

// Without a session this is a default id, the same value a hidden board keeps as its owner.
_UserId MsgBoardOwnId()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId : _UserId();
}

// No game counts as not visiting, which is why Show asks for the game separately before it offers
// the tabs.
bool MsgBoardVisiting()
{
    Game* game = Game::getInstance();
    return game && game->m_bVisitingOtherAquarium;
}

// A missing clip gives -1, which equals no state frame: tests for "not disabled" then pass, while
// tests for "enabled" or "pressed" fail.
int MsgBoardFrame(fplayer::character* clip)
{
    return clip ? clip->get_current_frame() : -1;
}

void MsgBoardPlayFrom(fplayer::character* clip, int frame)
{
    if (!clip)
        return;
    clip->goto_frame(frame);
    clip->set_play_state(fplayer::character::PLAY);
}

// Only the space character is blank here: empty text and "   " give false, while a tab or line
// break counts as content.
bool HoldsNonSpace(const std::string& text)
{
    return text.find_first_not_of(' ') != std::string::npos;
}

// Twenty twips make a pixel, and adding 0.5 before the cast rounds non-negative results to the
// nearest one. Offset 10, scale 2 and 405 twips give 10 + 40.5 + 0.5, so 51.
int MsgBoardScreen(float offset, float scale, float twips)
{
    return int(offset + scale * twips / 20.0f + 0.5f);
}

} // namespace

DlgMessageBoard::DlgMessageBoard(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

DlgMessageBoard::~DlgMessageBoard() = default;

// The order matters: SetUpLists reads the first two rows and tip lines that BuildRowsAndTabs
// creates, and the edit box is placed over the input button that FindPanelClips looked up.
bool DlgMessageBoard::Init()
{
    DlgBase::Init();
    FindPanelClips();
    BuildRowsAndTabs();
    SetUpLists();
    SetClipVisible(FindUnder("btn01"), false);
    _InitText();
    // Position and size are placeholders until PlaceEditBox lays the box over the input button.
    m_editBox = std::make_unique<CCustomEditBox>(0, 0, 1, 1, false, false, false);
    m_editBox->SetMaxLen(kInputLimit);
    PlaceEditBox();
    RegisterChNewPos(m_panel, ADJUST_LEFT);
    Show(false);
    if (m_listTouch)
        m_scrollAreas[m_listTouch] = &m_msgList;
    return true;
}

// A clip missing from the movie leaves its member null, and the guarded lookups beneath it leave
// theirs null too, so later code has to expect null members.
void DlgMessageBoard::FindPanelClips()
{
    m_panel = FindUnder("bgmsgboxgroup");
    StopClipOnFrame(m_panel, 0);
    m_openBtn = m_panel ? FindUnder("btn", m_panel) : nullptr;
    SetClipFrame(m_openBtn, 0);
    m_panelBadge = m_panel ? FindUnder("bgnewmsgbox", m_panel) : nullptr;
    m_panelCountText = m_panelBadge ? FindUnder("txtnews", m_panelBadge) : nullptr;
    m_barHandle = FindUnder("bgScrollbargroup.btnBar");
    m_editBtn = m_panel ? FindUnder("btnedit", m_panel) : nullptr;
    // The button itself is what touches are compared with; its look and state live in this child
    // clip. The greeting button is built the same way.
    m_editBtnState = m_editBtn ? FindUnder("bgedit", m_editBtn) : nullptr;
    SetClipFrame(m_editBtnState, kMsgBoardBtnEnabled);
    m_editBtnLabel = m_editBtn ? FindUnder("txtdelete", m_editBtn) : nullptr;
    m_greetBtn = m_panel ? FindUnder("btnfelicitate", m_panel) : nullptr;
    m_greetBtnState = m_greetBtn ? FindUnder("bgedit", m_greetBtn) : nullptr;
    SetClipFrame(m_greetBtnState, kMsgBoardBtnEnabled);
    m_greetBtnLabel = m_greetBtn ? FindUnder("txtdelete", m_greetBtn) : nullptr;
    // Stays hidden until SetNewYearGreetingInfo reports a greeting that can still be sent.
    SetClipVisible(m_greetBtn, false);
    m_headlineClip = m_panel ? FindUnder("text", m_panel) : nullptr;
    m_headline.clear();
    m_listTouch = m_panel ? FindUnder("btnscroll", m_panel) : nullptr;
    m_editBackground = FindUnder("bgEditbox");
    m_editCover = FindUnder("btnover");
    SetClipVisible(m_editCover, false);
    m_mask = m_panel ? FindUnder("msk", m_panel) : nullptr;
    m_bottomBtn = FindUnder("btnbottom");
    SetClipVisible(m_bottomBtn, false);
    m_inputBar = FindUnder("bggroup");
    SetClipVisible(m_inputBar, false);
    m_sendBtn = m_inputBar ? FindUnder("btnSend", m_inputBar) : nullptr;
    m_inputBtn = m_inputBar ? FindUnder("btninput", m_inputBar) : nullptr;
    m_inputLineText = m_inputBar ? FindUnder("txtinput", m_inputBar) : nullptr;
    SetText(m_inputLineText, "");
    SetClipVisible(m_panelBadge, false);
}

// Rows, tabs and tip lines are added even when their clip is missing, so a position in each vector
// stays equal to its slot or tab number. Clearing first keeps a repeated call from doubling them.
void DlgMessageBoard::BuildRowsAndTabs()
{
    m_msgListClip = FindUnder("bgplayergroup");
    m_rows.clear();
    for (int n = 1; n <= kRows; ++n) {
        // The movie counts from 1 and the vector from 0, so bgplayer01 becomes m_rows[0].
        const std::string name = NumberedName("bgplayer%02d", n);
        m_rows.emplace_back(m_pMenu, m_msgListClip ? FindUnder(name.c_str(), m_msgListClip) : nullptr);
    }
    m_tabs.clear();
    // The order fixes the meaning of m_tab: 0 is the tips tab, 1 the messages tab.
    for (const char* name : {"btntab01", "btntab02"}) {
        _st_tab tab;
        tab.clip = FindUnder(name);
        if (tab.clip) {
            tab.text = FindUnder("text", tab.clip);
            tab.bgtab = FindUnder("bgtab", tab.clip);
            tab.badge = FindUnder("bgnewmsgbox", tab.clip);
            tab.badgeText = FindUnder("txtnews", tab.clip);
        }
        SetClipFrame(tab.bgtab, 0);
        SetClipVisible(tab.badge, false);
        m_tabs.push_back(tab);
    }
    m_tipListClip = FindUnder("bgassistant");
    m_tipLines.clear();
    for (int n = 1; n <= kTipLines; ++n) {
        _st_tip_item line;
        line.line = m_tipListClip ? FindUnder(NumberedName("bgline%02d", n).c_str(), m_tipListClip) : nullptr;
        if (line.line) {
            line.btn = FindUnder("btn", line.line);
            line.icon = FindUnder("displaycallback", line.line);
            line.title = FindUnder("text01", line.line);
            line.progress = FindUnder("text02", line.line);
        }
        SetClipFrame(line.line, 0);
        m_tipLines.push_back(line);
    }
}

void DlgMessageBoard::SetUpLists()
{
    // The first two lines are handed over to measure the row pitch, so each list needs at least
    // two slots.
    SetUpList(m_tipList, m_tipListClip, m_tipLines[0].line, m_tipLines[1].line, &DlgMessageBoard::SetTipListItem,
              &DlgMessageBoard::ClearTipList);
    SetClipVisible(m_tipListClip, true);
    SetUpList(m_msgList, m_msgListClip, m_rows[0].rowClip, m_rows[1].rowClip, &DlgMessageBoard::SetMsgItem,
              &DlgMessageBoard::ClearMsgList);
}

void DlgMessageBoard::SetUpList(Book<DlgMessageBoard>& list, fplayer::character* listClip, fplayer::character* first,
                                fplayer::character* second, Book<DlgMessageBoard>::BindSlotFunc fill,
                                Book<DlgMessageBoard>::ClearSlotsFunc clear)
{
    list.ResetBook();
    // The two lists share one touch clip and only the active one moves: the board hands them
    // their touches and frames itself.
    list.SetCommonInfo(m_pMenu, this, fill, clear, false);
    list.m_pTouchArea = nullptr;
    list.SetAxis(2);
    list.m_pListClip = listClip;
    list.m_pSlotClip0 = first;
    list.m_pSlotClip1 = second;
    list.m_perRow = 1;
    list.m_visibleRows = kMsgBoardVisibleRows;
    list.m_slotRows = 7;
    list.m_slotCount = 8;
    list.m_itemCount = 0;
    fplayer::character* bar = FindUnder("bgScrollbargroup");
    list.m_pScrollBarClip = bar;
    SetClipFrame(listClip, 0);
    // Without both rows there is no pitch to measure, so the scroll bar and the move range stay
    // unset.
    if (!listClip || !first || !second)
        return;
    // The distance between the tops of two neighbouring rows includes the gap between them. A
    // pitch of 60 gives a visible length of 180 for three rows; the content length stays 0 until
    // the list is filled.
    const float pitch = GetClipMember(second, "_y") - GetClipMember(first, "_y");
    list.m_scrollBar.Init(2, m_pMenu, bar, pitch * kMsgBoardVisibleRows, 0);
    list.UpdateAnimstartAndItemwidth();
    list.InitAnimStart();
    list.InitFirstItemIdx();
    list.UpdateMoveScope();
}

// Runs from Init and again at each opening, so it also resets the unread count, not just the
// labels.
void DlgMessageBoard::_InitText()
{
    SetText(FindUnder("text"), "");
    m_newVisitCount = 0;
    if (m_tabs.size() > 1) {
        SetText(m_tabs[1].badgeText, "0");
        SetClipVisible(m_tabs[1].badge, false);
    }
    HomeVisitBadge();
    SetText(m_sendBtn ? FindUnder("textChat", m_sendBtn) : nullptr, MenuText(kMsgBoardSendLabel));
    SetText(m_greetBtnLabel, MenuText(kMsgBoardGreetLabel));
    SetText(m_inputBar ? FindUnder("txtword", m_inputBar) : nullptr,
            FillText(MenuText(kMsgBoardLimitText), {kInputLimit}).c_str());
    if (m_tabs.size() > 1) {
        SetText(m_tabs[0].text, MenuText(kMsgBoardTipsTab));
        SetText(m_tabs[1].text, MenuText(kMsgBoardMessagesTab));
    }
    SetText(m_panelCountText, "");
}

// On the own board the home screen's badge counts the unread visits and the open tips.
void DlgMessageBoard::HomeVisitBadge()
{
    // Messages on a visited board are not the player's own, so the home badge keeps its figure.
    if (!m_ownBoard)
        return;
    if (auto* home = MsgBoardLgmDlg<DlgAquarium>(LGM::DLG_AQUARIUM))
        home->SetNewVisitInfoCountSWFText(m_newVisitCount + m_toDoCount);
}

// Hiding takes effect at once and forgets the owner. Showing resets texts, selection and
// animation, picks the owner from whichever aquarium dialog is shown, and only then chooses tab
// and group, because the refresh below depends on m_tab.
void DlgMessageBoard::Show(bool show)
{
    if (!show) {
        m_boardOwner = _UserId();
        DlgBase::Show(false);
        return;
    }
    _InitText();
    SetClipVisible(m_panelBadge, false);
    m_ownBoard = !MsgBoardVisiting();
    g_bChooseFish = false;
    if (CGM* cgm = CGM::s_instance.get())
        cgm->CloseAllDlg(nullptr);
    if (IGM* igm = IGM::s_instance.get())
        igm->CloseAllDlg(nullptr);
    m_animState = ANIM_CLOSED;
    SetClipFrame(m_openBtn, 0);
    m_selectedRow = -1;
    for (msgItem& row : m_rows)
        SetClipVisible(row.selection, false);
    // The panel starts to play here, and StepAnimation turns ANIM_OPENING into ANIM_OPEN when it
    // arrives at the open frame.
    MsgBoardPlayFrom(m_panel, 0);
    m_animState = ANIM_OPENING;
    WebServiceData* visits = WebServiceData::s_instance.get();
    if (MsgBoardLgm()) {
        auto* visit = MsgBoardLgmDlg<DlgOtherAquarium>(LGM::DLG_OTHER_AQUARIUM);
        if (MsgBoardShown(visit)) {
            // The former owner's messages must go before the new request, or they would stay on
            // display under the new owner until the answer comes.
            m_entries.clear();
            RefreshMsgBook();
            // On a visited board the edit button writes a message, so it is enabled from the
            // start.
            SetClipFrame(m_editBtnState, kMsgBoardBtnEnabled);
            SetText(m_editBtnLabel, MenuText(kMsgBoardWriteLabel));
            if (m_tabs.size() > 1)
                SetClipVisible(m_tabs[1].badge, false);
            // Kept for the whole time the board is shown: sending, greeting and deleting all
            // address this id.
            m_boardOwner = visit->GetOwnerGuid();
            if (visits)
                WebServiceData::GetRecentVisitsAsync(m_boardOwner);
        } else if (MsgBoardShown(MsgBoardLgmDlg<DlgAquarium>(LGM::DLG_AQUARIUM))) {
            m_entries.clear();
            RefreshMsgBook();
            // On the own board the same button deletes, and it stays disabled until a row is
            // selected.
            SetClipFrame(m_editBtnState, kMsgBoardBtnDisabled);
            SetText(m_editBtnLabel, MenuText(kMsgBoardDeleteLabel));
            // Opening the own board treats its visits as seen, so the count drops to zero and the
            // home badge falls back to the open tips alone.
            m_newVisitCount = 0;
            if (m_tabs.size() > 1) {
                SetText(m_tabs[1].badgeText, "0");
                SetClipVisible(m_tabs[1].badge, false);
            }
            HomeVisitBadge();
            m_boardOwner = MsgBoardOwnId();
            if (visits) {
                WebServiceData::ResetNewVisitCount();
                WebServiceData::GetRecentVisitsAsync(m_boardOwner);
            }
        }
    }
    if (Game::getInstance() && !MsgBoardVisiting()) {
        SetTipData();
        // The own board reopens on the tab used last. A visited board has only messages and sets
        // m_tab to 1, so the next own board opens on messages as well.
        m_tab = m_tab == 1 ? 1 : 0;
        ShowTabs(true);
    } else {
        m_tab = 1;
        ShowTabs(false);
    }
    ShowGroup(m_tab == 1);
    DlgBase::Show(true);
}

// Frame 1 marks the active tab and frame 0 the other, so m_tab has to be set before the call.
void DlgMessageBoard::ShowTabs(bool visible)
{
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        SetClipVisible(m_tabs[i].clip, visible);
        SetClipFrame(m_tabs[i].bgtab, int(i) == m_tab ? 1 : 0);
    }
}

// The argument must agree with m_tab, as it does in both callers, because RefreshMsgBook and the
// headline read m_tab themselves.
void DlgMessageBoard::ShowGroup(bool messages)
{
    SetClipVisible(m_msgListClip, messages);
    SetClipVisible(m_tipListClip, !messages);
    SetClipVisible(m_editBtn, messages);
    if (messages)
        RefreshMsgBook();
    else
        RefreshTipListBook();
    SetClipVisible(m_greetBtn, m_greetingAvailable && m_tab == 1);
    SetHeadlineClip();
}

void DlgMessageBoard::SetHeadlineClip()
{
    SetText(m_headlineClip, m_tab == 1 ? m_headline.c_str() : MenuText(kMsgBoardTipsHeadline));
}

// With greetings enabled, one already sent gives only the headline; a remainder of 3 gives the
// button and a headline with 3; a remainder of 0 gives neither. With greetings disabled, both are
// absent too.
void DlgMessageBoard::SetNewYearGreetingInfo(const NewYearGreetingInfo& greeting)
{
    m_greetingAvailable = false;
    m_headline.clear();
    if (greeting.enabled) {
        if (greeting.greeted)
            m_headline = MenuText(kMsgBoardGreeted);
        else if (greeting.remain >= 1) {
            m_greetingAvailable = true;
            m_headline = FillText(MenuText(kMsgBoardGreetRemain), {greeting.remain}, 511);
        }
    }
    SetClipVisible(m_greetBtn, m_greetingAvailable && m_tab == 1);
    SetHeadlineClip();
}

void DlgMessageBoard::SetNewVisitInfoCountSWFText(int count)
{
    m_newVisitCount = count;
    if (m_tabs.size() > 1) {
        // The longest int takes 11 characters and the terminator, so 16 are enough.
        char text[16];
        std::snprintf(text, sizeof text, "%d", count);
        SetText(m_tabs[1].badgeText, text);
        // At 0 the text is still written, but the badge is hidden.
        SetClipVisible(m_tabs[1].badge, count >= 1);
    }
    HomeVisitBadge();
}

// Does nothing on the tips tab; ShowGroup calls it again when the messages tab is chosen, so
// changed entries appear then.
void DlgMessageBoard::RefreshMsgBook()
{
    if (m_tab != 1)
        return;
    const int count = int(m_entries.size());
    // A replaced list can have as many entries as the old one, so the rebind is requested whatever
    // the count.
    m_msgList.m_bNeedsRebind = 1;
    m_msgList.SetItemCount(count);
    if (count > 0) {
        SetClipVisible(m_msgListClip, true);
        // Three messages fit without scrolling, so the bar appears from the fourth.
        SetClipVisible(FindUnder("bgScrollbargroup"), count > kMsgBoardVisibleRows);
    }
    // A grown list passes -1 in place of a row index, while an equal or shorter one keeps its
    // place: going from 5 to 6 passes -1, and deleting back to 5 keeps the current first row.
    m_msgList.SetFirstItemIdx(count > m_lastMsgCount ? -1 : m_msgList.m_firstItemIdx, false);
    m_lastMsgCount = count;
    m_msgList.UpdateMoveScope();
    m_msgList.Rebind();
    if (m_msgList.m_pSlotClip0 && m_msgList.m_pSlotClip1) {
        const float pitch = GetClipMember(m_msgList.m_pSlotClip1, "_y") - GetClipMember(m_msgList.m_pSlotClip0, "_y");
        // The bar compares the visible length with the whole: a pitch of 60 and 5 messages give
        // 180 of 300.
        m_msgList.m_scrollBar.Init(2, m_pMenu, m_msgList.m_pScrollBarClip, pitch * kMsgBoardVisibleRows,
                                   pitch * float(count));
    }
}

// Fills one row slot and returns the index for the next one. Past the last entry the row is
// cleared, so with 2 entries index 2 empties its row and returns 3.
int DlgMessageBoard::SetMsgItem(int slot, int index, int)
{
    if (slot < 0 || slot >= int(m_rows.size()))
        return index + 1;
    if (index >= 0 && index < int(m_entries.size()))
        m_rows[size_t(slot)].FillWithMsg(m_entries[size_t(index)]);
    else
        m_rows[size_t(slot)].Clear();
    return index + 1;
}

void DlgMessageBoard::ClearMsgList()
{
    for (msgItem& row : m_rows)
        row.Clear();
}

// Jumps straight to the closed state. The own board is hidden as well, while a visited one stays
// shown with its owner kept, so its panel button can open it again.
void DlgMessageBoard::PushInMsgBoardWithoutAnim()
{
    StopClipOnFrame(m_panel, 0);
    SetClipFrame(m_openBtn, 0);
    m_animState = ANIM_CLOSED;
    if (m_ownBoard)
        Show(false);
}

// ---- touches ----

bool DlgMessageBoard::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // Null is turned away first because clip members may be null too, and a null ch would match
    // the first of them.
    if (!ch)
        return false;
    if (ch == m_editBtn) {
        // A disabled button must keep its frame, since that frame is what blocks the delete.
        if (MsgBoardFrame(m_editBtnState) != kMsgBoardBtnDisabled)
            SetClipFrame(m_editBtnState, kMsgBoardBtnPressed);
    } else if (ch == m_greetBtn) {
        if (MsgBoardFrame(m_greetBtnState) == kMsgBoardBtnEnabled)
            SetClipFrame(m_greetBtnState, kMsgBoardBtnPressed);
    } else if (ch == m_barHandle) {
        ActiveList().OnPressedBtnBar(cursor);
    } else if (ch == m_listTouch) {
        ActiveList().OnPressed(cursor);
        // Lines light up only if the list accepted the press. Those on frame 2 are left alone here
        // and on release.
        if (m_tab == 0 && m_tipList.m_moveState == BookImpl::MOVE_PRESSED)
            for (_st_tip_item& line : m_tipLines)
                if (MsgBoardFrame(line.line) != 2 && IsCursorOnChr(line.btn, controller, cursor))
                    SetClipFrame(line.line, 1);
    } else {
        return false;
    }
    return true;
}

bool DlgMessageBoard::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    if (ch == m_editBtn) {
        if (MsgBoardFrame(m_editBtnState) != kMsgBoardBtnDisabled)
            SetClipFrame(m_editBtnState, kMsgBoardBtnEnabled);
    } else if (ch == m_greetBtn) {
        if (MsgBoardFrame(m_greetBtnState) == kMsgBoardBtnPressed)
            SetClipFrame(m_greetBtnState, kMsgBoardBtnEnabled);
    } else if (ch == m_barHandle) {
        ActiveList().OnReleasedBtnBar(cursor);
    } else if (ch == m_listTouch) {
        // The finger may have moved off the line it pressed, so each line is reset, not just the
        // one under the cursor.
        ActiveList().OnReleased(cursor);
        if (m_tab == 0)
            for (_st_tip_item& line : m_tipLines)
                if (MsgBoardFrame(line.line) != 2)
                    SetClipFrame(line.line, 0);
    } else {
        return false;
    }
    return true;
}

bool DlgMessageBoard::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_barHandle)
        ActiveList().OnDraggedBtnBar(cursor);
    else if (ch && ch == m_listTouch)
        ActiveList().OnDragged(cursor);
    else
        return false;
    return true;
}

bool DlgMessageBoard::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    // A click that reaches the board ends editing before anything else. The text is not copied
    // here; SendMessage reads it from the box afterwards.
    if (m_editBox && m_editBox->IsActive()) {
        m_editBox->SetActive(false);
        ShowEditing(false);
    }
    // A click elsewhere drops the selection. The edit button is exempt because the delete still
    // needs the selected row, the list because it sets its own, and the bar so that scrolling
    // keeps it.
    if (m_ownBoard && ch != m_listTouch && ch != m_editBtn && ch != m_barHandle)
        CancelSelection();
    if (ch == m_sendBtn) {
        SendMessage();
    } else if (ch == m_inputBtn) {
        if (!m_ownBoard) {
            // After FinishEditing the bar is still up with the typed text, which goes back into
            // the box; with the bar hidden, writing starts empty.
            if (!m_inputBar || !m_inputBar->m_visible)
                m_inputText.clear();
            SetClipVisible(m_inputLineText, false);
            if (m_editBox) {
                m_editBox->SetValue(m_inputText.c_str());
                m_editBox->SetActive(true);
            }
            ShowEditing(true);
        }
    } else if (ch == m_editBtn) {
        if (m_ownBoard) {
            // Only flags the delete: Update carries it out, so the entries don't change in the
            // middle of touch handling.
            if (m_selectedRow >= 0 && m_selectedRow < int(m_entries.size()) &&
                MsgBoardFrame(m_editBtnState) != kMsgBoardBtnDisabled)
                m_deletePending = true;
        } else {
            m_inputText.clear();
            SetClipVisible(m_inputLineText, false);
            if (m_editBox) {
                m_editBox->SetValue("");
                m_editBox->SetActive(true);
            }
            ShowEditing(true);
        }
    } else if (ch == m_greetBtn) {
        SendGreeting();
    } else if (ch == m_openBtn) {
        ClickPanelButton();
    } else if (ch == m_barHandle) {
    } else if (ch == m_listTouch) {
        if (m_tab == 1) {
            // The list judges the touch first, and only MOVE_CLICKED counts as a tap on a row.
            m_msgList.OnClicked(cursor);
            if (m_msgList.m_moveState == BookImpl::MOVE_CLICKED)
                OnListTapped(controller, cursor);
        } else {
            m_tipList.OnClicked(cursor);
            if (m_tipList.m_moveState == BookImpl::MOVE_CLICKED)
                onClickedTipList(controller, cursor);
        }
    } else {
        // ch is not null here, so a tab whose clip is missing can't match.
        for (size_t i = 0; i < m_tabs.size(); ++i) {
            if (ch != m_tabs[i].clip)
                continue;
            m_tab = int(i);
            ShowTabs(true);
            ShowGroup(m_tab == 1);
            return true;
        }
        return false;
    }
    return true;
}

// Switches only the surrounding clips; callers handle the edit box and the static text line
// themselves.
void DlgMessageBoard::ShowEditing(bool on)
{
    SetClipVisible(m_inputBar, on);
    SetClipVisible(m_editCover, on);
    SetClipVisible(m_editBackground, on);
}

// Also disables the edit button, so it suits only the own board: on a visited one it would block
// the look of the write button. onClicked checks m_ownBoard, and a delete is flagged only there.
void DlgMessageBoard::CancelSelection()
{
    for (msgItem& row : m_rows)
        SetClipVisible(row.selection, false);
    m_selectedRow = -1;
    SetClipFrame(m_editBtnState, kMsgBoardBtnDisabled);
}

void DlgMessageBoard::OnListTapped(int controller, const RoradeVO::Cursor& cursor)
{
    const int first = m_msgList.m_firstItemIdx;
    // Marks the rows under the cursor and clears the others, so a tap on no row leaves no mark
    // even though m_selectedRow keeps its value.
    for (msgItem& row : m_rows)
        SetClipVisible(row.selection, row.rowClip && row.rowClip->m_visible && IsCursorOnChr(row.rowClip, controller, cursor));
    for (size_t slot = 0; slot < m_rows.size(); ++slot) {
        msgItem& row = m_rows[slot];
        if (!row.rowClip || !row.rowClip->m_visible || !IsCursorOnChr(row.rowClip, controller, cursor))
            continue;
        // The slot the former selection has now; it may have scrolled out of the rows, hence the
        // range test. With entry 5 selected and first row 4 it is slot 1.
        const int previous = m_selectedRow - first;
        if (m_selectedRow >= 0 && m_selectedRow < int(m_entries.size()) && previous >= 0 && previous < kRows &&
            size_t(previous) != slot)
            SetClipVisible(m_rows[size_t(previous)].selection, false);
        // Rows are reused while scrolling, so the entry is the first row's index plus the slot:
        // first 4 and slot 2 select entry 6.
        m_selectedRow = first + int(slot);
        row.OnClickedIcon(controller, cursor, this);
        // On a visited board the button writes and has nothing to do with the selection, so its
        // frame is left alone.
        if (m_ownBoard)
            SetClipFrame(m_editBtnState, m_selectedRow < int(m_entries.size()) ? kMsgBoardBtnEnabled
                                                                                 : kMsgBoardBtnDisabled);
        SetClipVisible(row.selection, true);
        return;
    }
}

// A refused or unanswered post keeps its text for another try.
void DlgMessageBoard::SendMessage()
{
    m_inputText = m_editBox ? m_editBox->GetValue() : "";
    if (!HoldsNonSpace(m_inputText)) {
        CGM* cgm = CGM::s_instance.get();
        if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr)
            box->ShowMsg(MenuText(kMsgBoardBlankMessage), nullptr, 10, 2, 1, false, false, true, false, false, "",
                         "", false, false);
        return;
    }
    if (!WebServiceData::LeaveMessage(m_boardOwner, m_inputText.c_str(), 0)) {
        // onClicked may have hidden the bar already, so it is shown again with the text. As the
        // bar is then visible, the next tap on the input button puts that text back into the box.
        SetText(m_inputLineText, m_inputText.c_str());
        SetClipVisible(m_inputLineText, true);
        SetClipVisible(m_inputBar, true);
        ShowOperateFailedTip();
        return;
    }
    m_inputText.clear();
    if (m_editBox) {
        m_editBox->SetValue("");
        m_editBox->SetActive(false);
    }
    ShowEditing(false);
}

// Goes out through the same call as a message, but with 1 as its last argument instead of 0. A
// failure leaves button and headline as they were.
void DlgMessageBoard::SendGreeting()
{
    if (!WebServiceData::LeaveMessage(m_boardOwner, MenuText(kMsgBoardGreetMessage), 1)) {
        ShowOperateFailedTip();
        return;
    }
    if (m_editBox) {
        m_editBox->SetValue("");
        m_editBox->SetActive(false);
    }
    ShowEditing(false);
    // Sets the same state SetNewYearGreetingInfo would for a greeting already sent, so a second
    // one can't be tapped before new information arrives.
    m_greetingAvailable = false;
    m_headline = MenuText(kMsgBoardGreeted);
    SetClipVisible(m_greetBtn, false);
    SetHeadlineClip();
}

// Clicks during either animation are ignored, so the panel can't be reversed halfway.
void DlgMessageBoard::ClickPanelButton()
{
    if (m_animState == ANIM_OPEN) {
        MsgBoardPlayFrom(m_panel, kMsgBoardPanelOpen);
        m_animState = ANIM_CLOSING;
    } else if (m_animState == ANIM_CLOSED) {
        MsgBoardPlayFrom(m_panel, 0);
        m_animState = ANIM_OPENING;
    }
}

// Unlike the panel button this closes from any state, jumping to the open frame first;
// StepAnimation hides the board at the end.
bool DlgMessageBoard::OnClickCommonBack()
{
    MsgBoardPlayFrom(m_panel, kMsgBoardPanelOpen);
    m_animState = ANIM_CLOSING;
    return true;
}

// Leaves at once without the closing animation and brings back the home screen.
bool DlgMessageBoard::BackToLastDlg()
{
    Show(false);
    m_boardOwner = _UserId();
    SetText(FindUnder("text"), "");
    if (DlgBase* home = MsgBoardLgmDlg<DlgBase>(LGM::DLG_AQUARIUM))
        home->Show(true);
    return true;
}

// ---- the frame ----

void DlgMessageBoard::Update(int ms)
{
    DlgBase::Update(ms);
    UpdateTipData();
    ActiveList().Update(ms);
    // Must come before StepAnimation, which may hide the board and so clear the owner id the
    // delete is sent with.
    if (m_deletePending)
        CarryOutDelete();
    if (m_editBox && m_editBox->IsActive() && m_editBox->IsEditEnded())
        FinishEditing();
    StepAnimation();
}

// The entry goes only once the portal took the delete.
void DlgMessageBoard::CarryOutDelete()
{
    // Cleared before the attempt, so a refused delete is not repeated on each frame.
    m_deletePending = false;
    // The entries may have changed since the click, so the index is checked again.
    if (m_selectedRow >= 0 && m_selectedRow < int(m_entries.size())) {
        const VisitInfo& entry = m_entries[size_t(m_selectedRow)];
        if (WebServiceData::DeleteMessage(m_boardOwner, int(entry.type), entry.id.c_str())) {
            m_entries.erase(m_entries.begin() + m_selectedRow);
            RefreshMsgBook();
        } else {
            ShowOperateFailedTip();
        }
    }
    // Dropped whatever the outcome: after entry 2 is erased, index 2 would name the former entry
    // 3.
    CancelSelection();
}

// Update has already checked the box. Empty text closes the input bar; otherwise the bar stays up
// with the text in its static line, ready to send or edit again.
void DlgMessageBoard::FinishEditing()
{
    m_inputText = m_editBox->GetValue();
    m_editBox->SetActive(false);
    if (m_inputText.empty()) {
        ShowEditing(false);
        return;
    }
    SetClipVisible(m_inputLineText, true);
    SetClipVisible(m_inputBtn, true);
    SetText(m_inputLineText, m_inputText.c_str());
}

void DlgMessageBoard::StepAnimation()
{
    const int frame = MsgBoardFrame(m_panel);
    // Tested with >= because a frame may be skipped between two updates. A missing panel reports
    // -1, so its animation never completes.
    if (m_animState == ANIM_OPENING && frame >= kMsgBoardPanelOpen) {
        m_animState = ANIM_OPEN;
        StopClipOnFrame(m_panel, kMsgBoardPanelOpen);
        SetClipFrame(m_openBtn, 1);
    } else if (m_animState == ANIM_CLOSING && frame >= kMsgBoardPanelClosed) {
        m_animState = ANIM_CLOSED;
        StopClipOnFrame(m_panel, 0);
        SetClipFrame(m_openBtn, 0);
        if (MsgBoardLgm()) {
            // Gives the entry point to the board back to the screen beneath: the home dialog
            // through its handler, a visited one by showing its bgMessage clip.
            if (m_ownBoard) {
                if (auto* home = MsgBoardLgmDlg<DlgAquarium>(LGM::DLG_AQUARIUM))
                    home->ShowMessageBoardHandler(true);
            } else if (DlgBase* visit = MsgBoardLgmDlg<DlgBase>(LGM::DLG_OTHER_AQUARIUM)) {
                fplayer::character* root = visit->GetDlgCharacter();
                SetClipVisible(root ? RoradeVO::Find("bgMessage", root) : nullptr, true);
            }
        }
        Show(false);
    }
}

// ---- the edit box ----

void DlgMessageBoard::PlaceEditBox()
{
    // Without the input button there is nothing to align with, so the box keeps its last place.
    if (!m_editBox || !m_inputBtn)
        return;
    const fplayer::matrix& world = m_inputBtn->get_world_matrix();
    const int x = MsgBoardScreen(res_2_screen_offset_X_swf, scaling_X_swf, world.m_[0][2]);
    const int y = MsgBoardScreen(res_2_screen_offset_Y_swf, scaling_Y_swf, world.m_[1][2]);
    // Sizes are scaled but take no screen offset: 2000 twips at scale 1.5 give 150 pixels.
    const int w = int(m_inputBtn->get_width() / 20.0f * scaling_X_swf + 0.5f);
    const int h = int(m_inputBtn->get_height() / 20.0f * scaling_Y_swf + 0.5f);
    m_editBox->Relocate(x, y, w, h, false);
}

void DlgMessageBoard::OnKeyboardHeightChange(int height)
{
    // The bar moves first, because the box takes its position from the input button inside it. A
    // keyboard 300 high on a 720 screen puts the bar at 419.
    SetScreenPosition_Y(m_inputBar, float(SCREEN_HEIGHT - height - 1));
    PlaceEditBox();
    if (Game* game = Game::getInstance())
        game->m_bKeyboardChanged = false;
}

// ---- drawing ----

void DlgMessageBoard::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Portraits use ids from 0 and tip icons continue at kRows, so one id names exactly one clip
    // across both lists.
    for (size_t i = 0; i < m_rows.size(); ++i)
        AddDisplayCallback(callback, m_rows[i].portrait, int(i));
    for (size_t i = 0; i < m_tipLines.size(); ++i)
        AddDisplayCallback(callback, m_tipLines[i].icon, kRows + int(i));
}
