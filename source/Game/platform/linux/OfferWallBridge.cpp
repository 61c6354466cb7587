/*
 * Opens one of several offer walls over the game, waits for it to close and then resumes play; a
 * YouMi banner is managed beside them. The bridge's showAdWall creates the wall chosen by
 * g_iAdWallIndex, initialises it and calls its own showAdWall, which raises g_bInAdWall. A 40 ms
 * UI timer then calls the bridge again until a closing or failure callback has lowered that flag,
 * whereupon the wall is destroyed and sound and rendering return. The banner has its own YouMi
 * object, so closing a wall does not affect it.
 */
#include "Game/platform/linux/OfferWallBridge.h"

#include "Game/app/DeviceInfo.h"
#include "Game/app/GameThread.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/app/UiDispatcher.h"
#include "Game/platform/linux/LocalMicroblog.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "base/thread/Logger.h"

#include <cstdlib>
#include <cstring>

using platform::GetPeripheryHooks;

// Held outside the Domob wall objects, so destroying a wall leaves its controller in place. The
// closed and failed callbacks drop it, and the next initAdWall replaces it.
std::unique_ptr<platform::LocalAdComponent> s_domobWallViewController;
std::unique_ptr<platform::LocalAdComponent> s_domobVideoViewController;

// True from the moment a wall is shown until one of its callbacks ends it. The polling in
// showAdWall depends on this flag alone to know when to clean up.
std::atomic<bool> g_bInAdWall{false};
std::unique_ptr<AdWallBase> g_adPowerWall;
std::unique_ptr<YouMiWallDelegate> g_YoumiWallDelegate;
// The banner state last asked for, set before the UI thread acts on it.
std::atomic<bool> s_hasShowAdBanner{false};

namespace {
constexpr uint32_t kOfferWallPollMS = 40;

std::string AdWallConfig(const char* name)
{
    return platform::LocalPlatformConfig::Get("adwall", name);
}

// The player's identifier comes from the game's hook and is empty when no hook is installed.
std::string PlayerIdentifier()
{
    const auto& hooks = GetPeripheryHooks();
    return hooks.playerIdentifier ? hooks.playerIdentifier() : std::string();
}

void ResetOfferWallTouch()
{
    if (GetPeripheryHooks().resetTouchForInterrupt)
        GetPeripheryHooks().resetTouchForInterrupt();
}

// The identifiers are set before "create" is called, so the controller has them when it is made.
std::unique_ptr<platform::LocalAdComponent> MakeDomobController(const char* what)
{
    auto controller = std::make_unique<platform::LocalAdComponent>(what);
    controller->Set("publisher id", AdWallConfig("domob_app_id"));
    controller->Set("user id", PlayerIdentifier());
    controller->Call("create");
    return controller;
}
} // namespace

// ---- AppDriver ----

void ADCPowerWallDelegate::initAdWall() {}

void ADCPowerWallDelegate::showAdWall()
{
    // Raised before the component is called, here and in the other walls, so that a callback
    // arriving during the call can lower it without being overwritten.
    g_bInAdWall = true;
    m_component.Set("site id", AdWallConfig("appdriver_site_id"));
    m_component.Set("site key", AdWallConfig("appdriver_site_key"));
    m_component.Set("media id", AdWallConfig("appdriver_media_id"));
    m_component.Set("user id", PlayerIdentifier());
    m_component.Set("sandbox", "off");
    m_component.Call("open power wall over the root view");
}

// Only the flag changes here. The wall object must survive its own callback, so its destruction is
// left to the next poll of the bridge.
void ADCPowerWallDelegate::powerWallDismissed()
{
    g_bInAdWall = false;
}

void ADCPowerWallDelegate::appListResult(const std::string& text)
{
    LOG_N("%s", text.c_str());
}

void ADCPowerWallDelegate::appListFailed(const platform::LocalError& error)
{
    LOG_N("%s", error.description.c_str());
}

// ---- DianRu ----

void DianRuWallDelegate::initAdWall()
{
    m_component.Call("register delegate");
}

