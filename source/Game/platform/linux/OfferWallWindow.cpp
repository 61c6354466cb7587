#include "Game/platform/linux/OfferWallWindow.h"

#include "Game/platform/linux/OfferWallBridge.h"
#include "base/thread/Logger.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_messagebox.h>
#include <SDL2/SDL_video.h>

namespace platform {

std::string OfferWallWindow::TextFor(const std::string& network)
{
    return "The " + network + " offer wall.\n\nThis desktop client has none of the networks' pages to show. Close "
           "this window (or press Escape) to go back to the game.";
}

void OfferWallWindow::Serve(SDL_Window* parent)
{
    if (!g_bInAdWall.load() || !g_adPowerWall) {
        m_shown = false;
        return;
    }
    if (m_shown || !parent)
        return;
    m_shown = true;
    const std::string text = TextFor(g_adPowerWall->Component().network);
    const SDL_MessageBoxButtonData close{
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Close"};
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, parent, "reef: offer wall", text.c_str(), 1, &close,
                                 nullptr};
    int pressed = -1;
    // Left open, Escape on the game's window still closes the wall.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        LOG_W("the offer wall cannot be shown: %s", SDL_GetError());
        return;
    }
    // Taps and keys that reached the game's window behind the box are not the game's.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MULTIGESTURE);
    SDL_RaiseWindow(parent);
    CloseAdWallByPlayer();
}

} // namespace platform
