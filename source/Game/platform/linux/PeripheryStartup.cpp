#include "Game/platform/linux/PeripheryStartup.h"

#include "Game/app/AppBridges.h"
#include "Game/app/Application.h"
#include "Game/app/StartupIncludes.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/menu/DlgHeadCapturer.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/platform/linux/LocalNotifications.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/LocalStore.h"
#include "Game/platform/linux/MicroblogBridge.h"
#include "Game/platform/linux/NotificationBridge.h"
#include "Game/platform/linux/OfferWallBridge.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "Game/storekit/UserDefaults.h"

#include <ctime>

namespace platform {
namespace {
constexpr const char* kUserDefaultsFileName = "UserDefaults.json";

std::string WithSlash(const std::string& dir)
{
    if (dir.empty() || dir.back() == '/')
        return dir;
    return dir + "/";
}

// The modal screens run on the UI thread while the game thread may run frames: the sound
// manager is the game thread's, so their sound requests go there.
void StopAllSoundsOnGameThread(int fadeMs)
{
    Application::PostCallToMainThread([fadeMs] {
        if (VurSoundManager* sound = VurSoundManager::s_instance.get())
            sound->StopAllSounds(fadeMs);
    });
}

void PlayTitleMusicOnGameThread()
{
    Application::PostCallToMainThread([] {
        if (VurSoundManager* sound = VurSoundManager::s_instance.get())
            sound->Play2D("sound/musictitle.wav", 0, true, 1, 5000, false);
    });
}
} // namespace

void StartPeriphery(const std::string& userDir, const std::string& documentsDir)
{
    if (!userDir.empty())
        LocalPlatformConfig::Load(WithSlash(userDir) + LocalPlatformConfig::kFileName);
    else
        LocalPlatformConfig::Clear();
    std::string docs = WithSlash(documentsDir);
    LocalNotificationCenter::Instance().SetStorePath(docs.empty() ? docs
                                                                  : docs + LocalNotificationCenter::kStoreFileName);
    SetMicroblogStoreDir(docs);
    RegisterForRemoteNotifications();
    // The user defaults and the platform store keep their files in the user directory.
    const std::string user = WithSlash(userDir);
    UserDefaults::standardUserDefaults().SetPath(user.empty() ? user : user + kUserDefaultsFileName);
    LocalStore& store = LocalStore::Instance();
    store.Configure();
    store.SetStatePath(user.empty() ? user : user + LocalStore::kStateFileName);
    SKPaymentQueue::SetDefaultQueue(&store);

    // The game thread's modal requests reach the screens from now on.
    ModalScreens screens;
    screens.updateReefGemPlus = &updateReefGemPlus;
    screens.showAdWall = &showAdWall;
    screens.updateEmail = &updateEmail;
    AppBridge_SetModalScreens(screens);
    AppBridge_SetLocalNotificationHook(&setLocalNotification);
    AppBridge_SetAdBannerHook(&ShowAdBanner);
    AppBridge_SetScheduleLocalNotificationHook(&ScheduleLocalNotification);
    RegisterMicroblogHooks();
    PeripheryHooks hooks = GetPeripheryHooks();
    if (!hooks.resetTouchForInterrupt)
        hooks.resetTouchForInterrupt = &CTouchPad::ResetForInterrupt;
    if (!hooks.stopAllSounds)
        hooks.stopAllSounds = &StopAllSoundsOnGameThread;
    if (!hooks.playTitleMusic)
        hooks.playTitleMusic = &PlayTitleMusicOnGameThread;
    if (!hooks.setDisableRender)
        hooks.setDisableRender = [](bool disabled) { g_bDisableRender = disabled; };
    // The portal's pages go through the game's web view handler.
    if (!hooks.portalHandler) {
        hooks.portalHandler = &g_webViewDelegate;
        hooks.portalUrl = [](const std::string& page, const std::string& params) {
            return WebViewDelegate::GetReefGemPlusUrl(page, params.c_str(), true);
        };
        hooks.portalShowWaitingUI = [](IWebView* view) { g_webViewDelegate.ShowWaitingUI(view); };
        hooks.portalErrorHtml = &WebViewDelegate::GetErrorHtml;
    }
    if (!hooks.takeHeadCapture)
        // A photo-mode share's completion: answered once, then cleared.
        hooks.takeHeadCapture = [] { return g_bTakeHeadCapture.exchange(false); };
    if (!hooks.finishShareTask)
        // A share reported on another thread reaches the task rules on the game thread.
        hooks.finishShareTask = [] { Application::PostCallToMainThread(&FinishPortalShareTask); };
    SetPeripheryHooks(hooks);
    g_pWebView = &g_webView;
    // The portal's service is there before the first lobby login, which asks it for the initial data.
    ReefgemPlusWebService::instance();
}

void ServePeriphery()
{
    UiTimers::Instance().RunDue();
    FireDueLocalNotifications(static_cast<int64_t>(std::time(nullptr)));
}

} // namespace platform
