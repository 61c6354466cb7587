/*
 * Runs the life cycle and touch input of the guild page. Init looks up the clips and ties each
 * scrolling list to its touch area. The two opening methods set m_bState, which decides whether
 * the data comes from the client's current guild or from the caller's arguments, and then go
 * through Show, ShowTab and ShowGuildItem. Touches are routed by the clip that was hit: to the
 * information page, to one of the four books or to a button's frame. Refreshes requested through
 * the update marks are worked off in Update.
 */
#include "Game/menu/DlgGuildHomepage.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/GuildScreens.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/vkrn_client.h"

namespace {


constexpr int kHomeTitle = 919;

// With no LGM instance the result is null, so callers must test it before use.
DlgBase* GuildLobbyDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? lgm->GetDlg(slot) : nullptr;
}

bool GuildRoomWaitingShown()
{
    DlgBase* waiting = GuildLobbyDlg(LGM::DLG_WAITING);
    return waiting && waiting->IsShow();
}

} // namespace

DlgGuildHomepage::DlgGuildHomepage(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    m_initChildName = "bgmyguildgroup.btn";
}

DlgGuildHomepage::~DlgGuildHomepage() = default;

// The order matters: the panels must have found their clips before the books copy the touch areas
// and bar buttons at the end, and the logo panel must be known before its lines, which are
// searched inside it.
bool DlgGuildHomepage::Init()
{
    DlgBase::Init();
    add_Btn(3, "bgmembersgroup.bgchangeheraldry.btnscroll");
    setAnimFrame(add_Btn(0, "bgmembersgroup.btnchangeheraldry"), 0);
    setAnimFrame(add_Btn(1, "bgmembersgroup.bgchangeheraldry.btnok01"), 0);
    setAnimFrame(add_Btn(2, "bgmembersgroup.bgchangeheraldry.btnok02"), 0);
    add_Txt(0, "bgmembersgroup.btnchangeheraldry.bgchange.text");
    add_Txt(1, "bgmembersgroup.bgchangeheraldry.txttitle");
    add_Txt(2, "bgmembersgroup.bgchangeheraldry.btnok01.textbtn");
    add_Txt(3, "bgmembersgroup.bgchangeheraldry.btnok02.textbtn");
    m_logoPanel = FindUnder("bgmembersgroup.bgchangeheraldry");
    SetClipVisible(m_logoPanel, false);
    m_logoMask = FindUnder("bgmembersgroup.bgchangeheraldry.mask");
    m_logoBar = FindUnder("bgmembersgroup.bgchangeheraldry.bgScrollbargroup.btnBar");
    for (const char* name : {"bgmembersgroup.bgchangeheraldry.background", "bgmembersgroup.bgchangeheraldry.btn",
                             "bgmembersgroup.bgtipgroup.background", "bgmembersgroup.bgtipgroup.btn"})
        ScaleSwfAndSetPos(FindUnder(name), true, true);
    m_listBtn = FindUnder("btnlist");
    StopClipOnFrame(m_listBtn, 0);
    // Clip names and tab numbers both count from 1, so index 0 of the two arrays stays unused; i =
    // 2 looks up btnenter02 and btnshenqing02. The area takes the touch, while the button clip
    // shows the state.
    for (int i = 1; i <= 3; ++i) {
        m_tabAreas[i] = FindUnder(NumberedName("bgmembersgroup.btnenter%02d", i).c_str());
        m_tabBtns[i] = FindUnder(NumberedName("bgmembersgroup.btnshenqing%02d", i).c_str());
        StopClipOnFrame(m_tabBtns[i], 0);
    }
    // The applications tab starts hidden; ShowTab reveals it once the user turns out to be an
    // approver.
    SetClipVisible(m_tabBtns[1], false);
    m_info.init(m_pMenu, FindUnder("bgmembersgroup"));
    m_memberPanel.init(m_pMenu, FindUnder("bgmenbersinfo"));
    m_msgPanel.init(m_pMenu, FindUnder("bgapplication"));
    m_skillPanel.init(m_pMenu, FindUnder("bgskills"));
    // Emptied first, so that a second Init would not append another set of lines to the old ones.
    m_logoLines.clear();
    for (int i = 1; i <= kLogoLines; ++i) {
        _st_guild_logo_list line;
        line.init(m_pMenu, FindUnder(NumberedName("bgheraldryline%02d", i).c_str(), m_logoPanel));
        m_logoLines.push_back(line);
    }
    // Read while the page is still at its starting place, because ResetDlgPosY puts this height
    // back on each opening and after an edit.
    m_rootY = GetClipMember(m_pDlgChr, "_y");
    _InitText();
    Show(false);
    if (m_listBtn)
        RegisterChNewPos(m_listBtn, ADJUST_TOP_RIGHT);
    m_memberBook.m_pTouchArea = m_memberPanel.touchArea;
    m_memberBook.m_pBarButton = m_memberPanel.barBtn;
    m_msgBook.m_pTouchArea = m_msgPanel.touchArea;
    m_skillBook.m_pTouchArea = m_skillPanel.touchArea;
    m_skillBook.m_pBarButton = m_skillPanel.barBtn;
    // Button 3 is the scroll surface of the logo panel, which is why the touch handlers compare
    // against it before they reach the general button case.
    m_logoBook.m_pTouchArea = get_Btn(3);
    m_logoBook.m_pBarButton = m_logoBar;
    return true;
}

