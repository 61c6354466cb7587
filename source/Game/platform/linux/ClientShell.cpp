#include "Game/platform/linux/ClientShell.h"
#include "Game/platform/linux/GameSurface.h"
#include "Game/platform/linux/LocalMoviePlayer.h"
#include "Game/platform/linux/LocalNotifications.h"
#include "Game/platform/linux/NetworkReachability.h"

#include "Game/app/ApplicationImpl.h"
#include "Game/app/DefaultImageView.h"
#include "Game/app/DeviceInfo.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/app/ShellServices.h"
#include "Game/app/StartupIncludes.h"
#include "Game/app/UiDispatcher.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/NativeTextView.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/platform/linux/NotificationBridge.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "Game/platform/linux/PeripheryStartup.h"
#include "base/io/ExternalFile.h"
#include "base/thread/Logger.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/KeychainStore.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace platform {

namespace {
// The GL view starts the game thread this long after the application is made.
const uint32_t kGameThreadDelayMS = 100;
// Slice of the UI loop between polls of the window's events.
const uint32_t kUiSliceMS = 4;
// Without a window the UI thread sleeps until a call, a wake or a timer comes; local notifications,
// due by the second, are looked at this often.
const uint32_t kIdleWaitMS = 250;

std::string AbsoluteDir(const std::string& dir)
{
    if (dir.empty() || dir[0] == '/')
        return dir;
    std::error_code ec;
    const std::filesystem::path abs = std::filesystem::absolute(dir, ec);
    if (ec)
        return dir;
    std::string out = abs.string();
    if (out.back() != '/')
        out += '/';
    return out;
}
} // namespace

ClientShell::ClientShell(EngGLView& view)
    : m_view(view), m_keys([](int key, bool down) {
          if (ApplicationImpl* impl = g_pApplication)
              PostKeyToGame(impl->GetApplication(), key, down);
      })
{
}

ClientShell::~ClientShell()
{
    RemoveHooks();
}

bool ClientShell::OpenView(const ShellConfig& config)
{
    EngGLLayer layer;
    layer.width = SCREEN_WIDTH;
    layer.height = SCREEN_HEIGHT;
    layer.api = config.api;
    layer.headless = config.headless;
    if (!config.headless) {
        AskForTheGameSurface(m_view, false);
        if (m_view.initWithLayer(layer))
            return true;
        LOG_C("no window can be made: running headless");
        layer.headless = true;
    }
    AskForTheGameSurface(m_view, true);
    return m_view.initWithLayer(layer);
}

void ClientShell::InstallHooks(const ShellConfig& config)
{
    ShellViewHooks view;
    view.displayIndicator = [this](bool show, bool centred) { m_indicator.Display(show, centred); };
    view.setDefaultImageVisible = [](bool visible) { g_defualtImageView.SetVisible(visible); };
    view.clearDefaultImage = [] { g_defualtImageView.Clear(); };
    view.reachabilityFlags = &ReadReachabilityFlags;
    // The application's web view exists while a portal page is open.
    view.loadWebViewUrl = [](const std::string& url) { return g_webView.IsValid() && g_webView.Load(url); };
    view.showAlert = [this](const std::string& message, const std::string& button) {
        LocalNotificationCenter::Instance().ShowAlert(LocalAlert{std::string(), message, button, {}});
        // A window's player reads it before the client goes on; headless, the log line is all.
        if (SDL_Window* window = m_view.getContext().Window())
            if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "reef", message.c_str(), window) != 0)
                LOG_W("the alert box cannot be shown: %s", SDL_GetError());
    };
    view.handlePendingNotification = [] {
        if (g_wasPromoNotificationReceived.load())
            handlePromoNotification();
    };
    SetShellViewHooks(view);
    m_indicator.onBlockTouches = [this](bool blocked) { m_touch.SetBlocked(blocked); };
    g_sharedInstanceUIView = &m_text;

    GameThreadHooks hooks;
    hooks.makeContextCurrent = [this] { return m_view.setCurrentContext(); };
    hooks.releaseContext = [this] { m_view.releaseCurrentContext(); };
    hooks.now = config.now;
    hooks.sleep = config.sleep;
    hooks.suspendMovie = &SuspendMovie;
    hooks.resumeMovie = &ResumeMovie;
    SetGameThreadHooks(hooks);
}

