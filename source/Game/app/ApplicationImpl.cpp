/*
 * Takes the game from launch to its running loop through a state machine that Update advances
 * frame by frame. Init opens the display and enters the first state; later states load the
 * configuration and language, update resources, open the packs and create the game. From then on
 * Update drives the display and the application. The application pointer is atomic and null until
 * the game is made, so touch, suspend and keyboard calls arriving earlier do nothing. A recorded
 * bad start file or a failed game creation ends in m_quit, which WantToQuit reports.
 */
#include "Game/app/ApplicationImpl.h"
#include "Game/game/ResourceUpdater.h"

#include "Game/app/ShellServices.h"
#include "Game/app/StartupFault.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/engine_ext/GameFileAccess.h"
#include "Game/game/Game.h"
#include "Game/game/GameResMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/LocalConfig.h"
#include "base/thread/Logger.h"
#include "base/thread/Singleton.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool g_multiLang = true;
int s_deviceLang = 0;
// The position in this table is the language number handed to CStringManager, so entries must keep
// their order. Eight bytes just hold "zh-Hans" and its terminator.
const char s_LangIphoneStr[11][8] = {"en", "fr", "de", "it", "es", "br", "ja", "ko", "zh-Hans", "zh-Hant", "vi"};
// Outlives any one ApplicationImpl, so a second one in the same process does not create the pack
// reader again.
bool s_hasOpenResPack = false;
std::atomic<bool> s_hasRenderSplash{false};
double s_totalTime = 0;

extern char g_AppPath[1024];

namespace {
std::atomic<ApplicationImpl*> s_instance{nullptr};

// Only these device languages are offered in this build.
const int kEnabledDeviceLanguages[] = {0, 8, 9, 10};

// Indexed by state number; the bounds must follow when a state is added, or it is logged as
// "unknown".
const char* StateName(int state)
{
    static const char* const names[] = {"init",        "idle",         "resource update", "open packs",
                                        "open packs",  "packs open",   "create game",     "running"};
    return state >= 0 && state <= 7 ? names[state] : "unknown";
}
} // namespace

// Accepts exact matches of the enabled entries only: "ko" selects 7 nowhere here and leaves the
// choice open, while "ja" or "fr" do the same; "zh-Hans" selects 8. With g_multiLang off the
// current index counts as chosen.
void ChooseDeviceLanguage(const char* preferred)
{
    if (!g_multiLang) {
        g_gotProperLang = true;
        return;
    }
    if (!preferred)
        return;
    for (int index : kEnabledDeviceLanguages) {
        if (std::strcmp(preferred, s_LangIphoneStr[index]) == 0) {
            s_deviceLang = index;
            g_gotProperLang = true;
            return;
        }
    }
}

// Accepts any of the 11 table entries, unlike the device choice, and a match replaces an index
// chosen earlier. A missing or unknown value leaves that choice alone.
void ChooseStoredLanguage()
{
    if (!g_multiLang) {
        g_gotProperLang = true;
        return;
    }
    char value[32] = {};
    if (!CLocalConfig::GetLocalConfig("language", value, sizeof(value)))
        return;
    for (int i = 0; i < 11; ++i) {
        if (std::strcmp(value, s_LangIphoneStr[i]) == 0) {
            s_deviceLang = i;
            g_gotProperLang = true;
            return;
        }
    }
}

void ApplyChosenLanguage()
{
    // While no language has been chosen, the string manager keeps the one it has.
    if (g_gotProperLang)
        CStringManager::m_nLanguage = s_deviceLang;
}

void ResetLanguageChoice()
{
    g_multiLang = true;
    s_deviceLang = 0;
    g_gotProperLang = false;
}

// Both steps are called through pointers, so they can be replaced; Update copes with null in
// either.
ApplicationImpl::UpdateResourcesFn ApplicationImpl::s_updateResources = &ResourceUpdater::update;
ApplicationImpl::CreateGameFn ApplicationImpl::s_createGame = &ApplicationImpl::CreateDefaultGame;

Application* ApplicationImpl::CreateDefaultGame(ApplicationImplBase* owner, Display* display)
{
    Game* game;
    // An existing game is cleared and used again, in which case owner and display are not passed
    // to it. InitStatic follows on both paths.
    if (Game::IsHaveInstance()) {
        game = Game::getInstance();
        game->clearAll();
    } else {
        game = new Game(owner, display);
    }
    Game::InitStatic(display ? display->GetEngDevice() : nullptr);
    return game;
}

