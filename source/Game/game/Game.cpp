/*
 * Starts up, resets and tears down the client's game object, and keeps its options, camera tuning
 * and language. The constructor only brings fields to a known state; DoInit then makes the manager
 * singletons, the scene with its first camera, the weather and the menus, and enters the lobby
 * state. The destructor takes this apart in stages, with the m_bInitDone flag telling it whether
 * DoInit's managers are there to destroy. In between, the Reset methods drop what belongs to one
 * account or match and, where a session exists, ask the server for it again. Order matters in all
 * three phases, because states, units, effects and menus use one another while they are created
 * and destroyed.
 */
#include "Game/game/Game.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/thread/Singleton.h"

#include "Common/profile/Profile.h"
#include "Common/profile/SmootherManager.h"
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/app/DeviceInfo.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/CCustomColladaFactory.h"
#include "Game/engine/3d/CCustomMaterialManager.h"
#include "Game/engine/3d/Camera.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/engine/3d/WeatherSystem.h"
#include "Game/engine/3d/animation/AnimTraceMgr.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/TTFMgr.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine_ext/CResFileCache.h"
#include "Game/game/CGamePhysics.h"
#include "Game/game/EventableObject/EventableObject.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameResMgr.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GameState.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/Draw2dMsgMgr.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/game/entities/EntityPool.h"
#include "Game/game/ModelPool.h"
#include "Game/game/TuitionParser.h"
#include "Game/storekit/CStoreFacade.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/FlowerRecords.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/IMenuLayer.h"
#include "Game/ui/LocalConfig.h"
#include "Game/ui/MenuFlags.h"
#include "Game/ui/Screens.h"
#include "base/config/Config.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"
#include "eng/IDevice.h"
#include "eng/video/IImageWriter.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/LobbyDiscovery.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// These camera values stay zero, and the two mode maps empty, until ReadCameraConfig fills them
// during DoInit.
float camDist = 0;
float camAngle = 0;
float _camDistDefault = 0;
float _camDistScaleUnit = 0;
float _camDistDefaultIpad = 0;
float _camDistScaleUnitIpad = 0;
float _camSpringFactor = 0;
std::map<uint32_t, float> _camAngleModeMap;
std::map<uint32_t, float> _camDistanceModeMap;

int Game::m_frameTime = 0;
std::function<uint32_t()> Game::s_clock;
bool Game::m_bShowInterface = true;
bool Game::s_enable_fps = false;
bool Game::s_enable_net_lag = false;
bool Game::s_enable_gps = false;
bool Game::m_bDisableObjPhy = false;
FileItemMap Game::m_fileItemMap[2];

// The position in this table is the option's index in m_gameOptions and s_optionDefaults, so a new
// or moved key needs the same change in the defaults and in the OPTION_ constants. For example,
// "DisplayGuildNames" is entry 5, which is OPTION_GUILD_NAMES, and its default is true.
const char* const Game::s_optionKeys[OPTION_COUNT] = {"AutoAdjustHCamera", "AutoAdjustVCamera", "ScreenRotate",
                                                      "DisplayLootMessage", "ReverseY", "DisplayGuildNames",
                                                      "DisplayPingMessage"};
const bool Game::s_optionDefaults[OPTION_COUNT] = {false, false, false, true, false, true, false};