void ClientShell::RemoveHooks()
{
    SetShellViewHooks(ShellViewHooks());
    SetGameThreadHooks(GameThreadHooks());
    m_indicator.onBlockTouches = nullptr;
    m_text.setTextInputActive = nullptr;
    m_text.keyboardHeightChanged = nullptr;
    TextViewHost* self = &m_text;
    g_sharedInstanceUIView.compare_exchange_strong(self, nullptr);
}

void ClientShell::ResignActive()
{
    if (!m_active)
        return;
    m_active = false;
    std::vector<TouchSample> cancelled;
    m_touch.CancelAll(cancelled);
    DeliverTouches(g_pApplication, cancelled);
    m_keys.ReleaseAll();
    m_text.LoseFocus();
    ApplicationWillResignActive();
}

void ClientShell::BecomeActive()
{
    if (m_active)
        return;
    m_active = true;
    m_background = false;
    ApplicationDidBecomeActive();
}

void ClientShell::HandleEvent(const SDL_Event& event)
{
    std::vector<TouchSample> touches;
    if (m_touch.FromSdlEvent(event, touches)) {
        DeliverTouches(g_pApplication, touches);
        return;
    }
    switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        m_quit = true;
        break;
    case SDL_APP_LOWMEMORY:
        ApplicationDidReceiveMemoryWarning();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ResignActive();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            BecomeActive();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            ResignActive();
            if (!m_background) {
                m_background = true;
                ApplicationDidEnterBackground();
            }
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // The picture is scaled into the new size, and touches follow it.
            LOG_C("window resized to %dx%d", event.window.data1, event.window.data2);
            m_view.setWindowSize(event.window.data1, event.window.data2);
            m_touch.SetSizes(event.window.data1, event.window.data2, (float)SCREEN_WIDTH / Screen_Scale,
                             (float)SCREEN_HEIGHT / Screen_Scale, m_view.isScaledToWindow());
            break;
        default:
            break;
        }
        break;
    case SDL_TEXTINPUT:
        m_text.OnTextInput(event.text.text);
        break;
    case SDL_KEYDOWN:
        // While a text box is edited the keys are its own.
        if (m_text.IsEditing()) {
            if (event.key.keysym.sym == SDLK_BACKSPACE)
                m_text.OnBackspace();
            else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                m_text.OnTextInput("\n");
        } else if (!m_menuKeys.FromSdlEvent(event)) {
            m_keys.FromSdlEvent(event);
        }
        break;
    case SDL_KEYUP:
        if (!m_menuKeys.FromSdlEvent(event))
            m_keys.FromSdlEvent(event);
        break;
    default:
        break;
    }
}

void ClientShell::SetUpStorage(const ShellConfig& config)
{
    const std::string user = AbsoluteDir(config.userDir);
    if (!user.empty()) {
        std::string keychain = user;
        if (keychain.back() != '/')
            keychain += '/';
        keychain += "keychain";
        // The login secrets live here: only the player may look in.
        if (::mkdir(keychain.c_str(), 0700) != 0 && errno != EEXIST)
            LOG_E("cannot make %s: %s", keychain.c_str(), std::strerror(errno));
        vkrn::KeychainStore::SetDirectory(keychain);
        // Another item store is another device: its serial is read afresh.
        vkrn::ResetDeviceIdentityCache();
    }
    const struct {
        EX_FILE_TYPE type;
        const std::string& dir;
    } exDirs[] = {{EX_FILE_DOCUMENTS, config.documentsDir},
                  {EX_FILE_CACHES, config.cachesDir},
                  {EX_FILE_TMP, config.tmpDir}};
    for (const auto& ex : exDirs) {
        if (!ex.dir.empty())
            SetExFileDirectory(ex.type, AbsoluteDir(ex.dir).c_str());
    }
}

void ClientShell::PumpEvents()
{
    if (m_view.getLayer().headless)
        return;
    SDL_Event event;
    int budget = 256; // events per slice, so the dispatcher is never starved
    while (budget-- > 0 && SDL_PollEvent(&event))
        HandleEvent(event);
}

