/*
 * Runs the game's life cycle: static set-up, the building of one game, its frames, touch and
 * keyboard input, and the tear-down. Much of the state sits in singletons reached through
 * s_instance, and many are tested for null where they are used, so a frame can run while parts are
 * absent. InitStatic and DoInit both call InitStaticAfterDataLive, and whichever comes first does
 * the work. The tear-down clears a singleton's pointer before deleting the object, so code reached
 * from the destructor finds no half-destroyed instance.
 */
#include "Game/app/Standins.h"

#include "Common/thread/CLoadingThread.h"
#include "Common/thread/CMultiThread.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/app/AppBridges.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/DialogStandins.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/MenuServiceStandins.h"
#include "base/thread/OS.h"
#include "Game/app/GameThread.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/app/SceneStandins.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/engine_ext/CResFileCache.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/WeatherSystem.h"
#include "Game/engine/CTouchPad.h"
#include "Game/app/WebServiceStandin.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/2d/RollTextMgr.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/TextParserImpl.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/ResourceUpdater.h"
#include "Common/profile/OnlineConfig.h"
#include "vkrn_client/mail/MailList.h"
#include "Game/strings/StringManager.h"
#include "base/io/PackPatchReader.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {
// The lobby's message board, which follows the keyboard.
constexpr unsigned kLobbyMessageBoard = 57;
// The data tables' pack, held from the second start-up phase to the shut-down.
CPackPatchReader* s_tableZipReader = nullptr;
bool s_staticAfterDataLiveDone = false;
} // namespace

// ---- Game ----

namespace {
// An engine file as the loading thread reads it.
class EngLoadingFile : public ILoadingFile {
public:
    explicit EngLoadingFile(eng::io::IReadFile* file) : m_file(file) {}
    long getSize() const override { return m_file->getSize(); }
    // A negative size would turn into a huge unsigned count, so sizes of zero or less read
    // nothing.
    int read(void* buffer, int size) override { return size > 0 ? m_file->read(buffer, (eng::u32)size) : 0; }
    // Drops the engine's reference and then deletes the wrapper, so the object must come from new
    // and must not be touched after this call.
    void release() override
    {
        m_file->drop();
        delete this;
    }

private:
    eng::io::IReadFile* m_file;
};

// Modes 1 and 2 go to the world file opener, with true only for 2; other modes use the engine's
// file system. The caller gets nullptr when there is no device, no file system or no file, and
// otherwise ends its use with release().
ILoadingFile* OpenLoadingFile(const char* path, int mode)
{
    if (mode == 1 || mode == 2)
        return Game::OpenWorldFile(path, mode == 2);
    eng::IDevice* device = s_engDevice;
    if (!device || !device->getFileSystem())
        return nullptr;
    eng::io::IReadFile* file = device->getFileSystem()->createAndOpenFile(path);
    return file ? new EngLoadingFile(file) : nullptr;
}
} // namespace

bool Game::m_bShowInterface = true;
bool Game::s_showFps = false;
bool Game::s_showLag = false;
bool Game::s_showGPS = false;
bool Game::m_bDisableObjPhy = false;
FileItemMap Game::m_fileItemMap[2];

// Kinds other than 0 and 1 give nullptr, so the result must be tested before it is used as a
// string.
const char* Game::GetExIoFilePackName(int kind)
{
    return kind == 1 ? "http" : kind == 0 ? vkrn::vkrn_client::GetDbIdentity() : nullptr;
}

Game::Game(ApplicationImplBase* owner, Display* display) : Application(owner, display) {}