void DianRuWallDelegate::showAdWall()
{
    g_bInAdWall = true;
    m_component.Set("user id", dianruUserId());
    m_component.Set("application key", dianruApplicationKey());
    m_component.Call("open wall over the root view");
}

std::string DianRuWallDelegate::dianruUserId()
{
    return PlayerIdentifier();
}

std::string DianRuWallDelegate::dianruApplicationKey()
{
    return AdWallConfig("dianru_app_id");
}

void DianRuWallDelegate::dianruWallClosed()
{
    g_bInAdWall = false;
}

// ---- YouMi ----

YouMiWallDelegate::~YouMiWallDelegate()
{
    // The view is made with new in showBanner and owned by this object; deleting null is harmless
    // when no banner was ever shown.
    delete adView320x50;
}

// Order matters: the settings go in first, then the component is launched, then the wall is
// enabled. The banner uses this same set-up.
void YouMiWallDelegate::initAdWall()
{
    m_component.Set("location", "off");
    m_component.Set("in-app store", "on");
    m_component.Set("user id", PlayerIdentifier());
    m_component.Set("app id", AdWallConfig("youmi_app_id"));
    m_component.Set("app secret", AdWallConfig("youmi_app_secret"));
    m_component.Set("full-screen window", "application window");
    m_component.Call("launch");
    m_component.Call("enable wall");
}

void YouMiWallDelegate::showAdWall()
{
    g_bInAdWall = true;
    m_component.Call("show rewarded offers");
}

void YouMiWallDelegate::offersDismissed()
{
    g_bInAdWall = false;
}

void YouMiWallDelegate::showBanner()
{
    // The view is built and started on the first call only. Later calls skip to the end and put
    // the same view back after hideBanner has removed it.
    if (adView320x50 == nullptr) {
        adView320x50 = new platform::LocalBannerView(g_isDeviceiPad ? 4 : 1);
        LocalRect& f = adView320x50->frame;
        f.x = 0;
        f.y = 0;
        adView320x50->backgroundWhite = 0.8f;
        adView320x50->backgroundAlpha = 0.5f;
        // A scale that is not yet known, zero or less, is taken as 1 so that the division below is
        // defined.
        float scale = Screen_Scale > 0 ? Screen_Scale : 1.0f;
        // Centre in points, rounded to the nearest whole one: a 640 pixel wide screen at scale 2
        // gives 160, so a view 320 wide starts at x = 0.
        int cx = static_cast<int>((SCREEN_WIDTH / 2) / scale + 0.5f);
        // Half the height plus a margin of 5, rounded: a view 50 high gives 25 + 5.5 = 30.5, cut
        // to 30, so its top edge lies at 30 - 25 = 5.
        int cy = static_cast<int>(f.height * 0.5f + 5.5f);
        f.x = static_cast<float>(cx) - f.width / 2;
        f.y = static_cast<float>(cy) - f.height / 2;
        adView320x50->Start();
        m_component.Call("start banner");
    }
    platform::PeripheryGLView()->AddSubview(adView320x50);
}

void YouMiWallDelegate::hideBanner()
{
    // The view is only taken off the screen, not deleted, so showBanner can reuse it.
    if (adView320x50 != nullptr)
        adView320x50->RemoveFromSuperview();
}

// ---- immob ----

ImmobWallDelegate::~ImmobWallDelegate() = default;

void ImmobWallDelegate::initAdWall()
{
    adView_AdWall = std::make_unique<platform::LocalAdPage>("immob wall");
    m_component.Set("app id", AdWallConfig("immob_app_id"));
    m_component.Call("create wall view");
}

void ImmobWallDelegate::showAdWall()
{
    g_bInAdWall = true;
    // Read anew at each showing, so the request carries the identifier the player has at that
    // moment.
    userName = PlayerIdentifier();
    userAttributes["accountname"] = userName;
    m_component.Call("request");
}

LocalView* ImmobWallDelegate::viewControllerForPresentingModalView()
{
    return platform::PeripheryGLView();
}

void ImmobWallDelegate::immobAdReceived(LocalView* view)
{
    // The wall's view is put on the screen only when it arrives; the flag was already raised when
    // it was requested.
    if (view != nullptr)
        platform::PeripheryGLView()->AddSubview(view);
}

