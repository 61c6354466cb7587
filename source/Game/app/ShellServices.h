#pragma once
#include <functional>
#include <string>

// Services of the shell that any thread may call; the work happens on the UI thread and
// the caller waits for it (at once when called there).

// Shows or hides the busy indicator, centred or in the bottom-right corner. A request
// equal to the current show state does nothing, whatever its centred argument says.
void DisplayIndicator(bool show, bool centred);
bool IsIndicatorShown();
bool IsIndicatorCentred();

// The device-language step of start-up, on the UI thread.
void InitRelatedToDevice();

// The launch image: hidden and shown by the resource updater, released once the game runs.
void hideDefaultImageView();
void showDefaultImageView();
void ClearDefaultImageView();

// Device motion sampling on or off. This platform has no motion sensor: the flag is kept,
// no attitude is ever sampled.
void enableDeviceMotion(bool enable);
// The store's platform objects, made and released on the UI thread.
void InitStoreMemberInMainThread();
void ReleaseStoreMembersInMainThread();
// Channel login: nothing in this build (it still runs on the UI thread).
void channelLogin();
void adjustEAGLView(int);
// Copies the picture at path into the photo album (the "album" folder of the user's documents)
// under the next free "photo_NNNN.jpg"; false, logged, when it cannot be read or written.
bool SaveImageToPhotoAlbumByPath(const char* path);

// The platform's reachability flags (bit 1 reachable, bit 18 cellular), read on the calling
// thread; 0 (no network) when the platform gives none.
unsigned NetworkReachabilityFlags();

// Loads url in the application's web view on the UI thread; false when there is none.
bool LoadUrlInWebView(const std::string& url);

// Once the game runs: a notification that arrived before it is handled now.
void HandlePendingNotification();

// Puts up the platform's alert box with `message` and one button, on the UI thread.
void ShowAlertBox(const std::string& message, const std::string& button);

// What the platform's view does on the UI thread. Unset hooks do nothing.
struct ShellViewHooks {
    // The indicator's new state (shown, centred).
    std::function<void(bool, bool)> displayIndicator;
    // The device's first preferred language ("en", "zh-Hans", ...); empty for none.
    std::function<std::string()> preferredLanguage;
    std::function<void(bool)> setDefaultImageVisible;
    std::function<void()> clearDefaultImage;
    // Any thread: the reachability flags above.
    std::function<unsigned()> reachabilityFlags;
    // Loads an address in the application's web view; false when there is none.
    std::function<bool(const std::string&)> loadWebViewUrl;
    // Shows an alert box (message, button).
    std::function<void(const std::string&, const std::string&)> showAlert;
    // Shows a notification that arrived before the game ran, when one did.
    std::function<void()> handlePendingNotification;
};
void SetShellViewHooks(const ShellViewHooks& hooks);
// Back to the state at process start (tests).
void ResetShellServices();