// Takes down what DoInit built. The lobby menus and the session are deleted only when the m_owns
// flags say this object created them; an instance that existed before DoInit is left to its owner.
Game::~Game()
{
    if (m_ownsLgm) {
        if (LGM* lgm = LGM::s_instance.get()) {
            lgm->Release();
            LGM::s_instance = nullptr;
            delete lgm;
        }
        m_lgm = nullptr;
    }
    // The switch is static and outlives this object, so whatever the last frame's menus left in it
    // is undone here.
    SceneMgr::s_renderEnable = true;
    // Effects leave their scenes before the scenes and the library go.
    if (EffectManager* effects = EffectManager::s_instance.get()) {
        EffectManager::s_instance = nullptr;
        delete effects;
    }
    if (CGamePhysics* physics = CGamePhysics::s_instance.get()) {
        CGamePhysics::s_instance = nullptr;
        delete physics;
    }
    if (AnimTraceMgr* traces = AnimTraceMgr::s_instance.get()) {
        AnimTraceMgr::s_instance = nullptr;
        delete traces;
    }
    if (CResFileCache* files = CResFileCache::s_instance.get()) {
        CResFileCache::s_instance = nullptr;
        delete files;
    }
    delete m_weatherSystem;
    delete m_sceneMgr;
    EffInstance::Destroy();
    if (m_ownsSession) {
        if (CGameSession* session = CGameSession::s_instance.get()) {
            CGameSession::s_instance = nullptr;
            delete session;
        }
    }
    LGM::ReleaseLocalConfig();
}

// A null device, or a driver without a material renderer manager, skips only the custom materials;
// the remaining steps are still called. The client configuration is read last, after the resource
// reader has been created.
void Game::InitMini(eng::IDevice* device, Display* display)
{
    Application::m_display = display;
    eng::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (driver && driver->getMaterialRendererManager())
        Singleton<CCustomMaterialManager>::newInstance()->Init(*driver->getMaterialRendererManager());
    Singleton<FontMgr>::newInstance()->Init();
    Singleton<IconMgr>::newInstance();
    GameResMgr::instance()->Create_Res_Bin_Reader_Mini(device);
    ReadClientConfig();
}

void Game::InitStatic(eng::IDevice* device)
{
    Singleton<CMultiThread>::newInstance();
    Singleton<CLoadingThread>::newInstance();
    // The loading thread opens files through this function; DeleteStatic takes it away again
    // before it deletes the loader.
    CLoadingThread::SetFileOpener(&OpenLoadingFile);
    // The Flash player is set up once per process, with the menus' own hooks.
    BaseMenu::InitPlayer(device);
    if (!TextParserImpl::s_instance)
        Singleton<TextParserImpl>::newInstance()->Init();
    // Languages 6 to 8 space their glyphs a little wider.
    const int language = CStringManager::m_nLanguage;
    if (language >= 6 && language <= 8)
        TTF_HORIZON_OFFSET = scaling_X >= 2.0f ? 2 : 1;
    RollTextMgr::instance();
    Singleton<CMailMgr>::newInstance();
    if (!VurSoundManager::s_instance)
        Singleton<VurSoundManager>::newInstance();
    LoadLocalSettings();
    Singleton<OnlineConfig>::newInstance();
    CGamePhysics::OpenZipPhysics();
    // Again, now over the packs the update may have patched.
    ReadClientConfig();
    GameResMgr::instance()->SetClientVersionStr(g_version.c_str());
    InitStaticAfterDataLive();
    OfferWorldViewOncePerVersion();
}

void Game::InitStaticAfterDataLive()
{
    // The reader below is kept in a single pointer, so a second pass would overwrite it and lose
    // the first reader. DeleteStatic drops the reader and clears the flag, which lets a later
    // start create it anew.
    if (s_staticAfterDataLiveDone)
        return;
    s_staticAfterDataLiveDone = true;
    s_tableZipReader = GameResMgr::CreateZipPatchReader("misc.bin", false);
    CSoundUtility::AddAllBanks();
}

namespace {

// Takes the registered instance, clears it and deletes it.
template <class T>
void DeleteSingleton()
{
    if (T* instance = T::s_instance.get()) {
        T::s_instance = nullptr;
        delete instance;
    }
}

} // namespace

