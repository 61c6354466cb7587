#include "Game/app/Standins.h"

#include "Common/thread/CLoadingThread.h"
#include "Common/thread/CMultiThread.h"
#include "Game/app/AppBridges.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/GameThread.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/engine_ext/CMTFileSystem.h"
#include "Game/strings/StringFiles.h"
#include "Game/strings/StringManager.h"
#include "base/io/PackPatchReader.h"
#include "base/thread/Logger.h"
#include "eng/CMTIPhoneOSDevice.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/video/IVideoDriver.h"
#include "vur/src/VurFileSystem.h"
#include "vur/src/VurIphone.h"

#include <cstring>
#include <fstream>

eng::IDevice* s_engDevice = nullptr;
std::atomic<bool> g_bDisableRender{false};

// ---- Display ----

namespace {
Display* s_display = nullptr;

// UI strings, the name map and the word lists come through the device's file system, so a
// pack mounted there is searched like every other game file.
bool LoadThroughFileSystem(eng::IDevice* device, const char* name, std::vector<unsigned char>& out)
{
    eng::io::IFileSystem* fs = device->getFileSystem().get();
    eng::io::IReadFile* file = fs ? fs->createAndOpenFile(name) : nullptr;
    if (!file)
        return false;
    const long size = file->getSize();
    bool ok = size >= 0 && (size_t)size <= strfiles::kMaxFileSize;
    if (ok) {
        out.resize((size_t)size);
        size_t got = 0;
        while (got < out.size()) {
            const eng::s32 r = file->read(out.data() + got, (eng::u32)(out.size() - got));
            if (r <= 0)
                break;
            got += (size_t)r;
        }
        ok = got == out.size();
        if (!ok)
            LOG_E("[%s] read %zu of %ld bytes", name, got, size);
    } else {
        LOG_E("[%s] is too large (%ld bytes)", name, size);
    }
    file->drop();
    return ok;
}
} // namespace

Display::Display() : m_width(SCREEN_WIDTH), m_height(SCREEN_HEIGHT), m_option(false), m_device(nullptr), m_inFrame(false)
{
}

Display::~Display()
{
    Close();
}

Display* Display::Create()
{
    if (!s_display)
        s_display = new Display();
    return s_display;
}

void Display::Release()
{
    Display* display = s_display;
    s_display = nullptr;
    delete display;
}

Display* Display::Instance()
{
    return s_display;
}

bool Display::Open(int width, int height, void*)
{
    if (width > 0)
        m_width = width;
    if (height > 0)
        m_height = height;
    if (m_device)
        return true;
    eng::SCreationParameters params;
    params.driverType = eng::EDT_OGLES;
    params.windowSize[0] = (eng::u32)m_width;
    params.windowSize[1] = (eng::u32)m_height;
    params.colorBits = 16;
    params.depthBits = 16;
    params.fullscreen = false;
    params.stencilBuffer = false;
    params.multisample = false;
    params.eventReceiver = nullptr;
    params.windowId = 0;
    params.sdkVersion = "0.1.0.2";
    params.batchBufferSizes[0] = 5242880;
    params.batchBufferSizes[1] = 655360;
    params.appendBufferSizes[0] = 65536;
    params.appendBufferSizes[1] = 8192;
    params.screenScale = Screen_Scale;
    // The game's packs are searched before the engine's archives in every device from now on.
    eng::CMTIPhoneOSDevice::setGameFileSystemMaker([]() -> eng::io::IFileSystem* {
        return new eng::io::CMTFileSystem();
    });
    m_device = eng::createDeviceExMT(params);
    s_engDevice = m_device;
    if (!m_device)
        return false;
    eng::IDevice* device = m_device;
    strfiles::SetLoader([device](const char* name, std::vector<unsigned char>& out) {
        return LoadThroughFileSystem(device, name, out);
    });
    return true;
}

void Display::Update()
{
    if (m_device && !m_device->run()) {
        LOG_C("the engine device stopped running");
        Close();
    }
}

int Display::BeginRender(bool backBuffer, bool zBuffer, eng::video::SColor color)
{
    eng::video::IVideoDriver* driver = m_device ? m_device->getVideoDriver() : nullptr;
    if (!driver || !driver->beginScene(backBuffer, zBuffer, color))
        return 0;
    m_inFrame = true;
    return 1;
}