void ImmobWallDelegate::immobScreenDismissed(LocalView* view)
{
    if (view != nullptr)
        view->RemoveFromSuperview();
    // Without a view the wall would otherwise stay open for ever.
    g_bInAdWall = false;
}

void ImmobWallDelegate::immobFailed(const platform::LocalError& error)
{
    LOG_N("immob wall failed: %s", error.description.c_str());
    // No view will come after a failure, so the flag is lowered here to let the bridge resume the
    // game.
    g_bInAdWall = false;
}

// ---- Domob ----

void DomobWallDelegate::initAdWall()
{
    s_domobWallViewController = MakeDomobController("Domob wall controller");
}

void DomobWallDelegate::showAdWall()
{
    g_bInAdWall = true;
    if (s_domobWallViewController)
        s_domobWallViewController->Call("present over the root view");
}

void DomobWallDelegate::wallLoadFailed(const platform::LocalError& error)
{
    LOG_N("Domob wall failed: %s", error.description.c_str());
    g_bInAdWall = false;
    // Dropped along with the flag; a later wall gets a new controller from initAdWall.
    s_domobWallViewController.reset();
}

void DomobWallDelegate::wallClosed()
{
    g_bInAdWall = false;
    s_domobWallViewController.reset();
}

void DomobVideoWallDelegate::initAdWall()
{
    s_domobVideoViewController = MakeDomobController("Domob video controller");
}

void DomobVideoWallDelegate::showAdWall()
{
    g_bInAdWall = true;
    if (s_domobVideoViewController)
        s_domobVideoViewController->Call("present video over the root view");
}

void DomobVideoWallDelegate::videoLoadStarted()
{
    LOG_N("Domob video load started");
    g_bInAdWall = false;
}

void DomobVideoWallDelegate::videoLoadFinished()
{
    LOG_N("Domob video load finished");
}

void DomobVideoWallDelegate::videoLoadFailed(const platform::LocalError& error)
{
    LOG_N("Domob video failed: %s", error.description.c_str());
    g_bInAdWall = false;
    s_domobVideoViewController.reset();
}

void DomobVideoWallDelegate::videoClosed()
{
    LOG_N("Domob video closed");
    g_bInAdWall = false;
    // The controller is released only on closing or failure, not when loading finishes, since the
    // video still needs it.
    s_domobVideoViewController.reset();
}

// ---- The bridge ----

int AdWallIndexFromName(const char* name)
{
    // Accepts "immob" followed by a wall number and nothing else: "immob3" gives 3 if that is
    // below ADWALL_COUNT, while "immob", "immob3x" and null give -1.
    if (name == nullptr || std::strncmp(name, "immob", 5) != 0)
        return -1;
    const char* digits = name + 5;
    // strtol would skip blanks and accept a sign, so the first character must be a digit:
    // "immob+3" and "immob 3" are refused here.
    if (*digits < '0' || *digits > '9')
        return -1;
    char* end = nullptr;
    long n = std::strtol(digits, &end, 10);
    // The end test refuses trailing characters. The range test also catches a number too large for
    // long, which strtol returns as the largest long.
    if (*end != '\0' || n < 0 || n >= ADWALL_COUNT)
        return -1;
    return static_cast<int>(n);
}

std::unique_ptr<AdWallBase> CreateAdWall(int index)
{
    switch (index) {
    case ADWALL_APPDRIVER:
        return std::make_unique<ADCPowerWallDelegate>();
    case ADWALL_DIANRU:
        return std::make_unique<DianRuWallDelegate>();
    case ADWALL_YOUMI:
        return std::make_unique<YouMiWallDelegate>();
    case ADWALL_IMMOB:
        return std::make_unique<ImmobWallDelegate>();
    case ADWALL_DOMOB:
        return std::make_unique<DomobWallDelegate>();
    case ADWALL_DOMOB_VIDEO:
        return std::make_unique<DomobVideoWallDelegate>();
    // An index without a wall gives null, which showAdWall treats as a request to drop.
    default:
        return nullptr;
    }
}

