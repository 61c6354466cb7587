/*
 * Runs the chat input bar: it binds the bar's clips, moves typed text between a native edit box,
 * m_inputText and the chat panel's input line, and hands finished lines to the session. Init must
 * come first because it creates the edit box. BeginInput then picks channel and target,
 * ActiveEditInput opens the native field, and SendChatMsg, TakeNativeText or HandleEditSpeakReturn
 * fetches the text back out of it. Update refreshes button and line visibility, echoes typing,
 * handles an ended edit and steps the horn ticker. m_mode (0 folded, 1 single line, 2 multi)
 * decides which clips show, and the horn shares one strip with the newest line.
 */
#include "Game/menu/DlgChatText.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/CCheatParser.h"
#include "Game/game/AccountChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/DlgShowEffect.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/vkrn_client.h"

float HORN_AD_MOVE_SPEED = 60.0f;
int HORN_TOO_LONG_TIME_DELAY = 3000;

namespace {

// The id under which the unlock manager knows the chat function. Registration, the unlock and tip
// checks, and the aquarium's tip must all use the same one.
constexpr int kBarChatFunction = 8;
constexpr int kBarWaitingRoomLimit = 32;
constexpr int kBarInputLimit = 70;

// A missing parent gives null instead of a lookup, so nested clips such as groupLine, bghorn and
// txthorn can be bound in a row without checks in between.
fplayer::character* BarUnder(fplayer::character* parent, const char* path)
{
    return parent ? RoradeVO::Find(path, parent) : nullptr;
}

void BarSetText(fplayer::character* field, const char* text)
{
    if (field)
        RoradeVO::SetText(field, text ? text : "", false);
}

// Looks the panel up afresh on each use, so no caller keeps a pointer to it. The result is null
// when there is no CGM or its slot holds another type, and callers must test it.
DlgChatControl* BarChatPanel()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr;
}

bool BarLobbyDlgShown(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    DlgBase* dlg = lgm ? lgm->GetDlg(slot) : nullptr;
    return dlg && dlg->IsShow();
}

RezoVE* BarMovieOf(BaseMenu* menu)
{
    return menu ? menu->GetMovie() : nullptr;
}

// The newest line has its place over the home screen and over a match; a lobby screen opened
// over the home screen, or a match's results over the whole screen, have their own texts where
// the line would go.
bool BarLineHasRoom()
{
    // In a match, or with no LGM at all, the line has room unless an IGM reports its result
    // screen. Otherwise it has room while the aquarium dialog shows.
    CGameSession* session = CGameSession::s_instance.get();
    if ((session && session->IsCurUserInGame()) || !LGM::s_instance) {
        IGM* igm = IGM::s_instance.get();
        return !igm || !igm->IsResultScreenShown();
    }
    return BarLobbyDlgShown(LGM::DLG_AQUARIUM);
}

} // namespace

// A missing session, IGM or HUD dialog answers true, so the buttons go away just when a HUD exists
// in a match and its menu bar is closed.
bool ChatHudButtonsShown()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session || !session->IsCurUserInGame())
        return true;
    IGM* igm = IGM::s_instance.get();
    auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
    return !hud || hud->IsMenuBarOpen();
}

// Example: startX 100, rightX 300 and a text 260 wide give a limit of 300 - 260 = 40. With 50 ms
// steps x stays at 100 until more than 3000 ms have gathered, then loses 3 units a step. At 37 it
// has passed 40, so waitMs drops to 0 and the end of the text rests in view. After the next wait x
// is below the limit and jumps back to 100. A text 150 wide fits the 200 window and stays at
// startX.
void UpdateADPos(int elapsedMs, int startX, int rightX, int textWidth, int& waitMs, int& x)
{
    if (rightX - startX >= textWidth) {
        x = startX;
        return;
    }
    waitMs += elapsedMs;
    if (waitMs <= HORN_TOO_LONG_TIME_DELAY)
        return;
    const int limit = rightX - textWidth;
    if (x < limit) {
        x = startX;
        waitMs = 0;
        return;
    }
    x -= (int)(elapsedMs * HORN_AD_MOVE_SPEED / 1000);
    if (x < limit)
        waitMs = 0;
}

