/*
 * Runs the mail dialog as three pages, the list, one mail's content and the composer, of which
 * EnterMailState shows one at a time. It remembers the current and the previous state, and the
 * ways out of the composer choose their target from the previous one. The list has a private and a
 * system tab, whose badges Update refreshes from the web service's counters. The mails themselves
 * stay in CMailMgr; this class counts them by tab and marks the list page for rebuilding or
 * refilling. Init must have created the pages before a state can be entered.
 */
#include "Game/menu/Mail/DlgMail.h"

#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/Mail/MailContent.h"
#include "Game/menu/Mail/MailList.h"
#include "Game/menu/Mail/MailMsgBox.h"
#include "Game/menu/Mail/MailWrite.h"
#include "Game/menu/MailInfo.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/mail/MailList.h"

#include <cstdio>

namespace {

constexpr int kTitleText = 1976;
constexpr int kWriteText = 1980;
constexpr int kDiscardText = 2090;
constexpr int kMailSlot = 71;
// The message box result that lets a draft be discarded; any other answer stays on the page.
constexpr int kConfirm = 10;

// The argument of state 0 that keeps the tab.
const void* const kKeepTab = reinterpret_cast<const void*>(uintptr_t(1));

} // namespace

DlgMail::DlgMail(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgMail::Init()
{
    DlgBase::Init();
    // The page types must match their places in the array, because the getters cast them back
    // without a check.
    m_pages[STATE_LIST] = new MailList(m_pMenu, "bgmaillist", this);
    m_pages[STATE_CONTENT] = new MailContent(m_pMenu, "bgmailcontentgroup", this);
    m_pages[STATE_WRITE] = new MailWriteGroup(m_pMenu, "bgcontactgroup", this);
    for (DlgBase* page : m_pages) {
        page->Init();
        page->Show(false);
    }
    InitButtonChr(m_pBtnWrite, "btnwrite", nullptr, true, ADJUST_TOP_RIGHT);
    m_pBtnPrivate = FindUnder("btnsixin");
    m_pBtnSystem = FindUnder("btnsysxin");
    for (fplayer::character* tab : {m_pBtnPrivate, m_pBtnSystem}) {
        if (!tab)
            continue;
        RegisterChNewPos(tab, ADJUST_TOP_LEFT);
        tab->goto_frame(0);
    }
    if (m_pBtnPrivate) {
        m_pPrivateBadge = FindUnder("jiaobiao", m_pBtnPrivate);
        m_pPrivateTip = FindUnder("bgtip", m_pBtnPrivate);
    }
    if (m_pBtnSystem) {
        m_pSystemBadge = FindUnder("jiaobiao", m_pBtnSystem);
        m_pSystemTip = FindUnder("bgtip", m_pBtnSystem);
    }
    // Negative counts hide all badges and tips until Update brings real ones.
    SetMailTip(-1, -1, -1, -1);
    _InitText();
    if (fplayer::character* back = FindUnder("bgback"))
        RegisterChNewPos(back, ADJUST_TOP_LEFT);
    m_bAutoControls = false;
    Show(false);
    return true;
}

void DlgMail::_InitText()
{
    // Set before the base call, so the base class finds the new title when it sets up its texts.
    m_title = MenuText(kTitleText);
    DlgBase::_InitText();
    if (m_pBtnWrite)
        SetText(FindUnder("text", m_pBtnWrite), MenuText(kWriteText));
    SetText(FindUnder("btnsysxin.text"), "");
    SetText(FindUnder("btnsixin.text"), "");
}

void DlgMail::Show(bool show)
{
    if (show) {
        _InitText();
        ShowMailButtonState(m_tab);
    }
    DlgBase::Show(show);
}

MailList* DlgMail::GetMailList() const
{
    return static_cast<MailList*>(m_pages[STATE_LIST]);
}

MailContent* DlgMail::GetMailContent() const
{
    return static_cast<MailContent*>(m_pages[STATE_CONTENT]);
}

MailWriteGroup* DlgMail::GetWriteGroup() const
{
    return static_cast<MailWriteGroup*>(m_pages[STATE_WRITE]);
}

// The argument's meaning depends on the state: a MailWriteInfo for the composer, a mail id stored
// in the pointer for the content page, and for the list either null to let the counters pick the
// tab or kKeepTab to leave it. Passing another type for the composer would be read as a
// MailWriteInfo.
void DlgMail::EnterMailState(int state, const void* argument)
{
    if (state < STATE_LIST || state > STATE_WRITE || !IsSetUp())
        return;
    // Entering the current state again keeps m_prevState, so the way back is not replaced by the
    // page itself.
    if (state != m_curState) {
        if (DlgBase* page = CurrentPage())
            page->Show(false);
        m_prevState = m_curState;
        m_curState = state;
    }
    if (state == STATE_WRITE) {
        MailWriteGroup* group = GetWriteGroup();
        if (const auto* info = static_cast<const MailWriteInfo*>(argument)) {
            // The fields are filled before the composer sub-state is entered, in both branches.
            group->SetMailReceiver(info->receiverId, info->receiverName.c_str());
            group->SetMailTitle(info->title.c_str());
            group->SetReplyMailId(info->replyMailId);
            group->SetMailContent(info->content.c_str());
            group->SetMailComplaint(info->complaint);
            group->EnterSubState(MailWriteGroup::SUB_COMPOSER, info);
        } else {
            // Without an argument each field is emptied, so nothing of an earlier reply or
            // complaint carries over into a new mail.
            group->ClearMailReceiver();
            group->SetMailTitle("");
            group->SetMailContent("");
            group->SetReplyMailId(0);
            group->SetMailComplaint(false);
            group->EnterSubState(MailWriteGroup::SUB_COMPOSER, nullptr);
        }
    } else if (state == STATE_CONTENT && argument) {
        // The id travels as a number in the pointer and is not an address. Null skips this, so the
        // content page keeps the mail it had, which LeaveWritePage uses on its way back.
        GetMailContent()->SetMailId(uint32_t(reinterpret_cast<uintptr_t>(argument)));
    } else if (state == STATE_LIST && !argument) {
        ChooseTabFromCounters();
    }
    SetClipVisible(m_pBtnWrite, m_curState != STATE_WRITE);
    SetClipVisible(m_pBtnPrivate, m_curState == STATE_LIST);
    SetClipVisible(m_pBtnSystem, m_curState == STATE_LIST);
    CurrentPage()->Show(true);
    CompAllCtlRAuto(true);
    // The tabs are visible in the list state only, so they are added as controls just there.
    if (m_curState == STATE_LIST) {
        AddACtl(m_pBtnPrivate, nullptr);
        AddACtl(m_pBtnSystem, nullptr);
    }
}

// Switches tabs only when the current one has nothing unread and the other has. On the private tab
// with 3 system and 0 private unread it goes to the system tab; with unread mail in both it stays.
void DlgMail::ChooseTabFromCounters()
{
    MailInfo info;
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
        web->getMailInfo(info);
    const int before = m_tab;
    if (m_tab == TAB_PRIVATE && info.system_unread_count >= 1 && info.user_unread_count == 0)
        m_tab = TAB_SYSTEM;
    else if (m_tab == TAB_SYSTEM && info.system_unread_count == 0 && info.user_unread_count >= 1)
        m_tab = TAB_PRIVATE;
    // The list page still holds the other tab's mails, so a change of tab marks it for both
    // rebuilding and refilling.
    if (m_tab != before) {
        GetMailList()->MarkRebuild();
        GetMailList()->MarkRefill();
    }
}

// For each tab the unread badge comes first, and the tip with the unfetched count appears only
// when nothing is unread. Counts of 2 unread and 5 unfetched show the badge with 2; 0 and 5 show
// the tip with 5; -1 and -1 hide both.
void DlgMail::SetMailTip(int privateUnread, int privateUnfetched, int systemUnread, int systemUnfetched)
{
    auto show = [this](fplayer::character* badge, fplayer::character* tip, int unread, int unfetched) {
        SetClipVisible(badge, unread > 0);
        if (badge && unread > 0) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", unread);
            SetText(FindUnder("txtnews", badge), number);
        }
        // The -1 keeps the tip hidden while there is unread mail.
        const int tipped = unread < 1 ? unfetched : -1;
        SetClipVisible(tip, tipped > 0);
        if (tip && tipped > 0) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", tipped);
            SetText(FindUnder("txtnews", tip), number);
        }
    };
    show(m_pPrivateBadge, m_pPrivateTip, privateUnread, privateUnfetched);
    show(m_pSystemBadge, m_pSystemTip, systemUnread, systemUnfetched);
}

