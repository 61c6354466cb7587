/*
 * Turns a lost, refused or timed-out connection into a message box and acts on the player's
 * answer. An event sets the state, _InitText finds its text and box kind in a table and queues the
 * message, and CallbackInterrupt receives the answer and leads back to the start, to the login
 * screen or to the download page. m_lastState and m_bDeclined keep a repeated event from queuing
 * the same question twice; confirming resets m_lastState so that the state can be shown again.
 */
#include "Game/menu/InterruptMgr.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ShellServices.h"
#include "Game/game/Game.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "vkrn_client/ClientSettings.h"

#include <string>

int g_iOverTime = 30000;
bool g_bShowWelcome = false;

namespace {

// The labelled kind is queued as a filled-in item with its own button label; the other two use the
// plain ShowMsg call and differ only in the button code, 10 or 30.
enum InterruptBoxKind { INTERRUPT_BOX_LABELLED, INTERRUPT_BOX_CONFIRM, INTERRUPT_BOX_TWO_BUTTONS };

// What one state shows and what confirming it does. A state without a row has no text, and
// confirming it counts as neither full nor login.
struct InterruptRow {
    int state;
    int text;
    InterruptBoxKind box;
    // Confirming returns to the start with everything reset (else only the lobby's screens).
    bool full;
    // Confirming leads to the login screen.
    bool login;
};

// State 30's text is chosen by its reason; the row gives the fallback.
constexpr InterruptRow kInterruptRows[] = {
    {1, 200, INTERRUPT_BOX_LABELLED, true, false},    {2, 190, INTERRUPT_BOX_LABELLED, true, false},
    {3, 191, INTERRUPT_BOX_LABELLED, true, false},    {4, 192, INTERRUPT_BOX_LABELLED, true, false},
    {5, 189, INTERRUPT_BOX_LABELLED, true, false},    {6, 206, INTERRUPT_BOX_LABELLED, true, false},
    {11, 198, INTERRUPT_BOX_CONFIRM, true, true},     {12, 199, INTERRUPT_BOX_CONFIRM, true, true},
    {13, 196, INTERRUPT_BOX_CONFIRM, false, false},   {14, 1020, INTERRUPT_BOX_TWO_BUTTONS, false, false},
    {15, 194, INTERRUPT_BOX_LABELLED, false, false},  {16, 201, INTERRUPT_BOX_CONFIRM, true, true},
    {18, 195, INTERRUPT_BOX_CONFIRM, true, true},     {20, 193, INTERRUPT_BOX_LABELLED, true, false},
    {21, 327, INTERRUPT_BOX_LABELLED, true, false},   {22, 328, INTERRUPT_BOX_CONFIRM, false, false},
    {23, 474, INTERRUPT_BOX_CONFIRM, false, false},   {24, 370, INTERRUPT_BOX_CONFIRM, false, false},
    {25, 321, INTERRUPT_BOX_CONFIRM, false, false},   {26, 876, INTERRUPT_BOX_CONFIRM, false, false},
    {27, 314, INTERRUPT_BOX_LABELLED, false, false},  {28, 754, INTERRUPT_BOX_CONFIRM, false, false},
    {29, 755, INTERRUPT_BOX_CONFIRM, false, false},   {30, 934, INTERRUPT_BOX_CONFIRM, false, false},
    {31, 2053, INTERRUPT_BOX_CONFIRM, false, false},
};

// Texts of state 30 by the reason a game cannot be joined; other reasons show the row's text.
constexpr int kJoinGameReasonTexts[] = {890, 889, 933, 945, 934, 1463, 1446, 2073};

// Gives null for a state without a row, so callers have to test the result.
const InterruptRow* InterruptRowOf(int state)
{
    for (const InterruptRow& row : kInterruptRows)
        if (row.state == state)
            return &row;
    return nullptr;
}

// Null while there is no CGM or its slot holds no message box; _InitText then queues nothing.
DlgMsgBox* InterruptMessageBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

void StopLobbyConnection()
{
    if (g_bStartGameOverTimerCount)
        g_bStartGameOverTimerCount = false;
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->CancelAll();
}

void QueueInterruptMessage(DlgMsgBox& box, InterruptBoxKind kind, const std::string& text, CallbackFuncBase* callback)
{
    if (kind != INTERRUPT_BOX_LABELLED) {
        const int buttons = kind == INTERRUPT_BOX_TWO_BUTTONS ? 30 : 10;
        box.ShowMsg(text.c_str(), callback, buttons, 2, 1, false, false, true, false, false, "", "", false, false);
        return;
    }
    // The confirm button gets its own label, text 202, which is why this kind fills an item
    // instead of using the call above.
    DlgMsgBox::tag_MsgItem item;
    item.text = text;
    item.yesLabel = CStringManager::GetString(202);
    item.customLabels = 1;
    item.callback = callback;
    item.buttons = 10;
    item.textAlign = 2;
    item.style = 9;
    item.textFlag = 0;
    item.modal = 1;
    box.ShowMsg(item, false);
}

void OpenDownloadPage()
{
    const std::string query = "_iap_pay_channel=" + _iap_pay_channel;
    const std::string url = WebViewDelegate::GetUrl("api/download.php", query.c_str());
    if (!LoadUrlInWebView(url))
        LOG_W("no web view for the download page %s", url.c_str());
}

} // namespace