DlgChatText::DlgChatText(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

DlgChatText::~DlgChatText() = default;

// Clip coordinates are in twentieths of a pixel, hence the division by 20 before scaling; adding
// 0.5 rounds to the nearest pixel. A position of 2000 at scale 1.5 becomes 150 plus the screen
// offset. With create a new box is made at that place and size; without it an existing box is
// moved and keeps its size.
void DlgChatText::PlaceEditBox(bool create)
{
    fplayer::character* line = m_pInputLineClip;
    // With no input line clip the box is still created, 1 by 1 at the origin, so Init can set its
    // length limit without a null check.
    int x = 0, y = 0, w = 1, h = 1;
    if (line) {
        x = (int)res_2_screen_offset_X_swf + (int)(GetCharacterWorldPosX(line) / 20.0f * scaling_X_swf + 0.5f);
        y = (int)res_2_screen_offset_Y_swf + (int)(GetCharacterWorldPosY(line) / 20.0f * scaling_Y_swf + 0.5f);
        w = (int)(line->get_width() / 20 * scaling_X_swf + 0.5f);
        h = (int)(line->get_height() / 20 * scaling_Y_swf + 0.5f);
    }
    if (create) {
        m_pEditBox = std::make_unique<CCustomEditBox>(x, y, w, h, false, false, false);
        return;
    }
    if (m_pEditBox)
        m_pEditBox->SetPos(x, y);
}

bool DlgChatText::Init()
{
    DlgBase::Init();
    m_pRootClip = m_pDlgChr;
    m_pArrowHide = BarUnder(m_pRootClip, "arrow_hide");
    // Parks the arrow on the last frame of its first half: a clip of 20 frames stops on frame 9.
    if (m_pArrowHide)
        SetClipFrame(m_pArrowHide, m_pArrowHide->get_frame_count() / 2 - 1);
    // The panel and icon dialogs have to exist in the CGM before this runs; otherwise their clips
    // stay null and the edit box gets no real place.
    DlgChatControl* panel = BarChatPanel();
    m_pChatPanelClip = panel ? panel->GetDlgCharacter() : nullptr;
    CGM* cgm = CGM::s_instance.get();
    DlgBase* icon = cgm ? cgm->GetDlg(CGM::DLG_CHAT_ICON) : nullptr;
    m_pChatIconClip = icon ? icon->GetDlgCharacter() : nullptr;
    SetClipVisible(BarUnder(m_pRootClip, "group"), false);
    m_pBtnArrow = BarUnder(m_pRootClip, "btnarrow");
    m_pBtnArrowClose = BarUnder(m_pRootClip, "btnarrow.close");
    SetClipFrame(m_pBtnArrowClose, 0);
    m_pGroupLine = BarUnder(m_pRootClip, "groupLine");
    m_pTextChatLine = BarUnder(m_pGroupLine, "textChatLine");
    m_pBtnChatIcon = BarUnder(m_pRootClip, "btnChatIcon");
    SetClipVisible(m_pRootClip, false);
    m_pInputLineClip = panel ? panel->GetInputLineClip() : nullptr;
    PlaceEditBox(true);
    // The limit is chosen here once, by whether the waiting dialog shows at this moment, and does
    // not follow later screen changes.
    m_pEditBox->SetMaxLen(BarLobbyDlgShown(LGM::DLG_WAITING) ? kBarWaitingRoomLimit : kBarInputLimit);
    BarSetText(m_pTextChatLine, "");
    if (m_pRootClip)
        RegisterChNewPos(m_pRootClip, ADJUST_BOTTOM);
    m_hornText.clear();
    m_pHornGroup = BarUnder(m_pGroupLine, "bghorn");
    m_pHornText = BarUnder(m_pHornGroup, "txthorn");
    m_pHornName = BarUnder(m_pHornGroup, "txthornname");
    BarSetText(m_pHornText, "");
    BarSetText(m_pHornName, "");
    SetClipVisible(m_pHornGroup, false);
    // The ticker's right edge is fixed here while the text is at its authored place: a start of
    // 120 with a mask 300 wide gives 420. ShowHornTxt later moves the start behind the sender's
    // name but leaves this edge alone.
    m_hornNameX = (int)GetClipMember(m_pHornName, "_x");
    m_hornStartX = (int)GetClipMember(m_pHornText, "_x");
    m_hornMaskWidth = (int)GetClipMember(BarUnder(m_pGroupLine, "mask_horn"), "_width");
    m_hornRightX = m_hornStartX + m_hornMaskWidth;
    m_pBtnChat = BarUnder(m_pRootClip, "btnchat");
    SetClipVisible(m_pBtnChat, false);
    SetClipFrame(m_pBtnChat, 0);
    // The bar comes and goes without the dialog effect.
    delete m_pShowEffect;
    m_pShowEffect = nullptr;
    InitUnlockFuncData();
    return true;
}

// The one chat button serves as all four clips the unlock manager takes. With no LGM nothing is
// registered.
void DlgChatText::InitUnlockFuncData()
{
    LGM* lgm = LGM::s_instance.get();
    if (!lgm)
        return;
    fplayer::character* chat = m_pBtnChat;
    UnlockFunctionMgr::newInstance()->InitFunctionData(lgm, lgm->GetDlg(LGM::DLG_AQUARIUM), kBarChatFunction, chat, chat,
                                                       chat, chat);
}

// Once IsFunctionTiped holds for chat, the clips follow m_mode. Before that the bar's parts stay
// hidden and at most the chat button shows, if the function is unlocked; clicking it switches to
// mode 1.
void DlgChatText::Show(bool show)
{
    if (show) {
        if (IsFunctionTiped(kBarChatFunction)) {
            SetClipVisible(m_pArrowHide, true);
            SetClipVisible(BarUnder(m_pRootClip, "single"), m_mode == 1);
            SetClipVisible(BarUnder(m_pRootClip, "multi"), m_mode == 2);
            SetClipVisible(BarUnder(m_pRootClip, "empty"), m_mode == 0);
            SetClipVisible(m_pGroupLine, m_mode == 1);
            // This has to come before the base shows the dialog, since a root that is still hidden
            // marks a real opening rather than a repeated Show(true).
            if (m_pRootClip && !m_pRootClip->m_visible && !m_bNoEffect && m_pChatIconClip)
                SetClipMember(m_pChatIconClip, "_alpha", 100);
        } else {
            for (fplayer::character* c : {m_pBtnChat, m_pGroupLine, m_pBtnChatIcon, m_pArrowHide})
                SetClipVisible(c, false);
            SetClipVisible(m_pBtnChat, IsFunctionUnlocked(kBarChatFunction));
        }
        DlgBase::Show(true);
        return;
    }
    // Hiding drops the typed text: nothing is sent.
    if (IsRootShown() && m_bEditActive)
        m_inputText.clear();
    // The ended flag is cleared as the box closes, so that Update does not take a leftover flag
    // for a finished line when the box is active again.
    if (m_pEditBox && m_pEditBox->IsActive()) {
        m_pEditBox->ClearEditEnded();
        m_pEditBox->SetActive(false);
        m_bEditActive = false;
    }
    if (DlgChatControl* panel = BarChatPanel(); panel && panel->IsShow())
        panel->Show(false);
    DlgBase::Show(false);
}

bool DlgChatText::OnClickCommonBack()
{
    LGM* lgm = LGM::s_instance.get();
    DlgBase* board = lgm ? lgm->GetDlg(LGM::DLG_MESSAGE_BOARD) : nullptr;
    return !(board && board->IsShow());
}

void DlgChatText::Update(int ms)
{
    const bool hudButtons = ChatHudButtonsShown();
    // A closed HUD menu bar forces the icon off. Otherwise the icon is written just when it
    // disagrees with the mode: folding hides it, and unfolding shows it if the function has been
    // tipped.
    if (m_pBtnChatIcon) {
        if (!hudButtons)
            m_pBtnChatIcon->m_visible = false;
        else if (m_pBtnChatIcon->m_visible != (m_mode != 0))
            m_pBtnChatIcon->m_visible = m_mode != 0 && IsFunctionTiped(kBarChatFunction);
    }
    // Show and onClicked also set this clip. The test here is repeated on each update and adds the
    // room check, so it overrides them as soon as another screen covers the strip.
    SetClipVisible(m_pGroupLine, m_mode == 1 && IsFunctionTiped(kBarChatFunction) && BarLineHasRoom());
    // The echo goes before the ended-edit check because HandleEditSpeakReturn closes the box,
    // after which there is nothing left to echo.
    ShowTypedText();
    if (m_pEditBox && m_pEditBox->IsActive() && m_pEditBox->IsEditEnded())
        HandleEditSpeakReturn();
    UpdateHorn(ms);
    DlgBase::Update(ms);
    set_igm_btn_visible(BarMovieOf(m_pMenu), m_pArrowHide, hudButtons && IsFunctionTiped(kBarChatFunction));
}

bool DlgChatText::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Testing ch before comparing keeps a null clip from matching a button that Init did not find.
    // The arrow shows its pressed look on its child clip, not on itself.
    if (ch && ch == m_pBtnChat)
        SetClipFrame(m_pBtnChat, 1);
    else if (ch && ch == m_pBtnArrow)
        SetClipFrame(m_pBtnArrowClose, 1);
    return true;
}