void Display::EndRender()
{
    eng::video::IVideoDriver* driver = m_device ? m_device->getVideoDriver() : nullptr;
    if (driver && m_inFrame) {
        driver->endScene();
        driver->swapBuffers(0);
    }
    m_inFrame = false;
}

void Display::Close()
{
    if (!m_device)
        return;
    // Back to the disk before the file system the loader reads goes away.
    strfiles::SetLoader(nullptr);
    if (s_engDevice == m_device)
        s_engDevice = nullptr;
    m_device->drop();
    m_device = nullptr;
}

eng::IDevice* AppBridge_GetDisplayEngDevice(Display* display)
{
    return display ? display->GetEngDevice() : nullptr;
}

void AppBridge_ReleaseDisplay(Display* display)
{
    if (display && display == s_display)
        Display::Release();
}

// ---- ResourceUpdater ----

void ResourceUpdater::update(eng::video::IVideoDriver*)
{
    // Nothing to download: the packs are current.
    if (ApplicationImpl* app = ApplicationImpl::Instance())
        app->SetState(ApplicationImpl::STATE_OPEN_PACKS);
}

// ---- VurSoundManager ----

VurSoundManager::VurSoundManager() : m_paused(false), m_soundPack(nullptr)
{
    vur::VurEngine* engine = vur::VurIphone::GetVurEngine();
    engine->Initialize();
    engine->Set3DGeneralParameteri(2, 4);
    m_soundPack = GameResMgr::CreateZipPatchReader("snd.bin", true);
    if (m_soundPack)
        vur::FileSystemInterface::GetInstance()->SetArchive(m_soundPack, true);
}

VurSoundManager::~VurSoundManager()
{
    vur::VurIphone::DestroyVurEngine();
    GameResMgr::DropZipPatchReader(m_soundPack);
}

void VurSoundManager::PauseAllSounds(int fadeMs)
{
    m_paused = true;
    if (vur::VurEngine* engine = vur::VurEngine::s_vurEngine)
        engine->PauseAllEmitters(0xFFFFFFFFu, fadeMs / 1000.0f);
}

void VurSoundManager::ResumeAllSounds(int fadeMs)
{
    m_paused = false;
    if (vur::VurEngine* engine = vur::VurEngine::s_vurEngine)
        engine->ResumeAllEmitters(0xFFFFFFFFu, fadeMs / 1000.0f);
}

void VurSoundManager::ApplicationWillResignActive()
{
    if (auto* engine = dynamic_cast<vur::VurIphone*>(vur::VurEngine::s_vurEngine))
        engine->ApplicationWillResignActive();
}

void VurSoundManager::ApplicationDidBecomeActive()
{
    if (auto* engine = dynamic_cast<vur::VurIphone*>(vur::VurEngine::s_vurEngine))
        engine->ApplicationDidBecomeActive();
}

void VurSoundManager::Update(int frameMs)
{
    if (vur::VurEngine* engine = vur::VurEngine::s_vurEngine)
        engine->Update(frameMs / 1000.0f);
}

// ---- GameResMgr ----

namespace {
struct SharedPack {
    CPackPatchReader* reader;
    int uses;
};
std::mutex s_packMutex;
std::map<std::string, SharedPack> s_packs;
} // namespace

GameResMgr::GameResMgr() : m_opened(false) {}
GameResMgr::~GameResMgr() {}

int GameResMgr::Create_Res_Bin_Reader(eng::IDevice*)
{
    m_opened = true;
    return 1;
}

CPackPatchReader* GameResMgr::CreateZipPatchReader(const char* packName, bool ignoreCase)
{
    if (!packName || !*packName)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_packMutex);
    auto it = s_packs.find(packName);
    if (it != s_packs.end()) {
        ++it->second.uses;
        return it->second.reader;
    }
    const std::string path = std::string(g_AppPath) + packName;
    IReadResFile* file = createReadFile(path.c_str());
    if (!file) {
        LOG_W("pack %s cannot be opened", path.c_str());
        return nullptr;
    }
    auto* reader = new CPackPatchReader(file, ignoreCase);
    file->drop();
    s_packs[packName] = SharedPack{reader, 1};
    return reader;
}