namespace {
// The map pack the world files come from, held for the whole run.
CPackPatchReader* s_mapPackReader = nullptr;

// Keeps an angle within 0 to 89 degrees, so it stays short of the vertical: 95 becomes 89 and -10
// becomes 0.
float ClampCameraAngle(float angle)
{
    return std::min(89.0f, std::max(0.0f, angle));
}

// "mode,value,mode,value,...": a last item without a partner is ignored.
void ReadCameraModeList(const char* key, std::map<uint32_t, float>& out, bool angles)
{
    // With angles set, "1,30,2,95" gives mode 1 the value 30 and mode 2 the value 89, since angles
    // are clamped; distances are stored as read. The map is not emptied first, so modes absent
    // from the list keep an earlier value.
    const std::string list = Config::instance()->GetString("cam", key, "").c_str();
    std::vector<std::string> items;
    size_t start = 0;
    // The test is <= so that the item after the last comma is taken too, even an empty one. That
    // last item sets start to size + 1, which ends the loop.
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const size_t end = comma == std::string::npos ? list.size() : comma;
        items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    // An empty string still passes through the loop once and leaves one empty item, which is
    // dropped here.
    if (list.empty())
        items.clear();
    // Stepping by two while i + 1 is in range reads whole pairs only. A mode listed twice keeps
    // its last value, and text that is not a number counts as 0 through atoi.
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        const float value = (float)std::atoi(items[i + 1].c_str());
        out[(uint32_t)std::atoi(items[i].c_str())] = angles ? ClampCameraAngle(value) : value;
    }
}
} // namespace

void Game::SetClock(std::function<uint32_t()> clock)
{
    s_clock = std::move(clock);
}

// Makes none of the manager singletons; those wait for DoInit. A game that never gets that far can
// still be destroyed, because clearAll nulls the pointers the destructor deletes.
Game::Game(ApplicationImplBase* owner, Display* display) : Application(owner, display)
{
    for (int i = 0; i < 13; ++i)
        m_pveTargets[i].mode = PveTargetMode[i];
    clearAll();
}

// Looks at the singleton's pointer without creating a game, so it can be asked before start-up and
// after the end.
bool Game::IsHaveInstance()
{
    return Singleton<Game>::s_instance.get() != nullptr;
}

// Gives null while no game exists; unlike a creating accessor it never makes one, so callers that
// may run early or late have to check.
Game* Game::getInstance()
{
    return Singleton<Game>::s_instance.get();
}

// Nulls the scene, state machine, store and weather pointers without deleting what they point to.
// It therefore belongs where the game owns none of them yet, as in the constructor.
void Game::clearAll()
{
    m_pSceneMgr = nullptr;
    m_pStateMachine = nullptr;
    m_pStore = nullptr;
    m_pWeather = nullptr;
    m_pIGM = nullptr;
    m_pLGM = nullptr;
    m_bResumePending = false;
    m_bChangeMap = false;
    m_bKeyboardChanged = false;
    m_keyboardHeight = 0;
    m_bIdleLoggedOut = false;
    m_bReturnToRoom = m_bStayInRoom = m_bLogout = m_bLogoutCharacter = false;
    m_curMapId = 0;
    m_nextMapId = 0;
    m_worldFile[0] = 0;
    m_startPos = eng::core::vector3d<float>(0, 0, 0);
    m_lastFrameClock = (int)Now();
    m_updateCount = 0;
    m_renderCount = 0;
    System::SRand();
    m_bShowInterface = true;
    ResetAuraStatus();
    m_mapInviteTime.clear();
    // The order list and the time map describe the same invited users, so they are emptied
    // together.
    m_vecInviteOrder.clear();
    g_vecInterruptState.clear();
    ui::Menus().ForgetLastGame();
    // The false tells the intrusive pointer to adopt the reference the factory returned instead of
    // adding one; with true the writer would keep a count nobody releases. Assigning also releases
    // a writer from an earlier call.
    m_pJpgWriter = boost::intrusive_ptr<eng::video::IImageWriter>(eng::video::createImageWriterJPG(), false);
    RequestQuit(false);
}

void Game::ResetAuraStatus()
{
    std::fill(std::begin(m_auraOwned), std::end(m_auraOwned), false);
    std::fill(std::begin(m_auraItems), std::end(m_auraItems), nullptr);
}

// Takes ownership of the record: the one held before is deleted by the reset at the end, and
// pointers into it are invalid from then on.
void Game::SetCurUser(GameRoomUser* user)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the record and leave it
    // dangling, so the same user must return here.
    if (user == m_curUser.get())
        return;
    if (user)
        ForgetBagItems();
    m_curUser.reset(user);
}

