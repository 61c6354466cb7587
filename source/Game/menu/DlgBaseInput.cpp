/*
 * Passes touches through a dialog in a fixed order and picks the sound for a click. The General
 * methods refuse touches while the show effect runs, then inform the scroll area and lists, try
 * the button group (except for clicks), offer the touch to shown sub-dialogs and end with the
 * screen's own virtual handler. A true result means the touch was taken and stops the search. The
 * scroll area and lists have no say in that result, so a screen can still react to a touch that
 * also scrolls.
 */
#include "Game/menu/BookBase.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ScrollBase.h"
#include "Game/menu/SoundUIDefine.h"
#include "fplayer/src/fplayer/character.h"

#include <cstring>

namespace {

bool OnScrollArea(const ScrollBase* scroll, const fplayer::character* ch)
{
    // The test on ch matters because an area or bar button that is not set would otherwise equal a
    // null clip.
    return scroll && ch &&
           (ch == scroll->GetDragArea() || ch == scroll->GetVBarButton() || ch == scroll->GetHBarButton());
}

} // namespace

// The default handlers answer false, so a screen overrides just those it needs and other touches
// count as not taken.
bool DlgBase::onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return false;
}

bool DlgBase::onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return false;
}

bool DlgBase::onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return false;
}

bool DlgBase::onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return false;
}

bool DlgBase::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                      const RoradeVO::Cursor& cursor)
{
    return onReleased(path, ch, controller, cursor);
}

// A list's touch area or bar button takes the touch; dispatch goes on either way.
void DlgBase::ForwardToBooks(int kind, const fplayer::character* ch, const RoradeVO::Cursor& cursor)
{
    // The index and the repeated size check keep the loop valid if a list's handler adds another
    // list, which could invalidate iterators.
    for (size_t i = 0; i < m_books.size(); ++i) {
        BookBase* book = m_books[i];
        if (ch && ch == book->m_pTouchArea) {
            switch (kind) {
            case TOUCH_PRESS: book->OnPressed(cursor); break;
            case TOUCH_RELEASE: book->OnReleased(cursor); break;
            case TOUCH_DRAG: book->OnDragged(cursor); break;
            case TOUCH_CLICK: book->OnClicked(cursor); break;
            }
        } else if (ch && ch == book->m_pBarButton) {
            switch (kind) {
            case TOUCH_PRESS: book->OnPressedBtnBar(cursor); break;
            case TOUCH_RELEASE: book->OnReleasedBtnBar(cursor); break;
            case TOUCH_DRAG: book->OnDraggedBtnBar(cursor); break;
            case TOUCH_CLICK: book->OnClickedBtnBar(cursor); break;
            }
        }
    }
}

// The scroll area and the lists see the touch first; dispatch goes on either way.
void DlgBase::ForwardToAreas(int kind, char* path, const fplayer::character* ch, int controller,
                             const RoradeVO::Cursor& cursor)
{
    // Clicks skip the scroll area and go only to the lists.
    if (kind != TOUCH_CLICK && OnScrollArea(m_pScroll, ch)) {
        if (kind == TOUCH_PRESS)
            m_pScroll->onPressed(path, ch, controller, cursor);
        else if (kind == TOUCH_RELEASE)
            m_pScroll->onReleased(path, ch, controller, cursor);
        else
            m_pScroll->onDragged(path, ch, controller, cursor);
    }
    ForwardToBooks(kind, ch, cursor);
}

bool DlgBase::SubDlgTakes(General general, char* path, const fplayer::character* ch, int controller,
                          const RoradeVO::Cursor& cursor)
{
    // Called with a General method, so each sub-dialog runs the whole sequence, its own
    // sub-dialogs included. Hidden ones are skipped, and the first to answer true keeps the touch
    // from those after it.
    for (DlgBase* sub : m_subDlgs)
        if (sub->IsShow() && (sub->*general)(path, ch, controller, cursor))
            return true;
    return false;
}

// A button on frame 2 keeps that look through press and release; the others switch between frames
// 1 and 0.
void DlgBase::SetButtonFrame(const fplayer::character* ch, int frame)
{
    for (fplayer::character* btn : m_buttons)
        if (btn == ch && btn->get_current_frame() != 2)
            btn->goto_frame(frame);
}