void GameResMgr::DropZipPatchReader(CPackPatchReader*& reader)
{
    if (!reader)
        return;
    std::lock_guard<std::mutex> lock(s_packMutex);
    for (auto it = s_packs.begin(); it != s_packs.end(); ++it) {
        if (it->second.reader != reader)
            continue;
        if (--it->second.uses == 0) {
            reader->drop();
            s_packs.erase(it);
        }
        break;
    }
    reader = nullptr;
}

// ---- LGM ----

std::mutex LGM::s_mutex;
std::map<std::string, std::string> LGM::s_config;
std::string LGM::s_documentsDir;

void LGM::SetDocumentsDir(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_documentsDir = dir;
}

void LGM::_LoadLocalConfig()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_documentsDir.empty())
        return;
    std::ifstream in(s_documentsDir + "LocalConfig.cnfg");
    if (!in)
        return;
    std::string line;
    int lines = 0;
    while (std::getline(in, line) && ++lines <= 4096) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0 || line.size() > 1024)
            continue;
        s_config[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

bool LGM::GetLocalConfig(const char* key, char* out, size_t size)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!key || !out || size == 0)
        return false;
    auto it = s_config.find(key);
    if (it == s_config.end())
        return false;
    const size_t n = std::min(it->second.size(), size - 1);
    std::memcpy(out, it->second.data(), n);
    out[n] = '\0';
    return true;
}

void LGM::SetLocalConfig(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_config[key] = value;
}

void LGM::ClearLocalConfig()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_config.clear();
}

// ---- Game ----

namespace {
// An engine file as the loading thread reads it.
class EngLoadingFile : public ILoadingFile {
public:
    explicit EngLoadingFile(eng::io::IReadFile* file) : m_file(file) {}
    long getSize() const override { return m_file->getSize(); }
    int read(void* buffer, int size) override { return size > 0 ? m_file->read(buffer, (eng::u32)size) : 0; }
    void release() override
    {
        m_file->drop();
        delete this;
    }

private:
    eng::io::IReadFile* m_file;
};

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

Game::Game(ApplicationImplBase* owner, Display* display) : Application(owner, display) {}

Game::~Game() {}

void Game::InitMini(eng::IDevice*, Display* display)
{
    Application::m_display = display;
}

void Game::InitStatic(eng::IDevice*)
{
    Singleton<CMultiThread>::newInstance();
    Singleton<CLoadingThread>::newInstance();
    CLoadingThread::SetFileOpener(&OpenLoadingFile);
}

void Game::DeleteStatic()
{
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
    if (GameResMgr* res = GameResMgr::s_instance.get()) {
        GameResMgr::s_instance = nullptr;
        delete res;
    }
    s_hasOpenResPack = false;
    Application::m_display = nullptr;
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

void Game::FrameUpdate(int dt)
{
    if (CLoadingThread::s_instance)
        CLoadingThread::ProcessFinished();
    if (VurSoundManager* sound = VurSoundManager::s_instance.get())
        sound->Update(dt);
}

ILoadingFile* Game::OpenWorldFile(const char* path, bool)
{
    return OpenLoadingFile(path, 0);
}

void Game::DoInit() {}

void Game::DoFrame()
{
    ++m_frames;
    FrameUpdate(33);
    DoRender();
}

void Game::DoRender()
{
    if (g_bDisableRender.load() || !m_display)
        return;
    if (m_display->BeginRender(true, true, eng::video::SColor(0, 40, 80, 255)) == 1)
        m_display->EndRender();
}

void Game::OnHide() {}
void Game::OnShow() {}
void Game::CleanCaches(bool) {}

void Game::OnPointerDragged(int id, int x, int y)
{
    LOG_I("touch %d dragged %d,%d", id, x, y);
}

void Game::OnPointerPressed(int id, int x, int y)
{
    LOG_I("touch %d pressed %d,%d", id, x, y);
}

void Game::OnPointerReleased(int id, int x, int y)
{
    LOG_I("touch %d released %d,%d", id, x, y);
}

void Game::OnPointerCancelled(int id, int x, int y)
{
    LOG_I("touch %d cancelled %d,%d", id, x, y);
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

