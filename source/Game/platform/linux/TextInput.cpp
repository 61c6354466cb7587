/*
 * Carries text editing between SDL's events and the text controls. The calls ending in
 * InMainThread run their plain counterparts through UiDispatcher's RunAndWait, and those hand on
 * to CCustomControl. createAndUpdateTextView hooks this object into the shared g_textView and
 * g_buttonDone, so it has to run before the editing handlers here can be reached. m_curTextView is
 * set when editing begins; typed text and Backspace are dropped unless it is set and first
 * responder, and otherwise both go through Apply.
 */
#include "Game/platform/linux/TextInput.h"

#include "Game/app/UiDispatcher.h"
#include "Game/engine/CTouchPad.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/NativeTextView.h"
#include "base/utils/StringUtils.h"

namespace platform {

TextChange ShouldChangeText(const TextControl* control, const std::string& current, size_t start, size_t length,
                            const std::string& replacement)
{
    if (!control)
        return TextChange::Allow;
    // Tested before the limit, so Return still ends editing in a box that is already full.
    if (!control->multiLine && replacement == "\n" && length == 0)
        return TextChange::EndByReturn;
    // A deletion passes before any width is counted, so text already over the limit can still be
    // shortened.
    if (control->maxLength <= 0 || replacement.empty())
        return TextChange::Allow;
    // start is clamped first: std::string::replace throws for a start past the end, and the
    // subtraction below would wrap around. With 5 bytes of text, start 9 and length 4 become 5 and
    // 0, an append.
    if (start > current.size())
        start = current.size();
    if (length > current.size() - start)
        length = current.size() - start;
    std::string after = current;
    after.replace(start, length, replacement);
    // With maxLength 6, two Chinese characters (width 4) plus "ab" make 6 and are allowed; plus
    // "abc" they make 7 and are refused.
    return countStringCN2EU1_utf8(after.c_str()) > control->maxLength ? TextChange::Refuse : TextChange::Allow;
}

void TextInputView::createAndUpdateTextViewInMainThread()
{
    UiDispatcher::Instance().RunAndWait([this] { createAndUpdateTextView(); });
}

void TextInputView::activeTextViewInMainThread()
{
    UiDispatcher::Instance().RunAndWait([this] { activeTextView(); });
}

void TextInputView::resignTextViewInMainThread()
{
    UiDispatcher::Instance().RunAndWait([this] { resignTextView(); });
}

void TextInputView::copyAndEraseTextFieldInMainThread()
{
    UiDispatcher::Instance().RunAndWait([this] { copyAndEraseTextField(); });
}

void TextInputView::setTextFieldIfEmptyInMainThread()
{
    UiDispatcher::Instance().RunAndWait([this] { setTextFieldIfEmpty(); });
}

void TextInputView::setEditTextViewPositionInMainThread()
{
    UiDispatcher::Instance().RunAndWait([this] { setEditTextViewPosition(); });
}

void TextInputView::createAndUpdateTextView()
{
    CCustomControl::RegisterControl();
    // The callbacks hold a bare pointer to this object, so it must outlive their use.
    g_textView->didBeginEditing = [this] { textViewDidBeginEditing(); };
    g_textView->shouldEndEditing = [this] { textViewShouldEndEditing(); };
    g_textView->didEndEditing = [this] { textViewDidEndEditing(); };
    g_buttonDone->onPress = [this] { pressTextViewDoneButton(); };
}

void TextInputView::activeTextView()
{
    CCustomControl::BecomeFirstResponder();
}

void TextInputView::resignTextView()
{
    CCustomControl::ResignFirstResponder();
}

void TextInputView::copyAndEraseTextField()
{
    CCustomControl::CopyAndEraseTextField();
}

void TextInputView::setTextFieldIfEmpty()
{
    CCustomControl::SetTextFieldIfEmpty();
}

void TextInputView::setEditTextViewPosition()
{
    CCustomControl::SetEditTextViewPosition();
}

bool TextInputView::IsEditing() const
{
    return m_curTextView && m_curTextView->IsFirstResponder();
}

void TextInputView::textViewDidBeginEditing()
{
    m_curTextView = g_textView;
    g_textView->hidden = false;
    if (g_textView->tag)
        g_textView->tag->ShowTypedText(g_textView->text);
    // Cleared for each new edit, or a Return that ended the last one would make
    // textViewShouldEndEditing skip its work in this one.
    g_pressedReturn = false;
    if (setTextInputActive)
        setTextInputActive(true);
    if (keyboardHeightChanged)
        keyboardHeightChanged(0);
}

void TextInputView::textViewShouldEndEditing()
{
    // The flag marks an end already under way through endTextViewByPressReturn, so that resigning
    // from there does not start it a second time.
    if (g_textView && g_textView->tag && !g_pressedReturn)
        endTextViewByPressReturn();
}

void TextInputView::textViewDidEndEditing()
{
    if (setTextInputActive)
        setTextInputActive(false);
    if (keyboardHeightChanged)
        keyboardHeightChanged(0);
}

bool TextInputView::endTextViewByPressReturn()
{
    // Set before resigning, because textViewShouldEndEditing reads it.
    g_pressedReturn = true;
    CCustomControl* control = g_textView ? g_textView->tag : nullptr;
    if (control) {
        CCustomControl::ResignFirstResponder();
        // After the text: the game thread reads the text once it sees the flag.
        control->SetEditEnded();
        m_curTextView = nullptr;
        CTouchPad::ResetForInterrupt();
    }
    return true;
}

void TextInputView::pressTextViewDoneButton()
{
    if (g_textView)
        endTextViewByPressReturn();
}

void TextInputView::LoseFocus()
{
    if (IsEditing())
        m_curTextView->ResignFirstResponder();
}

bool TextInputView::Apply(size_t start, size_t length, const std::string& replacement)
{
    // m_curTextView is not tested here; callers check IsEditing first.
    CCustomControl* control = m_curTextView->tag;
    TextControl rules;
    if (control) {
        rules.maxLength = control->GetMaxLen();
        rules.multiLine = control->IsMultiLine();
    }
    switch (ShouldChangeText(control ? &rules : nullptr, m_curTextView->text, start, length, replacement)) {
    case TextChange::Allow:
        m_curTextView->text.replace(start, length, replacement);
        if (control)
            control->ShowTypedText(m_curTextView->text);
        return true;
    case TextChange::EndByReturn:
        // This can set m_curTextView to null, so the view is not touched afterwards.
        endTextViewByPressReturn();
        return false;
    case TextChange::Refuse:
        break;
    }
    return false;
}

void TextInputView::OnTextInput(const char* utf8)
{
    if (!IsEditing() || !utf8 || !*utf8)
        return;
    Apply(m_curTextView->text.size(), 0, utf8);
}

void TextInputView::OnBackspace()
{
    if (!IsEditing() || m_curTextView->text.empty())
        return;
    const std::string& text = m_curTextView->text;
    size_t start = text.size() - 1;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the character's first byte. For 'a'
    // followed by E4 B8 AD, start goes 3, 2, 1 and stops at E4, so three bytes are removed.
    while (start > 0 && ((unsigned char)text[start] & 0xC0) == 0x80)
        --start;
    Apply(start, text.size() - start, std::string());
}

} // namespace platform
