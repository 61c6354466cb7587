/*
 * Displays one mail, which it knows by id and looks up in the mail manager again for each
 * operation instead of keeping a pointer. Show fills the page, asks the portal for attachments not
 * yet held and reports the mail as read. Buttons send further requests, whose static callbacks
 * change the held mail and raise flags on the page; Update then redraws what changed. The id has
 * to be set before Show(true), and if the mail is no longer held the page empties itself and
 * returns to the list.
 */
#include "Game/menu/Mail/MailContent.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/Mail/DlgMail.h"
#include "Game/menu/Mail/MailMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/ScrollBase.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "eng/core/SColor.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/User.h"
#include "vkrn_client/mail/MailList.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int kClaimText = 264;
constexpr int kContentSystemSender = 508;
constexpr int kTakenText = 1320;
constexpr int kReplyText = 1978;
constexpr int kReplyTitlePrefix = 1997;
constexpr int kSenderLineText = 1998;
constexpr int kAttachmentsText = 1999;
constexpr int kUntakenText = 2000;
constexpr int kStarText = 2088;
constexpr int kStarredText = 2089;
constexpr int kComplainText = 2181;
constexpr int kComplainedText = 2182;
constexpr int kComplaintDoneText = 2193;
constexpr int kComplaintFailedText = 2194;
// Bits of the mail's m_flags, used beside CMail's own FLAG_ values: the first shows the reply
// button, the second the complaint button, and the third marks a complaint as made.
constexpr int kCanReply = 0x10;
constexpr int kCanComplain = 0x20;
constexpr int kComplained = 0x40;

ReefgemPlusWebService* ContentPortal()
{
    return ReefgemPlusWebService::s_instance.get();
}

// An id of 0 means no mail. The manager keeps the mail, so callers use the pointer at once and do
// not store it.
CMail* HeldMail(uint32_t id)
{
    CMailMgr* mgr = CMailMgr::s_instance.get();
    return mgr && id ? mgr->GetMail(id) : nullptr;
}

// Another player's words lose the markup bytes; a system mail keeps its markup.
std::string Shown(const CMail& mail, const char* text)
{
    return IsSystemSender(mail.m_sender) ? std::string(text) : SanitizePlayerText(text);
}

// Sets untaken when the item is still to be claimed and otherwise leaves it alone, so the caller
// starts with false and one flag covers a whole list.
std::string AttachmentLine(const CMailAttachItem& item, bool& untaken)
{
    std::string line;
    if (item.value1 == 1 || item.value1 == 2) {
        line = GetMoneyTextOrAvatarName(item.value1 == 1 ? 3 : 2, item.value2).c_str();
    } else {
        // The count is added from two upwards: value2 of 5 gives the text in brackets followed by
        // ×5, while 1 gives the brackets alone.
        line = std::string("[") + item.text.c_str() + "]";
        if (item.value2 >= 2)
            line += FillText(" ×%d", {item.value2}, 32);
    }
    line += ": ";
    if (item.taken) {
        line += MenuText(kTakenText);
    } else {
        // The literal is split after the first byte because f is a hex digit: written in one
        // piece, the escape would swallow it and be read as \x12f.
        line += "\x12" "font color='#00ff00'" "\x13";
        line += MenuText(kUntakenText);
        line += "\x12" "/font" "\x13";
        untaken = true;
    }
    return line;
}

} // namespace