// The logged state starts at -1, which matches no state, so the first Update always logs.
ApplicationImpl::ApplicationImpl() : m_application(nullptr), m_width(0), m_height(0), m_state(4), m_loggedState(-1)
{
    ClearBadStartFile();
    s_instance.store(this);
}

ApplicationImpl::~ApplicationImpl()
{
    // The pointer is emptied before the delete, so a call made from the game's destructor finds no
    // application here.
    Application* app = m_application.exchange(nullptr);
    delete app;
    Game::DeleteStatic();
    // An application made again in this process chooses its language afresh.
    ResetLanguageChoice();
    // The display is released after the game and its statics. Clearing m_display keeps the base
    // destructor from releasing it again.
    if (m_display) {
        Display::Release();
        m_display = nullptr;
    }
    ApplicationImpl* self = this;
    // Clears the pointer only if it still names this object, so a newer instance stays registered.
    s_instance.compare_exchange_strong(self, nullptr);
}

ApplicationImpl* ApplicationImpl::Instance()
{
    return s_instance.load();
}

// Returns 0 when the display cannot be opened; the first state is then not entered. A failed
// change of working directory is only logged and start-up goes on.
int ApplicationImpl::Init(int width, int height)
{
    m_width = width;
    m_height = height;
    gamefiles::Install();
    Display* display = Display::Create();
    m_display = display;
    display->m_width = width;
    display->m_height = height;
    display->m_option = true;
    if (!display->Open(-1, -1, nullptr)) {
        LOG_C("Unable to open the display (%dx%d): no engine device", width, height);
        std::fprintf(stderr, "Unable to open the display (%dx%d): no engine device\n", width, height);
        return 0;
    }
    eng::IDevice* device = display->GetEngDevice();
    if (device && device->getFileSystem() && g_AppPath[0]) {
        if (!device->getFileSystem()->changeWorkingDirectoryTo(g_AppPath)) {
            // Copied at once, since later calls may overwrite errno.
            const int err = errno;
            if (err == ENOENT)
                LOG_E("Unable to locate the directory : %s", g_AppPath);
            else
                LOG_E("Unable to change the current directory, error code : %d", err);
        }
    }
    Game::InitMini(device, display);
    // Entered last, when the display is open and the game's minimal set-up is done.
    EnterState(STATE_INIT);
    return 1;
}

void ApplicationImpl::EnterState(int state)
{
    m_state.store(state);
}

bool ApplicationImpl::EndOnBadStartFile()
{
    if (BadStartFile().empty())
        return false;
    // The player has been told; going on would only draw an empty scene.
    if (!m_quit) {
        // The test of m_quit makes this happen once, though Update asks again every frame.
        DisplayIndicator(false, false);
        m_quit = true;
    }
    return true;
}