void Game::ForgetBagItems()
{
    m_bagItems.clear();
    ResetAuraStatus();
}

// Moves the records to keep to the front in their old order, then erases the tail. With fish 7, 9,
// 7 and id 7, the 9 moves to the front, two records are erased and the result is true.
bool Game::RemoveStrengthenInfo(uint32_t characterId)
{
    const auto gone = std::remove_if(m_vecStrengthenInfo.begin(), m_vecStrengthenInfo.end(),
                                     [&](const st_strengthen_info& info) { return info.characterId == characterId; });
    // Has to be worked out before the erase, which invalidates the iterator it compares.
    const bool found = gone != m_vecStrengthenInfo.end();
    m_vecStrengthenInfo.erase(gone, m_vecStrengthenInfo.end());
    return found;
}

bool g_needRefreshContacts = false;

// Mixes three kinds of step: lists kept here are emptied, flags are set so that screens ask again
// later, and requests go out at once. Without a session the requests made through it are skipped,
// but the local clearing and the flags still take effect.
void Game::ResetDependAccountData()
{
    Note("ResetDependAccountData");
    CGameSession* session = CGameSession::s_instance.get();
    g_needRefreshContacts = true;
    if (TuitionParser* tuition = TuitionParser::s_instance.get())
        tuition->InitTuitionList();
    SendGetPveAchieve();
    if (m_pGameLevelMgr)
        m_pGameLevelMgr->Reset();
    GetGameLevelAch();
    ui::Game().AccountReloading();
    m_guildSkills.clear();
    m_bAccountReloaded = true;
    // The account's archive is named after the account: what was read of the last one's index
    // would point into the wrong file.
    ResetExFileIndex(0);
    if (session) {
        m_accountDataUserId = session->m_client.GetCurUser().m_userId;
        session->SendGetAccountItems(m_accountDataUserId);
        session->SendGetDailyQuest(true);
    }
    m_bTakeRewardSummerEditionSent = false;
    if (session)
        session->SendEnhanceCharacterAttr(true, 0, 0, 0, 0);
    m_bVisitingOtherAquarium = false;
    g_bSendSynAccountModeInfo = true;
    SetLottoInfoNeedRefresh(true);
    if (GalleryManager* gallery = GalleryManager::s_instance.get())
        gallery->SetNeedGetGallery(true);
    m_specialItem.endCD();
    if (session) {
        session->SendGetMarriageInfo();
        session->SendGetAccountMarriageConfig();
        session->SendGetModeAchievementLockList();
        session->SendQueryCharacterState();
    }
    m_vecStrengthenInfo.clear();
    m_mapFreeLotto.clear();
    m_vecLeaderboardViews.clear();
    m_vecRankDetail.clear();
    m_leaderboardTitle.clear();
    // The newcomer screen asks for packages while this list is empty and the flag below is set, so
    // both are needed to trigger a new request.
    m_vecNewbieReward.clear();
    m_bNewbieRewardAskable = true;
    ui::Game().AccountReloadAsks();
    if (session)
        session->m_client.RequestLeaderboarList();
}

void Game::ResetSpecialTurnParam()
{
    g_bToShopMenuDirectly = false;
    g_bToGameHallDirectly = false;
}

// Puts the scores, the tutorial and observer flags and the ghost's record back to their starting
// values. The profile and character list are requested only when a session exists.
void Game::ResetInGameData()
{
    m_bTutorialLevel = false;
    g_hero_newest_score = 0;
    g_hero_score_before_max_level = 0;
    g_hero_score_before_move = 0;
    g_bObserverMode = false;
    ui::Game().MatchDataReset();
    if (CGameSession* session = CGameSession::s_instance.get()) {
        session->SendGetAccountProfile();
        session->SendReqListCharacter();
    }
    // The lobby's flow waits for this before it makes the home aquarium current.
    g_bInAquariumRoom = true;
    SetGhostLiveInfo(0, 0, false);
}