MailContent::MailContent(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool MailContent::Init()
{
    DlgBase::Init();
    m_pTitle = FindUnder("txtmailtitle");
    m_pSenderLine = FindUnder("txtmailtitle01");
    m_pDate = FindUnder("txtmailtitle02");
    m_pContent = FindUnder("txtmailcontent");
    m_pMask = FindUnder("mask");
    InitButtonChr(m_pBtnStar, "btnstar", nullptr, true, ADJUST_NONE);
    m_pStarMark = FindUnder("btnstar.bgstar");
    SetClipFrame(m_pStarMark, 0);
    InitButtonChr(m_pBtnClaim, "btnlingqu02", nullptr, false, ADJUST_NONE);
    InitButtonChr(m_pBtnComplaint, "btnlingqu01", nullptr, false, ADJUST_NONE);
    InitButtonChr(m_pBtnReply, "btnreceive", nullptr, false, ADJUST_NONE);
    m_pBtnName = FindUnder("btnname");
    Clear();
    m_pTouchArea = FindUnder("btnScroll");
    _InitText();
    auto* scroll = new ScrollBase();
    SetScroll(scroll);
    // The text field is moved behind the mask by drags on the touch area, so all three must have
    // been looked up by now. The height is not known yet; UpdateScrollHeight supplies it after
    // each fill.
    ScrollBase::ScrollParams params;
    params.group = m_pContent;
    params.mask = m_pMask;
    params.dragArea = m_pTouchArea;
    params.vBar = FindUnder("bgScrollbargroup");
    scroll->Init(params, m_pMenu);
    Show(false);
    return true;
}

// Resets texts and frames but no visibility: the claim, reply and complaint buttons are shown or
// hidden by the fill methods, according to the mail.
void MailContent::Clear()
{
    for (fplayer::character* text : {m_pTitle, m_pSenderLine, m_pDate, m_pContent})
        SetText(text, "");
    SetClipFrame(m_pStarMark, 0);
    SetText(FindUnder("btnstar.text"), MenuText(kStarText));
    SetClipFrame(m_pBtnClaim, 0);
    SetClipFrame(m_pBtnReply, 0);
}

void MailContent::_InitText()
{
    if (m_pBtnClaim)
        SetText(FindUnder("text02", m_pBtnClaim), MenuText(kClaimText));
    // Puts back the plain label even if a complaint was made; Show therefore calls
    // RefreshComplaintState after this.
    if (m_pBtnComplaint)
        SetText(FindUnder("text01", m_pBtnComplaint), MenuText(kComplainText));
    if (m_pBtnReply)
        SetText(FindUnder("text", m_pBtnReply), MenuText(kReplyText));
}

CMail* MailContent::Mail() const
{
    return HeldMail(m_mailId);
}

void MailContent::LeaveForList()
{
    // Cleared before the screen changes state, so that a further Update finds no mail and does not
    // leave a second time.
    m_mailId = 0;
    // The argument is no mail id: it only has to be non-null, which makes the list keep its
    // current tab.
    if (auto* screen = dynamic_cast<DlgMail*>(m_pParentDlg); screen && screen->GetCurState() == DlgMail::STATE_CONTENT)
        screen->EnterMailState(DlgMail::STATE_LIST, reinterpret_cast<const void*>(uintptr_t(1)));
}

void MailContent::Show(bool show)
{
    if (show) {
        _InitText();
        m_complaintState = COMPLAINT_IDLE;
        if (m_pScroll)
            m_pScroll->Reset();
        // Without the mail the method returns right after leaving, so the SetClipVisible at the
        // end cannot bring the page back over the list.
        CMail* mail = Mail();
        if (!mail) {
            Clear();
            SetClipVisible(m_pDlgChr, true);
            LeaveForList();
            return;
        }
        FillMailContent();
        FillMailTitle();
        // Until the client knows another sender, the mail's own nickname names him: the last
        // sender's name and id would go with the name button.
        if (!(mail->m_sender == m_senderId)) {
            m_senderId = mail->m_sender;
            m_senderName = SanitizePlayerText(mail->m_senderName.c_str()).c_str();
        }
        // The result is not needed here, as the sender line is written in either case.
        UpdateSenderName(mail);
        FillMailSender();
        ReefgemPlusWebService* web = ContentPortal();
        // Asked only when the mail is flagged as having attachments and none are held, so
        // reopening it does not fetch them again.
        if (web && (mail->m_flags & CMail::FLAG_HAS_ATTACHMENT) && mail->m_attachments.empty())
            web->getMailAttachmentAsync(&MailContent::GetMailAttachmentCallback, m_mailId, this);
        // The flag itself is set by the callback on success, so after a failed request the next
        // show tries again.
        if (web && !(mail->m_flags & CMail::FLAG_READ))
            web->setMailReadFlagAsync(&MailContent::SetMailReadFlagCallback, m_mailId, this);
        RefreshComplaintState();
    }
    SetClipVisible(m_pDlgChr, show);
}

std::string MailContent::AttachmentBlock(const std::vector<CMailAttachItem>& items, bool& untaken)
{
    std::string block;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            block += "\n";
        block += AttachmentLine(items[i], untaken);
    }
    return block;
}

