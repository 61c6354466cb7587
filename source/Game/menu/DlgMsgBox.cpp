/*
 * Shows message boxes one at a time and hands the player's answer to the callback of the message.
 * ShowMsg puts an item at the back of m_queue and _ShowLastMsg lays out the item at the back, so
 * the newest message is seen first and older ones return once it is answered. A click, a completed
 * hold or the back action ends in _OnClick, which pops the item, runs its callback and follows the
 * code the callback leaves. Queued items own their callbacks. Init must run first, as it finds the
 * clips and takes the measurements the layout relies on.
 */
#include "Game/menu/DlgMsgBox.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/MatchScreens.h"
#include "Game/app/ShellServices.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/StdString.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <algorithm>
#include <iterator>
#include <vector>
#include "Game/ui/ChatTypes.h"
#include "Game/menu/DlgChatText.h"

// Height of a single line and resting place of the message field, measured once by Init.
// LayOutText compares with the first to spot a longer message and returns the field to the second.
float singleLineHeight = 0;
float original_textY = 0;

namespace {

// Width of the layout the buttons are placed in; Init uses half of it to centre a lone button.
constexpr float kResWidth = 960.0f;
// _ShowLastMsg turns a style above this into style 0.
constexpr int kLastStyle = 11;
// The icon of each style, under "ui/icons/msgbox/"; empty: none.
const char* const g_listMessageIcon[8] = {"question.png", "warnning.png", "dead.png", "true.png",
                                          "stone.png",    "gold.png",     "",         ""};

void SetAlign(fplayer::character* field, int align)
{
    // The type test has to come before the cast, because the field is found by name and could be
    // another kind of character.
    if (field && field->is(32))
        static_cast<fplayer::edit_text_character*>(field)->m_alignment = align;
}

void DeleteCallback(DlgMsgBox::tag_MsgItem& item)
{
    // Frees the callback without running it. The pointer is cleared, so a second call on the same
    // item does nothing.
    delete item.callback;
    item.callback = nullptr;
}

} // namespace

DlgMsgBox::DlgMsgBox(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    m_book.ResetBook();
}

DlgMsgBox::~DlgMsgBox()
{
    // Messages still waiting are discarded without an answer; their callbacks are deleted but not
    // executed.
    for (tag_MsgItem& item : m_queue)
        DeleteCallback(item);
}

// ---- set-up ----