void ApplicationImpl::Update()
{
    // Read once per call, so a state entered below takes effect at the next Update, except where
    // creating the game falls through to running.
    const int state = m_state.load();
    if (state != m_loggedState) {
        LOG_C("start-up state %d (%s)", state, StateName(state));
        m_loggedState = state;
    }
    if (EndOnBadStartFile())
        return;
    switch (state) {
    case STATE_INIT: {
        // The next state is set before the work, so a state entered by one of the calls below
        // would not be overwritten.
        EnterState(STATE_UPDATE_RES);
        s_totalTime = 0;
        DisplayIndicator(true, false);
        InitRelatedToDevice();
        CLocalConfig::_LoadLocalConfig();
        // Needs the local configuration loaded just above, because the stored language is read
        // from it.
        ChooseStoredLanguage();
        ApplyChosenLanguage();
        break;
    }
    case STATE_IDLE:
        break;
    case STATE_UPDATE_RES: {
        eng::video::IVideoDriver* driver = nullptr;
        if (m_display) {
            if (eng::IDevice* device = m_display->GetEngDevice())
                driver = device->getVideoDriver();
            m_display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255));
        }
        // This case does not move the state on itself; it repeats every frame until EnterState is
        // called elsewhere. Without a display the updater gets a null driver.
        if (s_updateResources)
            s_updateResources(driver);
        if (m_display)
            m_display->EndRender();
        break;
    }
    case STATE_OPEN_PACKS_OLD:
    case STATE_OPEN_PACKS: {
        if (!VurSoundManager::s_instance)
            Singleton<VurSoundManager>::newInstance();
        DisplayIndicator(true, false);
        if (!s_hasOpenResPack) {
            Singleton<GameResMgr>::newInstance()->Create_Res_Bin_Reader(m_display ? m_display->GetEngDevice()
                                                                                 : nullptr);
            s_hasOpenResPack = true;
        }
        EnterState(STATE_PACKS_OPEN);
        break;
    }
    case STATE_PACKS_OPEN:
        // Leaves one Update between opening the packs and making the game.
        EnterState(STATE_CREATE_GAME);
        break;
    case STATE_CREATE_GAME: {
        // A null factory and a factory returning null end alike: m_quit is set and the state stays
        // unchanged.
        Application* app = s_createGame ? s_createGame(this, m_display) : nullptr;
        if (!app) {
            LOG_C("start-up: no game object could be made");
            m_quit = true;
            break;
        }
        // Published before Init, so calls that arrive while Init runs already reach the game.
        m_application.store(app);
        app->Init();
        // Asked again because Init may have recorded a bad start file; the running state is then
        // not entered.
        if (EndOnBadStartFile())
            break;
        EnterState(STATE_RUNNING);
        DisplayIndicator(false, false);
        s_hasRenderSplash = true;
        HandlePendingNotification();
        ClearDefaultImageView();
        LOG_C("start-up state %d (%s)", STATE_RUNNING, StateName(STATE_RUNNING));
        // Logged and noted here because the fall-through runs the first game frame in this same
        // call, and the next Update would otherwise log the state again.
        m_loggedState = STATE_RUNNING;
        [[fallthrough]];
    }
    case STATE_RUNNING: {
        if (m_display)
            m_display->Update();
        Application* app = m_application.load();
        if (app) {
            app->Update();
            if (app->IsQuitRequested())
                m_quit = true;
        }
        break;
    }
    default:
        break;
    }
}

int ApplicationImpl::HandleTouchScreenEvent(int id, TouchEventType event, unsigned x, unsigned y)
{
    Application* app = m_application.load();
    if (!app)
        return 0;
    int type;
    // Translates to the codes of Application::TouchEvent, where the sign decides: a move is 0, a
    // press positive, a release -1 and anything lower a cancel. An unknown event returns 0, as
    // does a touch before the game exists.
    switch (event) {
    case TOUCH_BEGAN:
        type = 1;
        break;
    case TOUCH_ENDED:
        type = -1;
        break;
    case TOUCH_MOVED:
        type = 0;
        break;
    case TOUCH_CANCELLED:
        type = -2;
        break;
    default:
        return 0;
    }
    app->TouchEvent(id, type, (int)x, (int)y);
    return 1;
}

bool ApplicationImpl::WantToQuit() const
{
    // Also true when start-up could not make the game object.
    Application* app = m_application.load();
    return m_quit || (app && app->IsQuitRequested());
}

void ApplicationImpl::CleanCaches(bool all)
{
    if (Application* app = m_application.load())
        app->CleanCaches(all);
}

int ApplicationImpl::GetLanguage() const
{
    Application* app = m_application.load();
    // Gives 0 until the game exists.
    return app ? app->GetLanguage() : 0;
}

void ApplicationImpl::Suspend()
{
    if (Application* app = m_application.load())
        app->OnHide();
}

void ApplicationImpl::Resume()
{
    if (Application* app = m_application.load())
        app->OnShow();
}

void ApplicationImpl::OnKeyboardChange(float height)
{
    // The fraction is cut off: 216.8 becomes 216.
    if (Application* app = m_application.load())
        app->OnKeyboardChange((int)height);
}

// A blocking loop that calls the display and the application directly, not through Update, so it
// passes through none of the start-up states. It ends on a quit request or when the display is
// gone or closed.
void ApplicationImpl::Run()
{
    while (!m_quit) {
        if (!m_display || !m_display->IsOpen())
            break;
        m_display->Update();
        // The application is updated only inside a frame that has begun, and EndRender is called
        // only for such a frame.
        if (m_display->BeginRender(true, true, eng::video::SColor(110, 110, 110, 255)) == 1) {
            if (Application* app = m_application.load())
                app->Update();
            m_display->EndRender();
        }
        Application* app = m_application.load();
        if (app && app->IsQuitRequested())
            m_quit = true;
    }
}
