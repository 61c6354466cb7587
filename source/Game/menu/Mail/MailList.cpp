/*
 * Turns the mails held by the mail manager into the rows of a scrolling list. Portal answers do
 * not touch the rows directly: the callback adds the mails to the manager and sets a flag, and the
 * next Update recounts the items and refills. A row keeps the id of its mail and no pointer into
 * the manager, and a click hands that id to the parent screen, which opens the mail. The item
 * count includes the end row and feeds the scroll range, the scroll bar and the choice of the
 * empty row left visible, so it is recomputed before these. Init has to run before Show, whose
 * first call fills the rows built there.
 */
#include "Game/menu/Mail/MailList.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/Mail/DlgMail.h"
#include "Game/menu/Mail/MailMsgBox.h"
#include "Game/menu/MailInfo.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/mail/MailList.h"

#include <ctime>
#include <string>

namespace {

constexpr int kHideReadText = 2085;
// The end row has two texts; Clear picks the second while read mail is hidden.
constexpr int kEndRowText = 2086;
constexpr int kEndRowHidingText = 2087;
constexpr int kListSystemSender = 508;
constexpr int kPreviewWidth = 80;

// Null while the service has no instance, so each caller tests the result before using it.
ReefgemPlusWebService* ListPortal()
{
    return ReefgemPlusWebService::s_instance.get();
}

// The portal's mail type of a tab: 2 private, 1 system.
int MailType(int tab)
{
    return tab == DlgMail::TAB_PRIVATE ? 2 : 1;
}

// A mail's day in local time, in the language's date pattern.
std::string MailDate(int32_t time)
{
    // localtime_r needs a pointer to a time_t, so the 32-bit mail time is widened into one first.
    const time_t t = time;
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[64] = {};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become year 2024, month 1.
    CStringManager::FormatDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, buffer, sizeof buffer);
    return buffer;
}

} // namespace

// ---- one row ----

MailItemSlot::MailItemSlot(BaseMenu* menu, DlgBase* owner, fplayer::character* clip) : ListSlotBase(menu, owner, clip)
{
    // The clips come first because Clear writes through them.
    FindClips();
    Clear(false);
}

// A row without a clip gets null for all its parts; SetText skips null fields, so such a row still
// takes its mail id.
void MailItemSlot::FindClips()
{
    auto find = [this](const char* name) { return m_pClip ? RoradeVO::Find(name, m_pClip) : nullptr; };
    m_pBtnMail = find("mail");
    m_pTitle = find("txtmailname");
    m_pPreview = find("txtmailinfo");
    m_pSender = find("txtmailsender");
    m_pDate = find("txttime");
    m_pReadMark = find("bgstate");
    m_pAttachMark = find("bgaccessory");
}

void MailItemSlot::Init()
{
    FindClips();
    Clear(false);
}

void MailItemSlot::SetText(fplayer::character* field, const char* text)
{
    if (field && m_pMenu)
        m_pMenu->SetSWFText(field, text, eng::video::SColor(0));
}

// Makes the row visible and loads one mail into it. The id stored here is what a later click
// opens. Title, preview and sender name of a player's mail are sanitized, while system mail is
// shown as it comes.
void MailItemSlot::Fill(const CMail& mail)
{
    Show(true);
    m_mailId = mail.m_mailId;
    const bool system = IsSystemSender(mail.m_sender);
    // Another player's words lose the markup bytes before they are shown.
    const std::string title = system ? mail.m_title.c_str() : SanitizePlayerText(mail.m_title.c_str());
    SetText(m_pTitle, title.c_str());
    kqv::string_t<512> preview;
    mail.GetShortContent(preview, kPreviewWidth);
    // The preview is shortened before it is sanitized. The temporary string lives until the end of
    // this statement, so its pointer stays valid during the call.
    SetText(m_pPreview, system ? preview.c_str() : SanitizePlayerText(preview.c_str()).c_str());
    SetText(m_pDate, MailDate(mail.m_time).c_str());
    // System mail shows a sender name from the menu texts instead of the name stored in the mail.
    if (system)
        m_senderName = MenuText(kListSystemSender);
    else
        m_senderName = SanitizePlayerText(mail.m_senderName.c_str()).c_str();
    SetText(m_pSender, m_senderName.c_str());
    SetClipVisible(m_pReadMark, true);
    // Frame 1 is the look of a read mail, frame 0 of an unread one.
    SetClipFrame(m_pReadMark, (mail.m_flags & CMail::FLAG_READ) ? 1 : 0);
    const bool attachments = (mail.m_flags & CMail::FLAG_HAS_ATTACHMENT) != 0;
    SetClipVisible(m_pAttachMark, attachments);
    // Frame 0 means something is still to be claimed, frame 1 that all attachments were taken.
    if (attachments)
        SetClipFrame(m_pAttachMark, mail.HasUngetAttachment() ? 0 : 1);
    SetClipVisible(m_pClip, true);
}