// Runs at each show and again after attachments arrive or are claimed. The claim button is visible
// only while a listed attachment is untaken, so it stays hidden until the list has arrived.
void MailContent::FillMailContent()
{
    const CMail* mail = Mail();
    if (!mail)
        return;
    std::string text = Shown(*mail, mail->m_content.c_str());
    bool untaken = false;
    if ((mail->m_flags & CMail::FLAG_HAS_ATTACHMENT) && !mail->m_attachments.empty()) {
        text += "\n\n";
        text += MenuText(kAttachmentsText);
        text += ":\n";
        text += AttachmentBlock(mail->m_attachments, untaken);
    }
    SetText(m_pContent, text.c_str());
    SetClipVisible(m_pBtnClaim, untaken);
    // Comes after SetText, because the height is read back from the text field.
    UpdateScrollHeight();
}

void MailContent::ShowStar(const CMail& mail)
{
    const bool starred = (mail.m_flags & CMail::FLAG_STARRED) != 0;
    SetClipFrame(m_pStarMark, starred ? 1 : 0);
    SetText(FindUnder("btnstar.text"), MenuText(starred ? kStarredText : kStarText));
}

// Also sets the star and the reply button, since both depend on the same flags.
void MailContent::FillMailTitle()
{
    const CMail* mail = Mail();
    if (!mail)
        return;
    SetText(m_pTitle, Shown(*mail, mail->m_title.c_str()).c_str());
    ShowStar(*mail);
    // Copied into a time_t so that localtime_r gets a pointer of the right type; it writes to the
    // local struct and not to a shared buffer.
    const time_t t = mail->m_time;
    std::tm local{};
    localtime_r(&t, &local);
    char day[64] = {};
    // The tm struct counts years from 1900 and months from 0, so a tm_year of 124 and a tm_mon of
    // 0 become 2024 and 1.
    CStringManager::FormatDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, day, sizeof day);
    char clock[32] = {};
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d\n", local.tm_hour, local.tm_min, local.tm_sec);
    SetText(m_pDate, (std::string(day) + "\n" + clock).c_str());
    SetClipVisible(m_pBtnReply, (mail->m_flags & kCanReply) != 0);
}

// Returns true only when the stored name changed, so Update rewrites the line just then. A player
// the client does not know yet gives false and leaves the mail's nickname in place; the call in
// each Update picks up the real name once it is there.
bool MailContent::UpdateSenderName(const CMail* mail)
{
    if (!mail)
        return false;
    std::string name;
    if (IsSystemSender(mail->m_sender)) {
        name = MenuText(kContentSystemSender);
    } else {
        CGameSession* session = CGameSession::s_instance.get();
        const vkrn::User* user = session ? session->m_client.GetUser(mail->m_sender, true) : nullptr;
        if (!user)
            return false;
        name = SanitizePlayerText(user->GetName());
    }
    if (name == m_senderName.c_str())
        return false;
    m_senderName = name.c_str();
    m_senderId = mail->m_sender;
    return true;
}

void MailContent::FillMailSender()
{
    // The stored name is already sanitized or a menu text, so the markup added here is the only
    // markup around it. The name is coloured before it goes into the sentence, which leaves the
    // other words in their normal colour.
    const std::string bracketed = std::string("[") + m_senderName.c_str() + "]";
    kqv::string_t<128> coloured;
    GetHtmlString(bracketed.c_str(), coloured, false, eng::video::SColor(255, 205, 40, 255));
    SetText(m_pSenderLine, FillText(MenuText(kSenderLineText), {coloured.c_str()}, 256).c_str());
}

