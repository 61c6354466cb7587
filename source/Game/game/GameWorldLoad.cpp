// The game's world: loading a ".wld" file with its scene skeleton, changing and unloading it,
// and opening the world's files.
#include "Common/thread/CLoadingThread.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "Game/app/GameThread.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityHouse.h"
#include "Game/game/entities/EntitySkybox.h"
#include "Game/game/entities/EntityTerrain.h"
#include "Game/game/Game.h"
#include "Game/game/GameResMgr.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/GameWorld.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/io/PackPatchReader.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

CGameWorld* Game::m_pWorld = nullptr;
char Game::m_loadedWorldName[128] = {};
CPackPatchReader* Game::m_pWorldReader = nullptr;
int Game::m_curMapId = 0;

namespace {

// World files are a header, a name and a grid block: anything larger is not one.
constexpr long kMaxWorldFileBytes = 1 << 20;
constexpr float kWorldFarPlane = 250.0f;

// A base-layer file as the loading thread reads it.
class WorldLoadingFile : public ILoadingFile {
public:
    explicit WorldLoadingFile(IReadResFile* file) : m_file(file) {}
    long getSize() const override { return m_file->getSize(); }
    int read(void* buffer, int size) override { return size > 0 ? m_file->read(buffer, (unsigned)size) : 0; }
    void release() override
    {
        m_file->drop();
        delete this;
    }

private:
    IReadResFile* m_file;
};

// The loading thread opens world files while the game thread may renew the reader: the pointer
// changes under this lock, and an open holds a reference of its own while it reads the directory.
std::mutex& WorldReaderMutex()
{
    static std::mutex mutex;
    return mutex;
}

CPackPatchReader* GrabWorldReader()
{
    std::lock_guard<std::mutex> lock(WorldReaderMutex());
    CPackPatchReader* reader = Game::m_pWorldReader;
    if (reader)
        reader->grab();
    return reader;
}

IReadResFile* OpenWorldResFile(const char* path)
{
    if (!path || !*path)
        return nullptr;
    if (CPackPatchReader* reader = GrabWorldReader()) {
        IReadResFile* file = reader->openFile(path);
        reader->drop();
        return file;
    }
    return createReadFile((std::string(g_AppPath) + path).c_str());
}

const char* WorldBaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The "map.bin" reader is renewed at every world load: its patch packs may have changed. The old
// one is let go first, else the shared one would come back; under the lock an open finds the
// old reader or the new one, never none.
void RenewWorldReader()
{
    std::lock_guard<std::mutex> lock(WorldReaderMutex());
    GameResMgr::DropZipPatchReader(Game::m_pWorldReader);
    Game::m_pWorldReader = GameResMgr::CreateZipPatchReader("map.bin", false);
}

// Reads the whole world file at path over the record; false (logged) when it cannot be opened,
// is too large or is refused.
bool ReadWorldInto(const char* path, CGameWorld& world)
{
    IReadResFile* file = OpenWorldResFile(path);
    if (!file) {
        LOG_W("world file %s cannot be opened", path);
        return false;
    }
    EffInstance::CleanParticlePool();
    const long size = file->getSize();
    std::vector<uint8_t> bytes(size > 0 && size <= kMaxWorldFileBytes ? size_t(size) : 0);
    const bool whole = !bytes.empty() && file->read(bytes.data(), unsigned(bytes.size())) == int(bytes.size());
    file->drop();
    if (!whole) {
        LOG_E("world file %s: %ld bytes cannot be read", path, size);
        return false;
    }
    return world.Read(bytes.data(), bytes.size());
}

void RecordWorldName(const char* path)
{
    std::strncpy(Game::m_loadedWorldName, WorldBaseName(path), sizeof(Game::m_loadedWorldName) - 1);
    Game::m_loadedWorldName[sizeof(Game::m_loadedWorldName) - 1] = '\0';
}

void SetFirstFog(eng::video::IVideoDriver* driver)
{
    eng::video::CGlobalMaterialParameterManager* params = driver ? driver->getGlobalMaterialParameterManager() : nullptr;
    if (!params)
        return;
    params->setParameter(params->getId("FogStartEnd0"), 0, eng::core::vector2d<float>(52.0f, 90.0f));
    params->setParameter(params->getId("FogColor0"), 0, eng::video::SColor(236, 207, 28, 255));
    params->setParameter(params->getId("FogDensity0"), 0, 1.0f);
}

// Root, "MainCamera", "Terrain", the first camera and fog, "Skybox".
void BuildWorldSkeleton(SceneMgr& scene)
{
    scene.CreateRootEntity();
    auto* camera = new EntityCamera(scene.m_rootEntity);
    camera->SetName("MainCamera");
    scene.SetActiveCamera(camera);
    auto* terrain = new EntityTerrain(scene.m_rootEntity);
    terrain->SetName("Terrain");
    scene.SetTerrain(terrain);
    if (!terrain->Init())
        LOG_E("world %s: the terrain refused its layout", Game::m_pWorld ? Game::m_pWorld->m_name : "");
    eng::core::vector3d<float> eye(0, 10, 30), target(0, 0, 0);
    Camera* cam = camera->m_camera;
    cam->SetPosition(&eye);
    cam->SetTarget(&target);
    camera->m_target = target;
    eng::IDevice* device = scene.m_display ? scene.m_display->GetEngDevice() : nullptr;
    eng::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    if (SCREEN_HEIGHT > 0)
        cam->SetAspectRatio(float(SCREEN_WIDTH) / float(SCREEN_HEIGHT));
    cam->SetFOV(0.7853982f);
    SetFirstFog(driver);
    cam->SetNearPlane(0.5f);
    cam->SetFarPlane(kWorldFarPlane);
    auto* skybox = new EntitySkybox(scene.m_rootEntity);
    skybox->SetName("Skybox");
    scene.SetSkybox(skybox);
}

SceneMgr* WorldSceneMgr()
{
    return Game::IsHaveInstance() ? Game::getInstance()->GetSceneMgr() : nullptr;
}

} // namespace