// Gives the row the look of the end-of-list row. It does not change the row's own visibility;
// FillSlot decides that afterwards.
void MailItemSlot::Clear(bool hideRead)
{
    SetText(m_pTitle, MenuText(hideRead ? kEndRowHidingText : kEndRowText));
    SetText(m_pPreview, "");
    SetText(m_pSender, "");
    SetText(m_pDate, "");
    SetClipVisible(m_pReadMark, false);
    SetClipVisible(m_pAttachMark, false);
    SetClipFrame(m_pBtnMail, 0);
    m_senderName = "";
    // Id 0 marks a row without a mail, which onClicked ignores.
    m_mailId = 0;
}

void MailItemSlot::Show(bool show)
{
    SetClipVisible(m_pClip, show);
}

bool MailItemSlot::onPressed(int controller, const RoradeVO::Cursor& cursor)
{
    if (DlgBase::IsCursorOnChr(m_pBtnMail, controller, cursor))
        SetClipFrame(m_pBtnMail, 1);
    return true;
}

bool MailItemSlot::onReleased(int, const RoradeVO::Cursor&)
{
    // The cursor is not tested: the finger may have left the row since the press, and the pressed
    // frame must go either way.
    SetClipFrame(m_pBtnMail, 0);
    return true;
}

bool MailItemSlot::onClicked(int controller, const RoradeVO::Cursor& cursor)
{
    if (m_mailId == 0 || !m_pClip || !m_pClip->m_visible || !DlgBase::IsCursorOnChr(m_pBtnMail, controller, cursor))
        return true;
    // The owner is the list page and its parent the mail screen. The id travels by value inside
    // the pointer argument, so the receiver must convert it back to a number and not dereference
    // it.
    if (auto* mail = dynamic_cast<DlgMail*>(m_pOwner ? m_pOwner->GetParentDlg() : nullptr))
        mail->EnterMailState(DlgMail::STATE_CONTENT, reinterpret_cast<const void*>(uintptr_t(m_mailId)));
    return true;
}

// ---- the page ----