bool DlgMsgBox::Init()
{
    DlgBase::Init();
    // Finds a clip and hides it at once, for parts that appear with certain messages only. A
    // missing clip gives null, which SetVisible accepts.
    auto hidden = [this](const char* name, fplayer::character* parent = nullptr) {
        fplayer::character* ch = FindUnder(name, parent);
        SetVisible(ch, false);
        return ch;
    };
    m_pBtnYes = FindUnder("btnYes");
    m_pBtnOk = FindUnder("btnok");
    m_pBtnNo = FindUnder("btnNo");
    m_pBtnClose = FindUnder("btnWindowClose");
    SetFrame(m_pBtnClose, 0);
    m_pBtnRight = hidden("btnRight");
    m_pBtnYes01 = hidden("btnYes01");
    m_pVipGroup = hidden("bgvipgroup");
    m_pTopupGroup = hidden("bgtopupgroup");
    m_pRechargeGroup = hidden("bgrechargegroup");
    // The title, labels and buttons are looked up inside the group, so they make sense only when
    // the group itself was found.
    if (m_pRechargeGroup) {
        m_pRechargeTitle = FindUnder("txttitle", m_pRechargeGroup);
        static const char* const labels[3] = {"btnrecharge01.text", "btnrecharge02.text", "btnrecharge03.text"};
        static const char* const buttons[3] = {"btnrecharge01", "btnrecharge02", "btnrecharge03"};
        for (int i = 0; i < 3; ++i) {
            m_pRechargeLabels[i] = FindUnder(labels[i], m_pRechargeGroup);
            m_pRechargeBtns[i] = FindUnder(buttons[i], m_pRechargeGroup);
            SetFrame(m_pRechargeBtns[i], 0);
        }
    }
    m_pLight = hidden("bglight");
    m_pYesDisable = m_pBtnYes ? hidden("disable", m_pBtnYes) : nullptr;
    m_pOkDisable = m_pBtnOk ? hidden("disable", m_pBtnOk) : nullptr;
    m_pYesLabel = m_pBtnYes ? FindUnder("textbtn", m_pBtnYes) : nullptr;
    m_pOkLabel = m_pBtnOk ? FindUnder("textbtn", m_pBtnOk) : nullptr;
    m_pNoLabel = m_pBtnNo ? FindUnder("textbtn", m_pBtnNo) : nullptr;
    m_pRightLabel = m_pBtnRight ? FindUnder("textbtn", m_pBtnRight) : nullptr;
    m_pTextMsg = FindUnder("textMsg");
    m_pTextMsg01 = FindUnder("textMsg01");
    m_pBtnEmpty = FindUnder("btnempty");
    m_pBtnMsgInfo = hidden("btnMsgInfo");
    // The info panel is not a child of this dialog, so it is looked up from the root of the movie,
    // which may not be there.
    m_pMsgInfo = m_pMenu && m_pMenu->GetMovie() ? m_pMenu->GetMovie()->Find("IGM.dlgMsgInfo") : nullptr;
    SetVisible(m_pMsgInfo, false);
    if (m_pMsgInfo) {
        m_pInfoTitle = FindUnder("textInfoTitle", m_pMsgInfo);
        m_pInfoText = FindUnder("textInfo", m_pMsgInfo);
    }
    m_pDisplayCallback = FindUnder("displayCallback");
    m_pGold = hidden("bggold");
    m_pReefgem = hidden("bgreefgem01");
    m_pKey = hidden("bgkey");
    m_pMai = FindUnder("bgmai");
    m_pMaiText1 = FindUnder("bgmai.textmai01");
    m_pMaiText2 = FindUnder("bgmai.textmai02");
    m_pVip = FindUnder("bgvip");
    m_pVipText = m_pVip ? FindUnder("textvip", m_pVip) : nullptr;
    m_pBackground = FindUnder("background");

    if (m_pTextMsg) {
        // One letter is written to learn how tall a single line is in this field, before any
        // message fills it.
        SetText(m_pTextMsg, "A");
        singleLineHeight = GetClipMember(m_pTextMsg, "textHeight");
        original_textY = GetClipMember(m_pTextMsg, "_y");
    }
    ScaleSwfAndSetPos(m_pBtnEmpty, true, true);
    // The designed places of the two buttons serve when both are shown. A lone one goes to
    // m_singleX: with a button 200 wide, 480 - 100 = 380.
    m_yesX = GetClipMember(m_pBtnYes, "_x");
    m_okX = GetClipMember(m_pBtnOk, "_x");
    m_singleX = kResWidth * 0.5f - GetClipMember(m_pBtnYes, "_width") * 0.5f;
    _InitText();
    SetVisible(m_pTextMsg01, false);
    SetVisible(m_pDlgChr, false);
    // Ties the dialog's own clip to the scroll book, the same clip whose touches the handlers
    // below pass to m_book.
    if (m_pDlgChr)
        m_scrollAreas[m_pDlgChr] = &m_book;
    return true;
}

void DlgMsgBox::_InitText()
{
    // Default labels; _ShowLastMsg replaces them for the buttons a message shows.
    SetLabel(m_pYesLabel, CStringManager::GetString(3));
    SetLabel(m_pOkLabel, CStringManager::GetString(5));
    SetLabel(m_pNoLabel, "");
}

// ---- the queue ----

void DlgMsgBox::ShowMsg(const char* text, CallbackFuncBase* callback, int buttons, int textAlign, int style,
                        bool textFlag, bool dropUnlocked, bool modal, bool useRightButton, bool showInfo,
                        const char* infoTitle, const char* infoText, bool, bool highlight)
{
    // Builds an item from loose arguments and passes it to the other ShowMsg. The box takes over
    // the callback in every case, so the caller must not delete it.
    if (!text) {
        delete callback; // a callback handed to nobody would leak
        return;
    }
    tag_MsgItem item;
    item.text = text;
    item.callback = callback;
    item.buttons = buttons;
    item.textAlign = textAlign;
    item.style = style;
    item.textFlag = textFlag;
    item.modal = modal;
    item.useRightButton = useRightButton;
    item.showInfo = showInfo;
    // A std::string cannot be built from a null pointer, so missing texts become empty ones.
    item.infoTitle = infoTitle ? infoTitle : "";
    item.infoText = infoText ? infoText : "";
    item.highlight = highlight;
    ShowMsg(item, dropUnlocked);
}