// Show(true) calls this again, so the labels are written afresh on each opening.
void DlgGuildHomepage::_InitText()
{
    m_title = MenuText(kHomeTitle);
    DlgBase::_InitText();
    m_info.initText();
    m_memberPanel.initText();
    for (_st_guild_msg_item& item : m_msgPanel.items)
        item.initText();
    setTxtContent(0, MenuText(1079));
    setTxtContent(1, MenuText(1079));
    setTxtContent(2, MenuText(20));
    setTxtContent(3, MenuText(40));
    // Indexed by tab number, with a filler at 0 that the loop does not read; tab 2, the members,
    // takes text 909.
    const int tabTexts[4] = {0, 910, 909, 1074};
    for (int i = 1; i <= 3; ++i)
        if (m_tabBtns[i])
            SetText(FindUnder("text", m_tabBtns[i]), MenuText(tabTexts[i]));
}

bool DlgGuildHomepage::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

// m_bState has to be set before Show, because ShowTab, called from there, reads it to pick the
// data source and to judge the approver right.
void DlgGuildHomepage::ShowMyGuildHomepage()
{
    m_bState = true;
    Show(true);
}

// With m_bState false, Show loads no guild data, so the page is filled afterwards from the
// arguments. The member vector comes before the member book, which lists it.
void DlgGuildHomepage::ShowVisitGuildHomepage(const GUILD& guild, const std::map<_UserId, vkrn::User>& members)
{
    m_bState = false;
    Show(true);
    SetGuildInfoPageInfo(guild);
    InitGuildMemberVec(m_members, members);
    InitGuildMemberBook();
    InitGuildSkillsBook();
}

void DlgGuildHomepage::ResetDlgPosY()
{
    SetClipMember(m_pDlgChr, "_y", m_rootY);
}

void DlgGuildHomepage::Show(bool show)
{
    if (show) {
        ResetDlgPosY();
        _InitText();
        // Set before ShowTab, which ends by showing m_curTab, so that each opening starts on the
        // information page whatever tab was left open.
        m_curTab = 0;
        ShowTab();
        // The way to the guild list is offered on the player's own page, and not while the waiting
        // room is up.
        SetClipVisible(m_listBtn, m_bState && !GuildRoomWaitingShown());
    } else {
        // The ended mark is cleared before the box is switched off, so that abandoned text does
        // not count as a finished edit later.
        if (m_info.editBox && m_info.editBox->IsActive()) {
            m_info.editBox->ClearEditEnded();
            m_info.editBox->SetActiveAutoRelocate(false);
        }
        // The reopened page labels its button for a new edit; an unsent one must not go out.
        m_info.editTarget = nullptr;
        m_info.editedText.clear();
        m_info.changed = false;
        // The popups belong to this showing: the apply popup holds the visited guild's id.
        if (m_info.apply.editBox && m_info.apply.editBox->IsActive()) {
            m_info.apply.editBox->ClearEditEnded();
            m_info.apply.editBox->SetActive(false);
        }
        m_info.apply.show(false, 0);
        SetClipVisible(m_logoPanel, false);
    }
    DlgBase::Show(show);
}

