/*
 * Takes a match from the loading screen through world loading and a short covered warm-up into
 * play, and handles leaving it. UpdateState does the work of one substate per frame, in the order
 * SUB_START, SUB_LOAD, SUB_LOADED, SUB_PLAY, while LoadLogoutTexture enters SUB_LEAVING. m_timer
 * is shared, counting milliseconds in the first step and frames in the third, so each step must
 * leave it at zero for the next. DeInitState clears the match's objects, however far it got.
 */
#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/game/Spell/SpellEffectMgr.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/CombatLogMgr.h"
#include "Game/game/entities/Actors/Draw2dMsgMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/InterruptMgr.h"
#include "base/thread/Singleton.h"

#include "Common/profile/SmootherManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/app/MatchScreens.h"
#include "Game/app/ScreenMetrics.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/engine/CKeyPad.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/EventableObject/EventableObject.h"
#include "Game/game/FontInfoPreLoader.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/EntityCamera.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/MenuWGM.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/SoundUIDefine.h"
#include "base/thread/Logger.h"
#include "base/thread/OS.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"


#include <cstdio>
#include <cstring>

bool g_showMCInfoText = false;
int g_displayPlayerNum = 0;

namespace {
// The wait the match state owns: loading ends it, and so does an interrupt replayed after loading.
constexpr int kMatchStateWaitId = 0x4D4154;
const char kLoadingPicture[] = "texture/2d/bg.tga";
// The driver option that gives new textures their mipmaps; the loading picture has none.
constexpr int kMipmapOption = 16;
int s_displayPlayerNb = 0;

eng::video::IVideoDriver* MatchDriver()
{
    Game* game = Game::getInstance();
    eng::IDevice* device = game ? game->GetEngDevice() : nullptr;
    return device ? device->getVideoDriver() : nullptr;
}

void RemoveUnusedTextures()
{
    if (eng::video::IVideoDriver* driver = MatchDriver())
        driver->removeUnused();
}

SceneMgr* MatchScene()
{
    Game* game = Game::getInstance();
    return game ? game->GetSceneMgr() : nullptr;
}

// Modes whose match waits paused until the player is ready.
bool PausesAtStart(int mode)
{
    return mode == 19 || mode == 20 || mode == 23 || mode == 25;
}

void ClearTopTip()
{
    CGM* cgm = CGM::s_instance.get();
    if (auto* tip = cgm ? dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP)) : nullptr)
        tip->ClearMsg(2);
}

void UpdateOverlay(int dt)
{
    if (CGM* cgm = CGM::s_instance.get())
        cgm->Update(dt);
    ClearTopTip();
}
} // namespace

GS_GamePlay::GS_GamePlay() : m_pEvents(new EventableObjectHolder(0))
{
    substate = SUB_CREATED;
}

GS_GamePlay::~GS_GamePlay()
{
    delete m_pEvents;
    m_pLoadingTexture = nullptr;
}

void GS_GamePlay::InitState()
{
    // Game::ScreenShot can switch this flag off, so a match turns it on again for itself.
    SceneMgr::s_renderEnable = true;
    LOG_N("GS_GamePlay::InitState()\n");
    DisplayIndicator(true, false);
    s_displayPlayerNb = g_displayPlayerNum;
    m_timer = 0;
}

void GS_GamePlay::UpdateState(int dt)
{
    switch (substate) {
    case SUB_START:
        UpdateStart(dt);
        break;
    case SUB_LOAD:
        UpdateLoad();
        UpdateOverlay(dt);
        break;
    case SUB_LOADED:
        UpdateLoaded(dt);
        break;
    case SUB_PLAY:
        UpdateStartPlay(dt);
        break;
    case SUB_LEAVING:
        if (CGM* cgm = CGM::s_instance.get())
            cgm->Update(dt);
        break;
    default:
        break;
    }
    // Done in every substate, since the loading dialog can outlast loading: it stays into SUB_PLAY
    // while other players are still loading.
    if (STOREM* loading = STOREM::s_instance.get())
        loading->Update(dt);
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->Update(dt);
    ReplayInterrupts();
}

