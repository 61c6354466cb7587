#pragma once
// An offer wall on the desktop, which has none of the networks' pages to draw: a window of our own
// over the suspended game that names the wall, with a close button that Escape and Return press.
// Closing it closes the wall as the wall's own close does, so the game resumes.
#include <string>

struct SDL_Window;

namespace platform {

class OfferWallWindow {
public:
    // UI thread, each slice: once a wall is on screen, the window opens over parent and holds the
    // thread until it is closed. Nothing without a parent window (headless).
    void Serve(SDL_Window* parent);

    // The window's text for the wall of a network.
    static std::string TextFor(const std::string& network);

private:
    bool m_shown = false; // for the wall on screen now
};

} // namespace platform
