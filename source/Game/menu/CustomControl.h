#pragma once
// Input boxes of the menus. A Flash movie has no usable text input, so one native text
// view is laid over the movie where the active box is drawn. The game thread owns the
// controls; everything on the text view runs on the UI thread, handed over synchronously
// through the GL view (g_sharedInstanceUIView). Text the UI thread stores on its own (the
// player ended editing) is handed back and taken in on the game thread.
#include <atomic>
#include <mutex>
#include <string>

class CCustomControl {
public:
    enum Type { TYPE_EDITBOX = 0 };

    CCustomControl(Type type, int x, int y, int w, int h, bool secure, bool numeric, bool doneButton);
    // Destroying the active control (or the one being edited) hides the view and
    // forgets the control, so no pointer to it survives.
    virtual ~CCustomControl();
    CCustomControl(const CCustomControl&) = delete;
    CCustomControl& operator=(const CCustomControl&) = delete;

    virtual void OnKeyboardHeightChange(int) {}
    virtual void SetValue(const char*) {}
    virtual const char* GetValue() { return ""; }

    // Game thread.
    void Relocate(int x, int y, int w, int h, bool secure);
    void SetPos(int x, int y);
    bool IsActive() const { return m_bActive; }
    void SetActive(bool on);
    // Editing ended through Return, the Done button or loss of focus since SetActive(true).
    bool IsEditEnded();
    void SetMaxLen(int maxLen) { m_maxLen = maxLen; }
    void SetTextColour(int colour) { m_textColour = colour; }
    void SetMultiLine(bool on) { m_bMultiLine = on; }

    static void CopyAndEraseTextFieldInMainThread();
    static void SetEditTextViewPositionInMainThread();
    static void SetTextFieldIfEmptyInMainThread(const char* text);
    static void BecomeFirstResponderInMainThread();
    static void ResignFirstResponderInMainThread();
    static void RegisterControlInMainThread();

    // UI thread (the GL view's operations run these).
    static void RegisterControl();
    static void BecomeFirstResponder();
    static void ResignFirstResponder();
    static void CopyAndEraseTextField();
    static void SetTextFieldIfEmpty();
    static void SetEditTextViewPosition();
    static void SetEditTextViewPositionKernel();
    // The view lets go of a control that is going away.
    static void ForgetControl(CCustomControl* control);

    // UI thread: the view's text, stored for the game thread to take in.
    void HandBackText(const std::string& text);
    // Game thread: a handed-back text goes through SetValue.
    void TakeHandedBackText();
    // UI thread: the text the view holds while it is edited. A desktop has no system text view
    // drawn over the GL picture, so the owner shows this text in its own field.
    void ShowTypedText(const std::string& text);
    // Game thread: that text, when it changed since the last call.
    bool TakeTypedText(std::string& out);
    void SetEditEnded() { m_bEditEnded = true; }
    // The ended edit has been taken over.
    void ClearEditEnded() { m_bEditEnded = false; }
    int GetMaxLen() const { return m_maxLen; }
    bool IsMultiLine() const { return m_bMultiLine; }
    bool HasDoneButton() const { return m_bDoneButton; }
    // The input box's lower edge in screen pixels.
    int GetBottom() const { return m_y + m_h; }

    static CCustomControl* GetActiveControl() { return s_activeControl; }

    static std::atomic<CCustomControl*> s_activeControl;
    // The text view has been requested.
    static std::atomic<bool> s_bCreateControl;
    // The text view has the keyboard.
    static std::atomic<bool> s_bIsEditMode;
    // The text for SetTextFieldIfEmpty, read on the UI thread during the hand-over.
    static std::string s_textValueTmp;

protected:
    // A value set by the game replaces a handed-back text not yet taken in.
    void DiscardHandedBackText();

    Type m_type;
    int m_x;
    int m_y;
    int m_w;
    int m_h;
    // Display width limit (CJK characters count 2), 0 for none; the UI thread reads it while typing.
    std::atomic<int> m_maxLen{0};
    bool m_bActive = false;
    bool m_bSecure;
    bool m_bNumeric;
    std::atomic<bool> m_bEditEnded{false};
    std::atomic<bool> m_bMultiLine{false};
    std::atomic<bool> m_bDoneButton;
    // 0 black, 1 white, other values leave the view's colour.
    int m_textColour = 0;

private:
    std::mutex m_handMutex;
    std::string m_handedBack;
    std::atomic<bool> m_hasHandedBack{false};
    std::string m_typed;
    std::atomic<bool> m_typedChanged{false};
    // A handed-back text is going through SetValue (which otherwise drops an older one).
    bool m_takingHandedBack = false;
};

class CCustomEditBox : public CCustomControl {
public:
    static constexpr size_t kMaxValue = 4095;

    CCustomEditBox(int x, int y, int w, int h, bool secure, bool numeric, bool doneButton);

    // Keeps at most 4,095 bytes, cut at a character boundary, then the display width limit.
    void SetValue(const char* text) override;
    const char* GetValue() override;

private:
    char m_value[8194] = {};
};

// Editing is being ended through Return, the Done button or a resign.
extern std::atomic<bool> g_pressedReturn;
