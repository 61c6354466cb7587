/*
 * Makes and releases the one text view and its button, and tracks whether the view has the focus.
 * The file-local unique_ptrs own both objects, while the global pointers only refer to them and
 * are set and cleared together with them.
 */
#include "Game/menu/NativeTextView.h"

#include "Game/menu/CustomControl.h"

#include <memory>

NativeTextView* g_textView = nullptr;
NativeButton* g_buttonDone = nullptr;

namespace {
std::unique_ptr<NativeTextView> s_textView;
std::unique_ptr<NativeButton> s_buttonDone;
} // namespace

void NativeTextView::BecomeFirstResponder()
{
    if (m_firstResponder)
        return;
    // Set before the callback, so a delegate that asks IsFirstResponder already gets true, and a
    // nested call returns at once.
    m_firstResponder = true;
    if (didBeginEditing)
        didBeginEditing();
}

void NativeTextView::ResignFirstResponder()
{
    if (!m_firstResponder)
        return;
    // Cleared first: the delegate may end editing itself, which resigns again.
    m_firstResponder = false;
    if (shouldEndEditing)
        shouldEndEditing();
    if (didEndEditing)
        didEndEditing();
}

NativeTextView* CreateNativeTextView()
{
    if (!s_textView) {
        s_textView = std::make_unique<NativeTextView>();
        g_textView = s_textView.get();
    }
    return g_textView;
}

NativeButton* CreateNativeButton()
{
    if (!s_buttonDone) {
        s_buttonDone = std::make_unique<NativeButton>();
        g_buttonDone = s_buttonDone.get();
    }
    return g_buttonDone;
}

void ReleaseNativeTextView()
{
    // The next client's first text control asks for a view again.
    CCustomControl::s_bCreateControl = false;
    // The global pointers are cleared before the objects are destroyed, so they do not point at a
    // dead view or button.
    g_textView = nullptr;
    g_buttonDone = nullptr;
    s_textView.reset();
    s_buttonDone.reset();
}
