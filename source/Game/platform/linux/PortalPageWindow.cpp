#include "Game/platform/linux/PortalPageWindow.h"

#include "Game/app/Application.h"
#include "Game/app/GameThread.h"
#include "Game/menu/WebViewDelegate.h"
#include "base/thread/Logger.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_messagebox.h>
#include <SDL2/SDL_video.h>

namespace platform {

std::string PortalPageWindow::TextFor(const std::string& address)
{
    const std::string page = address.substr(0, address.find_first_of("?#"));
    // The error page has no address of its own.
    const std::string first =
        page.empty() || page == "about:blank" ? "The portal's page could not be loaded." : "The portal's page: " + page;
    return first + "\n\nThis desktop client has no web view to show it. Close this window (or press Escape) to go back "
           "to the game.";
}

void PortalPageWindow::Serve(SDL_Window* parent, IWebView* view)
{
    if (!g_inReefGemPlus.load() || !view) {
        m_shown = false;
        return;
    }
    if (m_shown || !parent)
        return;
    m_shown = true;
    const std::string text = TextFor(g_webViewDelegate.ShownPage());
    const SDL_MessageBoxButtonData close{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Close"};
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, parent, "reef: web portal", text.c_str(), 1, &close,
                                 nullptr};
    int pressed = -1;
    // Left open, Escape on the game's window still closes the page.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        LOG_W("the portal's page cannot be shown: %s", SDL_GetError());
        return;
    }
    // Taps and keys that reached the game's window behind the page are not the game's.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
    SDL_RaiseWindow(parent);
    Application::PostCallToMainThread([] { g_webViewDelegate.Close(g_pWebView); });
}

} // namespace platform