void DlgMail::ShowMailButtonState(int tab)
{
    SetClipVisible(FindUnder("btnsixin.text"), tab == TAB_PRIVATE);
    SetClipVisible(FindUnder("btnsixin.bglight"), tab == TAB_PRIVATE);
    SetClipVisible(FindUnder("btnsysxin.text"), tab == TAB_SYSTEM);
    SetClipVisible(FindUnder("btnsysxin.bglight"), tab == TAB_SYSTEM);
}

void DlgMail::Update(int ms)
{
    // The counters are read only while the system tab is visible, which EnterMailState allows in
    // the list state alone.
    if (m_pBtnSystem && m_pBtnSystem->m_visible) {
        MailInfo info;
        if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
            web->getMailInfo(info);
        SetMailTip(info.user_unread_count, info.user_unfetched_count, info.system_unread_count,
                   info.system_unfetched_count);
    }
    DlgBase::Update(ms);
}

// Goes back one step: from choosing contacts to the composer, from the composer to the page it was
// opened from, and out of the dialog when that was neither the list nor a mail.
void DlgMail::LeaveWritePage()
{
    MailWriteGroup* group = GetWriteGroup();
    if (group->IsSelectContacts())
        group->EnterSubState(MailWriteGroup::SUB_COMPOSER, nullptr);
    else if (m_prevState == STATE_LIST)
        EnterMailState(STATE_LIST, kKeepTab);
    else if (m_prevState == STATE_CONTENT)
        EnterMailState(STATE_CONTENT, nullptr);
    else
        BackToLastDlg();
}