const CGameWorld& CGameWorld::Loaded()
{
    static const CGameWorld none;
    return Game::m_pWorld ? *Game::m_pWorld : none;
}

bool Game::IsWorldLoaded(const char* path)
{
    return path && m_loadedWorldName[0] && std::strcmp(m_loadedWorldName, WorldBaseName(path)) == 0;
}

ILoadingFile* Game::OpenWorldFile(const char* path, bool)
{
    IReadResFile* file = OpenWorldResFile(path);
    return file ? new WorldLoadingFile(file) : nullptr;
}

bool Game::LoadGameWorld(const char* path)
{
    if (!path || IsWorldLoaded(path))
        return true;
    RenewWorldReader();
    auto* world = new CGameWorld();
    if (!ReadWorldInto(path, *world)) {
        delete world;
        return false;
    }
    delete m_pWorld;
    m_pWorld = world;
    RecordWorldName(path);
    if (SceneMgr* scene = WorldSceneMgr())
        BuildWorldSkeleton(*scene);
    return true;
}

bool Game::ChangeGameWorld(const char* path)
{
    if (!path || IsWorldLoaded(path))
        return true;
    // With no world (the map-load handler unloads before every load) the change is a full load.
    if (!m_pWorld)
        return LoadGameWorld(path);
    RenewWorldReader();
    CGameWorld world = *m_pWorld;
    if (!ReadWorldInto(path, world))
        return false;
    *m_pWorld = world;
    RecordWorldName(path);
    return true;
}

bool Game::UnloadCurrentWorld()
{
    // The world's objects go with it: a tank fish may carry the id of the next match's hero.
    if (ObjectServer* server = ObjectServer::s_instance.get())
        server->ClearAllObjects();
    if (ObjectMgr* objects = ObjectMgr::s_instance.get())
        objects->RemoveAllUnits();
    if (Game* game = getInstance())
        game->m_loadedMapId = 0;
    if (SceneMgr* scene = WorldSceneMgr())
        scene->DestroyRootEntity();
    ForgetWorld();
    EntityHouse::CurrentHeroHouse = nullptr;
    return true;
}

void Game::ForgetWorld()
{
    delete m_pWorld;
    m_pWorld = nullptr;
    m_loadedWorldName[0] = '\0';
}

void Game::ReleaseWorldReader()
{
    std::lock_guard<std::mutex> lock(WorldReaderMutex());
    GameResMgr::DropZipPatchReader(m_pWorldReader);
}
