/*
 * Runs the mail write page, where text typed into native edit boxes is copied to m_title and
 * m_content, drawn in clip fields and posted as one request. A click opens a field's box and
 * blanks the clip; the two Check methods close the box and bring the text back, polled by Update
 * or forced before the text is needed. Send sets m_sendState to waiting, the static callback
 * records the answer, and a later Update shows it in the message box. The group shows either the
 * composer or the contacts page and passes the mail setters on to the composer, which exists only
 * after the group's Init.
 */
#include "Game/menu/Mail/MailWrite.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/Mail/DlgMail.h"
#include "Game/menu/Mail/MailContacts.h"
#include "Game/menu/Mail/MailMsgBox.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/ScrollBase.h"
#include "Game/strings/PlayerText.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kReceiverLabel = 1977;
constexpr int kTitleLabel = 1168;
constexpr int kSendText = 496;
constexpr int kChooseText = 1464;
constexpr int kWriteSystemSender = 508;
constexpr int kSentText = 2001;
constexpr int kSendFailedText = 2002;
constexpr int kNoReceiverText = 2076;
constexpr int kTrophyShowSlot = 62;

// Rounds values from 0 upward to the nearest integer by adding a half and truncating: 10.4 becomes
// 10 and 10.5 becomes 11.
int Round(float v)
{
    return int(v + 0.5f);
}

} // namespace

// ---- the composer ----

MailWrite::MailWrite(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent), m_titleBox(std::make_unique<CCustomEditBox>(1, 1, 1, 1, false, false, false)),
      m_contentBox(std::make_unique<CCustomEditSwfBox>(false, false, true))
{
    m_titleBox->SetMaxLen(kTitleWidth);
    m_contentBox->SetMaxLen(kContentWidth);
    m_contentBox->SetMultiLine(true);
}

// Defined here because the header only forward-declares the two edit box types, and unique_ptr
// needs the complete type to delete its object.
MailWrite::~MailWrite() = default;

bool MailWrite::Init()
{
    DlgBase::Init();
    m_pReceiverField = FindUnder("txtsearchplayer");
    m_pTitleField = FindUnder("txtsearchplayer01");
    m_pContentField = FindUnder("txtinfo");
    m_pReceiverLabel = FindUnder("txtsearch");
    m_pTitleLabel = FindUnder("txtsearch01");
    relocateEditBox(m_titleBox.get(), m_pTitleField);
    // The parent is the write group, so its own parent is the mail screen, whose clip the content
    // box receives along with the field.
    DlgBase* screen = m_pParentDlg ? m_pParentDlg->GetParentDlg() : nullptr;
    m_contentBox->SetSwfCharacters(m_pContentField, screen ? screen->GetDlgCharacter() : nullptr);
    fplayer::character* mask = FindUnder("mask");
    // Clip sizes are in twips, 20 to a pixel, so a mask 6000 high gives 300. Without a mask the
    // height is 0, and a text of any positive height then counts as scrollable in onDragged.
    m_maskHeight = mask ? mask->get_height() / 20.0f : 0;
    m_pBtnReceiver = FindUnder("btnchatIcon");
    m_pBtnTitle = FindUnder("btnchatIcon01");
    m_pContentArea = FindUnder("btninput");
    auto* scroll = new ScrollBase();
    SetScroll(scroll);
    ScrollBase::ScrollParams params;
    params.group = m_pContentField;
    params.mask = mask;
    params.dragArea = m_pContentArea;
    params.vBar = FindUnder("bgScrollbargroup");
    scroll->Init(params, m_pMenu);
    InitButtonChr(m_pBtnSend, "btnsend", nullptr, true, ADJUST_TOP_RIGHT);
    InitButtonChr(m_pBtnChoose, "btnxuanze", nullptr, true, ADJUST_NONE);
    // This blanks the labels as well as the fields, so _InitText has to come afterwards to fill
    // the labels again.
    for (fplayer::character* field : {m_pReceiverField, m_pTitleField, m_pContentField, m_pReceiverLabel, m_pTitleLabel})
        SetText(field, "");
    _InitText();
    Show(false);
    return true;
}

// Runs from Init and again on each Show(true), so the labels are looked up anew whenever the page
// opens. The button captions are searched beneath their buttons, hence the tests for a missing
// button.
void MailWrite::_InitText()
{
    SetText(m_pReceiverLabel, MenuText(kReceiverLabel));
    SetText(m_pTitleLabel, MenuText(kTitleLabel));
    if (m_pBtnSend)
        SetText(FindUnder("text", m_pBtnSend), MenuText(kSendText));
    if (m_pBtnChoose)
        SetText(FindUnder("text", m_pBtnChoose), MenuText(kChooseText));
}

