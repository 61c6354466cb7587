#include "Game/platform/linux/TextInput.h"

#include "Game/app/Application.h"
#include "base/utils/StringUtils.h"

namespace platform {

TextChange ShouldChangeText(const TextControl* control, const std::string& current, size_t start, size_t length,
                            const std::string& replacement)
{
    if (!control)
        return TextChange::Allow;
    if (!control->multiLine && replacement == "\n" && length == 0)
        return TextChange::EndByReturn;
    if (control->maxLength <= 0 || replacement.empty())
        return TextChange::Allow;
    if (start > current.size())
        start = current.size();
    if (length > current.size() - start)
        length = current.size() - start;
    std::string after = current;
    after.replace(start, length, replacement);
    return countStringCN2EU1_utf8(after.c_str()) > control->maxLength ? TextChange::Refuse : TextChange::Allow;
}

void TextInputView::BeginEditing(TextControl* control, const std::string& text)
{
    m_control = control;
    m_text = text;
    m_editing = true;
    m_pressedReturn = false;
    if (setTextInputActive)
        setTextInputActive(true);
}

bool TextInputView::Apply(size_t start, size_t length, const std::string& replacement)
{
    switch (ShouldChangeText(m_control, m_text, start, length, replacement)) {
    case TextChange::Allow:
        m_text.replace(start, length, replacement);
        return true;
    case TextChange::EndByReturn:
        EndByPressReturn();
        return false;
    case TextChange::Refuse:
        break;
    }
    return false;
}

void TextInputView::OnTextInput(const char* utf8)
{
    if (!m_editing || !utf8 || !*utf8)
        return;
    Apply(m_text.size(), 0, utf8);
}

void TextInputView::OnBackspace()
{
    if (!m_editing || m_text.empty())
        return;
    size_t start = m_text.size() - 1;
    while (start > 0 && ((unsigned char)m_text[start] & 0xC0) == 0x80)
        --start;
    Apply(start, m_text.size() - start, std::string());
}

void TextInputView::EndByPressReturn()
{
    m_pressedReturn = true;
    if (m_control) {
        m_control->editingFinished = true;
        m_control = nullptr;
        // The touch pad is reset: its reset ends in the application's recovery flag.
        g_recoverFromInterrupt = true;
    }
    if (m_editing && setTextInputActive)
        setTextInputActive(false);
    m_editing = false;
}

void TextInputView::ShouldEndEditing()
{
    if (m_control && !m_pressedReturn)
        EndByPressReturn();
}

} // namespace platform
