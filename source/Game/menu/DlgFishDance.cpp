/*
 * Puts an input gate in front of the base dialog: presses, releases and clicks reach DlgBase only
 * while UIWaitMgr is not waiting and no effect is running. Init() leaves the dialog hidden with
 * its animation on frame 0.
 */
#include "Game/menu/DlgFishDance.h"

#include "Game/menu/ClipMember.h"
#include "Game/menu/UIWaitMgr.h"

DlgFishDance::DlgFishDance(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent)
{
    m_initChildName = "btn";
}

bool DlgFishDance::Init()
{
    DlgBase::Init();
    m_anim = FindUnder("anim");
    SetClipFrame(m_anim, 0);
    _InitText();
    Show(false);
    return true;
}

bool DlgFishDance::InputClosed() const
{
    const UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return (waits && waits->IsWaiting()) || EffectRunning();
}

bool DlgFishDance::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    return !InputClosed() && DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgFishDance::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    return !InputClosed() && DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgFishDance::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    return !InputClosed() && DlgBase::onClicked(path, ch, controller, cursor);
}

bool DlgFishDance::onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    // The base result is dropped, and a drag counts as handled even while InputClosed() is true,
    // unlike the other three handlers.
    DlgBase::onDragged(path, ch, controller, cursor);
    return true;
}

void DlgFishDance::Show(bool show)
{
    // Showing leaves the flag as it is. Init() ends in Show(false), so it clears the flag too.
    if (!show)
        g_bShowFishDance = false;
    DlgBase::Show(show);
}