// Turns the field's world position from twips into screen pixels: divide by 20, scale, then add
// the screen offset. Width and x use the same scaling_Y_swf as height and y, so the field's
// proportions are kept.
void MailWrite::relocateEditBox(CCustomEditBox* box, fplayer::character* field)
{
    if (!box || !field)
        return;
    const float s = scaling_Y_swf;
    const fplayer::matrix& m = field->get_world_matrix();
    const int x = Round(m.m_[0][2] / 20.0f * s + res_2_screen_offset_X_swf);
    int y = Round(m.m_[1][2] / 20.0f * s + res_2_screen_offset_Y_swf);
    const int w = Round(field->get_width() / 20.0f * s);
    int h = Round(field->get_height() / 20.0f * s);
    // A low field is enlarged and moved up by half the gain, so the box stays centred on it. A
    // height of 20 becomes 40 and one of 30 becomes 50, both with y reduced by 10; from 50 upward
    // nothing changes.
    const int least = std::min(2 * h, 50);
    if (least > h) {
        y -= (least - h) / 2;
        h = least;
    }
    box->Relocate(x, y, w, h, false);
}

// Only stores the receiver; the field is redrawn by the next Show(true). For the system id the
// localized name replaces whatever name was passed, and a null name becomes empty.
void MailWrite::SetMailReceiver(const _UserId& id, const char* name)
{
    m_receiverId = id;
    m_receiverName = IsSystemSender(id) ? MenuText(kWriteSystemSender) : (name ? name : "");
}

// Both parts must be reset, because HasReceiver is satisfied by either a non-system id or a
// non-empty name.
void MailWrite::ClearMailReceiver()
{
    m_receiverId = _UserId("0");
    m_receiverName = "";
}

// The id "0" stands for the system and also for no choice, so the name decides: "0" with a name is
// a receiver, "0" with an empty name is not.
bool MailWrite::HasReceiver() const
{
    return !IsSystemSender(m_receiverId) || m_receiverName.length() > 0;
}

// Closes the title box and takes over its text once editing has ended, or at once with force. An
// inactive box leaves m_title untouched, so repeated calls change nothing.
void MailWrite::CheckTitleInput(bool force)
{
    if (!m_titleBox->IsActive() || !(force || m_titleBox->IsEditEnded()))
        return;
    // Deactivating hands the native view's text back first, so the value read is what was typed.
    m_titleBox->SetActive(false);
    m_title = m_titleBox->GetValue();
    SetText(m_pTitleField, m_title.c_str());
}

// Follows the same rule as CheckTitleInput, but closes the box through SetActiveAutoRelocate, the
// call that onClicked opened it with. The redraw goes through SetContentText because the scroll
// range must follow the new text.
void MailWrite::CheckContentInput(bool force)
{
    if (!m_contentBox->IsActive() || !(force || m_contentBox->IsEditEnded()))
        return;
    m_contentBox->SetActiveAutoRelocate(false);
    m_content = m_contentBox->GetValue();
    SetContentText();
}

// The text has to be set before textHeight is read, or the scroll range would belong to the
// previous text. onDragged later compares this total with the mask height.
void MailWrite::SetContentText()
{
    SetText(m_pContentField, m_content.c_str());
    if (m_pScroll)
        m_pScroll->SetTotalHeight(GetClipMember(m_pContentField, "textHeight"));
}

void MailWrite::Show(bool show)
{
    if (show) {
        _InitText();
        // onClicked refuses clicks in every state but SEND_EDITING, so a state left over from an
        // earlier send must be reset when the page opens.
        m_sendState = SEND_EDITING;
        if (HasReceiver()) {
            SetText(m_pReceiverField, SanitizePlayerText(m_receiverName.c_str()).c_str());
            SetText(m_pTitleField, m_title.c_str());
        } else {
            SetText(m_pReceiverField, "");
            SetText(m_pTitleField, "");
        }
        SetContentText();
    } else {
        // Hiding closes the boxes without reading them. Text that is to survive must be collected
        // first through the Check methods, as onClicked does before it opens the contacts.
        if (m_contentBox->IsActive())
            m_contentBox->SetActiveAutoRelocate(false);
        if (m_titleBox->IsActive())
            m_titleBox->SetActive(false);
    }
    SetClipVisible(m_pDlgChr, show);
}