// Undoes InitMini and InitStatic. The background mask and the Flash player go first, then the pack
// readers, the threads and the sound. GameResMgr is deleted only after the text, font and icon
// managers, and the display pointer is cleared at the end.
void Game::DeleteStatic()
{
    DlgBase::ReleaseBgMask();
    RoradeVO::Finalize();
    GameResMgr::DropZipPatchReader(s_tableZipReader);
    s_staticAfterDataLiveDone = false;
    CGamePhysics::CloseZipPhysics();
    ReleaseWorldReader();
    ResourceUpdater::Release();
    CLoadingThread::SetFileOpener(nullptr);
    if (CMultiThread* mt = CMultiThread::s_instance.get()) {
        CMultiThread::s_instance = nullptr;
        delete mt;
    }
    if (CLoadingThread* lt = CLoadingThread::s_instance.get()) {
        CLoadingThread::s_instance = nullptr;
        delete lt;
    }
    if (VurSoundManager* sound = VurSoundManager::s_instance.get()) {
        VurSoundManager::s_instance = nullptr;
        delete sound;
    }
    DeleteSingleton<TextParserImpl>();
    DeleteSingleton<FontMgr>();
    DeleteSingleton<IconMgr>();
    DeleteSingleton<RollTextMgr>();
    DeleteSingleton<ReefgemPlusWebService>();
    DeleteSingleton<CMailMgr>();
    DeleteSingleton<OnlineConfig>();
    if (GameResMgr* res = GameResMgr::s_instance.get()) {
        GameResMgr::s_instance = nullptr;
        delete res;
    }
    DeleteSingleton<CCustomMaterialManager>();
    if (CEventManager* events = CEventManager::s_instance.get()) {
        CEventManager::s_instance = nullptr;
        delete events;
    }
    s_hasOpenResPack = false;
    Application::m_display = nullptr;
}

namespace {
std::mutex s_documentsMutex;
std::string s_documentsDir;
} // namespace

std::string Game::GetDocumentDirectory()
{
    // The string is returned by value: a reference would be read after the lock is gone, while
    // SetDocumentDirectory may be changing it.
    std::lock_guard<std::mutex> lock(s_documentsMutex);
    return s_documentsDir;
}

void Game::SetDocumentDirectory(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(s_documentsMutex);
    s_documentsDir = dir;
    // The trailing slash lets callers append a name directly: "data/docs" becomes "data/docs/". An
    // empty path stays empty, since a lone slash would mean the root.
    if (!s_documentsDir.empty() && s_documentsDir.back() != '/')
        s_documentsDir += '/';
}

bool Game::IsHaveInstance()
{
    return Singleton<Game>::s_instance.get() != nullptr;
}

Game* Game::getInstance()
{
    return Singleton<Game>::s_instance.get();
}

void Game::clearAll()
{
    m_frames = 0;
    RequestQuit(false);
}

void Game::ResetInGameData()
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendReqListCharacter();
}

void Game::FrameUpdate(int dt)
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->Update(dt);
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->Update(OS::GetTimeMS());
    // The world of a loaded map is ready at once; the server learns it.
    if (m_worldLoadPending) {
        // Cleared first, so one pending load sends one finish message. Without a session the map
        // still counts as loaded and no message goes out.
        m_worldLoadPending = false;
        m_loadedMapId = m_curMapId;
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendLoadMapFinish();
    }
    EffInstance::s_emitterUpdated = 0;
    EffInstance::s_emitterRendered = 0;
    if (CLoadingThread::s_instance)
        CLoadingThread::ProcessFinished();
    if (TTFMgr* text = TTFMgr::s_instance.get())
        text->updateTexture();
    if (IconMgr* icons = IconMgr::s_instance.get())
        icons->updateTexture();
    RollTextMgr::instance()->Update(dt);
    if (m_weatherSystem)
        m_weatherSystem->Update();
    CSoundUtility::Update(dt);
    if (VurSoundManager* sound = VurSoundManager::s_instance.get())
        sound->Update(dt);
    if (EffectManager* effects = EffectManager::s_instance.get())
        effects->Update((unsigned)dt);
    if (AnimTraceMgr* traces = AnimTraceMgr::s_instance.get())
        traces->Update(dt);
}