// A timer of zero marks the first call, which loads the zones and the picture and moves the timer
// to 1; the sounds are stopped in the same call. With dt 33 the timer goes 0, 1, 34, and later
// calls add dt until it passes kLoadingScreenMs, the least time this step lasts.
void GS_GamePlay::UpdateStart(int dt)
{
    Game* game = Game::getInstance();
    if (m_timer == 0) {
        if (game)
            game->m_curMapId = game->m_nextMapId;
        if (ZoneMgr* zones = ZoneMgr::s_instance.get())
            zones->Load();
        LoadLoadingTexture();
        m_timer = 1;
    }
    if (m_timer == 1) {
        if (VurSoundManager* sound = VurSoundManager::s_instance.get())
            sound->StopAllSounds(1000);
        SfxUI::ClearSoundPlaylist();
        SfxUI::EnableUISound(false);
        m_timer += dt;
    } else if (m_timer <= kLoadingScreenMs) {
        m_timer += dt;
    }
    if (m_timer > kLoadingScreenMs)
        LeaveLoadingScreen();
    UpdateOverlay(dt);
}

// The lobby's menus give way to the match's.
void GS_GamePlay::LeaveLoadingScreen()
{
    // No floating texts while the match loads.
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->autoTextVisible = 0;
    Model::s_EnableLodHide = true;
    Game* game = Game::getInstance();
    if (game)
        game->ReleaseLobbyMenus();
    // The pool holds raw pointers, so the models are deleted before the entries that name them are
    // cleared.
    if (ModelPool* pool = ModelPool::s_instance.get()) {
        for (auto& entry : pool->m_models)
            delete entry.second.model;
        pool->m_models.clear();
    }
    // Comes after the lobby menus and pooled models are gone, so textures that only they used can
    // go as well.
    RemoveUnusedTextures();
    // The match's menus, made here unless they exist already.
    IGM* igm = IGM::instance();
    if (game)
        game->SetIGM(igm);
    m_timer = 0;
    SetSubstate(SUB_LOAD);
}

// Called each frame until the hero exists. m_bWorldLoaded keeps the world from being loaded again
// during that wait, which has no time limit here.
void GS_GamePlay::UpdateLoad()
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    if (!m_bWorldLoaded) {
        // Stays true when the world file name is empty or that world is already loaded, so neither
        // case counts as a failure.
        bool loaded = true;
        if (game->m_bChangeMap)
            loaded = game->ChangeGameWorld(game->m_worldFile);
        else if (game->m_worldFile[0] && !Game::IsWorldLoaded(game->m_worldFile))
            loaded = game->LoadGameWorld(game->m_worldFile);
        game->m_curMapId = game->m_nextMapId;
        // A world that failed is tried again next frame.
        if (!loaded)
            return;
        if (SceneMgr* scene = MatchScene()) {
            if (TerrainTiled* terrain = scene->GetTerrainTiled())
                terrain->UpdateTiles(PhyVec(game->m_startPos.X, game->m_startPos.Y, game->m_startPos.Z));
        }
        // Reached only after a successful load. ObjectMgr becomes a client of ObjectServer before
        // the session reports the map as loaded, so keep this order.
        ObjectServer::instance()->AddClient(ObjectMgr::instance());
        game->CleanCaches(true);
        game->m_loadedMapId = (uint16_t)game->m_curMapId;
        game->m_worldLoadPending = false;
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendLoadMapFinish();
        if (ZoneMgr* zones = ZoneMgr::s_instance.get())
            zones->ResumeBgSounds();
        m_bWorldLoaded = true;
    }
    if (ObjectMgr::FindHero()) {
        SetSubstate(SUB_LOADED);
        m_timer = 0;
    }
}

// Runs the match for at least two frames while RenderState still draws the loading screen, which
// gives the terrain time to settle before play is shown.
void GS_GamePlay::UpdateLoaded(int dt)
{
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->CancelWait(kMatchStateWaitId);
    SceneMgr* scene = MatchScene();
    TerrainTiled* terrain = scene ? scene->GetTerrainTiled() : nullptr;
    if (terrain)
        terrain->RequestLODUpdate();
    m_pEvents->Update(dt);
    if (scene)
        scene->Update(dt);
    UpdatePlay(dt);
    ObjectServer::instance()->Update(dt);
    m_timer += 1;
    // The timer counts frames here: the first call makes it 1 and stays, the second makes it 2 and
    // may start play. A pending terrain window holds play back; having no terrain does not.
    if (m_timer >= 2 && (!terrain || !terrain->IsWindowPending()))
        StartPlay();
}