// Prepares the reload of the current map: a world named "reef" gives the path "world/reef.wld",
// cut to fit the buffer if it is too long. An empty name leaves the path empty.
void Game::RestartSubstate()
{
    m_worldLoadPending = true;
    m_nextMapId = m_curMapId;
    m_worldFile[0] = 0;
    if (!m_worldName.empty())
        std::snprintf(m_worldFile, sizeof(m_worldFile), "world/%s.wld", m_worldName.c_str());
    // Only a match state is sent back to its start. With another state current, or no state
    // machine, the pending flag, map id and path are just left set.
    GameState* state = m_pStateMachine ? m_pStateMachine->GetCurrentState() : nullptr;
    if (state && state->IsMatchState())
        state->SetSubstate(GameState::MATCH_START);
}

int Game::GetGameModeID()
{
    // Reading a missing attribute 2 adds it as the integer 0.
    const RoomAttributeValue& mode = m_gameInfo.m_attrs[2];
    return mode.m_type != 0 ? mode.m_int : 0;
}

void Game::ClearGameModeLists()
{
    m_vecGameModes.clear();
    m_mapGameModes.clear();
    m_vecGateModes.clear();
    m_vecMapInfo.clear();
}

// Clears members of this object and the interrupt list, and sends no requests itself. DoInit calls
// it so that a reused game does not show the last account's bag, passports, challenge counts or
// invitations.
void Game::ResetAccountSide()
{
    m_bagItems.clear();
    ResetAuraStatus();
    g_vecInterruptState.clear();
    for (int i = 0; i < 13; ++i)
        m_pveTargets[i].mode = PveTargetMode[i];
    m_userPower.modeCosts.clear();
    m_mapPassport.clear();
    m_mapChalngTimes.clear();
    m_mapInviteTime.clear();
    m_vecInviteOrder.clear();
    m_bTutorialLevel = false;
    m_specialItem = _st_use_special_item();
    m_vecStrengthenInfo.clear();
    ResetLottoAskInfo();
}