MailList::MailList(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool MailList::Init()
{
    DlgBase::Init();
    m_pTouchArea = FindUnder("btnscroll");
    m_pScrollKnob = FindUnder("bgScrollbargroup.btnBar");
    InitButtonChr(m_pBtnHide, "btnHide", nullptr, true, ADJUST_NONE);
    m_pHideMark = FindUnder("btnHide.bgduigou");
    SetClipVisible(m_pHideMark, m_hideRead);
    m_rows.clear();
    // Room for all rows is reserved up front, so adding one does not move those already built.
    m_rows.reserve(kRows);
    for (int k = 1; k <= kRows; ++k)
        m_rows.emplace_back(m_pMenu, this, FindUnder(NumberedName("bgline%02d", k).c_str()));
    _InitText();
    Show(false);
    if (m_pTouchArea)
        m_scrollAreas[m_pTouchArea] = &m_book;
    return true;
}

void MailList::_InitText()
{
    SetText(FindUnder("btnHide.text"), MenuText(kHideReadText));
}

// The end row makes the count at least 1 even with no mail: 5 mails give 6 items, and without a
// mail screen as parent just the end row is left.
int MailList::CountItems() const
{
    const DlgMail* mail = dynamic_cast<const DlgMail*>(m_pParentDlg);
    if (!mail)
        return 1;
    return (m_hideRead ? mail->GetShowUncompletedMailNum() : mail->GetShowMailNum()) + 1;
}

// The distance between the tops of the first two row clips, or 0 when one is missing. With rows at
// y 10 and 110 the pitch is 100, so the scroll bar gets a window of 300 and, for 6 items, a length
// of 600.
float MailList::ItemPitch() const
{
    if (!m_book.m_pSlotClip0 || !m_book.m_pSlotClip1)
        return 0;
    return GetClipMember(m_book.m_pSlotClip1, "_y") - GetClipMember(m_book.m_pSlotClip0, "_y");
}

// Both lengths depend on the item count and the row clips, so this runs after these are set, at
// the end of InitBook and of FillMailWithNewData.
void MailList::InitScrollBar()
{
    m_book.m_pScrollBarClip = FindUnder("bgScrollbargroup");
    if (m_book.m_pScrollBarClip)
        m_book.m_scrollBar.Init(2, m_pMenu, m_book.m_pScrollBarClip, ItemPitch() * kVisibleRows,
                                ItemPitch() * float(m_book.m_itemCount));
}

// Resets the book and sets it up anew, for the first show and whenever the set of listed mails
// changes as a whole. The callbacks, item count, clips and row numbers have to be in place before
// the block that measures the clips and binds the rows.
void MailList::InitBook()
{
    m_book.ResetBook();
    m_book.SetCommonInfo(m_pMenu, this, &MailList::FillSlot, &MailList::ClearSlots, true);
    // The page hands the touches to the list itself.
    m_book.m_pTouchArea = nullptr;
    m_book.m_pBarButton = nullptr;
    m_book.m_itemCount = CountItems();
    m_book.m_bEnabled = 1;
    fplayer::character* group = FindUnder("bgmailgroup");
    SetClipFrame(group, 0);
    m_book.SetAxis(2);
    m_book.m_pListClip = group;
    m_book.m_pSlotClip0 = group ? FindUnder("bgline01", group) : nullptr;
    m_book.m_pSlotClip1 = group ? FindUnder("bgline02", group) : nullptr;
    m_book.m_scrollBar.SetMovemode(2);
    m_book.m_perRow = 1;
    m_book.m_visibleRows = kVisibleRows;
    m_book.m_slotRows = 7;
    m_book.m_slotCount = kRows;
    if (group && m_book.m_pSlotClip0 && m_book.m_pSlotClip1) {
        m_book.UpdateAnimstartAndItemwidth();
        m_book.InitAnimStart();
        m_book.InitFirstItemIdx();
        m_book.UpdateMoveScope();
        m_book.Rebind();
    } else {
        // Without the list's clips the rows are still filled in place.
        for (int slot = 0, item = 0; slot < kRows; ++slot)
            item = FillSlot(slot, item, 1);
    }
    InitScrollBar();
    SetClipFrame(group, 0);
}

// Puts the item with this index among the listed mails into a row and returns the next index, so
// calls can be chained. A row out of range is skipped but still advances the index. The tests here
// must pass as many mails as CountItems reports, or the end row lands in the wrong place.
int MailList::FillSlot(int row, int item, int)
{
    if (row < 0 || row >= int(m_rows.size()))
        return item + 1;
    MailItemSlot& slot = m_rows[size_t(row)];
    const auto* screen = dynamic_cast<const DlgMail*>(m_pParentDlg);
    const int tab = screen ? screen->GetTab() : DlgMail::TAB_SYSTEM;
    CMailMgr* mgr = CMailMgr::s_instance.get();
    if (mgr && item >= 0 && item < int(mgr->m_mails.size())) {
        // Counts the mails that pass the filter. With read mail hidden on the private tab and the
        // mails read private (nothing to claim), system, unread private A, unread private B, item
        // 1 skips two, counts A as 0 and stops at B.
        int passing = 0;
        for (const CMail& mail : mgr->m_mails) {
            // A read mail stays listed while it has an attachment to claim.
            const bool shown = !m_hideRead || !(mail.m_flags & CMail::FLAG_READ) || mail.HasUngetAttachment();
            // Equal values mean the wrong tab: a system sender on the private tab, or a player on
            // the system tab.
            if (!shown || IsSystemSender(mail.m_sender) == (tab == DlgMail::TAB_PRIVATE))
                continue;
            if (passing++ == item) {
                slot.Fill(mail);
                return item + 1;
            }
        }
    }
    slot.Clear(m_hideRead);
    // Of the rows left without a mail, the one at the last index stays visible as the end row.
    // With 5 mails that is item 5, and items 6 and 7 are hidden.
    slot.Show(item == m_book.m_itemCount - 1);
    return item + 1;
}

void MailList::ClearSlots()
{
    for (MailItemSlot& row : m_rows)
        row.Clear(false);
}

// Refreshes the list after the mails changed, without the reset InitBook does. The new count must
// be stored before the move scope and the scroll bar are worked out from it.
void MailList::FillMailWithNewData()
{
    m_book.m_bNeedsRebind = 1;
    m_book.m_itemCount = CountItems();
    SetClipVisible(m_book.m_pListClip, true);
    // Two mails and the end row fit the three visible places, so the bar appears from three mails
    // on.
    SetClipVisible(FindUnder("bgScrollbargroup"), m_book.m_itemCount > kVisibleRows);
    if (m_book.m_pListClip) {
        m_book.UpdateMoveScope();
        m_book.ShowResItem();
    } else {
        for (int slot = 0, item = 0; slot < kRows; ++slot)
            item = FillSlot(slot, item, 1);
    }
    InitScrollBar();
}

void MailList::RequestNextPage()
{
    const auto* screen = dynamic_cast<const DlgMail*>(m_pParentDlg);
    ReefgemPlusWebService* web = ListPortal();
    if (!screen || !web)
        return;
    MailInfo info;
    web->getMailInfo(info);
    // The number held also serves as the offset: with 8 held of 20, the request starts at 8. It
    // counts the whole tab even while read mail is hidden, because the request says nothing about
    // hiding.
    const int shown = screen->GetShowMailNum();
    const int total = screen->GetTab() == DlgMail::TAB_PRIVATE ? info.user_count : info.system_count;
    if (shown < total)
        web->getMailAsync(&MailList::GetMailCallback, MailType(screen->GetTab()), shown, kPageSize, this);
}

void MailList::Show(bool show)
{
    if (show) {
        if (m_needsRebuild)
            InitBook();
        m_needsRebuild = false;
        _InitText();
        MailInfo info;
        if (ReefgemPlusWebService* web = ListPortal(); web && web->getMailInfo(info)) {
            // Taking the current counters as the baseline keeps Update from treating this unread
            // mail as newly arrived.
            m_lastSystemUnread = info.system_unread_count;
            m_lastPrivateUnread = info.user_unread_count;
            RequestNextPage();
        }
    }
    SetClipVisible(m_pDlgChr, show);
}

void MailList::Update(int ms)
{
    // The refill comes before the book's own update, so the book moves with the new item count.
    if (m_needsRefill) {
        FillMailWithNewData();
        m_needsRefill = false;
    }
    if (m_book.m_pListClip)
        m_book.Update(ms);
    ReefgemPlusWebService* web = ListPortal();
    MailInfo info;
    // Without fresh counters the baselines stay as they are, and a rise is noticed on a later
    // call.
    if (!web || !web->getMailInfo(info))
        return;
    const auto* screen = dynamic_cast<const DlgMail*>(m_pParentDlg);
    const int tab = screen ? screen->GetTab() : DlgMail::TAB_SYSTEM;
    // A rise from 3 to 5 asks for the 2 mails at offset 0.
    if (tab == DlgMail::TAB_PRIVATE && info.user_unread_count > m_lastPrivateUnread)
        web->getMailAsync(&MailList::GetMailCallback, 2, 0, info.user_unread_count - m_lastPrivateUnread, this);
    else if (tab == DlgMail::TAB_SYSTEM && info.system_unread_count > m_lastSystemUnread)
        web->getMailAsync(&MailList::GetMailCallback, 1, 0, info.system_unread_count - m_lastSystemUnread, this);
    // The baselines follow a fall too: after 5 drops to 4 by reading, a new mail raises it to 5
    // and is fetched.
    m_lastPrivateUnread = info.user_unread_count;
    m_lastSystemUnread = info.system_unread_count;
}

// The mails are stored even when the page is gone; the pointer passed as list must be the MailList
// itself, since it is cast straight back.
void MailList::GetMailCallback(const std::vector<CMail>& mails, int, int offset, bool more, void* list)
{
    CMailMgr* mgr = CMailMgr::s_instance.get();
    if (!mgr)
        mgr = CMailMgr::newInstance();
    if (offset != 0 || mgr->m_mails.empty()) {
        mgr->AddMailList(mails);
        mgr->m_moreMails = more;
    } else {
        // An answer from offset 0 while mails are held, such as one Update asked for, leaves the
        // flag for further mails unchanged.
        mgr->AddMailList(mails);
    }
    // Null once the page is gone (a match start releases the lobby's menus).
    if (auto* page = static_cast<MailList*>(list))
        page->m_needsRefill = true;
}

// ---- touches ----

bool MailList::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pTouchArea) {
        m_book.OnPressed(cursor);
        // The rows react if the book took the touch as a press; each then tests the cursor for
        // itself.
        if (m_book.m_moveState == BookImpl::MOVE_PRESSED)
            for (MailItemSlot& row : m_rows)
                row.onPressed(controller, cursor);
        return true;
    }
    if (ch && ch == m_pScrollKnob) {
        m_book.OnPressedBtnBar(cursor);
        return true;
    }
    return false;
}