bool DlgChatText::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (ch && ch == m_pBtnChat)
        SetClipFrame(m_pBtnChat, 0);
    else if (ch && ch == m_pBtnArrow)
        SetClipFrame(m_pBtnArrowClose, 0);
    return true;
}

bool DlgChatText::onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return false;
}

bool DlgChatText::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                          const RoradeVO::Cursor& cursor)
{
    // A release outside must also restore frame 0, or the button would keep its pressed look.
    return onReleased(path, ch, controller, cursor);
}

void DlgChatText::OpenChatPanel()
{
    CGM* cgm = CGM::s_instance.get();
    DlgChatControl* panel = BarChatPanel();
    if (!cgm || !panel)
        return;
    DlgBase* friends = cgm->GetDlg(CGM::DLG_FRIEND_LIST);
    DlgBase* reward = cgm->GetDlg(CGM::DLG_REWARD);
    // The dialog to return to must be picked before the reward dialog is hidden below, as the
    // choice rests on what shows now. The friend list wins over the reward dialog, and neither
    // gives null.
    panel->SetLastDlg(friends && friends->IsShow() ? friends : reward && reward->IsShow() ? reward : nullptr);
    if (DlgBase* card = cgm->GetDlg(CGM::DLG_PLAYER_LINK); card && card->IsShow())
        card->Show(false);
    if (reward && reward->IsShow())
        reward->Show(false);
    if (LGM* lgm = LGM::s_instance.get())
        if (auto* aquarium = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)))
            aquarium->SetMoreListVisible(false);
    panel->Show(true);
}

