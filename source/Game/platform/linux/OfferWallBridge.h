#pragma once
#include "Game/app/GameThread.h"
#include "Game/platform/linux/LocalOfferWall.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

// The six offer walls and the banner. The game raises g_bShowAdWall after choosing
// g_iAdWallIndex; the game thread then performs showAdWall on the UI thread, which opens the
// wall and polls it every 0.04 s until it closes. Everything but the entry flags runs on
// the UI thread.

enum AdWallIndex {
    ADWALL_APPDRIVER = 0,
    ADWALL_DIANRU = 1,
    ADWALL_YOUMI = 2,
    ADWALL_IMMOB = 3,
    ADWALL_DOMOB = 4,
    ADWALL_DOMOB_VIDEO = 5,
    ADWALL_COUNT = 6
};

class AdWallBase {
public:
    virtual ~AdWallBase() = default;
    virtual void initAdWall() = 0;
    virtual void showAdWall() = 0;
    // The player closes the wall: the component's own close event, as the wall's page sends it.
    virtual void closeByPlayer() = 0;
    platform::LocalAdComponent& Component() { return m_component; }

protected:
    explicit AdWallBase(const char* network) : m_component(network) {}
    platform::LocalAdComponent m_component;
};

class ADCPowerWallDelegate : public AdWallBase {
public:
    ADCPowerWallDelegate() : AdWallBase("AppDriver") {}
    void initAdWall() override;
    void showAdWall() override;
    void closeByPlayer() override { powerWallDismissed(); }
    // Component events.
    void powerWallDismissed();
    void appListResult(const std::string& text);
    void appListFailed(const platform::LocalError& error);
};

class DianRuWallDelegate : public AdWallBase {
public:
    DianRuWallDelegate() : AdWallBase("DianRu") {}
    void initAdWall() override;
    void showAdWall() override;
    void closeByPlayer() override { dianruWallClosed(); }
    std::string dianruUserId();
    std::string dianruApplicationKey();
    void dianruWallClosed();
    void dianruScoreResult(int) {}
};

class YouMiWallDelegate : public AdWallBase {
public:
    YouMiWallDelegate() : AdWallBase("YouMi") {}
    ~YouMiWallDelegate() override;
    void initAdWall() override;
    void showAdWall() override;
    void closeByPlayer() override { offersDismissed(); }
    // The dismiss and shown actions of the rewarded offers.
    void offersDismissed();
    void offersShown() {}
    void showBanner();
    void hideBanner();
    platform::LocalBannerView* adView320x50 = nullptr;
};

class ImmobWallDelegate : public AdWallBase {
public:
    ImmobWallDelegate() : AdWallBase("immob") {}
    ~ImmobWallDelegate() override;
    void initAdWall() override;
    void showAdWall() override;
    void closeByPlayer() override { immobScreenDismissed(adView_AdWall.get()); }
    LocalView* viewControllerForPresentingModalView();
    void immobAdReceived(LocalView* view);
    void immobScreenDismissed(LocalView* view);
    void immobFailed(const platform::LocalError& error);

    std::unique_ptr<platform::LocalAdPage> adView_AdWall;
    std::string userName;
    std::map<std::string, std::string> userAttributes;
};

class DomobWallDelegate : public AdWallBase {
public:
    DomobWallDelegate() : AdWallBase("Domob") {}
    void initAdWall() override;
    void showAdWall() override;
    void closeByPlayer() override { wallClosed(); }
    void wallLoadStarted() {}
    void wallLoadFinished() {}
    void wallLoadFailed(const platform::LocalError& error);
    void wallClosed();
};

class DomobVideoWallDelegate : public AdWallBase {
public:
    DomobVideoWallDelegate() : AdWallBase("Domob video") {}
    void initAdWall() override;
    void showAdWall() override;
    void closeByPlayer() override { videoClosed(); }
    void videoLoadStarted();
    void videoLoadFinished();
    void videoLoadFailed(const platform::LocalError& error);
    void videoClosed();
};

// The Domob controllers; present while their wall is prepared and not yet released.
extern std::unique_ptr<platform::LocalAdComponent> s_domobWallViewController;
extern std::unique_ptr<platform::LocalAdComponent> s_domobVideoViewController;

extern std::atomic<bool> g_bInAdWall;
extern std::unique_ptr<AdWallBase> g_adPowerWall;
extern std::unique_ptr<YouMiWallDelegate> g_YoumiWallDelegate;
extern std::atomic<bool> s_hasShowAdBanner;

// "immob" followed by a number 0 to 5 gives that number; anything else -1.
int AdWallIndexFromName(const char* name);
// The wall class of an index, or null for an index outside 0 to 5.
std::unique_ptr<AdWallBase> CreateAdWall(int index);

// The application delegate's operations (UI thread).
void showAdWall();
void showAdBanner();
void hideAdBanner();
// UI thread: the wall on screen is closed as the player closes it (Escape on the desktop, which
// has no wall page to show); nothing when no wall is on screen.
void CloseAdWallByPlayer();
// Game thread: shows or hides the banner over the home aquarium.
void ShowAdBanner(bool show);

// Drops every wall and the banner (tests).
void ResetOfferWallsForTesting();
