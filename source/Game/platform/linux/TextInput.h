#pragma once
#include <functional>
#include <string>

namespace platform {

// What the text view reads of the menu framework's active text control, and sets.
struct TextControl {
    int maxLength = 0; // 0 or less: no limit
    bool multiLine = false;
    bool editingFinished = false;
};

enum class TextChange { Allow, Refuse, EndByReturn };

// The text view's rule for a change of [start, start + length) to replacement. Deletions
// are always allowed; the length limit (Chinese characters count 2, others 1) is checked
// on the text after the change, so no paste can go beyond it.
TextChange ShouldChangeText(const TextControl* control, const std::string& current, size_t start, size_t length,
                            const std::string& replacement);

// The one native text view, over SDL text input: the active control's text, edited at its
// end. Runs on the UI thread.
class TextInputView {
public:
    // Turns the platform's text input (the on-screen keyboard) on or off.
    std::function<void(bool)> setTextInputActive;

    // Editing begins for a control (clears the Return flag).
    void BeginEditing(TextControl* control, const std::string& text);
    bool IsEditing() const { return m_editing; }
    const std::string& Text() const { return m_text; }
    TextControl* Control() const { return m_control; }
    bool PressedReturn() const { return m_pressedReturn; }

    // SDL text input: the typed (or pasted) UTF-8 text, inserted at the end.
    void OnTextInput(const char* utf8);
    // Backspace: removes the last character.
    void OnBackspace();
    // Return, or the Done button.
    void EndByPressReturn();
    // Focus left the text view: editing ends as with Return unless Return ended it.
    void ShouldEndEditing();

private:
    bool Apply(size_t start, size_t length, const std::string& replacement);

    TextControl* m_control = nullptr;
    std::string m_text;
    bool m_editing = false;
    bool m_pressedReturn = false;
};

} // namespace platform
