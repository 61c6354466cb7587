#pragma once
// Calls from the application core into areas built on top of it (the display,
// the menu framework). Each has a do-nothing default here; the
// owning area defines the real one, which the linker prefers.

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

// Posts text (and the picture at imagePath, when given) on the social network of that number.
// The platform registers it at start-up; without one, and for a network it does not serve,
// nothing is posted and no callback follows.
using SnsShareResult = void (*)(bool ok, int code, const std::string* message, void* context);
void AppBridge_SetShareSnsHook(void (*share)(int network, const char* imagePath, const char* text,
                                             SnsShareResult callback, void* context));
void ShareSns(int network, const char* imagePath, const char* text, SnsShareResult callback, void* context);