// Creates things in the order their users need them: the tables before the creation info, the
// registries and session before the lobby state, the effect library before the effect manager.
// Move a step only after checking what the later ones reach for.
void Game::DoInit()
{
    // The destructor reads this flag to decide whether to run DestroyManagers and
    // DestroyEngineManagers.
    m_bInitDone = true;
    ClearGameModeLists();
    m_storedUserId.clear();
    // The tables' pack is open from here on (the static start-up ran it already in the client).
    InitStaticAfterDataLive();
    InitCreateInfo();
    Singleton<CResFileCache>::newInstance();
    ObjectServer::newInstance();
    ObjectMgr::newInstance();
    ZoneMgr::newInstance();
    Singleton<CEventManager>::newInstance();
    m_pStateMachine = new CStateMachine();
    EventableObjectMgr::newInstance();
    CGameSession::newInstance();
    Singleton<CProfile>::newInstance();
    eng::IDevice* device = m_display ? m_display->GetEngDevice() : nullptr;
    // The effect materials and the particle textures live in the resource packs.
    if (device)
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", &eng::collada::s_customColladaFactory);
    // The effect manager depends on the library instance set up just above. Without a device that
    // set-up is skipped, and if no instance exists the pointer stays null and the menu scene step
    // below is skipped too.
    EffectManager* effects = EffInstance::Get() ? Singleton<EffectManager>::newInstance() : nullptr;
    Singleton<SpellEffectMgr>::newInstance()->Init();
    CombatLogMgr::newInstance()->Init();
    Draw2dMsgMgr::newInstance()->Init();
    Singleton<CGamePhysics>::newInstance();
    // A scene manager handed in earlier through SetSceneMgr is kept, and without a device none is
    // made, so later code has to allow for null.
    if (!m_pSceneMgr && device) {
        m_pSceneMgr = new SceneMgr(m_display);
        // The scene's camera until a world places its own; the root entity owns it.
        auto* camera = new EntityCamera(m_pSceneMgr->m_rootEntity);
        // The eye sits 2 units up and 8 back on the z axis, looking at the origin.
        eng::core::vector3d<float> eye(0, 2, 8);
        eng::core::vector3d<float> target(0, 0, 0);
        camera->m_camera->SetPosition(&eye);
        camera->m_camera->SetTarget(&target);
        // The entity keeps its own copy of the target, set here to match the one given to its
        // inner camera.
        camera->m_target = target;
        m_pSceneMgr->SetActiveCamera(camera);
        m_pSceneMgr->SetViewPort(m_pSceneMgr->GetViewPort());
    }
    if (effects && m_pSceneMgr)
        effects->SetMenuScene(m_pSceneMgr->GetMenuSceneMgr());
    if (CStringManager* strings = CStringManager::Get())
        strings->RefreshPacks();
    Singleton<SmootherManager>::newInstance();

    m_pIGM = nullptr;
    GalleryManager::newInstance();
    TuitionParser::newInstance();
    ModelPool::newInstance();
    m_pLGM = ui::Menus().CreateMenus();

    if (!m_pWeather)
        m_pWeather = new WeatherSystem();
    // Must come after ObjectMgr is created, since a stored guild-name option refreshes the unit
    // names through it.
    ReadGameOptions();
    m_serverTimeOffset = 0;
    m_serverTimeWord = 0;
    GameState::InitGamePointers();
    // The pointer is used without a check because the event manager was created earlier in this
    // method.
    CEventManager::s_instance->Init();
    CEventManager::s_instance->Enable(true);
    ReadCameraConfig();
    // The reader is a file-level static, so a second DoInit reuses the open pack instead of
    // opening it again.
    if (!s_mapPackReader)
        s_mapPackReader = GameResMgr::CreateZipPatchReader("map.bin", false);

    if (GameState* lobby = ui::Menus().NewLobbyState())
        m_pStateMachine->SetState(lobby);
    ui::Game().CloseOverlayScreens();
    m_zoneName.clear();
    // A reused game starts with a fresh user record, not the last account's.
    SetCurUser(new GameRoomUser());
    ResetAccountSide();
    if (!m_pGameLevelMgr)
        m_pGameLevelMgr = new GameLevelMgr();
    // The levels name their achievements from the game's own list of level achievements.
    m_pGameLevelMgr->SetAchievementList(&m_vecGameLevelAch);
}

// Starts from the defaults, then lets stored values override them. A missing key is written back
// with its default, so after the first run "DisplayLootMessage" is stored as "1" and "ReverseY" as
// "0".
void Game::ReadGameOptions()
{
    std::copy(s_optionDefaults, s_optionDefaults + OPTION_COUNT, m_gameOptions);
    for (int i = 0; i < OPTION_COUNT; ++i) {
        char value[32] = {};
        if (CLocalConfig::GetLocalConfig(s_optionKeys[i], value, sizeof(value))) {
            // Any non-zero number switches the option on; text without a leading number reads as 0
            // and switches it off.
            m_gameOptions[i] = std::atoi(value) != 0;
            if (i == OPTION_GUILD_NAMES)
                ObjectMgr::instance()->RefreshAllUnitsName();
        } else {
            CLocalConfig::SetLocalConfig(s_optionKeys[i], m_gameOptions[i] ? "1" : "0");
        }
    }
}