// Turns floating texts, interface sounds and menu events on again and resets keys and touches, so
// input from the loading time does not carry over. The local setup is finished before the session
// is looked up, so it is complete even without one.
void GS_GamePlay::StartPlay()
{
    Game* game = Game::getInstance();
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->autoTextVisible = 1;
    g_showMCInfoText = true;
    SetSubstate(SUB_PLAY);
    m_bPlayStarted = false;
    CKeyPad::resetKeys();
    if (game) {
        game->ResetTouchIdleCountDown();
        // The idle sign-out marked the last exit; this match's own end is the next one.
        game->m_bIdleLoggedOut = false;
    }
    m_timer = 0;
    // Released before RemoveUnusedTextures, so that the picture can go with the other unused
    // textures.
    ReleaseLoadingTexture();
    RemoveUnusedTextures();
    ReturnFreedHeap();
    // Left set, it would send the next load down the ChangeGameWorld path in UpdateLoad.
    if (game)
        game->m_bChangeMap = false;
    BaseMenu::s_enableMenuEvent = true;
    BaseMenu::ResetCaptured();
    SfxUI::EnableUISound(true);
    DisplayIndicator(false, false);
    FontInfoPreLoader::LoadFontInfo();
    CTouchPad::ResetForInterrupt();
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    const bool storyLevel = levels && levels->IsCurGameLevelStoryMode();
    PlayGround* arena = MatchPlayGround();
    // The pause request goes out before the ready message, and only for an arena that is not
    // paused already.
    if (game && PausesAtStart(game->GetGameModeID()) && !storyLevel && !IsGameObserver() && arena &&
        !arena->m_paused)
        session->SendPauseGame(1);
    session->SendReadyInPlayGround();
}

void GS_GamePlay::UpdateStartPlay(int dt)
{
    // Done once, and not before the wait for other players is over. Until then the calls below
    // already run the match, and RenderState draws the loading dialog over units and interface.
    if (!m_bPlayStarted && !g_bWaitOtherPlayerLoading) {
        m_bPlayStarted = true;
        DestroySingletonOf<STOREM>();
        IGM* igm = IGM::s_instance.get();
        if (DlgBase* hud = igm ? igm->GetDlg(IGM::DLG_HUD) : nullptr) {
            if (!hud->IsShow())
                hud->Show(true);
        }
        // The skill bar trails the fish from the first played frame.
        if (DlgBase* bar = igm ? igm->GetDlg(IGM::DLG_BUTTON_SWITCH) : nullptr)
            bar->Show(true);
    }
    UpdatePlay(dt);
    m_pEvents->Update(dt);
    if (SceneMgr* scene = MatchScene())
        scene->Update(dt);
    ObjectServer::instance()->Update(dt);
}

// Shared by UpdateLoaded and UpdateStartPlay, so everything here also runs behind the loading
// screen.
void GS_GamePlay::UpdatePlay(int dt)
{
    if (Game* game = Game::getInstance())
        game->UpdateUI(dt);
    ObjectMgr::instance()->Update(dt);
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        zones->Update(dt, nullptr);
    if (SpellEffectMgr* spells = SpellEffectMgr::s_instance.get())
        spells->Update(dt);
    if (CombatLogMgr* logs = CombatLogMgr::s_instance.get())
        logs->Update(dt);
    if (Draw2dMsgMgr* messages = Draw2dMsgMgr::s_instance.get())
        messages->Update(dt);
    if (SmootherManager* smoothers = SmootherManager::s_instance.get())
        smoothers->Update((unsigned)dt);
    // The camera is updated after the units, so it works with what they did in this frame.
    if (SceneMgr* scene = MatchScene()) {
        if (EntityCamera* camera = scene->GetActiveCamera())
            camera->Update(dt);
    }
    BaseMenu::ResetReleaseCaptured();
}

// Handles at most one interrupt per call, oldest first, and waits while a message box is open.
// With codes 3 and 8 queued, one call passes on 3 and leaves the flag set; the next passes on 8
// with the flag cleared.
void GS_GamePlay::ReplayInterrupts()
{
    if (!g_bLoadingInterrupt || g_vecInterruptState.empty())
        return;
    CGM* cgm = CGM::s_instance.get();
    DlgBase* box = cgm ? cgm->GetDlg(CGM::DLG_MSGBOX) : nullptr;
    if (box && box->IsShow())
        return;
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->CancelWait(kMatchStateWaitId);
    const int code = g_vecInterruptState.front();
    // The code leaves the queue and the flag is settled before SetState runs, so an interrupt
    // queued from within SetState is not lost.
    g_vecInterruptState.erase(g_vecInterruptState.begin());
    g_bLoadingInterrupt = !g_vecInterruptState.empty();
    if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
        interrupts->SetState(code);
}