// The rights describe the user's place in his own guild, so on a visited page the answer is false
// whatever bits are set.
bool DlgGuildHomepage::Approver()
{
    return m_bState && (guildui::CurRights() & guildui::kRightApprove) != 0;
}

void DlgGuildHomepage::ShowTab()
{
    const bool approver = Approver();
    SetClipVisible(m_tabBtns[1], approver);
    // Frame 2 marks the tab as unusable, and the press and click handlers refuse it. An approver
    // with 3 applications gets frame 0; with none, or without the right, it is frame 2.
    StopClipOnFrame(m_tabBtns[1], approver && m_msgCount > 0 ? 0 : 2);
    if (m_bState) {
        if (GUILD* guild = guildui::CurGuild())
            SetGuildInfoPageInfo(*guild);
        if (vkrn::vkrn_client* client = guildui::Client())
            InitGuildMemberVec(m_members, client->GuildMembers());
        InitGuildMemberBook();
        InitGuildSkillsBook();
    }
    ShowGuildItem(m_curTab);
}

// Shows one of the four panels by comparing each with the tab number. Tab 1 goes further, because
// its list may have to be requested first.
void DlgGuildHomepage::ShowGuildItem(int tab)
{
    m_curTab = tab;
    SetClipVisible(m_info.root, tab == 0);
    SetClipVisible(m_memberPanel.root, tab == 2);
    SetClipVisible(m_msgPanel.root, tab == 1);
    SetClipVisible(m_skillPanel.root, tab == 3);
    if (tab != 1)
        return;
    // Copied into a string at once, since c_str() may point into a temporary id that is gone after
    // this statement.
    const std::string me = guildui::CurUserId().c_str();
    // The list is requested on the first opening of this tab and again after a change of user. If
    // user A opens it twice, the second opening sends nothing from here unless m_countedOnly was
    // raised in between; when B then opens it, the ids differ and a new request goes out.
    if (m_countedOnly || me != m_lastListUser) {
        m_countedOnly = false;
        m_lastListUser = me;
        SendGetGuildMsgInfo(false);
    }
    InitGuildMsgBook();
}

// Back has three outcomes. A page opened from the waiting room or the honours dialog just hides;
// otherwise tabs 1 to 3 return to the information page first, and a further Back from there leaves
// through BackToLastDlg.
bool DlgGuildHomepage::OnClickCommonBack()
{
    DlgBase* waiting = GuildLobbyDlg(LGM::DLG_WAITING);
    DlgBase* honours = GuildLobbyDlg(LGM::DLG_RANK_HONOR);
    // m_pLastDlg is tested for null first, because a missing lobby dialog is null as well and
    // would otherwise match it.
    if (m_pLastDlg && (m_pLastDlg == waiting || m_pLastDlg == honours)) {
        Show(false);
        return true;
    }
    if (m_curTab != 0) {
        ShowGuildItem(0);
        return true;
    }
    return BackToLastDlg();
}

void DlgGuildHomepage::Update(int ms)
{
    // Asked before m_info.update runs, while the ended mark can still be seen; the page then
    // returns to its normal height.
    if (m_info.editBox && m_info.editBox->IsActive() && m_info.editBox->IsEditEnded())
        ResetDlgPosY();
    m_info.update(ms);
    DlgBase::Update(ms);
    // A book without a list clip has not been set up yet, so it is passed over.
    for (Book<DlgGuildHomepage>* book : {&m_memberBook, &m_msgBook, &m_skillBook, &m_logoBook})
        if (book->m_pListClip)
            book->Update(ms);
    if (m_msgRefreshPending) {
        const _UserId me = guildui::CurUserId();
        if (!(me == m_lastRefreshUser))
            m_lastRefreshUser = me;
        SendGetGuildMsgInfo(false);
    }
    // The mark is taken down before the work, so one raised during the refresh survives to the
    // next Update. On a visited page it stays up until the own guild is shown again.
    if (m_updateHome && m_bState) {
        m_updateHome = false;
        RefreshGuildMemberList();
        if (GUILD* guild = guildui::CurGuild())
            SetGuildInfoPageInfo(*guild);
    }
    if (m_updateTab && m_bState) {
        m_updateTab = false;
        ShowTab();
    }
}

// Turns away presses, releases and clicks while a wait is on or the dialog's effect is running.
// Without a UIWaitMgr instance the effect alone decides.
bool DlgGuildHomepage::InputRefused()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

