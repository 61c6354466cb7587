#include "Game/app/MenuServiceStandins.h"
#include "Game/menu/BookBase.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ScrollBase.h"
#include "fplayer/src/fplayer/character.h"

#include <cstring>

namespace {

enum TouchKind { TOUCH_PRESS, TOUCH_RELEASE, TOUCH_DRAG, TOUCH_CLICK };

bool OnScrollArea(ScrollBase* scroll, const fplayer::character* ch)
{
    return scroll && ch &&
           (ch == scroll->GetDragArea() || ch == scroll->GetVBarButton() || ch == scroll->GetHBarButton());
}

// A list's touch area or bar button takes the touch; dispatch goes on either way.
void ForwardToBooks(const std::vector<BookBase*>& books, TouchKind kind, const fplayer::character* ch,
                    const RoradeVO::Cursor& cursor)
{
    for (size_t i = 0; i < books.size(); ++i) {
        BookBase* book = books[i];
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

} // namespace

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

bool DlgBase::onPressedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (OnScrollArea(m_pScroll, ch))
        m_pScroll->onPressed(path, ch, controller, cursor);
    ForwardToBooks(m_books, TOUCH_PRESS, ch, cursor);
    for (fplayer::character* btn : m_buttons)
        if (btn == ch && btn->get_current_frame() != 2)
            btn->goto_frame(1);
    if (!m_btnGroup.empty() && m_btnGroup.onPressed(path, ch, controller, cursor))
        return true;
    for (DlgBase* sub : m_subDlgs)
        if (sub->IsShow() && sub->onPressedGeneral(path, ch, controller, cursor))
            return true;
    return onPressed(path, ch, controller, cursor);
}

bool DlgBase::onReleasedGeneral(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (OnScrollArea(m_pScroll, ch))
        m_pScroll->onReleased(path, ch, controller, cursor);
    ForwardToBooks(m_books, TOUCH_RELEASE, ch, cursor);
    for (fplayer::character* btn : m_buttons)
        if (btn == ch && btn->get_current_frame() != 2)
            btn->goto_frame(0);
    if (!m_btnGroup.empty()) {
        if (fplayer::character* clicked = m_btnGroup.onReleased(path, ch, controller, cursor))
            onClicked(path, clicked, controller, cursor);
        m_btnGroup.ResetBtnEXState();
    }
    for (DlgBase* sub : m_subDlgs)
        if (sub->IsShow() && sub->onReleasedGeneral(path, ch, controller, cursor))
            return true;
    return onReleased(path, ch, controller, cursor);
}

bool DlgBase::onDraggedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (OnScrollArea(m_pScroll, ch))
        m_pScroll->onDragged(path, ch, controller, cursor);
    ForwardToBooks(m_books, TOUCH_DRAG, ch, cursor);
    if (!m_btnGroup.empty() && m_btnGroup.onDragged(path, ch, controller, cursor))
        return true;
    for (DlgBase* sub : m_subDlgs)
        if (sub->IsShow() && sub->onDraggedGeneral(path, ch, controller, cursor))
            return true;
    return onDragged(path, ch, controller, cursor);
}

bool DlgBase::onClickedGeneral(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_commonBtns[0]) {
        OnClickCommonClose();
        return true;
    }
    if (ch && ch == m_commonBtns[2]) {
        OnClickCommonBack();
        return true;
    }
    ForwardToBooks(m_books, TOUCH_CLICK, ch, cursor);
    for (DlgBase* sub : m_subDlgs)
        if (sub->IsShow() && sub->onClickedGeneral(path, ch, controller, cursor))
            return true;
    return onClicked(path, ch, controller, cursor);
}

bool DlgBase::IsSubDlgScrollBtn(const fplayer::character* ch) const
{
    for (DlgBase* sub : m_subDlgs)
        if (sub->IsShow() && sub->m_pScrollBtn == ch)
            return true;
    return false;
}

void DlgBase::PlayClickSfx(fplayer::character* ch, int, const RoradeVO::Cursor*)
{
    if (ch && ((m_pScroll && ch == m_pScroll->GetDragArea()) || ch == m_pScrollBtn || ch == m_pInitChild ||
               IsSubDlgScrollBtn(ch)))
        return;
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

void DlgBase::PlayClickBackSound(const fplayer::character* ch)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_CLOSE, const_cast<fplayer::character*>(ch), 0);
}

void DlgBase::PlayClickNormalSound(const fplayer::character* ch)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_CLICK, const_cast<fplayer::character*>(ch), 0);
}