void MailContent::UpdateScrollHeight()
{
    if (m_pScroll)
        m_pScroll->SetTotalHeight(GetClipMember(m_pContent, "textHeight"));
}

void MailContent::RefreshComplaintState()
{
    const CMail* mail = Mail();
    // True only with a mail present, so the code below may use the pointer without another test.
    const bool can = mail && (mail->m_flags & kCanComplain);
    SetClipVisible(m_pBtnComplaint, can);
    if (can && m_pBtnComplaint)
        SetText(FindUnder("text01", m_pBtnComplaint),
                MenuText((mail->m_flags & kComplained) ? kComplainedText : kComplainText));
}

void MailContent::Update(int)
{
    if (m_mailId == 0)
        return;
    CMail* mail = Mail();
    if (!mail) {
        // The mail left the manager (a new login, or an unknown id): nothing of it is read.
        Clear();
        LeaveForList();
        return;
    }
    // These flags are raised by the callbacks, and several replies between two updates cost one
    // redraw.
    if (m_needsRefill) {
        FillMailContent();
        m_needsRefill = false;
    }
    if (m_needsStarRefresh) {
        ShowStar(*mail);
        m_needsStarRefresh = false;
    }
    if (UpdateSenderName(mail))
        FillMailSender();
    // The outcome is shown once: the state goes back to idle, which also lets the button work
    // again. After a success the mail carries the complained bit, so the refresh changes the
    // label.
    if (m_complaintState == COMPLAINT_DONE || m_complaintState == COMPLAINT_FAILED) {
        ShowMailMsgBox(m_complaintState == COMPLAINT_DONE ? kComplaintDoneText : kComplaintFailedText, nullptr, 10);
        m_complaintState = COMPLAINT_IDLE;
        RefreshComplaintState();
    }
}

// ---- the portal's replies ----

void MailContent::GetMailAttachmentCallback(const std::vector<CMailAttachItem>& items, unsigned mailId, void* page)
{
    CMail* mail = HeldMail(mailId);
    // Stored only while the list is still empty, so a second reply for the same mail cannot
    // overwrite items already marked as taken.
    if (mail && (mail->m_flags & CMail::FLAG_HAS_ATTACHMENT) && mail->m_attachments.empty())
        mail->m_attachments = items;
    auto* self = static_cast<MailContent*>(page);
    // The reply may belong to a mail opened earlier; its items are kept, but the page redraws only
    // for the mail it shows. The test for 0 keeps an empty page from matching.
    if (self && mailId && mailId == self->m_mailId)
        self->m_needsRefill = true;
}

void MailContent::SetMailReadFlagCallback(bool ok, unsigned mailId, void* page)
{
    CMail* mail = HeldMail(mailId);
    if (!ok || !mail)
        return;
    // Set ahead of the list refresh and the recount, so both work on the updated mail.
    mail->m_flags |= CMail::FLAG_READ;
    auto* self = static_cast<MailContent*>(page);
    if (auto* screen = self ? dynamic_cast<DlgMail*>(self->m_pParentDlg) : nullptr)
        screen->NotifyMailListRefresh();
    // The cached count is replaced before the home screen is told to refresh its own. The manager
    // must exist here, since the mail was found in it.
    if (ReefgemPlusWebService* web = ContentPortal())
        web->setCachedMessageCount(CMailMgr::s_instance->GetUnreadMailNum());
    if (LGM* lgm = LGM::s_instance.get())
        if (auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)))
            home->RefreshNewsCount();
}

void MailContent::SetMailStarFlagCallback(bool ok, unsigned mailId, bool flag, void* page)
{
    CMail* mail = HeldMail(mailId);
    if (!ok || !mail)
        return;
    // Takes the value that was asked for instead of flipping the bit, so a repeated reply changes
    // nothing.
    if (flag)
        mail->m_flags |= CMail::FLAG_STARRED;
    else
        mail->m_flags &= ~CMail::FLAG_STARRED;
    auto* self = static_cast<MailContent*>(page);
    if (self && mailId == self->m_mailId)
        self->m_needsStarRefresh = true;
}

