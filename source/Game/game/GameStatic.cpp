// Start-up and shut-down of the game's process-wide services: the minimal start and the statics
// made before the game object and released after it.
#include "Game/game/Game.h"
#include "Game/game/RunLogLevel.h"
#include "base/thread/Singleton.h"

#include "Common/profile/OnlineConfig.h"
#include "Common/thread/CLoadingThread.h"
#include "Common/thread/CMultiThread.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/AppBridges.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/GameThread.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/app/ShellServices.h"
#include "Game/app/StartupFault.h"
#include "Game/data/WorldRows.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/2d/RollTextMgr.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/WeatherSystem.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine/sound/CSoundUtility.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/engine_ext/CResFileCache.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/GameResMgr.h"
#include "Game/game/ResourceUpdater.h"
#include "Game/game/entities/Actors/AnimationManager.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Entity.h"
#include "Game/storekit/CStoreFacade.h"
#include "Game/strings/DirtyWordMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/IMenuLayer.h"
#include "Game/ui/LocalConfig.h"
#include "Game/ui/Screens.h"
#include "base/config/Config.h"
#include "base/data/ftable/CZipFTable.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/io/PackPatchReader.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "base/thread/System.h"
#include "eng/IDevice.h"
#include "eng/io/IFileSystem.h"
#include "eng/io/IReadFile.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/mail/MailList.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {
// The data tables' pack, held from the second start-up phase to the shut-down.
CPackPatchReader* s_tableZipReader = nullptr;
bool s_staticAfterDataLiveDone = false;
// The log level the static start-up found, given back at the shut-down.
int s_levelBeforeStatic = -1;
// The text managers the start-up made (one made before it belongs to its maker).
CStringManager* s_ownStrings = nullptr;
CDirtyWordMgr* s_ownDirtyWords = nullptr;
} // namespace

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

ILoadingFile* OpenGameLoadingFile(const char* path, int mode)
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


// The external-file indexes start empty at each start-up and go at its shut-down, so nothing of
// an earlier run's archives (another account's among them) is taken for this one's.
void Game::ResetExFileIndex(int kind)
{
    m_fileItemMap[kind].Clear();
    m_fileItemMap[kind].m_refused = false;
}

namespace {
void ResetExFileIndexes()
{
    for (int kind = 0; kind < 2; ++kind)
        Game::ResetExFileIndex(kind);
}
} // namespace

const char* Game::GetExIoFilePackName(int kind)
{
    return kind == 1 ? "http" : kind == 0 ? vkrn::vkrn_client::GetDbIdentity() : nullptr;
}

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

int g_runLogLevel = 2;

void Game::InitStatic(eng::IDevice* device)
{
    Logger* logger = Logger::instance();
    s_levelBeforeStatic = logger->GetLevel();
    // Not silenced: what fails after the start-up must still be seen.
    logger->SetLevel(g_runLogLevel);
    ResetExFileIndexes();
    ui::Menus().InitStatic(device);
    SetLanguage(CStringManager::m_nLanguage);
    Singleton<CMultiThread>::newInstance();
    Singleton<AnimTraceMgr>::newInstance();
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
    if (!CStringManager::Get())
        s_ownStrings = new CStringManager();
    if (!CStringManager::Get()->Init())
        LOG_E("the string name map could not be read");
    if (!CDirtyWordMgr::Get())
        s_ownDirtyWords = new CDirtyWordMgr();
    InitNetPackPools();
    Singleton<CLoadingThread>::newInstance();
    CLoadingThread::SetFileOpener(&OpenGameLoadingFile);
    AnimationManager::InitStateAnimMap();
    InitStaticAfterDataLive();
    OfferWorldViewOncePerVersion();
}

void Game::InitStaticAfterDataLive()
{
    if (s_staticAfterDataLiveDone)
        return;
    s_staticAfterDataLiveDone = true;
    s_tableZipReader = GameResMgr::CreateZipPatchReader("misc.bin", false);
    ftable::SetTableArchive(s_tableZipReader);
    // A table manager made earlier (a test's CSV tables) keeps its source.
    if (!DatabaseMgr::s_instance) {
        DatabaseMgr::newInstance()->SetSourceMode(DatabaseMgr::SOURCE_BINARY);
        // The story and the match set-up read their stages from this table: without rows there is no game.
        const auto* levels = DatabaseMgr::GetTable<GameLevel>();
        if (!levels || levels->GetNumRows() <= 0)
            ReportBadStartFile("tables/gamelevel.tbl");
    }
    CSoundUtility::AddAllBanks();
    ui::Menus().TablesReady();
}

void Game::DeleteStatic()
{
    ui::Menus().DeleteStatic();
    RoradeVO::Finalize();
    CLocalConfig::ReleaseLocalConfig();
    AnimationManager::DestroyStateAnimMap();
    DestroySingletonOf<VurSoundManager>();
    DestroySingletonOf<CMailMgr>();
    DestroySingletonOf<RollTextMgr>();
    DestroySingletonOf<AnimTraceMgr>();
    ClearNetPackPools();
    GameNPC::FreePool();
    delete s_ownStrings;
    s_ownStrings = nullptr;
    delete s_ownDirtyWords;
    s_ownDirtyWords = nullptr;
    DestroySingletonOf<DatabaseMgr>();
    ftable::SetTableArchive(nullptr);
    GameResMgr::DropZipPatchReader(s_tableZipReader);
    s_staticAfterDataLiveDone = false;
    CGamePhysics::CloseZipPhysics();
    ReleaseWorldReader();
    ResourceUpdater::Release();
    // The installation's version is read once a client; the next client reads its own files.
    g_ggi.clear();
    g_version.clear();
    CLoadingThread::SetFileOpener(nullptr);
    DestroySingletonOf<CLoadingThread>();
    DestroySingletonOf<FontMgr>();
    DestroySingletonOf<IconMgr>();
    DestroySingletonOf<OnlineConfig>();
    DestroySingletonOf<GameResMgr>();
    DestroySingletonOf<CMultiThread>();
    delete Singleton<Config>::s_instance.exchange(nullptr);
    DestroySingletonOf<CCustomMaterialManager>();
    DestroySingletonOf<CEventManager>();
    ResetExFileIndexes();
    s_hasOpenResPack = false;
    Application::m_display = nullptr;
    if (s_levelBeforeStatic >= 0) {
        Logger::instance()->SetLevel(s_levelBeforeStatic);
        s_levelBeforeStatic = -1;
    }
}

void Game::InitIAPstore()
{
    CGameSession* session = CGameSession::s_instance.get();
    const char* uid = session ? session->m_client.GetCurUser().m_userId.c_str() : "";
    if (m_pStore) {
        m_pStore->SetUid(uid);
        return;
    }
    m_pStore = new CStoreFacade(GetGGI(), GetVersion(), ui::Menus().PurchaseCallback(), uid);
    InitStoreMemberInMainThread();
}

namespace {
std::mutex s_documentsMutex;
std::string s_documentsDir;
} // namespace

std::string Game::GetDocumentDirectory()
{
    std::lock_guard<std::mutex> lock(s_documentsMutex);
    return s_documentsDir;
}

void Game::SetDocumentDirectory(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(s_documentsMutex);
    s_documentsDir = dir;
    if (!s_documentsDir.empty() && s_documentsDir.back() != '/')
        s_documentsDir += '/';
}
