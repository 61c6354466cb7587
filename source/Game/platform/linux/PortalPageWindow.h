#pragma once
// The web portal's page on the desktop, which has no browser view to draw it: a window of our own
// over the paused game that names the page, with a close button that Escape and Return press.
// Closing it leaves the portal as the page's own close does, so the game resumes.
#include <string>

struct SDL_Window;
class IWebView;

namespace platform {

class PortalPageWindow {
public:
    // UI thread, each slice: once the portal's page is open, the window opens over parent and
    // holds the thread until it is closed. Nothing without a parent window (headless).
    void Serve(SDL_Window* parent, IWebView* view);

    // The window's text for a page address; the query, which may carry the player's keys, is
    // left out.
    static std::string TextFor(const std::string& address);

private:
    bool m_shown = false; // for the page open now
};

} // namespace platform