bool DlgChatText::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch)
        return false;
    // The icon opens the panel in single-line mode; in mode 2 the click falls through and returns
    // false.
    if (ch == m_pBtnChatIcon && m_mode == 1) {
        OpenChatPanel();
        return true;
    }
    if (ch == m_pBtnArrow) {
        if (!ChatHudButtonsShown())
            return false;
        // The mode changes together with the clips because Update reads it: left at 1, the icon
        // and the line would come back on the next update.
        m_mode = 0;
        SetClipVisible(m_pBtnArrow, false);
        SetClipVisible(BarUnder(m_pRootClip, "single"), false);
        SetClipVisible(BarUnder(m_pRootClip, "empty"), true);
        SetClipVisible(m_pBtnChat, true);
        SetClipVisible(m_pGroupLine, false);
        SetClipVisible(m_pBtnChatIcon, false);
        return true;
    }
    if (ch == m_pBtnChat) {
        // Undoes the fold. The clips are set at once so the click shows without waiting for
        // Update, and the aquarium's tip for chat is put away if that dialog is showing.
        m_mode = 1;
        for (fplayer::character* c : {m_pArrowHide, m_pBtnArrow, BarUnder(m_pRootClip, "single")})
            SetClipVisible(c, true);
        SetClipVisible(BarUnder(m_pRootClip, "empty"), false);
        SetClipVisible(m_pBtnChat, false);
        SetClipVisible(m_pGroupLine, true);
        SetClipVisible(m_pBtnChatIcon, true);
        LGM* lgm = LGM::s_instance.get();
        if (auto* aquarium = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
            aquarium && aquarium->IsShow())
            aquarium->ShowFunctionTip(false, kBarChatFunction);
        return true;
    }
    return false;
}

