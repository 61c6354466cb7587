#include "Game/app/AppBridges.h"

#define APP_BRIDGE_DEFAULT __attribute__((weak))

APP_BRIDGE_DEFAULT eng::IDevice* AppBridge_GetDisplayEngDevice(Display*)
{
    return nullptr;
}

APP_BRIDGE_DEFAULT void AppBridge_ReleaseDisplay(Display*) {}

APP_BRIDGE_DEFAULT void AppBridge_ResetMenusAfterInterrupt() {}

namespace {

// Stand-in key table used until the game's key pad is linked in: the same
// live-state rules (press marks an idle key, release ends a held one).
const int kGameKeys = 25;
signed char s_keyState[kGameKeys] = {};
signed char s_lastKeyCode = -1;
unsigned char s_lastPressed = 255;
unsigned char s_lastReleased = 255;

} // namespace

APP_BRIDGE_DEFAULT void AppBridge_KeyPadPressed(int gameKey)
{
    if (gameKey < 0 || gameKey >= kGameKeys)
        return;
    if (s_keyState[gameKey] <= 0)
        s_keyState[gameKey] = 1;
}

APP_BRIDGE_DEFAULT void AppBridge_KeyPadReleased(int gameKey)
{
    if (gameKey < 0 || gameKey >= kGameKeys)
        return;
    if (s_keyState[gameKey] > 0)
        s_keyState[gameKey] = (signed char)-s_keyState[gameKey];
}

APP_BRIDGE_DEFAULT signed char* AppBridge_KeyPadStates()
{
    return s_keyState;
}

APP_BRIDGE_DEFAULT signed char* AppBridge_KeyPadLastKeyCode()
{
    return &s_lastKeyCode;
}

APP_BRIDGE_DEFAULT unsigned char* AppBridge_KeyPadLastKeyPressedTime()
{
    return &s_lastPressed;
}

APP_BRIDGE_DEFAULT unsigned char* AppBridge_KeyPadLastKeyReleasedTime()
{
    return &s_lastReleased;
}