void DlgMsgBox::ShowMsg(tag_MsgItem& item, bool dropUnlocked)
{
    // Dropping comes before adding, so the new message itself is not thrown out. Locked messages
    // stay queued beneath it.
    if (dropUnlocked)
        Drop([](const tag_MsgItem& queued) { return !queued.locked; });
    m_queue.push_back(item);
    _ShowLastMsg();
}

template <class Pred>
void DlgMsgBox::Drop(Pred drop)
{
    // Removes the matching items from anywhere in the queue and deletes their callbacks
    // unexecuted. erase returns the next item, so the iterator moves on only when nothing was
    // removed. The display is not refreshed here; callers do that.
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (drop(*it)) {
            DeleteCallback(*it);
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
}

void DlgMsgBox::SetLastMsgLocked(bool locked)
{
    // Locks the newest message, so it has to be called before another one is queued. The lock
    // holds against dropUnlocked only; CancelMsg and Clear remove locked messages as well.
    if (!m_queue.empty())
        m_queue.back().locked = locked;
}

void DlgMsgBox::SetCurMsgText(const char* text, intptr_t key)
{
    if (!text)
        return;
    if (m_queue.empty()) {
        Show(false);
        return;
    }
    // The key is the address of a message's callback. Zero or the key of the shown message changes
    // what is on screen; another key finds a waiting message.
    if (key != 0 && key != reinterpret_cast<intptr_t>(m_queue.back().callback)) {
        for (tag_MsgItem& item : m_queue) {
            if (item.callback && reinterpret_cast<intptr_t>(item.callback) == key) {
                // Text alone is enough for a waiting message, because _ShowLastMsg lays it out
                // when its turn comes.
                item.text = text;
                return;
            }
        }
        // No message has this key, for instance because it was already answered, so nothing
        // changes.
        return;
    }
    m_queue.back().text = text;
    LayOutText(m_queue.back());
}

void DlgMsgBox::CancelMsg(void* owner)
{
    // A null owner empties the whole queue. Otherwise only messages whose callback belongs to the
    // owner go, so those without a callback stay. The removed callbacks do not run.
    if (!owner) {
        Drop([](const tag_MsgItem&) { return true; });
        Show(false);
        return;
    }
    Drop([owner](const tag_MsgItem& item) { return item.callback && item.callback->GetCallbackClass() == owner; });
    if (m_queue.empty())
        Show(false);
    else
        _ShowLastMsg();
}

void DlgMsgBox::WithdrawMsgOf(const void* owner)
{
    // Unlike CancelMsg, null does nothing here instead of clearing everything.
    if (!owner)
        return;
    // CancelMsg shows the newest message again even if it removed nothing, so it is called only
    // when the owner has a message queued.
    if (std::any_of(m_queue.begin(), m_queue.end(), [owner](const tag_MsgItem& item) {
            return item.callback && item.callback->GetCallbackClass() == owner;
        }))
        CancelMsg(const_cast<void*>(owner));
}

void DlgMsgBox::Clear()
{
    if (!m_queue.empty()) {
        Drop([](const tag_MsgItem&) { return true; });
        _ShowLastMsg();
    }
    // Hides the box even when the queue was already empty.
    Show(false);
}

// ---- showing ----

void DlgMsgBox::LayOutText(tag_MsgItem& item)
{
    // Writes the text with the wanted alignment and then measures it, because the height is known
    // only once the field is filled. It works with m_pYesInUse, so _ShowLastMsg chooses that
    // button first.
    SetAlign(m_pTextMsg, item.textAlign);
    SetText(m_pTextMsg, "");
    if (m_pMenu)
        m_pMenu->SetSWFText(m_pTextMsg, item.text.c_str(), eng::video::SColor(0), item.textFlag);
    // A message of more than one line reads better left-aligned.
    if (GetClipMember(m_pTextMsg, "textHeight") > singleLineHeight && item.textAlign != 0) {
        // Kept in the item, so a later layout of the same message starts out left-aligned. The
        // text is cleared and written again under the new alignment.
        item.textAlign = 0;
        SetAlign(m_pTextMsg, 0);
        SetText(m_pTextMsg, "");
        if (m_pMenu)
            m_pMenu->SetSWFText(m_pTextMsg, item.text.c_str(), eng::video::SColor(0), item.textFlag);
    }
    // The second field gets the same text and alignment, although Show hides it afterwards.
    if (m_pTextMsg01) {
        SetAlign(m_pTextMsg01, item.textAlign);
        SetText(m_pTextMsg01, "");
        if (m_pMenu)
            m_pMenu->SetSWFText(m_pTextMsg01, item.text.c_str(), eng::video::SColor(0), item.textFlag);
    }
    if (item.placeByBackground) {
        // Centres the text between 40 below the background's top and the yes button. With the
        // background at 100, the button at 340 and a text 60 high, top is 140, room is 200 and the
        // text lands at 140 + 100 - 30 = 210. A text that does not fit starts at top.
        const float top = GetClipMember(m_pBackground, "_y") + 40.0f;
        const float room = GetClipMember(m_pYesInUse ? m_pYesInUse : m_pBtnYes, "_y") - top;
        const float h = GetClipMember(m_pTextMsg, "textHeight");
        SetClipMember(m_pTextMsg, "_y", room > h ? top + room * 0.5f - h * 0.5f : top);
    } else {
        SetClipMember(m_pTextMsg, "_y", original_textY);
    }
}

void DlgMsgBox::_ShowLastMsg()
{
    // Lays the item at the back of the queue out from scratch. Every optional part is set or
    // hidden again, since the previous message may have left it in another state.
    if (m_queue.empty()) {
        Show(false);
        return;
    }
    tag_MsgItem& item = m_queue.back();
    // Styles 6, 7 and 8 each light their own picture, and the other two go dark through the same
    // tests.
    SetVisible(m_pGold, item.style == 6);
    SetVisible(m_pReefgem, item.style == 7);
    SetVisible(m_pKey, item.style == 8);
    SetVisible(m_pMai, false);
    SetVisible(m_pVip, false);
    if (item.style == 11) {
        SetVisible(m_pVip, true);
        // The text has to be in place before InitScrollBook, which measures its height for the
        // scroll length.
        SetText(m_pVipText, item.vipText.c_str());
        InitScrollBook();
    } else if (item.style == 10) {
        SetVisible(m_pMai, true);
        SetText(m_pMaiText1, item.buyText1.c_str());
        SetText(m_pMaiText2, item.buyText2.c_str());
    }
    // The yes answer can sit on either of two clips. The touch handlers and LayOutText use
    // m_pYesInUse, so the choice is made before the layout.
    m_pYesInUse = item.useRightButton && m_pBtnRight ? m_pBtnRight : m_pBtnYes;
    LayOutText(item);
    // Done after the style tests above and stored in the item, so displayCallback then draws the
    // first icon.
    if (item.style > kLastStyle)
        item.style = 0;

    // Both are hidden first, or the clip an earlier message used would stay beside the chosen one.
    SetVisible(m_pBtnYes, false);
    SetVisible(m_pBtnRight, false);
    fplayer::character* yesLabel = m_pYesInUse == m_pBtnRight ? m_pRightLabel : m_pYesLabel;
    const bool yes = item.buttons & BTN_YES, ok = item.buttons & BTN_OK, no = item.buttons & BTN_NO;
    SetVisible(m_pYesInUse, yes);
    SetVisible(yesLabel, yes);
    SetVisible(m_pBtnOk, ok);
    SetVisible(m_pOkLabel, ok);
    SetVisible(m_pBtnNo, no);
    SetVisible(m_pNoLabel, no);

    SetVisible(m_pRechargeGroup, item.style == 7);
    if (item.style == 7) {
        SetText(m_pRechargeTitle, item.rechargeTitle ? item.rechargeTitle : "");
        std::vector<std::string> values;
        // The amounts arrive as one text with commas: "10,50" fills the first two buttons and
        // blanks the third.
        stdString::split(item.rechargeValues ? item.rechargeValues : "", ",", values);
        // A button without a value is emptied, not left with an earlier message's amount.
        for (size_t i = 0; i < 3; ++i)
            SetText(m_pRechargeLabels[i], i < values.size() ? values[i].c_str() : "");
    }

    if (yes) {
        // The default label depends on which buttons accompany the yes. Buttons 30 has both bits
        // of 0xA and takes text 20; 0x22 takes 36, and a plain yes takes 3. The test for 0xA comes
        // first, as in ResultOf.
        const int id = (item.buttons & 0xA) == 0xA ? 20 : (item.buttons & 0x22) == 0x22 ? 36 : 3;
        SetLabel(yesLabel, item.customLabels ? item.yesLabel : CStringManager::GetString(id));
    }
    if (ok) {
        // The same choice for ok: buttons 30 also has both bits of 0x14 and takes text 40.
        const int id = (item.buttons & 0x14) == 0x14 ? 40 : (item.buttons & 0x44) == 0x44 ? 39 : 5;
        SetLabel(m_pOkLabel, item.customLabels ? item.okLabel : CStringManager::GetString(id));
    }
    if (no)
        SetLabel(m_pNoLabel, item.customLabels ? item.noLabel : "");

    // With both buttons up they keep their designed places; a single one moves to the middle.
    const bool both = yes && ok;
    SetClipMember(m_pYesInUse, "_x", both ? m_yesX : m_singleX);
    SetClipMember(m_pBtnOk, "_x", both ? m_okX : m_singleX);

    SetVisible(m_pBtnEmpty, item.modal);
    // A modal box ends text input under it.
    if (item.modal) {
        EndChatInput();
        if (CCustomControl* active = CCustomControl::GetActiveControl())
            active->SetActive(false);
    }
    SetVisible(m_pBtnMsgInfo, false);
    SetVisible(m_pMsgInfo, false);
    // Only the button that opens the info panel appears here; the panel itself waits for a click
    // on it.
    if (item.showInfo) {
        SetVisible(m_pBtnMsgInfo, true);
        SetText(m_pInfoTitle, item.infoTitle.c_str());
        SetText(m_pInfoText, item.infoText.c_str());
    }
    SetVisible(m_pLight, item.highlight);
    // Comes last, because Show reads the item at the back of the queue to decide about the close
    // button.
    Show(true);
}

void DlgMsgBox::EndChatInput()
{
    // Leaves the chat alone unless its input is active on a visible screen. Otherwise the input is
    // ended first and then the chat's control panel is hidden.
    CGM* cgm = CGM::s_instance.get();
    if (!cgm || !cgm->IsShow())
        return;
    auto* chat = dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT));
    if (!chat || !chat->IsShow() || !chat->IsEditInputActive())
        return;
    chat->EndInput(false);
    if (DlgBase* panel = cgm->GetDlg(CGM::DLG_CHAT_CONTROL); panel && panel->IsShow())
        panel->Show(false);
}