void Game::UpdateUI(int dt)
{
    // The menus may switch the 3D scene off again for this frame.
    SceneMgr::s_renderEnable = true;
    // The array gives the update order, and WGM takes part only while m_lgm is set. RenderUI uses
    // an order of its own, with CGM drawn last so that it can cover the others.
    BaseMenu* menus[] = {CGM::s_instance.get(), m_igm, m_lgm ? WGM::s_instance.get() : nullptr, m_lgm};
    for (BaseMenu* menu : menus)
        if (menu)
            menu->Update(dt);
    BaseMenu::ResetEventedMenu();
}

void Game::RenderUI()
{
    BaseMenu* menus[] = {m_igm, m_lgm, WGM::s_instance.get(), CGM::s_instance.get()};
    for (BaseMenu* menu : menus)
        if (menu)
            menu->Render();
}

// Builds the parts that the destructor takes down. The weather, scene, session and lobby menus are
// made only when absent, and an ownership flag is set only for a session or lobby created here.
void Game::DoInit()
{
    // The effect materials and the particle textures live in the resource packs.
    if (s_engDevice)
        EffInstance::Init(s_engDevice, "EfflibEffects.bdae", "texture/", nullptr);
    InitStaticAfterDataLive();
    CEventManager* events = Singleton<CEventManager>::newInstance();
    events->Init();
    events->Enable(true);
    Singleton<CGamePhysics>::newInstance();
    Singleton<AnimTraceMgr>::newInstance();
    if (!m_weatherSystem)
        m_weatherSystem = new WeatherSystem();
    if (!m_sceneMgr && m_display && m_display->GetEngDevice()) {
        m_sceneMgr = new SceneMgr(m_display);
        // The world's camera until a world is loaded; the root entity owns it.
        auto* camera = new EntityCamera(m_sceneMgr->m_rootEntity);
        eng::core::vector3d<float> eye(0, 2, 8);
        eng::core::vector3d<float> target(0, 0, 0);
        camera->m_camera->SetPosition(&eye);
        camera->m_camera->SetTarget(&target);
        camera->m_target = target;
        m_sceneMgr->SetActiveCamera(camera);
        m_sceneMgr->SetViewPort(m_sceneMgr->GetViewPort());
    }
    // Without the effect library no effect manager is made, and the frame code passes over the
    // missing instance. This comes after the scene manager because the effects need its menu
    // scene.
    if (EffInstance::Get()) {
        EffectManager* effects = Singleton<EffectManager>::newInstance();
        if (m_sceneMgr)
            effects->SetMenuScene(m_sceneMgr->GetMenuSceneMgr());
    }
    if (!CGameSession::s_instance) {
        CGameSession::newInstance();
        m_ownsSession = true;
    }
    // The lobby side starts with the lobby's menus.
    if (!m_lgm && !LGM::s_instance) {
        m_lgm = LGM::newInstance();
        m_ownsLgm = true;
        m_lgm->Init(0);
    }
}

// Runs one frame in a fixed order. A waiting keyboard change is applied first, and the updates
// finish before anything is drawn. The menus update after the world, so their choice for
// s_renderEnable is the one in force when DoRender starts.
void Game::DoFrame()
{
    ++m_frames;
    if (m_bKeyboardChanged)
        GameKeyboardChangeInGameThread();
    if (CEventManager* events = CEventManager::s_instance.get())
        events->Update(m_frameTime);
    if (m_touchIdleCountDown.load() > 0)
        m_touchIdleCountDown -= m_frameTime;
    FrameUpdate(m_frameTime);
    if (m_sceneMgr)
        m_sceneMgr->Update(m_frameTime);
    UpdateUI(m_frameTime);
    DoRender();
}