// Posts the mail when it has a receiver and a title or some content. The boxes are force-closed
// first, because text still being typed has not yet reached m_title or m_content.
void MailWrite::Send()
{
    CheckTitleInput(true);
    CheckContentInput(true);
    if (!HasReceiver()) {
        ShowMailMsgBox(kNoReceiverText, nullptr, 10);
        return;
    }
    // A title alone or a content alone is enough; with both empty the click has no effect and the
    // page stays in editing.
    if (m_title.length() == 0 && m_content.length() == 0)
        return;
    ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
    if (!web)
        return;
    // A true result only means the request was started; the outcome comes later through
    // SendMailCallback. The raw this pointer travels with the request, so the composer must still
    // exist when the answer arrives. A refused start is reported by Update just like a failed
    // answer.
    if (web->sendMailAsync(&MailWrite::SendMailCallback, m_receiverId.c_str(), m_title.c_str(), m_content.c_str(),
                           m_replyMailId, this))
        m_sendState = SEND_WAITING;
    else
        m_sendState = SEND_FAILED;
}

// Only records the outcome; opening the message box is left to the next Update.
void MailWrite::SendMailCallback(bool ok, void* composer)
{
    // A reply for a mail the player left while it went (the page was shown anew) ends nothing.
    if (auto* self = static_cast<MailWrite*>(composer); self && self->m_sendState == SEND_WAITING)
        self->m_sendState = ok ? SEND_DONE : SEND_FAILED;
}

// Climbs from the composer through the group to the mail screen, which then ends the write page.
// Nothing happens if that ancestor is missing or is not a DlgMail.
void MailWrite::SendMailSuccessfulCallback(void*)
{
    DlgBase* group = m_pParentDlg;
    if (auto* screen = dynamic_cast<DlgMail*>(group ? group->GetParentDlg() : nullptr))
        screen->FinishWritePage();
}

void MailWrite::Update(int)
{
    if (m_sendState == SEND_DONE || m_sendState == SEND_FAILED) {
        // Only a success gets a callback, the one that ends the write page; after a failure the
        // message box has nothing to run.
        CallbackFuncBase* then =
            m_sendState == SEND_DONE
                ? new CallbackFuncMember<MailWrite>(&MailWrite::SendMailSuccessfulCallback, this)
                : nullptr;
        // SEND_SHOWN stops the box from being opened again on every update. Without a box the
        // state stays as it is, the callback is already deleted, and the next update tries again
        // with a new one.
        if (ShowMailMsgBox(m_sendState == SEND_DONE ? kSentText : kSendFailedText, then, 10)) {
            m_sendState = SEND_SHOWN;
            return;
        }
    }
    // No input is polled while an answer is awaited; Send has already closed both boxes.
    if (m_sendState == SEND_WAITING)
        return;
    CheckTitleInput(false);
    CheckContentInput(false);
}

// ---- touches ----

bool MailWrite::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pContentArea) {
        // Each press starts out as a tap. onDragged may turn it into a scroll, and onClicked then
        // leaves the content box closed.
        m_dragged = false;
        m_pressPoint = cursor;
        return true;
    }
    if (ch && ch == m_pBtnReceiver) {
        // Both buttons open the contacts, so pressing the icon shows the pressed frame on the
        // choose button; onReleased sets frame 0 again.
        SetClipFrame(m_pBtnChoose, 1);
        return true;
    }
    return false;
}

bool MailWrite::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ch && ch == m_pBtnReceiver) {
        SetClipFrame(m_pBtnChoose, 0);
        return true;
    }
    return false;
}

bool MailWrite::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!ch || ch != m_pContentArea)
        return false;
    const float total = m_pScroll ? m_pScroll->GetTotalHeight() : 0;
    // A press becomes a scroll only if the text is taller than the mask and the pointer has moved
    // vertically by more than 2 percent of the screen height, for example 14.4 on a height of 720.
    // Moving back does not undo it.
    if (m_maskHeight < total && std::fabs(cursor.y - m_pressPoint.y) > SCREEN_HEIGHT * 0.02f)
        m_dragged = true;
    return true;
}

bool MailWrite::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Outside editing all clicks are refused, so a waiting mail cannot be sent a second time and
    // no edit box opens over it.
    if (!ch || m_sendState != SEND_EDITING)
        return false;
    if (ch == m_pBtnReceiver || ch == m_pBtnChoose) {
        // The typed text must be taken before EnterSubState hides this page, since Show(false)
        // drops what the open boxes hold.
        CheckTitleInput(true);
        CheckContentInput(true);
        if (auto* group = dynamic_cast<MailWriteGroup*>(m_pParentDlg))
            group->EnterSubState(MailWriteGroup::SUB_CONTACTS, nullptr);
        return true;
    }
    if (ch == m_pBtnTitle) {
        CheckTitleInput(true);
        CheckContentInput(true);
        // The box starts from the stored title, and the clip is blanked so that the text is not
        // drawn behind the box as well. CheckTitleInput fills the clip again.
        m_titleBox->SetValue(m_title.c_str());
        m_titleBox->SetActive(true);
        SetText(m_pTitleField, "");
        return true;
    }
    if (ch == m_pContentArea) {
        if (m_dragged)
            return false;
        CheckTitleInput(true);
        m_contentBox->SetValue(m_content.c_str());
        m_contentBox->SetActiveAutoRelocate(true);
        SetText(m_pContentField, "");
        return true;
    }
    if (ch == m_pBtnSend) {
        Send();
        return true;
    }
    return false;
}

