#pragma once
#include <SDL2/SDL_keycode.h>

class CKeyPadProvider;

// The platform key code (Windows virtual-key numbering, which the desktop
// keyboard provider reads) of an SDL key, or -1 for a key without one. The arrow keys give the
// codes of A, D, W and S.
int SdlKeyToPlatformKey(SDL_Keycode key);

// The game key code (0 to 24) of an SDL key through a provider, or -1.
int SdlKeyToGameKey(SDL_Keycode key, CKeyPadProvider& provider);