int InterruptMgr::TextOf(int state) const
{
    // The range test keeps an unexpected reason from reading outside the array: reason 0 gives 890
    // and 7 gives 2073, while -1 or 8 falls through to the row's 934. A result of 0 means that the
    // state has no text.
    if (state == 30 && m_joinGameReason >= 0 &&
        m_joinGameReason < static_cast<int>(std::size(kJoinGameReasonTexts)))
        return kJoinGameReasonTexts[m_joinGameReason];
    const InterruptRow* row = InterruptRowOf(state);
    return row ? row->text : 0;
}

void InterruptMgr::LoginOverTime(void*)
{
    // The client is stopped before state 1 is raised, so the attempt that ran out of time does not
    // go on behind the box.
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.Stop();
    Raise(1);
}

void InterruptMgr::ConnectLost()
{
    // The state must be set before _InitText, which reads it for the text and the kind of box.
    m_state = 6;
    StopLobbyConnection();
    _InitText();
}

void InterruptMgr::LoginAtOtherPlace()
{
    m_state = 18;
    StopLobbyConnection();
    _InitText();
}

void InterruptMgr::CanNotJoinGame(int reason)
{
    // Stored before state 30 is raised, because TextOf picks the text by this reason.
    m_joinGameReason = reason;
    Raise(30);
}

bool InterruptMgr::IsUp(DlgMsgBox* box)
{
    // True means that no new box is needed or possible: there is none to use, the player has
    // already declined, or the state has no text.
    if (!box || m_bDeclined || !TextOf(m_state))
        return true;
    // The message is recognised by the owner of its callback, not by its text, so a message of
    // this manager for an earlier state counts as well.
    for (const DlgMsgBox::tag_MsgItem& item : box->GetQueue())
        if (item.callback && item.callback->GetCallbackClass() == this)
            return true;
    return false;
}

void InterruptMgr::_InitText()
{
    DlgMsgBox* box = InterruptMessageBox();
    // A changed state always passes. The same state passes only if its message has left the queue
    // without being declined.
    if (m_lastState == m_state && IsUp(box))
        return;
    m_lastState = m_state;
    const int textId = TextOf(m_state);
    const std::string text = textId ? CStringManager::GetString(textId) : "";
    LOG_N("interruption %d: text %d", m_state, textId);
    if (box) {
        // A new message is a new question, so an earlier refusal no longer counts.
        m_bDeclined = false;
        // A state without text gets no callback, so its box cannot lead to CallbackInterrupt.
        CallbackFuncBase* callback =
            textId ? new CallbackFuncMember<InterruptMgr>(&InterruptMgr::CallbackInterrupt, this) : nullptr;
        const InterruptRow* row = InterruptRowOf(m_state);
        QueueInterruptMessage(*box, row ? row->box : INTERRUPT_BOX_LABELLED, text, callback);
    }
    // A tuition that is showing is ended even when there was no message box to use.
    if (TuitionMgr* tuition = TuitionMgr::s_instance.get(); tuition && tuition->IsShow())
        tuition->Finish(false);
}

void InterruptMgr::CallbackInterrupt(void* answer)
{
    // A missing answer counts as a refusal. m_lastState is kept, so IsUp holds back the same state
    // until another one has been shown.
    if (!answer || *static_cast<int*>(answer) != ANSWER_CONFIRM) {
        m_bDeclined = true;
        return;
    }
    if (m_state == 13 || m_state == 14) {
        // These two states open the download page and do not return to the start. State 13 also
        // queues its box again at once: with m_lastState at -1, _InitText takes it for a new
        // state. State 14 returns only when it is raised again.
        m_lastState = -1;
        if (m_state == 13)
            _InitText();
        OpenDownloadPage();
        return;
    }
    const InterruptRow* row = InterruptRowOf(m_state);
    const bool full = row && row->full;
    if (m_state == 6)
        g_bShowWelcome = false;
    // Written before BackToGameStart, so code called from there already sees the new value.
    g_bShowLogin = row && row->login;
    if (Game* game = Game::getInstance())
        game->BackToGameStart(full);
    if (g_bShowLogin) {
        g_bConnecting = false;
        g_bHasCheckNetwork = false;
    } else if (LGM* lgm = LGM::s_instance.get()) {
        if (auto* login = dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN))) {
            // State 15 is not full: g_bConnecting becomes true and g_bHasCheckNetwork keeps its
            // value. State 1 is full: both end up false. The login dialog is shown in either case.
            g_bConnecting = !full;
            login->Show(true);
            if (!g_bConnecting)
                g_bHasCheckNetwork = false;
        }
    }
    // With -1 the next event skips the IsUp test, so even the same state queues a fresh box.
    m_lastState = -1;
}

void InterruptMgr::SetOverTimeUIWait(int waitId, bool withCover)
{
    fplayer::character* anchor = nullptr;
    // The anchor stays null if no cover is asked for or the store cover does not exist; the wait
    // is started all the same.
    if (CGM* cgm = withCover ? CGM::s_instance.get() : nullptr)
        if (DlgBase* cover = cgm->GetDlg(CGM::DLG_STORE_COVER))
            anchor = cover->GetDlgCharacter();
    // If g_iOverTime runs out, LoginOverTime stops the client and raises state 1.
    UIWaitMgr::instance()->StartWait(waitId, static_cast<uint64_t>(g_iOverTime), "", anchor, nullptr,
                                     new CallbackFuncMember<InterruptMgr>(&InterruptMgr::LoginOverTime, this), nullptr,
                                     true);
}