void DlgMsgBox::Show(bool show)
{
    // Each show uses registrations up, so they are made again every time; the in-match
    // manager has no screens in these two slots yet.
    if (show)
        if (IGM* igm = IGM::s_instance.get())
            for (unsigned slot : {22u, 21u})
                RegisterRejection(igm->GetDlg(slot), RejectionParam::CLOSE);
    // The player's fish takes no control input while the box is up; a hide gives back only
    // what the box took, not the control another screen holds.
    if (Hero* hero = IGM::s_instance ? ObjectMgr::FindHero() : nullptr) {
        // A hide without a box having taken control changes nothing: m_bHeldHero is false then and
        // SetControl is not called.
        if (show || m_bHeldHero)
            hero->SetControl(!show);
        m_bHeldHero = show;
    }
    SetFrame(m_pBtnYes, 0);
    SetFrame(m_pBtnOk, 0);
    SetFrame(m_pBtnNo, 0);
    // A hold belongs to the message it was pressed on, not to whatever shows next.
    m_holdTimer = 0;
    m_bYesHoldActive = m_bOkHoldActive = 0;
    if (show && IsIndicatorShown())
        DisplayIndicator(false, false);
    // A message with exactly buttons 10 gets no close button; an empty queue leaves it visible.
    if (show)
        SetVisible(m_pBtnClose, m_queue.empty() || m_queue.back().buttons != 10);
    SetVisible(m_pTextMsg01, false);
    DlgBase::Show(show);
}

