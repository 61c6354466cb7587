#pragma once
// The GL view's share of native text input: the messages the text controls send it. Each
// runs the view's operation on the UI thread (at once when called there) and waits for it.
#include <atomic>

class TextViewHost {
public:
    virtual ~TextViewHost() = default;
    // Makes the text view and the Done button (once).
    virtual void createAndUpdateTextViewInMainThread() = 0;
    // Shows the view over the active control and gives it the keyboard.
    virtual void activeTextViewInMainThread() = 0;
    // Hides the view; its text goes to the active control.
    virtual void resignTextViewInMainThread() = 0;
    virtual void copyAndEraseTextFieldInMainThread() = 0;
    virtual void setTextFieldIfEmptyInMainThread() = 0;
    virtual void setEditTextViewPositionInMainThread() = 0;
};

// The platform's GL view, set while it exists; the messages go nowhere without one.
extern std::atomic<TextViewHost*> g_sharedInstanceUIView;