// Records where the next line goes without opening the field. A null or empty name is stored as an
// empty string, and the old channel is saved in m_lastChannel before it is overwritten. For a
// whisper the target matters, because SendChatMsgToServer addresses it by m_targetId.
void DlgChatText::BeginInput(int type, const _UserId& target, const char* name, int channel)
{
    m_msgType = type;
    m_targetId = target;
    m_targetName = name && *name ? name : "";
    m_lastChannel = m_channel;
    m_channel = channel;
    if (DlgChatControl* panel = BarChatPanel())
        panel->_UpdateChannelName(channel, m_targetName.c_str());
    m_bShownAtBegin = IsRootShown();
}

void DlgChatText::SendChatMsgToServer(const char* text)
{
    if (!text || !*text)
        return;
    // With cheats enabled, a line starting with a slash goes to the parser first. If the parser
    // accepts it, it is not sent; if not, it goes out as ordinary chat.
    if (s_cheatEnable && text[0] == '/' && CCheatParser::ParseCheatCommand(text))
        return;
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    if (m_channel != CHAT_CHANNEL_WHISPER)
        session->m_client.ChatInChannel(MESSAGE_CHANNEL(m_channel), text);
    else
        session->m_client.Chat(m_targetId, text);
}

void DlgChatText::SendChatMsg(bool fromNativeField)
{
    if (fromNativeField && m_pEditBox) {
        CCustomControl::CopyAndEraseTextFieldInMainThread();
        m_pEditBox->SetValue("");
    }
    // An edit still in progress replaces m_inputText. The field is copied out, the box takes the
    // copy, and the value is read last; reading it earlier would give the text from before the
    // handover.
    if (m_pEditBox && m_pEditBox->IsActive() && !m_pEditBox->IsEditEnded()) {
        CCustomControl::CopyAndEraseTextFieldInMainThread();
        m_pEditBox->TakeHandedBackText();
        m_inputText = m_pEditBox->GetValue();
        m_pEditBox->SetValue("");
    }
    // Works on m_inputText in place, so it must precede the send. Without a panel the text goes
    // out unconverted.
    if (DlgChatControl* panel = BarChatPanel())
        panel->ReplaceExpressionToCode(m_inputText);
    SendChatMsgToServer(m_inputText.c_str());
    m_inputText.clear();
    if (DlgChatControl* panel = BarChatPanel())
        panel->SetSwfInputText("");
}

void DlgChatText::EndInput(bool send)
{
    if (!send)
        m_inputText.clear();
    // Ending input also closes the native field (a modal box takes the screen).
    if (IsEditInputActive())
        ActiveEditInput(false);
    SendChatMsgToServer(m_inputText.c_str());
}

// Opening seeds the box with m_inputText and blanks the panel's line; a second opening is ignored,
// so it cannot overwrite what is being typed. Closing throws the box's text away, so a caller that
// wants it has to take it first.
void DlgChatText::ActiveEditInput(bool on)
{
    if (!m_pEditBox)
        return;
    if (on) {
        if (m_bEditActive)
            return;
        m_bEditActive = true;
        m_pEditBox->SetValue(m_inputText.c_str());
        m_pEditBox->SetActive(true);
        if (DlgChatControl* panel = BarChatPanel())
            panel->SetSwfInputText("");
        return;
    }
    m_pEditBox->SetValue("");
    m_pEditBox->SetActive(false);
    m_bEditActive = false;
}

bool DlgChatText::IsEditInputActive() const
{
    return m_pEditBox && m_pEditBox->IsActive();
}

// Leaves the box open, unlike HandleEditSpeakReturn, which takes the text and closes it. Clearing
// the ended flag first keeps Update from handling the same edit again.
void DlgChatText::TakeNativeText()
{
    if (!m_pEditBox)
        return;
    m_pEditBox->ClearEditEnded();
    CCustomControl::CopyAndEraseTextFieldInMainThread();
    m_pEditBox->TakeHandedBackText();
    m_inputText = m_pEditBox->GetValue();
    if (DlgChatControl* panel = BarChatPanel())
        panel->SetSwfInputText(m_inputText.c_str());
}

void DlgChatText::ShowTypedText()
{
    std::string typed;
    // TakeTypedText stands last in the condition so that it is not called on an inactive box.
    // m_inputText is left alone here and changes when the text is taken back.
    if (!m_bEditActive || !m_pEditBox || !m_pEditBox->IsActive() || !m_pEditBox->TakeTypedText(typed))
        return;
    if (DlgChatControl* panel = BarChatPanel())
        panel->SetSwfInputText(typed.c_str());
}

