/*
 * Carries requests from the game to the platform's view through a set of optional hooks, many of
 * them run on the UI thread while the caller waits. A call that needs a hook copies the whole set
 * under a mutex and invokes the copy after unlocking, so a hook may itself replace the hooks
 * without a deadlock. Atomic flags hold the indicator and launch image state, so other threads can
 * read it. Saving a picture needs no hook and works on the file system in the calling thread.
 */
#include "Game/app/ShellServices.h"

#include "Game/app/ApplicationImpl.h"
#include "Game/app/DeviceInfo.h"
#include "Game/app/GameThread.h"
#include "Game/app/UiDispatcher.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/storekit/CStoreFacadeImp.h"
#include "base/io/ExternalFile.h"
#include "base/thread/Logger.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <mutex>

namespace {
// The device's photo album: a folder of the user's documents.
constexpr const char* kPhotoAlbumDir = "album";
constexpr int kPhotoAlbumMaxPhotos = 9999;
std::atomic<bool> s_showIndicator{false};
std::atomic<bool> s_isCenterIndicator{false};
std::atomic<bool> s_defaultImageReleased{false};

// A function-local static is built on first use, so the hooks can be set even during another
// file's static initialisation.
std::mutex& ShellHooksMutex()
{
    static std::mutex m;
    return m;
}
ShellViewHooks& ShellHooks()
{
    static ShellViewHooks hooks;
    return hooks;
}
// Returned by value: the copy is complete before the lock guard is destroyed.
ShellViewHooks CopyShellHooks()
{
    std::lock_guard<std::mutex> lock(ShellHooksMutex());
    return ShellHooks();
}
} // namespace

void SetShellViewHooks(const ShellViewHooks& hooks)
{
    std::lock_guard<std::mutex> lock(ShellHooksMutex());
    ShellHooks() = hooks;
}

void ResetShellServices()
{
    SetShellViewHooks(ShellViewHooks());
    s_showIndicator = false;
    s_isCenterIndicator = false;
    s_defaultImageReleased = false;
}

void DisplayIndicator(bool show, bool centred)
{
    if (show == s_showIndicator.load())
        return;
    // Both flags are written before the dispatch, because the lambda captures nothing and reads
    // them when it runs.
    s_isCenterIndicator = centred;
    s_showIndicator = show;
    UiDispatcher::Instance().RunAndWait([] {
        ShellViewHooks hooks = CopyShellHooks();
        if (hooks.displayIndicator)
            hooks.displayIndicator(s_showIndicator.load(), s_isCenterIndicator.load());
    });
}

unsigned NetworkReachabilityFlags()
{
    ShellViewHooks hooks = CopyShellHooks();
    return hooks.reachabilityFlags ? hooks.reachabilityFlags() : 0;
}

bool LoadUrlInWebView(const std::string& url)
{
    bool loaded = false;
    // The locals are captured by reference, which holds only because RunAndWait returns after the
    // lambda has run.
    UiDispatcher::Instance().RunAndWait([&url, &loaded] {
        ShellViewHooks hooks = CopyShellHooks();
        loaded = hooks.loadWebViewUrl && hooks.loadWebViewUrl(url);
    });
    return loaded;
}

void ShowAlertBox(const std::string& message, const std::string& button)
{
    UiDispatcher::Instance().RunAndWait([&message, &button] {
        ShellViewHooks hooks = CopyShellHooks();
        if (hooks.showAlert)
            hooks.showAlert(message, button);
    });
}

bool IsIndicatorShown()
{
    return s_showIndicator.load();
}

bool IsIndicatorCentred()
{
    return s_isCenterIndicator.load();
}

void InitRelatedToDevice()
{
    UiDispatcher::Instance().RunAndWait([] {
        ShellViewHooks hooks = CopyShellHooks();
        // PreferredDeviceLanguage is asked only when no hook is set; a hook's answer is passed on
        // as it is.
        const std::string lang = hooks.preferredLanguage ? hooks.preferredLanguage() : PreferredDeviceLanguage();
        ChooseDeviceLanguage(lang.c_str());
    });
}

void hideDefaultImageView()
{
    if (s_defaultImageReleased.load())
        return;
    UiDispatcher::Instance().RunAndWait([] {
        ShellViewHooks hooks = CopyShellHooks();
        if (hooks.setDefaultImageVisible)
            hooks.setDefaultImageVisible(false);
    });
}

void showDefaultImageView()
{
    if (s_defaultImageReleased.load())
        return;
    UiDispatcher::Instance().RunAndWait([] {
        ShellViewHooks hooks = CopyShellHooks();
        if (hooks.setDefaultImageVisible)
            hooks.setDefaultImageVisible(true);
    });
}

void ClearDefaultImageView()
{
    // The exchange sets the flag and returns its old value in one step, so when several threads
    // call at once only one of them releases the image. From then on the hide and show calls
    // return early, until ResetShellServices clears the flag.
    if (s_defaultImageReleased.exchange(true))
        return;
    UiDispatcher::Instance().RunAndWait([] {
        ShellViewHooks hooks = CopyShellHooks();
        if (hooks.clearDefaultImage)
            hooks.clearDefaultImage();
    });
}

void HandlePendingNotification()
{
    ShellViewHooks hooks = CopyShellHooks();
    if (hooks.handlePendingNotification)
        hooks.handlePendingNotification();
}

void enableDeviceMotion(bool enable)
{
    if (g_isMotionUpdateEnabled.load() == enable)
        return;
    g_isMotionUpdateEnabled = enable;
}

void InitStoreMemberInMainThread()
{
    UiDispatcher::Instance().RunAndWait([] { InitStoreMemberOnIPhone(); });
}

void ReleaseStoreMembersInMainThread()
{
    UiDispatcher::Instance().RunAndWait([] { ReleaseStoreMemberOnIPhone(); });
}

void channelLogin()
{
    UiDispatcher::Instance().RunAndWait([] {});
}

void adjustEAGLView(int) {}

bool SaveImageToPhotoAlbumByPath(const char* path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The overloads taking an error_code report a failure through their result instead of
    // throwing.
    if (!path || !*path || !fs::is_regular_file(path, error)) {
        LOG_E("photo album: no picture at %s", path ? path : "(null)");
        return false;
    }
    std::string album;
    GetExFullFilePath(kPhotoAlbumDir, album, EX_FILE_DOCUMENTS);
    fs::create_directories(album, error);
    // The next free number: a saved photo is never overwritten.
    for (int n = 1; n <= kPhotoAlbumMaxPhotos; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "photo_%04d.jpg", n);
        const fs::path target = fs::path(album) / name;
        // Gaps are filled: with photo_0001 and photo_0003 present, the picture becomes photo_0002.
        // If the folder could not be made, no target exists, so the first number goes on to the
        // copy, which fails and is logged.
        if (fs::exists(target, error))
            continue;
        if (!fs::copy_file(path, target, error)) {
            LOG_E("photo album: cannot write %s: %s", target.c_str(), error.message().c_str());
            return false;
        }
        LOG_I("photo album: saved %s", target.c_str());
        return true;
    }
    LOG_E("photo album: %s is full", album.c_str());
    return false;
}