// The configuration holds whole numbers, so fractions are stored scaled: a default distance of
// 2500 becomes 25.0, a scale unit of 310 becomes 3.1 and a spring factor of 20 becomes 0.02.
// camDist alone among the distances is taken unscaled, 42 when the key is missing.
void Game::ReadCameraConfig()
{
    Config* config = Config::instance();
    camDist = (float)config->GetInteger("cam", IsDevice_iPad() ? "cameraDistIpad" : "cameraDistIphone", 42);
    _camDistDefault = config->GetInteger("cam", "cameraDistDefault", 2500) * 0.01f;
    _camDistScaleUnit = config->GetInteger("cam", "cameraDistScaleUnit", 310) * 0.01f;
    _camDistDefaultIpad = config->GetInteger("cam", "cameraDistDefaultIpad", 3500) * 0.01f;
    _camDistScaleUnitIpad = config->GetInteger("cam", "cameraDistScaleUnitIpad", 310) * 0.01f;
    _camSpringFactor = config->GetInteger("cam", "cameraSpringFactor", 20) * 0.001f;
    camAngle = ClampCameraAngle((float)config->GetInteger("cam", "cameraAngle", 45));
    ReadCameraModeList("cameraAngleModeList", _camAngleModeMap, true);
    ReadCameraModeList("cameraDistModeList", _camDistanceModeMap, false);
}

// Runs roughly from users to what they use: store, menus and states, effects, scene, then the
// effect library, fonts and materials. Steps outside the m_bInitDone checks also serve a game that
// never ran DoInit.
Game::~Game()
{
    // The list holds owning pointers, so its records are deleted one by one; the vector itself
    // would free only the pointers.
    for (AchievementRecord* ach : m_vecGameLevelAch)
        delete ach;
    Model::ReleaseSharedLightMap();
    m_pJpgWriter = nullptr;
    if (m_pStore) {
        // Comes before the delete, while the store object still exists.
        ReleaseStoreMembersInMainThread();
        delete m_pStore;
        m_pStore = nullptr;
    }
    GameResMgr::DropZipPatchReader(s_mapPackReader);
    delete m_pWeather;
    m_pWeather = nullptr;
    if (m_bInitDone)
        DestroyManagers();
    // A match entered without the start-up (tests, tools) still made its state machine.
    delete m_pStateMachine;
    m_pStateMachine = nullptr;
    // The effects leave their scenes before the scenes and the library go; the spell visuals
    // hand theirs back first.
    DestroySingletonOf<EffectManager>();
    DestroySingletonOf<SpellEffectMgr>();
    DestroySingletonOf<CombatLogMgr>();
    DestroySingletonOf<Draw2dMsgMgr>();
    DestroySingletonOf<AnimTraceMgr>();
    // This switch is static and outlives the scene manager, so it is turned back on for whatever
    // scene comes next.
    SceneMgr::s_renderEnable = true;
    delete m_pSceneMgr;
    m_pSceneMgr = nullptr;
    ForgetWorld();
    EffInstance::Destroy();
    if (m_bInitDone)
        DestroyEngineManagers();
    // DestroyEngineManagers has already covered these two when DoInit ran; the repeat is for a
    // game that was never initialised.
    DestroySingletonOf<CGamePhysics>();
    DestroySingletonOf<CResFileCache>();
    m_bInitDone = false;
    delete m_pGameLevelMgr;
    m_pGameLevelMgr = nullptr;
    ReleaseShared2DTextures();
    CLocalConfig::ReleaseLocalConfig();
    ui::Menus().GameGone();
}

// The menus' shared pictures leave the texture manager with the game, while the driver lives.
void Game::ReleaseShared2DTextures()
{
    // The menus must let go first: the driver removes only textures that nothing else still holds.
    ui::Menus().ReleaseSharedPictures();
    eng::IDevice* device = m_display ? m_display->GetEngDevice() : nullptr;
    if (eng::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr)
        driver->removeUnused();
}

// The lobby's menus go; unregistered before they go, as the UI thread hands touches to the
// game's managers.
void Game::ReleaseLobbyMenus()
{
    m_pLGM = nullptr;
    ui::Menus().ReleaseLobbyMenus();
}