void MailContent::FetchMailAttachmentCallback(bool ok, unsigned mailId, unsigned attachmentId, void* page)
{
    CMail* mail = HeldMail(mailId);
    if (!ok || !mail)
        return;
    // Attachment id 0 stands for the whole mail, which is what the claim button sends.
    if (attachmentId == 0)
        mail->SetAllAttachmentGotten();
    else
        mail->SetFlagGetAttachment(int(attachmentId));
    auto* self = static_cast<MailContent*>(page);
    if (!self)
        return;
    // The list is told in either case, but the text is rebuilt only if this mail is still the one
    // shown.
    if (mailId == self->m_mailId)
        self->m_needsRefill = true;
    if (auto* screen = dynamic_cast<DlgMail*>(self->m_pParentDlg))
        screen->NotifyMailListRefresh();
}

void MailContent::SetMailComplaintFlagCallback(bool ok, unsigned mailId, bool, void* page)
{
    // Only the outcome is noted here; the message box is opened by the next Update.
    if (auto* self = static_cast<MailContent*>(page))
        self->m_complaintState = ok ? COMPLAINT_DONE : COMPLAINT_FAILED;
    if (CMail* mail = HeldMail(mailId); ok && mail)
        mail->m_flags |= kComplained;
}

// ---- buttons ----

bool MailContent::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Looked up again for each tap; once the mail has left the manager, no button reacts.
    CMail* mail = Mail();
    if (!ch || !mail)
        return false;
    ReefgemPlusWebService* web = ContentPortal();
    if (ch == m_pBtnStar) {
        // Sends the opposite of the held flag, so an unstarred mail asks for true. The mark on the
        // page waits for the reply.
        if (web)
            web->setMailStarFlagAsync(&MailContent::SetMailStarFlagCallback, m_mailId,
                                      !(mail->m_flags & CMail::FLAG_STARRED), this);
        return true;
    }
    if (ch == m_pBtnClaim) {
        // Hidden at once, so a second tap cannot send a second claim. The next FillMailContent
        // shows it again if something is still untaken.
        SetClipVisible(m_pBtnClaim, false);
        if (web)
            web->fetchMailAttachmentAsync(&MailContent::FetchMailAttachmentCallback, m_mailId, 0, this);
        return true;
    }
    // The reply is tied to this mail by its id, and the content stays empty. A player's title goes
    // through Shown, so its markup does not get into the new mail.
    if (ch == m_pBtnReply) {
        MailWriteInfo info;
        info.receiverId = mail->m_sender;
        info.receiverName = mail->m_senderName.c_str();
        info.receiverPortrait = mail->m_senderPortraitUrl.c_str();
        info.replyMailId = m_mailId;
        info.title = (std::string(MenuText(kReplyTitlePrefix)) + Shown(*mail, mail->m_title.c_str())).c_str();
        if (auto* screen = dynamic_cast<DlgMail*>(m_pParentDlg))
            screen->EnterMailState(DlgMail::STATE_WRITE, &info);
        return true;
    }
    if (ch == m_pBtnComplaint) {
        // While a complaint is on its way, or its result has not been shown yet, further taps are
        // refused.
        if (m_complaintState != COMPLAINT_IDLE)
            return false;
        if ((mail->m_flags & kCanComplain) && !(mail->m_flags & kComplained) && web) {
            web->setMailComplaintFlagAsync(&MailContent::SetMailComplaintFlagCallback, m_mailId, true, this);
            m_complaintState = COMPLAINT_SENT;
        }
        return true;
    }
    if (ch == m_pBtnName) {
        CGM* cgm = CGM::s_instance.get();
        // System mail has no player to add as a friend. The id and name used are the pair that
        // Show and UpdateSenderName keep together.
        if (!IsSystemSender(m_senderId) && cgm) {
            eng::core::rect<int> none(0, 0, 0, 0);
            cgm->AddFriend(none, m_senderId, m_senderName.c_str(), m_pParentDlg, true, false);
        }
        return false;
    }
    return false;
}
