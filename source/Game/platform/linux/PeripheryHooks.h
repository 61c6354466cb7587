#pragma once
#include <cstdint>
#include <functional>
#include <string>

class IWebView;
class IWebEventHandler;
class LocalView;
class ParamList;

namespace platform {

// The game's services that the notification, web-portal, microblog and offer-wall glue
// calls. Their owners are other parts of the game; until they are wired, every unset hook
// does nothing (or answers empty). Set once at start-up, before the game thread runs.
struct PeripheryHooks {
    // CTouchPad::ResetForInterrupt
    std::function<void()> resetTouchForInterrupt;
    // VurSoundManager::StopAllSounds(fadeMs)
    std::function<void(int)> stopAllSounds;
    // "sound/musictitle.wav" as a 2D sound with a 5,000 ms fade-in, when the sound manager exists.
    std::function<void()> playTitleMusic;
    // The game's render switch (g_bDisableRender).
    std::function<void(bool)> setDisableRender;
    // UI string by id; unset: CStringManager::GetString.
    std::function<std::string(int)> uiString;
    // Runs the UI thread's pending platform events for a short while.
    std::function<void()> drainUiEvents;

    // The web portal's page logic (WebViewDelegate).
    IWebEventHandler* portalHandler = nullptr;
    std::function<std::string(const std::string& page, const std::string& params)> portalUrl;
    std::function<void(IWebView*)> portalShowWaitingUI;
    std::function<std::string()> portalErrorHtml;
    // ReefgemPlusWebService::getConfig, synchronous.
    std::function<void(const char* name, ParamList& params)> webServiceGetConfig;

    // The photo-mode flag (g_bTakeHeadCapture): answers it and clears it.
    std::function<bool()> takeHeadCapture;
    // g_mapTaskFinish[624] = true; CheckCurrentNewComerTaskCompelted().
    std::function<void()> finishShareTask;
    // "%s-%s" of the platform client's database identity and the current user's id text.
    std::function<std::string()> playerIdentifier;
};

void SetPeripheryHooks(const PeripheryHooks& hooks);
const PeripheryHooks& GetPeripheryHooks();

// Sets the game's render switch through the hook and remembers it.
void SetRenderDisabledForPeriphery(bool disabled);
// The render switch as the glue last set it (for the unwired case and for tests).
bool PeripheryRenderDisabled();

// The root of the local view tree: the GL view the web view, banner and wall pages attach to.
LocalView* PeripheryGLView();

// One-shot timers of the UI thread (the 0.04 s polls of the modal screens). The UI thread's
// loop calls RunDue each iteration; a timer runs on the thread that calls RunDue.
class UiTimers {
public:
    static UiTimers& Instance();

    void Schedule(uint32_t delayMS, std::function<void()> fn);
    // Runs the timers whose time has come (monotonic clock); returns how many ran.
    size_t RunDue();
    // Milliseconds until the earliest timer is due (0 when one is), at most `cap`.
    uint32_t WaitMS(uint32_t cap) const;
    // Runs the earliest timer whatever its time (tests); false when none is pending.
    bool RunNext();
    size_t Pending() const;
    void Clear();
};

} // namespace platform
