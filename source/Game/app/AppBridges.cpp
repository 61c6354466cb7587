/*
 * Lets the application core call the display, the menus and the platform without depending on them
 * at build time. Two mechanisms serve this: weak functions that another definition replaces at
 * link time, and function pointers that are registered at run time. Each AppDelegate call loads
 * its pointer and does nothing when it is null, except that the three modal screens then also
 * close their request. Registration therefore has to come before the first call that matters.
 */
#include "Game/app/AppBridges.h"

#include "Game/app/GameThread.h"
#include "base/thread/Logger.h"

#include <atomic>

// A weak definition gives way to an ordinary one of the same signature without a duplicate-symbol
// error. A signature that differs would leave this default in use.
#define APP_BRIDGE_DEFAULT __attribute__((weak))

APP_BRIDGE_DEFAULT eng::IDevice* AppBridge_GetDisplayEngDevice(Display*)
{
    return nullptr;
}

APP_BRIDGE_DEFAULT void AppBridge_ReleaseDisplay(Display*) {}

APP_BRIDGE_DEFAULT void AppBridge_ResetMenusAfterInterrupt() {}

namespace {
// The hooks are atomic because they may be set on one thread and called on another; null means not
// registered.
std::atomic<void (*)()> s_updateReefGemPlus{nullptr};
std::atomic<void (*)()> s_showAdWall{nullptr};
std::atomic<void (*)()> s_updateEmail{nullptr};
std::atomic<void (*)()> s_setLocalNotification{nullptr};
std::atomic<void (*)(bool)> s_showAdBanner{nullptr};
std::atomic<void (*)(int, const char*, bool)> s_scheduleLocalNotification{nullptr};
std::atomic<bool (*)(int, SnsLoginCallback, void*)> s_loginSns{nullptr};
std::atomic<void (*)(int)> s_logoutSns{nullptr};
std::atomic<void (*)(int, const char*, const char*, SnsShareCallback, void*)> s_shareSns{nullptr};
std::atomic<void (*)(int, int, SnsFriendListCallback, void*)> s_friendListSns{nullptr};

// Runs one modal screen, or closes its request when none is registered. The request flag comes by
// reference so that each caller has its own one cleared.
void RunModal(const std::atomic<void (*)()>& screen, std::atomic<bool>& request, const char* what)
{
    // The pointer is loaded once, so the one tested is the one called even if the hook changes
    // meanwhile.
    if (void (*fn)() = screen.load()) {
        fn();
        return;
    }
    LOG_I("%s requested: not available", what);
    // No screen will open to end the request, so both flags are cleared here. With a registered
    // screen this point is not reached, and the flags stay as that screen leaves them.
    request = false;
    g_softInterrupt = false;
}
} // namespace

void AppBridge_SetModalScreens(const ModalScreens& screens)
{
    // These are three separate stores, not one joint change.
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

void AppBridge_SetAdBannerHook(void (*showAdBanner)(bool))
{
    s_showAdBanner = showAdBanner;
}

void AppDelegate_ShowAdBanner(bool show)
{
    if (void (*fn)(bool) = s_showAdBanner.load())
        fn(show);
}

void AppBridge_SetLocalNotificationHook(void (*setLocalNotification)())
{
    s_setLocalNotification = setLocalNotification;
}

void AppDelegate_setLocalNotification()
{
    if (void (*fn)() = s_setLocalNotification.load())
        fn();
}

void AppBridge_SetScheduleLocalNotificationHook(void (*schedule)(int, const char*, bool))
{
    s_scheduleLocalNotification = schedule;
}

void AppDelegate_ScheduleLocalNotification(int secondsFromNow, const char* text, bool cancelPast)
{
    if (void (*fn)(int, const char*, bool) = s_scheduleLocalNotification.load())
        fn(secondsFromNow, text, cancelPast);
}

void AppBridge_SetLoginSnsHook(bool (*login)(int, SnsLoginCallback, void*))
{
    s_loginSns = login;
}

void AppBridge_SetLogoutSnsHook(void (*logout)(int))
{
    s_logoutSns = logout;
}

void AppBridge_SetShareSnsHook(void (*share)(int, const char*, const char*, SnsShareCallback, void*))
{
    s_shareSns = share;
}

void AppBridge_SetFriendListSnsHook(void (*friends)(int, int, SnsFriendListCallback, void*))
{
    s_friendListSns = friends;
}

bool AppDelegate_LoginSns(int network, SnsLoginCallback callback, void* context)
{
    auto fn = s_loginSns.load();
    // An unset hook gives false without a call, so the caller must not wait for the callback then.
    return fn && fn(network, callback, context);
}

void AppDelegate_LogoutSns(int network)
{
    if (auto fn = s_logoutSns.load())
        fn(network);
}

void AppDelegate_ShareSns(int network, const char* imagePath, const char* text, SnsShareCallback callback,
                          void* context)
{
    if (auto fn = s_shareSns.load())
        fn(network, imagePath, text, callback, context);
}

void AppDelegate_GetFriendListSns(int network, int startIndex, SnsFriendListCallback callback, void* context)
{
    // The context is handed on untouched; with no hook neither it nor the callback is used.
    if (auto fn = s_friendListSns.load())
        fn(network, startIndex, callback, context);
}
