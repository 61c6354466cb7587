#include "Game/app/ShellServices.h"

#include "Game/app/ApplicationImpl.h"
#include "Game/app/DeviceInfo.h"
#include "Game/app/GameThread.h"
#include "Game/app/MenuServiceStandins.h"
#include "Game/storekit/CStoreFacadeImp.h"
#include "Game/app/StartupIncludes.h"
#include "base/thread/Logger.h"
#include "Game/app/UiDispatcher.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> s_showIndicator{false};
std::atomic<bool> s_isCenterIndicator{false};
std::atomic<bool> s_defaultImageReleased{false};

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
    UiDispatcher::Instance().RunAndWait([&url, &loaded] {
        ShellViewHooks hooks = CopyShellHooks();
        loaded = hooks.loadWebViewUrl && hooks.loadWebViewUrl(url);
    });
    return loaded;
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
    if (s_defaultImageReleased.exchange(true))
        return;
    UiDispatcher::Instance().RunAndWait([] {
        ShellViewHooks hooks = CopyShellHooks();
        if (hooks.clearDefaultImage)
            hooks.clearDefaultImage();
    });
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
    LOG_I("no photo album: %s not saved", path ? path : "(null)");
    return true;
}