int ClientShell::Run(const ShellConfig& config)
{
    UiDispatcher& ui = UiDispatcher::Instance();
    ui.BindToCurrentThread();

    DetectDeviceSDK(config.model.empty() ? nullptr : config.model.c_str());
    SetScreenMetrics(config.width, config.height, 1.0f);
    // The working directory changes to the resources: keep both paths absolute.
    SetApplicationResourceDir(AbsoluteDir(config.resourceDir).c_str());
    Game::SetDocumentDirectory(AbsoluteDir(config.documentsDir));
    SetUpStorage(config);
    LOG_C("device %s, %llu MiB, screen %dx%d", GetMachineName(),
          (unsigned long long)(QueryPhysicalMemory() >> 20), SCREEN_WIDTH, SCREEN_HEIGHT);

    int status = 0;
    if (!OpenView(config)) {
        LOG_C("no GL context can be made");
        std::fprintf(stderr, "reef: no OpenGL ES context can be made\n");
        status = 1;
    }
    if (status == 0) {
        InstallHooks(config);
        m_indicator.AttachWindow(!m_view.getLayer().headless);
        m_text.keyboardHeightChanged = [](int height) {
            // The web portal's view owns the keyboard while it is open.
            if (g_pApplication && !g_inReefGemPlus.load())
                g_pApplication->OnKeyboardChange((float)height);
        };
        if (!m_view.getLayer().headless) {
            // Text arrives only while a text control is being edited.
            SDL_StopTextInput();
            m_text.setTextInputActive = [this](bool on) {
                if (on) {
                    // Keys held for the game are let go when a text box takes the keyboard.
                    m_keys.ReleaseAll();
                    SDL_StartTextInput();
                } else {
                    SDL_StopTextInput();
                }
            };
        }
        if (SDL_Window* window = m_view.getContext().Window()) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            m_view.setWindowSize(w, h);
            m_touch.SetSizes(w, h, (float)SCREEN_WIDTH / Screen_Scale, (float)SCREEN_HEIGHT / Screen_Scale,
                             m_view.isScaledToWindow());
        } else {
            m_touch.SetSizes(SCREEN_WIDTH, SCREEN_HEIGHT, (float)SCREEN_WIDTH / Screen_Scale,
                             (float)SCREEN_HEIGHT / Screen_Scale);
        }
        SetGameFrameLimit(config.frames);
        // The game reaches its menus through what the menu layer installs.
        RegisterMenuScreens();
        if (!GameInit()) {
            std::fprintf(stderr, "reef: start-up failed: the display could not be opened\n");
            status = 1;
        } else {
            initDisplay();
        }
    }
    if (status == 0) {
        // Notifications and the modal screens, ready before the game thread can ask for them.
        StartPeriphery(AbsoluteDir(config.userDir), AbsoluteDir(config.documentsDir));
        // The game thread draws from now on.
        m_view.releaseCurrentContext();
        BecomeActive();
        ui.ServeUntil([] { return false; }, kGameThreadDelayMS);
        if (!StartGameThread())
            status = 1;
    }
    if (status == 0) {
        const bool headless = m_view.getLayer().headless;
        for (;;) {
            // The count is read first: the game thread's end wakes the wait below, never before it.
            const uint64_t wakes = ui.WakeCount();
            if (m_quit || !IsGameThreadRunning())
                break;
            PumpEvents();
            ui.ServeFor(headless ? UiTimers::Instance().WaitMS(kIdleWaitMS) : kUiSliceMS, wakes);
            ServePeriphery();
            if (!headless) {
                m_portalPage.Serve(m_view.getContext().Window(), g_pWebView.load());
                m_offerWall.Serve(m_view.getContext().Window());
            }
        }
        LOG_C("%llu frames", (unsigned long long)GameFrameCount());
    }

    ApplicationWillTerminate();
    ui.Close();
    ui.Unbind();
    RemoveHooks();
    // A later client in this process shows its own launch image and indicator.
    ResetShellServices();
    g_defualtImageView.Reset();
    ReleaseNativeTextView();
    ReleasePortalView();
    // The UI thread's timers were this client's: none fires in the next one.
    UiTimers::Instance().Clear();
    if (m_view.getContext().IsCreated()) {
        m_view.setCurrentContext();
        m_view.destroyFrameBuffer();
        m_view.getContext().Destroy();
    }
    m_active = false;
    return status;
}

} // namespace platform