// Serves both the first request and each timer poll. The wall object tells them apart: it exists
// from the first call until the clean-up at the end, so polls neither create nor initialise it
// again.
void showAdWall()
{
    const auto& hooks = GetPeripheryHooks();
    if (!g_adPowerWall) {
        int index = g_iAdWallIndex.load();
        g_adPowerWall = CreateAdWall(index);
        if (!g_adPowerWall) {
            // Leaving the request raised would have the game thread ask again every
            // iteration and never run a frame.
            LOG_E("no offer wall %d; request dropped", index);
            g_bShowAdWall = false;
            g_softInterrupt = false;
            platform::SetRenderDisabledForPeriphery(false);
            return;
        }
        g_adPowerWall->initAdWall();
    }
    if (g_bShowAdWall.load()) {
        // Lowered at once so that the polls that follow do not open the wall a second time.
        g_bShowAdWall = false;
        g_softInterrupt = true;
        platform::SetRenderDisabledForPeriphery(true);
        ResetOfferWallTouch();
        if (hooks.stopAllSounds)
            hooks.stopAllSounds(200);
        // If the wall fails during this call, g_bInAdWall is already false below and the clean-up
        // follows in the same pass, without a timer.
        g_adPowerWall->showAdWall();
        if (g_bInAdWall.load())
            LOG_N("offer wall %s open: Escape closes it", g_adPowerWall->Component().network.c_str());
    }
    // Still open: look again in 40 ms. Each pass schedules at most one successor, so the chain
    // ends with the first pass that finds the flag down.
    if (g_bInAdWall.load()) {
        platform::UiTimers::Instance().Schedule(kOfferWallPollMS, [] { showAdWall(); });
        return;
    }
    ResetOfferWallTouch();
    if (hooks.playTitleMusic)
        hooks.playTitleMusic();
    // The object goes before the game resumes, so the next request builds a new wall from the
    // index set at that time.
    g_adPowerWall.reset();
    g_softInterrupt = false;
    platform::SetRenderDisabledForPeriphery(false);
}

void CloseAdWallByPlayer()
{
    // Does nothing unless a wall is open. The object is not destroyed here; showAdWall does that
    // once the flag is down.
    if (!g_adPowerWall || !g_bInAdWall.load())
        return;
    LOG_N("offer wall %s closed by the player", g_adPowerWall->Component().network.c_str());
    g_adPowerWall->closeByPlayer();
}

void showAdBanner()
{
    // Created on first need and kept, so launching the component happens once and hiding the
    // banner does not undo it.
    if (!g_YoumiWallDelegate) {
        g_YoumiWallDelegate = std::make_unique<YouMiWallDelegate>();
        g_YoumiWallDelegate->initAdWall();
    }
    g_YoumiWallDelegate->showBanner();
}

void hideAdBanner()
{
    // Hiding before any banner was shown must not create the component.
    if (g_YoumiWallDelegate)
        g_YoumiWallDelegate->hideBanner();
}

void ShowAdBanner(bool show)
{
    if (show) {
        // exchange returns the former state, so a repeated request ends here without waiting for
        // the UI thread; of two calls with true only the first shows the banner.
        if (s_hasShowAdBanner.exchange(true))
            return;
        if (!UiDispatcher::Instance().RunAndWait(showAdBanner))
            LOG_E("UI-thread call not served in time");
    } else {
        // The same for hiding: nothing is sent to the UI thread unless the banner had been asked
        // for.
        if (!s_hasShowAdBanner.exchange(false))
            return;
        if (!UiDispatcher::Instance().RunAndWait(hideAdBanner))
            LOG_E("UI-thread call not served in time");
    }
}

void ResetOfferWallsForTesting()
{
    g_adPowerWall.reset();
    // The banner view goes with its owner, so the next showAdBanner builds a new one.
    g_YoumiWallDelegate.reset();
    s_domobWallViewController.reset();
    s_domobVideoViewController.reset();
    g_iAdWallIndex = 0;
    g_bInAdWall = false;
    s_hasShowAdBanner = false;
}
