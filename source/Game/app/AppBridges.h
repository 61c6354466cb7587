#pragma once
// Calls from the application core into areas built on top of it (the display,
// the menu framework). Each has a do-nothing default here; the
// owning area defines the real one, which the linker prefers.

#include "Game/app/SnsLoginData.h"

#include <string>

class Display;
namespace eng {
class IDevice;
}

// The engine device of a display, or null (also for a null display).
eng::IDevice* AppBridge_GetDisplayEngDevice(Display* display);
// Closes and releases a display owned by the platform object.
void AppBridge_ReleaseDisplay(Display* display);

// After an interruption: reset the menu framework's touch capture
// (BaseMenu::ResetReleaseCaptured, ResetCaptured, ResetEventedMenu) and clear the
// queued controller events of WGM, LGM, STOREM and CGM, in that order, where they exist.
void AppBridge_ResetMenusAfterInterrupt();

// The modal UI-thread screens the game thread requests through its flags (web portal,
// offer wall, mail composer). The platform registers its screens at start-up, before
// the game thread runs; until then (or for a null entry) a request is closed at once,
// clearing its flag and the soft interrupt.
struct ModalScreens {
    void (*updateReefGemPlus)() = nullptr;
    void (*showAdWall)() = nullptr;
    void (*updateEmail)() = nullptr;
};
void AppBridge_SetModalScreens(const ModalScreens& screens);

// UI thread: each runs the registered screen (or closes the request).
void AppDelegate_updateReefGemPlus();
void AppDelegate_showAdWall();
void AppDelegate_updateEmail();

// The platform's advertising banner over the home screen, shown or hidden from the game thread
// (the platform waits for its UI thread). Registered at start-up; without one nothing happens.
void AppBridge_SetAdBannerHook(void (*showAdBanner)(bool show));
void AppDelegate_ShowAdBanner(bool show);

// The platform's local-notification call, made by the lobby once the player is logged in.
// The platform registers it at start-up; without one the call does nothing.
void AppBridge_SetLocalNotificationHook(void (*setLocalNotification)());
void AppDelegate_setLocalNotification();

// The platform's scheduling of one local notification `secondsFromNow` ahead (none when not
// positive), cancelling every earlier one first when `cancelPast` is set. The platform registers
// it at start-up; without one the call does nothing.
void AppBridge_SetScheduleLocalNotificationHook(void (*schedule)(int secondsFromNow, const char* text, bool cancelPast));
void AppDelegate_ScheduleLocalNotification(int secondsFromNow, const char* text, bool cancelPast);

// The platform's microblog operations, each for one network (0 Sina Weibo, 1 Tencent Weibo), run
// through the platform's UI thread; results come back on that thread through the callbacks. The
// platform registers them at start-up; an unset hook does nothing (a login is not started) and no
// callback follows. The game reaches them through its social-network glue only.
void AppBridge_SetLoginSnsHook(bool (*login)(int network, SnsLoginCallback callback, void* context));
void AppBridge_SetLogoutSnsHook(void (*logout)(int network));
void AppBridge_SetShareSnsHook(void (*share)(int network, const char* imagePath, const char* text,
                                             SnsShareCallback callback, void* context));
void AppBridge_SetFriendListSnsHook(void (*friends)(int network, int startIndex, SnsFriendListCallback callback,
                                                    void* context));
bool AppDelegate_LoginSns(int network, SnsLoginCallback callback, void* context);
void AppDelegate_LogoutSns(int network);
void AppDelegate_ShareSns(int network, const char* imagePath, const char* text, SnsShareCallback callback,
                          void* context);
void AppDelegate_GetFriendListSns(int network, int startIndex, SnsFriendListCallback callback, void* context);