// ---- answers ----

int DlgMsgBox::ResultOf(int button, int buttons)
{
    // Turns a button's index into the code its callback receives. The code reflects the pair the
    // button belongs to: with buttons 30, yes gives 0xA and ok gives 0x14, while a yes without
    // partner gives 2. Indexes 3 to 5 are the recharge buttons.
    switch (button) {
    case 0: return (buttons & 0xA) == 0xA ? 0xA : (buttons & 0x22) == 0x22 ? 0x22 : 2;
    case 1: return (buttons & 0x14) == 0x14 ? 0x14 : (buttons & 0x44) == 0x44 ? 0x44 : 4;
    case 2: return 0x80;
    case 3: return 0x100;
    case 4: return 0x200;
    case 5: return 0x400;
    default: return 0;
    }
}

void DlgMsgBox::_OnClick(int button)
{
    if (m_queue.empty())
        return;
    // The item is copied and popped before its callback runs, so the callback may queue or cancel
    // messages itself without this one being found or its callback deleted under it.
    tag_MsgItem item = m_queue.back();
    m_queue.pop_back();
    int result = ResultOf(button, item.buttons);
    void* owner = nullptr;
    if (item.callback) {
        // Taken now because the callback is gone by the time REQ_CANCEL_OWNER needs it.
        owner = item.callback->GetCallbackClass();
        // The callback gets the address of result and may overwrite it with one of the requests
        // below. A code left as it was falls to the default, which shows the next message.
        item.callback->Execute(&result);
        DeleteCallback(item);
    }
    switch (result) {
    case REQ_CANCEL_OWNER:
        CancelMsg(owner);
        break;
    case REQ_DROP_ALL:
        Drop([](const tag_MsgItem&) { return true; });
        Show(false);
        break;
    case REQ_DROP_NEXT:
        // Also discards the message that would come up next, without running its callback.
        if (!m_queue.empty()) {
            DeleteCallback(m_queue.back());
            m_queue.pop_back();
        }
        _ShowLastMsg();
        break;
    default:
        _ShowLastMsg();
        break;
    }
}

