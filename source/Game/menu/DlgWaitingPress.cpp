// The waiting room's press and release feedback and its click sounds.
#include "Game/menu/DlgWaiting.h"

#include "Game/menu/ClipMember.h"
#include "Game/menu/PlayerSeat.h"

// Press and release handlers first pass the clip to PressFeedback, which picks its frame, and then
// hand the event to the base dialog whatever the feedback returned. The back button shows frame 3
// while disabled, and the open-room button reacts only when the player may open the room. A
// release outside takes the same path as a normal one, so no button stays in its pressed frame.
bool DlgWaiting::PressFeedback(const fplayer::character* ch, bool pressed)
{
    if (!ch)
        return false;
    if (ch == m_pBack) {
        SetClipFrame(m_pBack, m_backEnabled ? (pressed ? 1 : 0) : 3);
        return true;
    }
    const bool button = ch == m_pReady || ch == m_pInvite || (ch == m_pOpenRoom && m_canOpenRoom);
    if (button)
        SetClipFrame(const_cast<fplayer::character*>(ch), pressed ? 1 : 0);
    return button;
}

bool DlgWaiting::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    PressFeedback(ch, true);
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgWaiting::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    PressFeedback(ch, false);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgWaiting::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                         const RoradeVO::Cursor& cursor)
{
    return onReleased(path, ch, controller, cursor);
}

// The page's own buttons are matched first. Any other clip is offered to each seat, which decides
// for itself whether the click was its own.
void DlgWaiting::PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor)
{
    if (!ch)
        return;
    if (ch == m_pBack) {
        PlayClickCloseSound(ch);
        return;
    }
    if (ch == m_pOpenRoom || ch == m_pInvite || ch == m_pReady) {
        PlayClickNormalSound(ch);
        return;
    }
    for (PlayerSeat* seat : m_seats)
        if (seat)
            seat->PlayClickSfx(ch, controller, cursor);
}