void Game::DoRender()
{
    // Both early returns leave before RemoveAllIcons, so the icon requests of a skipped frame are
    // kept for the next one. EndRender is likewise reached only after BeginRender has succeeded.
    if (g_bDisableRender.load() || !m_display)
        return;
    if (!m_display->BeginRender(true, true, eng::video::SColor(0, 0, 0, 255)))
        return;
    if (m_sceneMgr)
        m_sceneMgr->Render(nullptr);
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->render();
    RenderUI();
    // Effects shown over the menus come last, after the menus and the fonts.
    if (EffectManager* effects = EffectManager::s_instance.get())
        effects->RenderEffectInMenu();
    m_display->EndRender();
    // Icons asked for from now on are this frame's; the others may be replaced.
    if (IconMgr* icons = IconMgr::s_instance.get())
        icons->RemoveAllIcons();
}

void Game::OnHide() {}
void Game::OnShow() {}
void Game::CleanCaches(bool) {}

// The height is stored before the flag is raised, because DoFrame reads the height once it finds
// the flag set. A call on the game thread is applied at once; a call from another thread waits for
// the next frame.
void Game::OnKeyboardChange(int height)
{
    m_keyboardHeight = height;
    m_bKeyboardChanged = true;
    if (IsGameThread())
        GameKeyboardChangeInGameThread();
}

void Game::GameKeyboardChangeInGameThread()
{
    // Cleared before the height is read, so a change arriving meanwhile waits for the next frame.
    m_bKeyboardChanged = false;
    // Heights under 45 percent of the screen are raised to that: on a screen 768 high, 0 and 200
    // both become 345.
    const int h = std::max(m_keyboardHeight.load(), (int)(SCREEN_HEIGHT * 0.45f));
    CGM* cgm = CGM::s_instance.get();
    // The cast gives null for a missing dialog and for one of another type, so a single test below
    // covers both.
    auto* chat = cgm ? dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)) : nullptr;
    if (chat && chat->IsShow())
        chat->OnKeyboardHeightChange(h);
    auto* board = m_lgm ? dynamic_cast<DlgMessageBoard*>(m_lgm->GetDlg(kLobbyMessageBoard)) : nullptr;
    if (board && board->IsShow())
        board->OnKeyboardHeightChange(h);
    CCustomControl* active = CCustomControl::GetActiveControl();
    // The view would be shifted up so the active box stays above the keyboard.
    adjustEAGLView(active ? std::max(0, active->GetBottom() - (SCREEN_HEIGHT - h)) : 0);
    if (active)
        active->OnKeyboardHeightChange(h);
}

// Turns a pointer coordinate into screen pixels, cutting off fractions: at a scale of 2, 100
// becomes 200.
int Game::Scaled(int v)
{
    return (int)((float)v * Screen_Scale);
}

void Game::OnPointerDragged(int id, int x, int y)
{
    CTouchPad::TouchBegin(Scaled(x), Scaled(y), false, id);
    // A drag breaks the tap sequence, so the next press is not paired with the one before the
    // drag.
    m_lastPressTime = 0;
}

void Game::OnPointerPressed(int id, int x, int y)
{
    const uint32_t now = System::CurrentTimeMillis();
    // Unsigned difference: a clock that wrapped still gives the right gap.
    const bool doubleTap = now - m_lastPressTime < 500u;
    // Clearing the time after a double tap makes a third quick press start anew: presses at 1000,
    // 1300 and 1500 ms count as single, double and single.
    m_lastPressTime = doubleTap ? 0 : now;
    CTouchPad::TouchBegin(Scaled(x), Scaled(y), doubleTap, id);
}

void Game::OnPointerReleased(int id, int x, int y)
{
    CTouchPad::TouchEnd(Scaled(x), Scaled(y), id);
}

// A cancelled touch ends just as a lifted one does, so the touch pad is told that this id is
// finished in either case.
void Game::OnPointerCancelled(int id, int x, int y)
{
    CTouchPad::TouchEnd(Scaled(x), Scaled(y), id);
}

int Game::GetLanguage() const
{
    return CStringManager::m_nLanguage;
}

// ---- Store ----

void InitStoreMemberOnIPhone()
{
    LOG_I("store set up");
}

void ReleaseStoreMemberOnIPhone()
{
    LOG_I("store released");
}