bool DlgMsgBox::BackToLastDlg()
{
    // Answers the message as if a button had been pressed: ok for buttons 30, yes for 10 and no
    // for the rest, even when the no button is not visible.
    if (!m_queue.empty()) {
        const tag_MsgItem& item = m_queue.back();
        if (item.buttons == 30) {
            // A message that demands a hold cannot be got rid of by going back; it stays, and the
            // event still counts as handled.
            if (item.okHoldMs > 0)
                return true;
            _OnClick(1);
        } else if (item.buttons == 10) {
            // The same goes for style 9 whatever its hold time.
            if (item.style == 9 || item.yesHoldMs > 0)
                return true;
            _OnClick(0);
        } else {
            _OnClick(2);
        }
    }
    m_bResetOnShow = false;
    return true;
}

void DlgMsgBox::Update(int elapsedMs)
{
    DlgBase::Update(elapsedMs);
    if (m_queue.empty())
        return;
    const tag_MsgItem& item = m_queue.back();
    // A hold advances with the elapsed time of each update: a hold of 1500 ms at 40 ms a frame
    // completes on the 38th, at 1520.
    if (m_bYesHoldActive && item.yesHoldMs >= 1) {
        m_holdTimer += elapsedMs;
        if (m_holdTimer >= item.yesHoldMs) {
            // The flag goes down before _OnClick, which pops the message, so item must not be used
            // after that call.
            m_bYesHoldActive = 0;
            _OnClick(0);
        }
    } else if (m_bOkHoldActive && item.okHoldMs >= 1) {
        m_holdTimer += elapsedMs;
        if (m_holdTimer >= item.okHoldMs) {
            m_bOkHoldActive = 0;
            _OnClick(1);
        }
    }
    // The long text moves two steps a frame once its Book is registered.
    if (m_book.m_pListClip) {
        m_book.UpdateSpeed(elapsedMs);
        m_book.ShowResItem();
    }
}

