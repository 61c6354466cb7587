/*
 * Turns the busy state on and off: showing stores the frame, blocks touches and swaps in the wait
 * cursor; hiding undoes the last two.
 */
#include "Game/platform/linux/BusyIndicator.h"

#include <SDL2/SDL_mouse.h>

namespace platform {

BusyIndicator::~BusyIndicator()
{
    if (m_waitCursor)
        SDL_FreeCursor(m_waitCursor);
}

void BusyIndicator::Display(bool show, bool centred)
{
    if (show) {
        m_frame = ComputeIndicatorFrame(centred);
        m_shown = true;
        if (onBlockTouches)
            onBlockTouches(true);
        if (m_windowed) {
            if (!m_waitCursor)
                m_waitCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
            if (m_waitCursor)
                SDL_SetCursor(m_waitCursor);
        }
        return;
    }
    // Shows are not counted: one hide ends several, and a further hide does nothing.
    if (!m_shown)
        return;
    m_shown = false;
    if (onBlockTouches)
        onBlockTouches(false);
    if (m_windowed)
        SDL_SetCursor(SDL_GetDefaultCursor());
}

} // namespace platform