// SUB_CREATED draws nothing and SUB_PLAY draws the match; the other substates, leaving included,
// show the loading screen.
void GS_GamePlay::RenderState()
{
    Game* game = Game::getInstance();
    switch (substate) {
    case SUB_CREATED:
        return;
    case SUB_PLAY:
        ObjectMgr::instance()->Render();
        if (game && Game::m_bShowInterface)
            game->RenderUI();
        if (STOREM* loading = STOREM::s_instance.get())
            loading->Render();
        if (PlayGround* arena = MatchPlayGround())
            arena->Render();
        return;
    default:
        RenderLoadingScreen();
        return;
    }
}

void GS_GamePlay::RenderLoadingScreen()
{
    if (eng::video::IVideoDriver* driver = MatchDriver()) {
        driver->beginScene2D();
        if (m_pLoadingTexture) {
            const auto size = m_pLoadingTexture->getSize();
            // The source rectangle leaves out the picture's outermost pixels: one of 1024 by 512
            // is read from 1 to 1022 across and 1 to 510 down, then stretched over the screen.
            eng::video::C2DDriver::draw2DImage(
                driver, m_pLoadingTexture, eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                eng::core::rect<int>(1, 1, (int)size.Width - 2, (int)size.Height - 2), nullptr, nullptr, true);
        }
        driver->endScene2D();
    }
    if (STOREM* loading = STOREM::s_instance.get())
        loading->Render();
    if (CGM* cgm = CGM::s_instance.get())
        cgm->Render();
}

// Serves both entering and leaving a match, so an existing loading dialog or picture is kept
// rather than made twice.
void GS_GamePlay::LoadLoadingTexture()
{
    if (FontMgr* fonts = FontMgr::s_instance.get())
        fonts->ClearAllAutoText();
    if (!STOREM::s_instance) {
        if (CGM* cgm = CGM::s_instance.get())
            cgm->CloseAllDlg(cgm->GetDlg(CGM::DLG_MSGBOX));
        g_bWaitOtherPlayerLoading = false;
        STOREM::newInstance()->Init(0);
    }
    Game* game = Game::getInstance();
    eng::video::IVideoDriver* driver = MatchDriver();
    if (m_pLoadingTexture || !game || !game->m_worldFile[0] || !driver || !driver->getTextureManager())
        return;
    // The mipmap option belongs to the whole driver, so its old value is put back after this one
    // texture.
    const bool saved = driver->getOption(kMipmapOption);
    driver->setOption(kMipmapOption, false);
    m_pLoadingTexture = driver->getTextureManager()->getTexture(kLoadingPicture, nullptr);
    driver->setOption(kMipmapOption, saved);
}

// From here UpdateState no longer runs the match itself, and RenderState goes back to the loading
// screen.
void GS_GamePlay::LoadLogoutTexture()
{
    DisplayIndicator(true, false);
    substate = SUB_LEAVING;
    if (SceneMgr* scene = MatchScene())
        scene->SetViewPort(eng::core::rect<int>(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT));
    if (Game* game = Game::getInstance())
        game->m_bLoadingForLeave = true;
    LoadLoadingTexture();
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    // A tutorial still on show is finished here for types 701 to 717, both ends included.
    if (tuition && tuition->IsShow() && !tuition->IsFinish() && tuition->GetCurTuitionType() >= 701 &&
        tuition->GetCurTuitionType() <= 717)
        tuition->Finish(true);
}

void GS_GamePlay::ReleaseLoadingTexture()
{
    if (!m_pLoadingTexture)
        return;
    eng::video::releaseTexture(MatchDriver(), m_pLoadingTexture);
}

// CStateMachine::Destroy calls this in whatever substate the match is, so each step must cope with
// a match that was only partly loaded.
void GS_GamePlay::DeInitState()
{
    ReleaseLoadingTexture();
    BaseMenu::s_enableMenuEvent = true;
    RemoveUnusedTextures();
    DestroySingletonOf<STOREM>();
    // A state's end clears the managers there are; it makes none (a game's end would leave them behind).
    if (ObjectServer* objects = ObjectServer::s_instance.get())
        objects->ClearAllObjects();
    if (ObjectMgr* units = ObjectMgr::s_instance.get())
        units->RemoveAllUnits();
    if (SpellEffectMgr* spells = SpellEffectMgr::s_instance.get())
        spells->DeInit();
    if (CombatLogMgr* logs = CombatLogMgr::s_instance.get())
        logs->DeInit();
    if (Draw2dMsgMgr* messages = Draw2dMsgMgr::s_instance.get())
        messages->DeInit();
    LOG_N("GS_GamePlay::DeInitState()\n");
}