// Menus and their helpers go first, then the states, then the registries and the session. The two
// menu pointers are cleared rather than deleted, as the menu side destroys the menus.
void Game::DestroyManagers()
{
    m_pLGM = nullptr;
    m_pIGM = nullptr;
    ui::Menus().DestroyMenus();
    DestroySingletonOf<GalleryManager>();
    DestroySingletonOf<TuitionParser>();
    DestroySingletonOf<ModelPool>();
    // The states' DeInitState still uses the registries, the session and the effects.
    delete m_pStateMachine;
    m_pStateMachine = nullptr;
    // The registries are emptied while the objects' users live.
    if (ObjectServer* server = ObjectServer::s_instance.get())
        server->ClearAllObjects();
    // Reads the instance pointer directly so that a missing registry is skipped during teardown.
    if (ObjectMgr* objects = ObjectMgr::s_instance.get())
        objects->RemoveAllUnits();
    DestroySingletonOf<CEventManager>();
    DestroySingletonOf<ObjectServer>();
    DestroySingletonOf<ObjectMgr>();
    DestroySingletonOf<ZoneMgr>();
    DestroySingletonOf<EventableObjectMgr>();
    DestroySingletonOf<CGameSession>();
}

// Fonts, icons and materials go after the scene that draws with them.
void Game::DestroyEngineManagers()
{
    DestroySingletonOf<IconMgr>();
    ui::Menus().ReleasePortraits();
    DestroySingletonOf<FontMgr>();
    DestroySingletonOf<CCustomMaterialManager>();
    DestroySingletonOf<CGamePhysics>();
    DestroySingletonOf<CResFileCache>();
    DestroySingletonOf<CProfile>();
    DestroySingletonOf<SmootherManager>();
}

// Each part is skipped when its owner is missing, so it can run before a world or a scene exists.
void Game::CleanCaches(bool full)
{
    TerrainTiled* terrain = m_pSceneMgr ? m_pSceneMgr->GetTerrainTiled() : nullptr;
    if (EntityPool* pool = terrain ? terrain->GetEntityPool() : nullptr)
        pool->CleanAll(0);
    if (CResFileCache* files = CResFileCache::s_instance.get())
        files->CleanNoNeedCache();
    eng::IDevice* device = m_display ? m_display->GetEngDevice() : nullptr;
    // Unused textures are dropped only on a full clean while the match-side menus exist; a partial
    // clean leaves the driver alone.
    if (device && full && m_pIGM && device->getVideoDriver())
        device->getVideoDriver()->removeUnused();
}

// The pointer belongs to the global string and is good only until that string changes.
const char* Game::GetVersion()
{
    return g_version.c_str();
}

const char* Game::GetGGI()
{
    return g_ggi.c_str();
}

int Game::GetLanguage() const
{
    return CStringManager::m_nLanguage;
}

// Refuses a number outside 0 to MULTILANG_COUNT - 1 and keeps the current language. Text tables
// already loaded are not dropped here; LoadClientStringTables does that.
void Game::SetLanguage(int language)
{
    if (language < 0 || language >= MULTILANG_COUNT) {
        LOG_W("language %d unknown; the language stays", language);
        return;
    }
    // The string manager and the table database each hold their own copy of the language, and they
    // must be changed together or the texts would come from two languages.
    CStringManager::m_nLanguage = language;
    DatabaseMgr::m_curLang = (MULTILANG)language;
    // For languages 6 to 8 the text offset follows the screen scale: 2 from a scale of 2.0
    // upwards, otherwise 1. Other languages leave the offset as it stands.
    if (language >= 6 && language <= 8)
        TTF_HORIZON_OFFSET = scaling_X >= 2.0f ? 2 : 1;
}

// Both arguments are ignored; the language used is the one SetLanguage stored, so that call has to
// come first. The result is true in every case.
bool Game::LoadClientStringTables(int, int)
{
    // Text tables load again in the current language at their next use.
    DatabaseMgr::CleanStringTables();
    return true;
}