// Returns false while the discard question is open, since nothing has been left yet; the answer
// comes later through CallbackMailWrite.
bool DlgMail::OnClickCommonBack()
{
    if (m_curState == STATE_WRITE) {
        MailWriteGroup* group = GetWriteGroup();
        // Called before the emptiness test, so the decision follows the input check.
        group->CheckMailInput();
        if (!group->IsMailEmpty()) {
            ShowMailMsgBox(kDiscardText, new CallbackFuncMember<DlgMail>(&DlgMail::CallbackMailWrite, this), 30);
            return false;
        }
        LeaveWritePage();
        return true;
    }
    if (m_curState == STATE_CONTENT) {
        // Keeping the tab matters here: reading a mail changes the unread counts, and a choice by
        // counters could move the user to the other tab.
        EnterMailState(STATE_LIST, kKeepTab);
        return true;
    }
    return BackToLastDlg();
}

void DlgMail::CallbackMailWrite(void* result)
{
    // The answer arrives later, so the state is checked again; if the composer is no longer
    // current, leaving it would act on a different page.
    if (!result || *static_cast<int*>(result) != kConfirm || m_curState != STATE_WRITE)
        return;
    LeaveWritePage();
}

// Unlike LeaveWritePage, a composer opened from a mail returns to the list and not to that mail.
void DlgMail::FinishWritePage()
{
    // The unsigned comparison turns a negative state into a very large number, so it takes the
    // other branch and closes the dialog.
    if (unsigned(m_prevState) <= unsigned(STATE_CONTENT))
        EnterMailState(STATE_LIST, kKeepTab);
    else
        BackToLastDlg();
}

