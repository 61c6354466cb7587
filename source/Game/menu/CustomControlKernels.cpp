// The text controls' work on the native text view: UI thread only.
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/DeviceInfo.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/NativeTextView.h"
#include "Game/strings/StringManager.h"

namespace {
// Screen pixels to view units, rounded.
int ToView(float pixels)
{
    // Adding a half before the cut rounds positive values: 101 pixels at scale 2 give 50.5, then
    // 51.
    return (int)(pixels / Screen_Scale + 0.5f);
}

// The view's frame size in pixels: a default for the text view and the Done button.
int FrameWidth()
{
    // Grows with the screen height: 640 gives 115 and 1280 gives 230.
    return SCREEN_HEIGHT * 115 / 640;
}
int FrameHeight()
{
    return SCREEN_HEIGHT * 60 / 640;
}

// The active control when it is an edit box (and, when asked, active).
CCustomControl* EditedControl(bool needActive)
{
    // The type is not tested here; callers that need an edit box compare m_type themselves.
    CCustomControl* control = CCustomControl::s_activeControl;
    if (!control || !g_textView)
        return nullptr;
    if (needActive && !control->IsActive())
        return nullptr;
    return control;
}
} // namespace

void CCustomControl::RegisterControl()
{
    NativeTextView* view = CreateNativeTextView();
    view->width = FrameWidth();
    view->height = FrameHeight();
    view->centreX = view->width / 2;
    view->centreY = view->height / 2;
    view->textColour = 0;
    view->fontSize = IsDevice_iPad() ? 24.0f : 14.0f;
    view->keyboardType = 1;
    view->hidden = true;
    // The button is made once and kept if the view is registered again.
    if (!g_buttonDone) {
        NativeButton* done = CreateNativeButton();
        done->title = CStringManager::m_nLanguage == 8 ? "\xE5\xAE\x8C\xE6\x88\x90" : "Done";
        done->width = ToView((float)FrameWidth());
        done->height = ToView((float)FrameHeight());
        done->centreX = done->width / 2;
        done->centreY = done->height / 2;
        done->hidden = true;
    }
}

// The view is placed by its centre, not its corner. It is 12 pixels taller than the box and its
// centre sits 6 higher, so the extra height lies above and the lower edges meet. A box at y 300
// with height 40 gives height 52 and centre 314, which spans 288 to 340.
void CCustomControl::SetEditTextViewPositionKernel()
{
    CCustomControl* c = EditedControl(false);
    if (!c)
        return;
    g_textView->width = ToView((float)c->m_w);
    g_textView->height = ToView((float)(c->m_h + 12));
    g_textView->centreX = ToView((float)(c->m_x + c->m_w / 2));
    g_textView->centreY = ToView((float)(c->m_y + c->m_h / 2 - 6));
    if (c->m_bDoneButton && g_buttonDone) {
        // With the centre 0.6 button widths from the right edge, a gap of a tenth of the width
        // remains.
        g_buttonDone->centreX = ToView(SCREEN_WIDTH - 0.6f * FrameWidth());
        g_buttonDone->centreY = ToView((float)(c->m_y + c->m_h / 2));
    }
}

void CCustomControl::SetEditTextViewPosition()
{
    if (EditedControl(true))
        SetEditTextViewPositionKernel();
}

void CCustomControl::BecomeFirstResponder()
{
    CCustomControl* c = EditedControl(false);
    if (!c || c->m_type != TYPE_EDITBOX)
        return;
    SetEditTextViewPositionKernel();
    // Marks which control the view is serving; ForgetControl compares it before touching the view.
    g_textView->tag = c;
    // GetValue first takes in any text still waiting, so editing resumes from the latest value.
    g_textView->text = c->GetValue();
    if (c->m_textColour == 0 || c->m_textColour == 1)
        g_textView->textColour = c->m_textColour;
    g_textView->secure = c->m_bSecure;
    g_textView->keyboardType = c->m_bNumeric ? 2 : 0;
    g_textView->hidden = false;
    if (c->m_bDoneButton && g_buttonDone)
        g_buttonDone->hidden = false;
    g_textView->BecomeFirstResponder();
    s_bIsEditMode = true;
}

void CCustomControl::ResignFirstResponder()
{
    CCustomControl* c = EditedControl(false);
    if (!c || c->m_type != TYPE_EDITBOX)
        return;
    // Raised before the view gives up the keyboard, so code that runs on losing it can already see
    // that editing is being ended.
    g_pressedReturn = true;
    g_textView->hidden = true;
    if (g_buttonDone)
        g_buttonDone->hidden = true;
    g_textView->ResignFirstResponder();
    // The text is only stored here. The game thread puts it through SetValue once the request
    // returns.
    c->HandBackText(g_textView->text);
    s_bIsEditMode = false;
}

void CCustomControl::CopyAndEraseTextField()
{
    CCustomControl* c = EditedControl(true);
    if (!c || c->m_type != TYPE_EDITBOX)
        return;
    // Has to come before the clear, or the control would receive an empty text.
    c->HandBackText(g_textView->text);
    g_textView->text.clear();
}

void CCustomControl::SetTextFieldIfEmpty()
{
    CCustomControl* c = EditedControl(true);
    if (!c || c->m_type != TYPE_EDITBOX)
        return;
    // Text the player has already entered wins over the proposed one.
    if (g_textView->text.empty())
        g_textView->text = s_textValueTmp;
}

void CCustomControl::ForgetControl(CCustomControl* control)
{
    // A different tag means the view is serving another control or none, and that edit must go on
    // undisturbed.
    if (!g_textView || g_textView->tag != control)
        return;
    g_textView->tag = nullptr;
    if (g_textView->IsFirstResponder()) {
        g_pressedReturn = true;
        g_textView->hidden = true;
        if (g_buttonDone)
            g_buttonDone->hidden = true;
        // No text is handed back, because the control is being destroyed.
        g_textView->ResignFirstResponder();
        s_bIsEditMode = false;
    }
}
