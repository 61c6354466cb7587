#include "Game/app/AppBridges.h"

#include "Game/app/GameThread.h"
#include "base/thread/Logger.h"

#include <atomic>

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

namespace {
std::atomic<void (*)()> s_updateReefGemPlus{nullptr};
std::atomic<void (*)()> s_showAdWall{nullptr};
std::atomic<void (*)()> s_updateEmail{nullptr};

void RunModal(const std::atomic<void (*)()>& screen, std::atomic<bool>& request, const char* what)
{
    if (void (*fn)() = screen.load()) {
        fn();
        return;
    }
    LOG_I("%s requested: not available", what);
    request = false;
    g_softInterrupt = false;
}
} // namespace

void AppBridge_SetModalScreens(const ModalScreens& screens)
{
    s_updateReefGemPlus = screens.updateReefGemPlus;
    s_showAdWall = screens.showAdWall;
    s_updateEmail = screens.updateEmail;
}

void AppDelegate_updateReefGemPlus()
{
    RunModal(s_updateReefGemPlus, g_showReefGemPlus, "web portal");
}

void AppDelegate_showAdWall()
{
    RunModal(s_showAdWall, g_bShowAdWall, "offer wall");
}

void AppDelegate_updateEmail()
{
    RunModal(s_updateEmail, g_bGoToEmail, "mail composer");
}
