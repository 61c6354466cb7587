/*
 * Translates SDL key codes in two steps: first to a platform code by ranges and a table, then to a
 * game code through the provider.
 */
#include "Game/platform/linux/KeyMap.h"

#include "Game/app/KeyPadProvider.h"

int SdlKeyToPlatformKey(SDL_Keycode key)
{
    // SDL's letter codes are consecutive lower-case ASCII, so SDLK_c gives 'A' + 2 = 67.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    switch (key) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 16;
    case SDLK_SPACE:
        return 32;
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    // The arrows stand for the direction letters, which the desktop table knows.
    case SDLK_LEFT:
        return 'A';
    case SDLK_RIGHT:
        return 'D';
    case SDLK_UP:
        return 'W';
    case SDLK_DOWN:
        return 'S';
    default:
        return -1;
    }
}

int SdlKeyToGameKey(SDL_Keycode key, CKeyPadProvider& provider)
{
    // A key without a platform code never reaches the provider.
    const int platformKey = SdlKeyToPlatformKey(key);
    return platformKey < 0 ? -1 : provider.translateKeyCode(platformKey);
}
