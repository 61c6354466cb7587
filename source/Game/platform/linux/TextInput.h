#pragma once
#include "Game/app/TextViewHost.h"

#include <functional>
#include <string>

class NativeTextView;

namespace platform {

// What the text view reads of the control being edited.
struct TextControl {
    int maxLength = 0; // 0 or less: no limit
    bool multiLine = false;
};

enum class TextChange { Allow, Refuse, EndByReturn };

// The text view's rule for a change of [start, start + length) to replacement. Deletions
// are always allowed; the width limit (Chinese characters count 2, others 1) is checked on
// the text the change would leave: a paste that fits is taken whole, one that does not is
// refused, since the box would cut whatever went beyond the limit when editing ends.
TextChange ShouldChangeText(const TextControl* control, const std::string& current, size_t start, size_t length,
                            const std::string& replacement);

// The GL view's share of text input over SDL text input: the six operations the text
// controls hand over (UI thread, through the dispatcher), and the native text view's
// delegate, which the SDL events drive. The typed text is appended at the view's end.
class TextInputView : public TextViewHost {
public:
    // Turns the platform's text input (the on-screen keyboard) on or off.
    std::function<void(bool)> setTextInputActive;
    // The keyboard's height changed (pixels; a desktop keyboard covers nothing, so 0 both when
    // editing begins and when it ends), as the platform's keyboard notifications report it.
    std::function<void(int)> keyboardHeightChanged;

    void createAndUpdateTextViewInMainThread() override;
    void activeTextViewInMainThread() override;
    void resignTextViewInMainThread() override;
    void copyAndEraseTextFieldInMainThread() override;
    void setTextFieldIfEmptyInMainThread() override;
    void setEditTextViewPositionInMainThread() override;

    // UI thread: the operations themselves.
    void createAndUpdateTextView();
    void activeTextView();
    void resignTextView();
    void copyAndEraseTextField();
    void setTextFieldIfEmpty();
    void setEditTextViewPosition();

    // The view being edited, or null.
    NativeTextView* CurTextView() const { return m_curTextView; }
    bool IsEditing() const;

    // SDL text input: the typed (or pasted) UTF-8 text.
    void OnTextInput(const char* utf8);
    // Backspace: removes the last character.
    void OnBackspace();
    // Return, or the Done button: ends editing of the control in the view's tag.
    bool endTextViewByPressReturn();
    void pressTextViewDoneButton();
    // Focus left the window: editing ends as with Return unless Return ended it.
    void LoseFocus();

private:
    void textViewDidBeginEditing();
    void textViewShouldEndEditing();
    void textViewDidEndEditing();
    bool Apply(size_t start, size_t length, const std::string& replacement);

    NativeTextView* m_curTextView = nullptr;
};

} // namespace platform
