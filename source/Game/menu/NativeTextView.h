#pragma once
// The one native text view that every input box of the menus edits in, and its Done
// button. They live on the UI thread only: the text controls configure them there through
// the GL view's hand-overs, and the platform feeds the view the typed text. Once made they
// stay for the rest of the run and are only hidden and shown.
#include <functional>
#include <string>

class CCustomControl;

class NativeTextView {
public:
    // Frame in view units (screen pixels / Screen_Scale): size and centre.
    int width = 0;
    int height = 0;
    int centreX = 0;
    int centreY = 0;
    std::string text;
    // 0 black, 1 white.
    int textColour = 0;
    float fontSize = 14;
    bool secure = false;
    // 0 default, 1 ASCII, 2 numbers and punctuation.
    int keyboardType = 1;
    bool hidden = true;
    // The control being edited.
    CCustomControl* tag = nullptr;

    // The view's delegate (the GL view): editing began; editing is about to end (focus
    // goes); editing ended. Unset ones do nothing.
    std::function<void()> didBeginEditing;
    std::function<void()> shouldEndEditing;
    std::function<void()> didEndEditing;

    bool IsFirstResponder() const { return m_firstResponder; }
    // Takes the keyboard; the delegate hears that editing began.
    void BecomeFirstResponder();
    // Gives the keyboard up; the delegate is asked first, as on any loss of focus.
    void ResignFirstResponder();

private:
    bool m_firstResponder = false;
};

class NativeButton {
public:
    std::string title;
    int width = 0;
    int height = 0;
    int centreX = 0;
    int centreY = 0;
    bool hidden = true;
    // Touch-up-inside.
    std::function<void()> onPress;

    void Press()
    {
        if (!hidden && onPress)
            onPress();
    }
};

// UI thread only; null until the first text control asks for them.
extern NativeTextView* g_textView;
extern NativeButton* g_buttonDone;

// UI thread: makes the view or the button (each once).
NativeTextView* CreateNativeTextView();
NativeButton* CreateNativeButton();
// UI thread, at shutdown (and between tests): both go, and the next text control made asks for
// them again.
void ReleaseNativeTextView();
