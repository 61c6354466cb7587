#pragma once
// Escape and Enter on the desktop. Escape taps the back or close control of the screen in front,
// Enter the confirming button of the message box, as a finger on that control does: down with the
// key, up with it. Each screen keeps its own handling of the control, and a screen without one
// gets nothing. While the web portal's page is open, Escape closes the page.
#include <SDL2/SDL_events.h>

#include <memory>

class RoradeVO;
namespace fplayer {
class character;
}

namespace platform {

// The shown back or close control of the screen in front, not covered by another clip; null when
// that screen has none (game thread). While the message box shows, only its own cancelling
// buttons count.
fplayer::character* FrontBackControl();
// The message box's confirming button while the box shows a message, else null (game thread).
fplayer::character* MessageBoxConfirmControl();
// Nothing of the movie lies over the clip's centre: a tap there reaches the clip.
bool TapReaches(RoradeVO& movie, fplayer::character* clip);
// Whether a button's name makes it a back or close control.
bool IsBackOrCloseName(const char* name);

class MenuKeyTaps {
public:
    MenuKeyTaps();
    // True when the event is a key event of Escape or Enter (acted on, or dropped as a repeat).
    bool FromSdlEvent(const SDL_Event& event);

    struct Press;

private:
    std::shared_ptr<Press> m_press[2];
};

} // namespace platform