// ---- touches ----

bool DlgMsgBox::IsHoldButton(const fplayer::character* ch) const
{
    // True for a button whose shown message asks for a hold time. onClicked uses it to ignore
    // plain taps and onDragged to watch for the finger leaving.
    if (m_queue.empty() || !ch)
        return false;
    const tag_MsgItem& item = m_queue.back();
    return (ch == m_pYesInUse && item.yesHoldMs > 0) || (ch == m_pBtnOk && item.okHoldMs > 0);
}

void DlgMsgBox::CancelHold()
{
    // Sets the time back to zero, so an interrupted hold has to be done again in full.
    m_holdTimer = 0;
    m_bYesHoldActive = m_bOkHoldActive = 0;
    SetFrame(m_pYesInUse, 0);
    SetFrame(m_pBtnOk, 0);
}

bool DlgMsgBox::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (m_queue.empty())
        return true;
    const tag_MsgItem& item = m_queue.back();
    // A press only starts the clock; Update gives the answer once the time is reached.
    if (ch && ch == m_pYesInUse && item.yesHoldMs > 0) {
        m_holdTimer = 0;
        m_bYesHoldActive = 1;
    } else if (ch && ch == m_pBtnOk && item.okHoldMs > 0) {
        m_holdTimer = 0;
        m_bOkHoldActive = 1;
    }
    // Buttons with a pressed look. Those that were not found are null, and ch is tested as well,
    // so null does not match null.
    fplayer::character* framed[] = {m_pYesInUse,        m_pBtnOk,           m_pBtnNo,          m_pBtnClose,
                                    m_pRechargeBtns[0], m_pRechargeBtns[1], m_pRechargeBtns[2]};
    for (fplayer::character* btn : framed)
        if (ch && btn == ch)
            SetFrame(btn, 1);
    if (ch && ch == m_pDlgChr)
        m_book.OnPressed(cursor);
    return true;
}

bool DlgMsgBox::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (IsHoldButton(ch)) {
        fplayer::character* btn = const_cast<fplayer::character*>(ch);
        const float x0 = (float)GetCharacterWorldPosX(btn); // already in pixels
        const float y0 = (float)GetCharacterWorldPosY(btn);
        const float w = GetClipMember(btn, "_width"), h = GetClipMember(btn, "_height");
        // Sliding off a hold button counts as letting go. Sliding back on does not resume the
        // hold, since only onPressed sets the flags.
        if (cursor.x < x0 || cursor.x > x0 + w || cursor.y < y0 || cursor.y > y0 + h)
            onReleased(path, ch, controller, cursor);
    } else if (ch && ch == m_pDlgChr) {
        m_book.OnDragged(cursor);
    }
    return true;
}

bool DlgMsgBox::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (!ch)
        return true;
    if (ch == m_pYesInUse || ch == m_pBtnOk) {
        // Lifting the finger early ends up here and cancels the hold before Update can answer.
        CancelHold();
    } else if (ch == m_pBtnNo || ch == m_pBtnClose || ch == m_pRechargeBtns[0] || ch == m_pRechargeBtns[1] ||
               ch == m_pRechargeBtns[2]) {
        SetFrame(const_cast<fplayer::character*>(ch), 0);
    } else if (ch == m_pDlgChr) {
        m_book.OnReleased(cursor);
    }
    return true;
}

