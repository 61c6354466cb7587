/*
 * Runs the game thread's side of the native text input. Requests go through SendForActive to the
 * GL view, which works on the text view for the control in s_activeControl. Text comes back
 * through a slot guarded by a mutex and reaches the control's value through SetValue, on the next
 * request, GetValue or IsEditEnded. A control must therefore be made active before the other
 * requests have any effect.
 */
#include "Game/menu/CustomControl.h"

#include "Game/app/TextViewHost.h"
#include "Game/app/UiDispatcher.h"
#include "Game/menu/NativeTextView.h"
#include "base/utils/StringUtils.h"

#include <cstring>

std::atomic<CCustomControl*> CCustomControl::s_activeControl{nullptr};
std::atomic<bool> CCustomControl::s_bCreateControl{false};
std::atomic<bool> CCustomControl::s_bIsEditMode{false};
std::string CCustomControl::s_textValueTmp;
std::atomic<bool> g_pressedReturn{false};

namespace {
// The active control when there is one; the hand-back is taken in after the hand-over.
template <class Send>
void SendForActive(bool needActive, Send send)
{
    // Read once, so the checks and the final take-over work on the same control even if the static
    // changes meanwhile.
    CCustomControl* control = CCustomControl::s_activeControl;
    if (!control || (needActive && !control->IsActive()))
        return;
    if (TextViewHost* host = g_sharedInstanceUIView)
        send(host);
    control->TakeHandedBackText();
}
} // namespace

CCustomControl::CCustomControl(Type type, int x, int y, int w, int h, bool secure, bool numeric, bool doneButton)
    : m_type(type), m_x(x), m_y(y), m_w(w), m_h(h), m_bSecure(secure), m_bNumeric(numeric), m_bDoneButton(doneButton)
{
    // The exchange returns the old value, so just the first control constructed requests the
    // shared view.
    if (!s_bCreateControl.exchange(true))
        RegisterControlInMainThread();
}

CCustomControl::~CCustomControl()
{
    // A failed compare-exchange overwrites its first argument, hence the local copy. Another
    // control that is active stays so.
    CCustomControl* self = this;
    s_activeControl.compare_exchange_strong(self, nullptr);
    // The view may still be editing for this control: it lets go of it before it dies.
    if (s_bCreateControl && g_sharedInstanceUIView)
        UiDispatcher::Instance().RunAndWait([this] { ForgetControl(this); });
}

void CCustomControl::Relocate(int x, int y, int w, int h, bool secure)
{
    m_x = x;
    m_y = y;
    m_w = w;
    m_h = h;
    m_bSecure = secure;
}

void CCustomControl::SetPos(int x, int y)
{
    m_x = x;
    m_y = y;
    SetEditTextViewPositionInMainThread();
}

void CCustomControl::SetActive(bool on)
{
    if (on) {
        m_bActive = true;
        // Must be set before the request below, which does nothing while there is no active
        // control.
        s_activeControl = this;
        m_bEditEnded = false;
        BecomeFirstResponderInMainThread();
        return;
    }
    m_bActive = false;
    if (s_activeControl) {
        // The request needs s_activeControl, so that is cleared afterwards. It does not ask for
        // IsActive, which is already false here.
        ResignFirstResponderInMainThread();
        s_activeControl = nullptr;
    }
}

bool CCustomControl::IsEditEnded()
{
    if (!m_bEditEnded)
        return false;
    // The text is taken in first, so a caller that sees true reads the final value. The flag stays
    // up until ClearEditEnded or the next SetActive(true).
    TakeHandedBackText();
    return true;
}

void CCustomControl::HandBackText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_handMutex);
    m_handedBack.assign(text, 0, Utf8FitLength(text.c_str(), CCustomEditBox::kMaxValue));
    m_hasHandedBack = true;
}

void CCustomControl::TakeHandedBackText()
{
    if (!m_hasHandedBack)
        return;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(m_handMutex);
        // Checked again under the lock, since the first test was made without it and the text may
        // have been dropped in between.
        if (!m_hasHandedBack)
            return;
        text.swap(m_handedBack);
        m_hasHandedBack = false;
    }
    // SetValue discards waiting text. While this flag is up it does not, so a newer text handed
    // back after the lock was released survives.
    m_takingHandedBack = true;
    SetValue(text.c_str());
    m_takingHandedBack = false;
}

void CCustomControl::ShowTypedText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_handMutex);
    // Only the latest text is kept; one not yet fetched is overwritten.
    m_typed = text;
    m_typedChanged = true;
}

bool CCustomControl::TakeTypedText(std::string& out)
{
    if (!m_typedChanged)
        return false;
    std::lock_guard<std::mutex> lock(m_handMutex);
    out = m_typed;
    m_typedChanged = false;
    return true;
}

void CCustomControl::DiscardHandedBackText()
{
    if (m_takingHandedBack)
        return;
    std::lock_guard<std::mutex> lock(m_handMutex);
    m_handedBack.clear();
    m_hasHandedBack = false;
}

void CCustomControl::RegisterControlInMainThread()
{
    if (TextViewHost* host = g_sharedInstanceUIView)
        host->createAndUpdateTextViewInMainThread();
}

void CCustomControl::BecomeFirstResponderInMainThread()
{
    SendForActive(false, [](TextViewHost* host) { host->activeTextViewInMainThread(); });
}

void CCustomControl::ResignFirstResponderInMainThread()
{
    SendForActive(false, [](TextViewHost* host) { host->resignTextViewInMainThread(); });
}

void CCustomControl::CopyAndEraseTextFieldInMainThread()
{
    SendForActive(true, [](TextViewHost* host) { host->copyAndEraseTextFieldInMainThread(); });
}

void CCustomControl::SetEditTextViewPositionInMainThread()
{
    SendForActive(true, [](TextViewHost* host) { host->setEditTextViewPositionInMainThread(); });
}

void CCustomControl::SetTextFieldIfEmptyInMainThread(const char* text)
{
    // Written without a lock, which relies on the hand-over being synchronous: the UI thread reads
    // it while this thread waits.
    s_textValueTmp = text ? text : "";
    SendForActive(true, [](TextViewHost* host) { host->setTextFieldIfEmptyInMainThread(); });
}

CCustomEditBox::CCustomEditBox(int x, int y, int w, int h, bool secure, bool numeric, bool doneButton)
    : CCustomControl(TYPE_EDITBOX, x, y, w, h, secure, numeric, doneButton)
{
}

void CCustomEditBox::SetValue(const char* text)
{
    DiscardHandedBackText();
    // Zeroing the whole buffer also supplies the terminator, as at most 4,095 of its 8,194 bytes
    // are copied. A null text leaves the value empty.
    std::memset(m_value, 0, sizeof(m_value));
    if (!text)
        return;
    std::memcpy(m_value, text, Utf8FitLength(text, kMaxValue));
    if (m_maxLen >= 1)
        limitStringCN2EU1_utf8(m_value, m_maxLen);
}

const char* CCustomEditBox::GetValue()
{
    // Picks up an ended edit first. The returned pointer is to the control's own buffer, so the
    // next SetValue changes what it shows.
    TakeHandedBackText();
    return m_value;
}