// Called from Update when the box reports an ended edit. The text stays in m_inputText and in the
// panel's line, ready for a later send, and a height of 0 tells the panel that the keyboard is
// gone.
void DlgChatText::HandleEditSpeakReturn()
{
    if (!m_pEditBox || !m_pEditBox->IsActive())
        return;
    m_pEditBox->ClearEditEnded();
    m_pEditBox->TakeHandedBackText();
    m_inputText = m_pEditBox->GetValue();
    m_pEditBox->SetValue("");
    m_pEditBox->SetActive(false);
    m_bEditActive = false;
    if (DlgChatControl* panel = BarChatPanel()) {
        panel->SetSwfInputText(m_inputText.c_str());
        panel->OnKeyboardHeightChange(0);
    }
}

// The height is ignored: the box goes to wherever the input line clip is now, so the clip has to
// be moved before this call.
void DlgChatText::OnKeyboardHeightChange(int)
{
    PlaceEditBox(false);
}

void DlgChatText::AddExpressionToChatMsg(const char* code)
{
    if (code)
        m_inputText += code;
}

// With set false the stored line is forgotten. With set true, a null text recalls the line stored
// earlier. An open field takes it just when empty, so a draft is not lost, while with the field
// closed it replaces m_inputText.
void DlgChatText::SetLastMsg(const char* text, bool set)
{
    if (!set) {
        m_lastMsg.clear();
        return;
    }
    if (text) {
        m_lastMsg = text;
        if (DlgChatControl* panel = BarChatPanel())
            panel->ReplaceExpressionToName(m_lastMsg);
    }
    if (!m_pEditBox || m_lastMsg.empty())
        return;
    if (m_pEditBox->IsActive()) {
        CCustomControl::SetTextFieldIfEmptyInMainThread(m_lastMsg.c_str());
        return;
    }
    m_inputText = m_lastMsg;
    if (DlgChatControl* panel = BarChatPanel())
        panel->SetSwfInputText(m_inputText.c_str());
}

void DlgChatText::SetNewMsgText(const char* text)
{
    // The horn gives up its strip: a horn coming again starts it anew.
    m_hornText.clear();
    SetClipVisible(m_pHornGroup, false);
    SetClipVisible(m_pTextChatLine, true);
    if (m_pTextChatLine)
        RoradeVO::SetText(m_pTextChatLine, text ? text : "", true);
}

void DlgChatText::ShowHornTxt(const std::string& text, const _UserId&, const std::string& name)
{
    SetClipVisible(m_pTextChatLine, false);
    // The same horn arriving again returns here, so the running ticker goes on instead of jumping
    // back to its start.
    if (text == m_hornText)
        return;
    m_hornText = text;
    BarSetText(m_pHornName, name.c_str());
    if (m_pHornText)
        RoradeVO::SetText(m_pHornText, text.c_str(), true);
    m_hornTextWidth = (int)GetClipMember(m_pHornText, "textWidth");
    const float w = GetClipMember(m_pHornName, "textWidth");
    // The text starts where the name ends, and the mask shrinks by the name's width: a name at 10
    // and 80 wide puts the start at 90 and cuts a 300 mask to 220.
    m_hornStartX = m_hornNameX + (int)w;
    m_hornX = m_hornStartX;
    m_hornWaitMs = 0;
    SetClipMember(m_pHornText, "_x", (float)m_hornStartX);
    SetClipVisible(m_pHornGroup, !m_hornText.empty());
    if (fplayer::character* mask = BarUnder(m_pHornGroup, "mask_horn")) {
        SetClipMember(mask, "_width", m_hornMaskWidth - w);
        SetClipMember(mask, "_x", (float)m_hornStartX);
    }
}

void DlgChatText::UpdateHorn(int ms)
{
    // An empty m_hornText is the ticker's off switch, which is how SetNewMsgText stops it.
    if (m_hornText.empty())
        return;
    UpdateADPos(ms, m_hornStartX, m_hornRightX, m_hornTextWidth, m_hornWaitMs, m_hornX);
    SetClipMember(m_pHornText, "_x", (float)m_hornX);
}