bool DlgMsgBox::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    // Reports false for a click it has no use for: with no message queued, during an effect or on
    // an unknown clip.
    if (EffectRunning() || m_queue.empty() || !ch)
        return false;
    if (ch == m_pYesInUse) {
        // A tap on a hold button does nothing, because Update alone may answer such a message.
        if (!IsHoldButton(ch))
            _OnClick(0);
    } else if (ch == m_pBtnOk) {
        if (!IsHoldButton(ch))
            _OnClick(1);
    } else if (ch == m_pBtnNo) {
        _OnClick(2);
    } else if (ch == m_pRechargeBtns[0] || ch == m_pRechargeBtns[1] || ch == m_pRechargeBtns[2]) {
        // The position among the three buttons, 0 to 2, becomes answer index 3 to 5, which
        // ResultOf turns into 0x100, 0x200 or 0x400.
        const int i = (int)(std::find(std::begin(m_pRechargeBtns), std::end(m_pRechargeBtns), ch) - m_pRechargeBtns);
        _OnClick(3 + i);
    } else if (ch == m_pBtnMsgInfo) {
        SetVisible(m_pMsgInfo, true);
    } else if (ch == m_pBtnClose) {
        // The close button follows the rules of going back, including its refusals.
        BackToLastDlg();
    } else if (ch == m_pDlgChr) {
        m_book.OnClicked(cursor);
    } else {
        return false;
    }
    return true;
}

// ---- decorations ----

void DlgMsgBox::PlayWindowOpenClose(bool open)
{
    // Only opening has a sound here; closing stays silent.
    if (open)
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_WINDOW_OPEN, m_pDlgChr, 0);
}

void DlgMsgBox::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // Id 1 is the background mask and id 0 the icon, as RegisterDisplayCallback sets them.
    if (id == 1) {
        ShowBgMask();
        return;
    }
    if (m_queue.empty())
        return;
    const int style = m_queue.back().style;
    // The table has eight entries, so styles 8 to 11 have no icon, and styles 6 and 7 are empty in
    // it. The range test must come before the lookup.
    if (style < 0 || style >= 8 || !*g_listMessageIcon[style])
        return;
    const std::string icon = std::string("ui/icons/msgbox/") + g_listMessageIcon[style];
    ShowIcon(icon.c_str(), false, nullptr, x, y, w, h, nullptr, false, colour);
}

void DlgMsgBox::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (m_pDisplayCallback) {
        auto* params = new DisplayCallbackParams(0, m_pMenu);
        // The parameters are also kept in m_displayCallbacks, not just handed to the registration.
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(m_pDisplayCallback, callback, params);
    }
    RegisterBgMask(callback, 1);
}

// ---- the long text ----

void DlgMsgBox::InitScrollBook()
{
    // Treats the long text as a list with a single item that scrolls freely instead of snapping
    // from row to row. ResetBook comes first, as this runs each time a style 11 message is shown.
    fplayer::character* text = FindUnder("bgvip.textvip");
    Book<DlgMsgBox>& b = m_book;
    b.ResetBook();
    b.SetCommonInfo(m_pMenu, this, &DlgMsgBox::SetScrollItem, &DlgMsgBox::ClearScrollItem, false);
    b.SetAxis(2);
    b.m_pListClip = text;
    SetVisible(text, true);
    b.m_itemCount = 1;
    b.m_visibleRows = b.m_slotRows = b.m_slotCount = 1;
    b.m_bEnabled = 1;
    b.m_snapMode = -1;
    b.m_bFreeScroll = 1;
    // The larger of text and field height plus a margin: a text of 400 in a field of 300 gives
    // 450.
    b.m_contentLength = std::max(GetClipMember(text, "textHeight"), GetClipMember(text, "_height")) + 50.0f;
    // The book is set up again for every such message but added to the dialog once.
    if (!m_bookRegistered) {
        AddBook(&m_book);
        m_bookRegistered = true;
    }
    b.UpdateAnimstartAndItemwidth();
    b.InitAnimStart();
    b.InitFirstItemIdx();
    b.UpdateMoveScope();
    b.Rebind();
}

int DlgMsgBox::SetScrollItem(int, int firstItem, int)
{
    // The only item is the text field itself, which is already filled, so there is nothing to bind
    // and the next index is returned.
    return firstItem + 1;
}

// ---- clip helpers ----

void DlgMsgBox::SetFrame(fplayer::character* ch, int frame)
{
    // This helper and SetVisible accept null, so code above can use clips that were not found
    // without testing them.
    if (ch)
        ch->goto_frame(frame);
}

void DlgMsgBox::SetVisible(fplayer::character* ch, bool visible)
{
    if (ch)
        ch->m_visible = visible;
}

void DlgMsgBox::SetLabel(fplayer::character* label, const char* text)
{
    // A null text becomes an empty one, which clears the label.
    SetText(label, text ? text : "");
}