bool MailList::onReleased(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pTouchArea) {
        m_book.OnReleased(cursor);
        for (MailItemSlot& row : m_rows)
            row.onReleased(controller, cursor);
        return true;
    }
    if (ch && ch == m_pScrollKnob) {
        m_book.OnReleasedBtnBar(cursor);
        return true;
    }
    return false;
}

bool MailList::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pScrollKnob) {
        m_book.OnDraggedBtnBar(cursor);
        return true;
    }
    if (!ch || ch != m_pTouchArea)
        return false;
    m_book.OnDragged(cursor);
    ReefgemPlusWebService* web = ListPortal();
    MailInfo info;
    // Dragging on at the end of the list loads the next page.
    if (m_book.m_moveState == BookImpl::MOVE_DRAGGING && m_book.IsOnMostRight() && web && web->getMailInfo(info)) {
        m_lastSystemUnread = info.system_unread_count;
        m_lastPrivateUnread = info.user_unread_count;
        RequestNextPage();
    }
    return true;
}

bool MailList::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    if (ch == m_pTouchArea) {
        m_book.OnClicked(cursor);
        // The book decides whether the touch was a click; any other state, such as a drag, opens
        // no mail.
        if (m_book.m_moveState != BookImpl::MOVE_CLICKED)
            return false;
        for (MailItemSlot& row : m_rows)
            row.onClicked(controller, cursor);
        return true;
    }
    if (ch == m_pScrollKnob)
        return true;
    if (ch == m_pBtnHide) {
        m_hideRead = !m_hideRead;
        SetClipVisible(m_pHideMark, m_hideRead);
        // The filter changes both the count and the item of each row, so the book is rebuilt from
        // the start.
        InitBook();
        return true;
    }
    return false;
}

bool MailList::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                       const RoradeVO::Cursor& cursor)
{
    bool taken = onReleased(path, ch, controller, cursor);
    for (MailItemSlot& row : m_rows)
        taken = row.onButtonReleasedOutside(controller, cursor) || taken;
    return taken;
}