bool DlgBase::onPressedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    ForwardToAreas(TOUCH_PRESS, path, ch, controller, cursor);
    SetButtonFrame(ch, 1);
    if (!m_btnGroup.empty() && m_btnGroup.onPressed(path, ch, controller, cursor))
        return true;
    return SubDlgTakes(&DlgBase::onPressedGeneral, path, ch, controller, cursor) ||
           onPressed(path, ch, controller, cursor);
}

bool DlgBase::onReleasedGeneral(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    ForwardToAreas(TOUCH_RELEASE, path, ch, controller, cursor);
    SetButtonFrame(ch, 0);
    if (!m_btnGroup.empty()) {
        // The group detects its own clicks on release. The click goes to this dialog's onClicked
        // with the clip the group returned, which need not be ch, and its result is ignored: the
        // release still travels on. The group's state is reset even when nothing was clicked.
        if (fplayer::character* clicked = m_btnGroup.onReleased(path, ch, controller, cursor))
            onClicked(path, clicked, controller, cursor);
        m_btnGroup.ResetBtnEXState();
    }
    return SubDlgTakes(&DlgBase::onReleasedGeneral, path, ch, controller, cursor) ||
           onReleased(path, ch, controller, cursor);
}

bool DlgBase::onDraggedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    ForwardToAreas(TOUCH_DRAG, path, ch, controller, cursor);
    if (!m_btnGroup.empty() && m_btnGroup.onDragged(path, ch, controller, cursor))
        return true;
    return SubDlgTakes(&DlgBase::onDraggedGeneral, path, ch, controller, cursor) ||
           onDragged(path, ch, controller, cursor);
}

bool DlgBase::onClickedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // The close button (index 0) and the back button (index 2) are handled before lists and
    // sub-dialogs, and the click counts as taken whatever their handlers return. Testing ch first
    // stops a null clip from matching a button that was not bound.
    if (ch && ch == m_commonBtns[0]) {
        OnClickCommonClose();
        return true;
    }
    if (ch && ch == m_commonBtns[2]) {
        OnClickCommonBack();
        return true;
    }
    ForwardToAreas(TOUCH_CLICK, path, ch, controller, cursor);
    return SubDlgTakes(&DlgBase::onClickedGeneral, path, ch, controller, cursor) ||
           onClicked(path, ch, controller, cursor);
}

// Looks at direct sub-dialogs only. The caller must rule out a null ch, which would match a
// sub-dialog without a scroll button.
bool DlgBase::IsSubDlgScrollBtn(const fplayer::character* ch) const
{
    for (DlgBase* sub : m_subDlgs)
        if (sub->IsShow() && sub->m_pScrollBtn == ch)
            return true;
    return false;
}

void DlgBase::PlayClickSfx(fplayer::character* ch, int, const RoradeVO::Cursor*)
{
    // Touches on scrolling parts and on m_pInitChild stay silent. A null clip passes this test and
    // gets the normal click sound.
    if (ch && ((m_pScroll && ch == m_pScroll->GetDragArea()) || ch == m_pScrollBtn || ch == m_pInitChild ||
               IsSubDlgScrollBtn(ch)))
        return;
    // Close buttons are also known by the name "btnWindowClose", so one that is not in
    // m_commonBtns still gets the close sound.
    if (ch && ch == m_commonBtns[2])
        PlayClickBackSound(ch);
    else if (ch && (ch == m_commonBtns[0] || ch->get_name() == "btnWindowClose"))
        PlayClickCloseSound(ch);
    else
        PlayClickNormalSound(ch);
}

void DlgBase::PlayClickCloseSound(const fplayer::character* ch)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_CLOSE, const_cast<fplayer::character*>(ch), 0);
}

// Plays the same sound as closing, but as a separate virtual, so a screen can change one without
// the other.
void DlgBase::PlayClickBackSound(const fplayer::character* ch)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_CLOSE, const_cast<fplayer::character*>(ch), 0);
}

void DlgBase::PlayClickNormalSound(const fplayer::character* ch)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_CLICK, const_cast<fplayer::character*>(ch), 0);
}