bool DlgMail::BackToLastDlg()
{
    // Both states are cleared, so the next opening starts without a page to return to. A composer
    // opened directly then leaves the dialog on back.
    m_prevState = STATE_NONE;
    if (DlgBase* page = CurrentPage()) {
        page->Show(false);
        m_curState = STATE_NONE;
    }
    return DlgBase::BackToLastDlg();
}

void DlgMail::NotifyMailListRefresh()
{
    // The mails already held stay; the list is only filled again.
    if (MailList* list = GetMailList())
        list->MarkRefill();
}

void DlgMail::RefreshMailList()
{
    // Drops the held mails as well, so the list has to be both rebuilt and refilled.
    if (CMailMgr* mgr = CMailMgr::s_instance.get())
        mgr->m_mails.clear();
    if (MailList* list = GetMailList()) {
        list->MarkRebuild();
        list->MarkRefill();
    }
}

int DlgMail::GetShowMailNum() const
{
    const CMailMgr* mgr = CMailMgr::s_instance.get();
    if (!mgr)
        return 0;
    int system = 0;
    for (const CMail& mail : mgr->m_mails)
        system += IsSystemSender(mail.m_sender);
    // Private mails are whatever is not from a system sender: of 10 mails with 4 from the system,
    // the private tab counts 6.
    return m_tab == TAB_SYSTEM ? system : int(mgr->m_mails.size()) - system;
}

int DlgMail::GetShowUncompletedMailNum() const
{
    const CMailMgr* mgr = CMailMgr::s_instance.get();
    if (!mgr)
        return 0;
    int system = 0, others = 0;
    for (const CMail& mail : mgr->m_mails) {
        // A mail is done when it is read and has no attachment left to fetch; a read mail with a
        // waiting attachment still counts.
        if ((mail.m_flags & CMail::FLAG_READ) && !mail.HasUngetAttachment())
            continue;
        (IsSystemSender(mail.m_sender) ? system : others) += 1;
    }
    return m_tab == TAB_SYSTEM ? system : others;
}

void DlgMail::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    RegisterBgMask(callback, 0, nullptr, nullptr);
}

// ---- touches ----

bool DlgMail::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    if (ch && (ch == m_pBtnPrivate || ch == m_pBtnSystem))
        const_cast<fplayer::character*>(ch)->goto_frame(1);
    return true;
}

bool DlgMail::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    if (ch && (ch == m_pBtnPrivate || ch == m_pBtnSystem)) {
        const_cast<fplayer::character*>(ch)->goto_frame(0);
        // The tab's text and light are set again after the frame change, so they still match the
        // chosen tab.
        ShowMailButtonState(m_tab);
    }
    return true;
}

bool DlgMail::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    if (!ch)
        return true;
    if (ch == m_pBtnWrite) {
        EnterMailState(STATE_WRITE, nullptr);
    } else if (ch == m_pBtnPrivate || ch == m_pBtnSystem) {
        const int tab = ch == m_pBtnPrivate ? TAB_PRIVATE : TAB_SYSTEM;
        if (tab != m_tab) {
            // The tab is stored first, because entering the list with kKeepTab leaves m_tab as it
            // is; the book is then set up anew for that tab. A click on the tab already chosen
            // does nothing.
            m_tab = tab;
            ShowMailButtonState(m_tab);
            EnterMailState(STATE_LIST, kKeepTab);
            GetMailList()->InitBook();
        }
    }
    return true;
}

// ---- free functions ----

int GetUnreadMailCount()
{
    MailInfo info;
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
        web->getMailInfo(info);
    return info.unread_count;
}

DlgMail* LobbyMailDlg()
{
    LGM* lgm = LGM::s_instance.get();
    // Null without the dialog manager, and also when the slot holds a dialog of another type.
    return lgm ? dynamic_cast<DlgMail*>(lgm->GetDlg(kMailSlot)) : nullptr;
}