// ---- touches ----

void DlgGuildHomepage::PressMemberButton(int controller, const RoradeVO::Cursor& cursor)
{
    // The touch area receives the hit in place of the cards, so the button is found by testing the
    // cursor against the visible ones. The search ends at the first match, as one touch presses
    // one button.
    for (_st_member_row& row : m_memberPanel.rows)
        for (_st_member_item& item : row.items)
            if (guildui::Visible(item.root) && IsCursorOnChr(item.btn01, controller, cursor)) {
                SetClipFrame(item.btn01Anim, 1);
                return;
            }
}

bool DlgGuildHomepage::onPressed(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (m_info.visible())
        m_info.onPressed(ch, cursor);
    if (ch) {
        if (ch == m_listBtn)
            SetClipFrame(m_listBtn, 1);
        else if (ch == m_memberPanel.barBtn)
            m_memberBook.OnPressedBtnBar(cursor);
        else if (ch == m_logoBar)
            m_logoBook.OnPressedBtnBar(cursor);
        else if (ch == m_memberPanel.touchArea) {
            m_memberBook.OnPressed(cursor);
            PressMemberButton(controller, cursor);
        } else if (ch == m_msgPanel.touchArea) {
            m_msgBook.OnPressed(cursor);
            // Hidden items must not react, so they are skipped; the first button under the cursor
            // takes the press.
            for (_st_guild_msg_item& item : m_msgPanel.items) {
                if (!guildui::Visible(item.root))
                    continue;
                if (IsCursorOnChr(item.btn01, controller, cursor)) {
                    SetClipFrame(item.btn01Anim, 1);
                    break;
                }
                if (IsCursorOnChr(item.btn02, controller, cursor)) {
                    SetClipFrame(item.btn02Anim, 1);
                    break;
                }
            }
        } else if (ch == m_skillPanel.touchArea)
            m_skillBook.OnPressed(cursor);
        else if (ch == m_skillPanel.barBtn)
            m_skillBook.OnPressedBtnBar(cursor);
        else if (ch == get_Btn(3))
            m_logoBook.OnPressed(cursor);
        else {
            // Set even when the tab is unusable, so that the general case below does not treat a
            // tab area as an ordinary button.
            bool tab = false;
            for (int i = 1; i <= 3; ++i)
                if (ch == m_tabAreas[i]) {
                    tab = true;
                    if (guildui::Frame(m_tabBtns[i]) != 2)
                        SetClipFrame(m_tabBtns[i], 1);
                }
            // A clip with a single frame has no pressed look to switch to, and frame 2 is left
            // alone as the unusable state.
            if (!tab && guildui::Frame(ch) != 2 && ch->get_frame_count() > 1)
                onPressed_Btn(ch);
        }
    }
    DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgGuildHomepage::onReleased(char* path, const fplayer::character* ch, int controller,
                                  const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (m_info.visible())
        m_info.onReleased(ch, cursor);
    if (ch) {
        if (ch == m_listBtn)
            SetClipFrame(m_listBtn, 0);
        else if (ch == m_memberPanel.barBtn)
            m_memberBook.OnReleasedBtnBar(cursor);
        else if (ch == m_logoBar)
            m_logoBook.OnReleasedBtnBar(cursor);
        else if (ch == m_skillPanel.barBtn)
            m_skillBook.OnReleasedBtnBar(cursor);
        else if (ch == m_memberPanel.touchArea)
            m_memberBook.OnReleased(cursor);
        else if (ch == m_msgPanel.touchArea)
            m_msgBook.OnReleased(cursor);
        else if (ch == m_skillPanel.touchArea)
            m_skillBook.OnReleased(cursor);
        else if (ch == get_Btn(3))
            m_logoBook.OnReleased(cursor);
        // Frame 2 is kept, because resetting it to 0 would make an unusable tab accept clicks.
        for (int i = 1; i <= 3; ++i)
            if (ch == m_tabAreas[i] && guildui::Frame(m_tabBtns[i]) != 2)
                SetClipFrame(m_tabBtns[i], 0);
        // The finger may have left the button it pressed, so the buttons of all cards go back to
        // frame 0 without a search for the one that was hit.
        if (ch == m_memberPanel.touchArea)
            for (_st_member_row& row : m_memberPanel.rows)
                for (_st_member_item& item : row.items)
                    SetClipFrame(item.btn01Anim, 0);
        if (ch == m_msgPanel.touchArea)
            for (_st_guild_msg_item& item : m_msgPanel.items) {
                SetClipFrame(item.btn01Anim, 0);
                SetClipFrame(item.btn02Anim, 0);
            }
    }
    DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

bool DlgGuildHomepage::onDragged(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (ch) {
        if (ch == m_memberPanel.touchArea)
            m_memberBook.OnDragged(cursor);
        else if (ch == m_msgPanel.touchArea)
            m_msgBook.OnDragged(cursor);
        else if (ch == m_skillPanel.touchArea)
            m_skillBook.OnDragged(cursor);
        else if (ch == get_Btn(3))
            m_logoBook.OnDragged(cursor);
        else if (ch == m_memberPanel.barBtn)
            m_memberBook.OnDraggedBtnBar(cursor);
        else if (ch == m_skillPanel.barBtn)
            m_skillBook.OnDraggedBtnBar(cursor);
        else if (ch == m_logoBar)
            m_logoBook.OnDraggedBtnBar(cursor);
        else if (ch == m_info.dragArea || ch == m_info.thumbBtn)
            m_info.onDragged(ch, cursor);
    }
    DlgBase::onDragged(path, ch, controller, cursor);
    return true;
}

void DlgGuildHomepage::HidePlayerCard()
{
    CGM* cgm = CGM::s_instance.get();
    DlgBase* card = cgm ? cgm->GetDlg(CGM::DLG_PLAYER_LINK) : nullptr;
    if (card && card->IsShow())
        card->Show(false);
}

bool DlgGuildHomepage::onClicked(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (m_info.visible()) {
        m_info.onClicked(ch, cursor);
        if (m_info.editBox && !m_info.editBox->IsActive())
            ResetDlgPosY();
    }
    // Becomes true when a tap landed in the member or application list; a card opened by that tap
    // must survive the HidePlayerCard call below.
    bool cardOpened = false;
    if (ch) {
        if (ch == m_listBtn) {
            CGM* cgm = CGM::s_instance.get();
            auto* list = cgm ? dynamic_cast<DlgGuildList*>(cgm->GetDlg(CGM::DLG_GUILD_LIST)) : nullptr;
            if (list && !list->IsShow()) {
                // The page hides first and names itself as the list's previous dialog, which gives
                // the list a way back here.
                Show(false);
                list->SetLastDlg(this);
                list->ShowInitGuildList();
            }
        } else if (ch == m_memberPanel.touchArea) {
            m_memberBook.OnClicked(cursor);
            // OnClicked settles whether the gesture was a tap. After a scroll the state differs,
            // and no member is picked.
            if (m_memberBook.m_moveState == BookImpl::MOVE_CLICKED) {
                OnMemberClicked(controller, cursor);
                cardOpened = true;
            }
        } else if (ch == m_msgPanel.touchArea) {
            m_msgBook.OnClicked(cursor);
            if (m_msgBook.m_moveState == BookImpl::MOVE_CLICKED) {
                OnMsgClicked(controller, cursor);
                cardOpened = true;
            }
        } else if (ch == m_skillPanel.touchArea) {
            m_skillBook.OnClicked(cursor);
        } else if (ch == get_Btn(3)) {
            m_logoBook.OnClicked(cursor);
            if (m_logoBook.m_moveState == BookImpl::MOVE_CLICKED)
                OnLogoClicked(controller, cursor);
        } else if (ch == get_Btn(0)) {
            // The last frame of this button refuses the click: with 3 frames, that is frame 2.
            if (guildui::Frame(ch) != int(ch->get_frame_count()) - 1)
                ShowGuildLogoList();
        } else if (ch == get_Btn(1)) {
            if (guildui::Frame(ch) != 2)
                BuyLogo();
        } else if (ch == get_Btn(2)) {
            SetClipVisible(m_logoPanel, false);
        } else {
            for (int i = 1; i <= 3; ++i)
                if (ch == m_tabAreas[i] && guildui::Frame(m_tabBtns[i]) != 2)
                    ShowGuildItem(i);
        }
    }
    if (!cardOpened)
        HidePlayerCard();
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}