// ---- the group ----

MailWriteGroup::MailWriteGroup(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

// Both pages get this group as parent, which the composer relies on to reach the contacts and the
// mail screen. They stay hidden until EnterSubState shows one.
bool MailWriteGroup::Init()
{
    DlgBase::Init();
    m_composer = new MailWrite(m_pMenu, "bgWroteletter", this);
    m_contacts = new MailContacts(m_pMenu, "bgchooserecipient", this);
    m_composer->Init();
    m_composer->Show(false);
    m_contacts->Init();
    m_contacts->Show(false);
    return true;
}

// Any value other than SUB_CONTACTS selects the composer. The result is null before Init, so
// callers test it; the casts give the two page types a common type for the conditional.
DlgBase* MailWriteGroup::SubPage(int sub) const
{
    return sub == SUB_CONTACTS ? static_cast<DlgBase*>(m_contacts) : static_cast<DlgBase*>(m_composer);
}

void MailWriteGroup::Show(bool show)
{
    if (show) {
        // Three other dialogs of the menu are hidden before the write page appears. Which sub page
        // is visible is not decided here but in EnterSubState.
        if (LGM* lgm = LGM::s_instance.get())
            for (int slot : {int(LGM::DLG_NEW_COMPETITION), int(LGM::DLG_RANK_HOMEPAGE), kTrophyShowSlot})
                if (DlgBase* other = lgm->GetDlg(slot); other && other->IsShow())
                    other->Show(false);
        DlgBase::Show(true);
        return;
    }
    // The pages are hidden through their own Show, so that the composer closes its native edit
    // boxes too.
    if (m_composer && m_composer->IsShow())
        m_composer->Show(false);
    if (m_contacts && m_contacts->IsShow())
        m_contacts->Show(false);
    DlgBase::Show(false);
}

// Shows the page even if sub is already current, which makes the composer redraw its fields from
// the stored values.
void MailWriteGroup::EnterSubState(int sub, const MailWriteInfo* info)
{
    if (sub != m_subState) {
        if (DlgBase* page = SubPage(m_subState))
            page->Show(false);
        m_subState = sub;
    }
    // The receiver must be stored before Show(true) draws it. A null info keeps the earlier
    // receiver, and info is ignored when the contacts are opened.
    if (sub == SUB_COMPOSER && info && m_composer)
        m_composer->SetMailReceiver(info->receiverId, info->receiverName.c_str());
    if (DlgBase* page = SubPage(m_subState))
        page->Show(true);
    if (m_pParentDlg)
        m_pParentDlg->CompAllCtlRAuto(true);
}

void MailWriteGroup::SetMailReceiver(const _UserId& id, const char* name)
{
    if (m_composer)
        m_composer->SetMailReceiver(id, name);
}

void MailWriteGroup::ClearMailReceiver()
{
    if (m_composer)
        m_composer->ClearMailReceiver();
}

void MailWriteGroup::SetMailTitle(const char* title)
{
    if (m_composer)
        m_composer->SetMailTitle(title);
}

void MailWriteGroup::SetMailContent(const char* content)
{
    if (m_composer)
        m_composer->SetMailContent(content);
}

void MailWriteGroup::SetReplyMailId(uint32_t id)
{
    if (m_composer)
        m_composer->SetReplyMailId(id);
}

void MailWriteGroup::SetMailComplaint(bool complaint)
{
    if (m_composer)
        m_composer->SetMailComplaint(complaint);
}

// Reports empty while the contacts are open, whatever the composer holds. Otherwise only the
// stored title and content count, so text in an open box is seen only after CheckMailInput.
bool MailWriteGroup::IsMailEmpty() const
{
    if (m_subState == SUB_CONTACTS || !m_composer)
        return true;
    return *m_composer->GetTitle() == 0 && *m_composer->GetContent() == 0;
}

// Moves text from open edit boxes into the composer, so that IsMailEmpty and the getters see what
// was typed.
void MailWriteGroup::CheckMailInput()
{
    if (!m_composer)
        return;
    m_composer->CheckTitleInput(true);
    m_composer->CheckContentInput(true);
}
