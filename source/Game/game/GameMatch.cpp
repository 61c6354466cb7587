// Moving between the lobby and a match: entering, the exits carried out by a later frame,
// the main-menu question, warnings, lost connections and the idle logout.
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DataFromServer.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/InterruptMgr.h"
#include "base/thread/Singleton.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/app/MatchScreens.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Entity.h"
#include "Game/menu/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/MenuText.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/ModelPool.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "vkrn_client/vkrn_client.h"

#include <algorithm>

bool g_bAcceptInvite = false;
std::string g_strInviteName;
int g_roomId = 0;
bool g_bTimeOutLogOut = false;
std::atomic<bool> g_bLoadingInterrupt{false};
std::vector<int> g_vecInterruptState;

namespace {
// How long an exit shows the loading screen before it is carried out (ms).
constexpr int kExitWaitMs = 1000;
// Lobby dialogs the exits look at.
constexpr unsigned kLobbyWaiting = 29;
constexpr unsigned kLobbySearchRoom = 37;
constexpr unsigned kLobbyNewGameMode = 38;
// Interrupt codes.
constexpr int kInterruptNoNetwork = 5;
// Modes whose rooms report readiness at once.
const int kReadyAtOnceModes[] = {8, 9, 14, 15, 16, 17, 18, 19, 23};
// The mode that always reports readiness after the room is shown.
constexpr int kReadyCheckMode = 24;

DlgMsgBox* OverlayMessageBox()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
}

void CloseOverlayKeepingMessageBox()
{
    if (CGM* cgm = CGM::s_instance.get())
        cgm->CloseAllDlg(cgm->GetDlg(CGM::DLG_MSGBOX));
}

bool IsLobbyDlgShown(LGM* lgm, unsigned id)
{
    DlgBase* dlg = lgm ? lgm->GetDlg(id) : nullptr;
    return dlg && dlg->IsShow();
}

DlgWaiting* LobbyWaitingDialog(LGM* lgm)
{
    return lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(kLobbyWaiting)) : nullptr;
}

void LeavePlatformRoom()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return;
    session->m_client.LeaveRoom();
    session->m_gameRoom.Reset();
}

bool MatchOver()
{
    const PlayGround* arena = MatchPlayGround();
    return arena && arena->m_gameOver;
}

bool TutorialRunning(TuitionMgr* tuition)
{
    return tuition && tuition->IsShow() && !tuition->IsFinish();
}
} // namespace

bool Game::IsMatchStateCurrent() const
{
    return m_pStateMachine && m_pStateMachine->GetTop() == 1 &&
           dynamic_cast<GS_GamePlay*>(m_pStateMachine->GetCurrentState());
}

bool Game::IsInGame() const
{
    return !LGM::s_instance;
}

bool Game::EnterGame(unsigned long long heroGuid)
{
    if (DlgWaiting* waiting = LobbyWaitingDialog(m_pLGM); waiting && waiting->IsShow())
        waiting->Show(false);
    if (m_pLGM)
        m_pLGM->EnableEnter(true);
    ObjectMgr::instance()->SetHeroGuid(heroGuid);
    auto* match = new GS_GamePlay();
    match->m_heroGuid = heroGuid;
    if (!m_pStateMachine)
        m_pStateMachine = new CStateMachine();
    m_pStateMachine->SetState(match);
    if (CGM* cgm = CGM::s_instance.get())
        cgm->CloseAllDlg(nullptr);
    if (CEventManager* events = CEventManager::s_instance.get()) {
        events->StartVisualKeyMap();
        events->StartTargetSel();
    }
    return true;
}

void Game::StartExit(bool& flag)
{
    flag = true;
    m_unloadTimer = 0;
    if (IsMatchStateCurrent())
        static_cast<GS_GamePlay*>(m_pStateMachine->GetCurrentState())->LoadLogoutTexture();
    if (VurSoundManager* sound = VurSoundManager::s_instance.get())
        sound->StopAllSounds(1000);
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        zones->StopBgSounds();
}

void Game::SetReturnToRoom(bool leaveRoom)
{
    s_frameTimeScale = 1.0f;
    StartExit(m_bReturnToRoom);
    if (m_bForMatching || leaveRoom)
        LeavePlatformRoom();
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendLogoutCharacter(ObjectMgr::s_instance ? ObjectMgr::s_instance->GetHeroGuid() : 0);
    m_bStayInRoom = !(m_bForMatching || leaveRoom);
}

void Game::SetLogout()
{
    StartExit(m_bLogout);
}

void Game::SetLogoutCharacter()
{
    StartExit(m_bLogoutCharacter);
}

void Game::MsgCallbackSetLogout(void*)
{
    SetLogout();
}

void Game::UpdateUnLoadGameplay(int dt)
{
    if (m_unloadTimer < kExitWaitMs) {
        m_unloadTimer += dt;
        CloseOverlayKeepingMessageBox();
        return;
    }
    m_unloadTimer = 0;
    m_bExitByte0 = m_bExitByte1 = false;
    // Left set when the leave reused the match's own loading screen, it would give the next
    // match's loading screen the plain look.
    m_bLoadingForLeave = false;
    g_showUIOnly = false;
    // An exit asked in the match's first loading second: the lobby's menus were never given up.
    // They go now as they would have, so the match is left like any other instead of staying on
    // its loading screen.
    if (m_pLGM && IsMatchStateCurrent())
        ReleaseLobbyMenus();
    if (!m_pLGM) {
        if (m_pIGM) {
            m_pIGM = nullptr;
            if (IGM* igm = IGM::s_instance.get()) {
                IGM::s_instance = nullptr;
                igm->Release();
                delete igm;
            }
        }
        if (ModelPool* pool = ModelPool::s_instance.get()) {
            for (auto& entry : pool->m_models)
                delete entry.second.model;
            pool->m_models.clear();
        }
        m_pLGM = LGM::newInstance();
        DestroySingletonOf<STOREM>();
        if (m_pStateMachine) {
            m_pStateMachine->PopState(true);
            m_pStateMachine->DestroyUselessState();
        }
        if (CGameSession* session = CGameSession::s_instance.get())
            session->ReleaseHero();
        UnloadCurrentWorld();
        CarryOutExitInLobby();
    }
    m_bLogout = false;
    m_bLogoutCharacter = false;
    DisplayIndicator(false, false);
}

// The lobby is back: the aquarium is built again and the exit's destination is shown.
void Game::CarryOutExitInLobby()
{
    CGameSession* session = CGameSession::s_instance.get();
    const bool loggedIn = session && session->m_loginOk;
    if (GameState* state = m_pStateMachine ? m_pStateMachine->GetCurrentState() : nullptr) {
        state->DeInitState();
        state->InitState();
        if (!m_bReturnToRoom && !g_bShowLogin && loggedIn)
            session->SearchAndJoinAquariumRoom();
    } else {
        if (!m_pStateMachine)
            m_pStateMachine = new CStateMachine();
        m_pStateMachine->SetState(new GS_Menu());
    }
    m_bChangeMap = false;
    if (m_bLogout) {
        if (session)
            session->FiniSession();
    } else if (m_bLogoutCharacter) {
        if (m_pLGM)
            m_pLGM->SetCurDlg(5, true);
    } else if (m_bReturnToRoom) {
        if (!(m_bMapLoadFlag && m_bForMatching)) {
            m_bReturnToRoom = false;
            g_bChooseFish = true;
            g_isCurrentAquarium = true;
            g_bChooseGameMode = true;
            EnterWaitingRoom(true);
        } else {
            // Carried out even without a session: a flag left set would block every later return
            // to the start and close the overlay's dialogs second after second.
            m_bReturnToRoom = false;
            if (loggedIn) {
                session->SearchAndJoinAquariumRoom();
                LGM::ResetLGMParams(true);
                if (Aquarium* aquarium = Aquarium::s_instance.get())
                    aquarium->FishSwimBack();
            }
        }
    }
}

void Game::BackToGameStart(bool resetLobby)
{
    if (m_bReturnToRoom)
        return;
    LGM* lgm = LGM::s_instance.get();
    const bool waitingShown = IsLobbyDlgShown(lgm, kLobbyWaiting);
    const bool searchShown = IsLobbyDlgShown(lgm, kLobbySearchRoom);
    if (lgm)
        lgm->CloseAllDlg(nullptr);
    if (IGM* igm = IGM::s_instance.get())
        igm->CloseAllDlg(nullptr);
    if (CGM* cgm = CGM::s_instance.get())
        cgm->CloseAllDlg(nullptr);
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->FishSwimBack();
    CGameSession* session = CGameSession::s_instance.get();
    const bool inGame = session && session->IsCurUserInGame();
    if (inGame) {
        LeavePlatformRoom();
        g_bJoinRoomFromHall = false;
    }
    if (lgm)
        LGM::ResetLGMParams(true);
    const bool loggedIn = session && session->m_loginOk;
    if (!loggedIn) {
        g_bToShopMenuDirectly = false;
        g_bToGameHallDirectly = false;
        g_bJoinRoomFromHall = false;
    }
    // The room was left above, but the match it played is still loaded: it goes through the exit.
    if (!waitingShown && !searchShown && inGame && !g_bJoinRoomFromHall) {
        SetLogout();
        session->DropReconnectMgr();
    } else {
        if (g_bJoinRoomFromHall) {
            g_bJoinRoomFromHall = false;
            g_bToGameHallDirectly = true;
        }
        // The room was left above (its record is gone already): the user was in one when this began.
        if (!g_bShowLogin && inGame && loggedIn) {
            session->SearchAndJoinAquariumRoom();
            if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
                interrupts->SetOverTimeUIWait(37, true);
            else
                LOG_N("CGameSession::SendReqListCharacter, LGM is null.\n");
        }
    }
    if (resetLobby) {
        g_showLocalAquarium = true;
        g_bInAquariumRoom = false;
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->Reset();
        g_bSendSynAccountModeInfo = true;
    }
    if (m_chatTextFlag == 0)
        m_chatTextFlag = 1;
}

void Game::EnterWaitingRoom(bool afterMatch)
{
    DlgWaiting* wait = LobbyWaitingDialog(m_pLGM);
    GameLevelRecord* level = m_pGameLevelMgr ? m_pGameLevelMgr->GetCurGameLevel() : nullptr;
    const int mode = GetGameModeID();
    const bool readyAtOnce =
        level ? level->Col(58) == 1
              : std::find(std::begin(kReadyAtOnceModes), std::end(kReadyAtOnceModes), mode) !=
                    std::end(kReadyAtOnceModes);
    const bool observer = IsGameObserver();
    const bool tutorialMode = IsTuitionMode();
    CGameSession* session = CGameSession::s_instance.get();
    if (wait && afterMatch)
        wait->m_bAfterMatch = false;
    if (m_bForMatching && !observer && !m_bIdleLoggedOut && !readyAtOnce && !tutorialMode) {
        if (afterMatch) {
            if (wait) {
                wait->SetLastDlg(m_pLGM->GetDlg(kLobbyNewGameMode));
                // The match's teams are over: the team forms again on its own.
                if (DataFromServer* data = DataFromServer::s_instance.get())
                    data->ClearTeamsForReturnRoom();
                wait->m_bAfterMatch = true;
                wait->EnterState(1);
                wait->Show(true);
            }
        } else if (wait && wait->IsShow() && wait->m_state == 3 && session) {
            session->SendCheckReady(true);
        }
        return;
    }
    const bool sameRoom = m_bIdleLoggedOut && session && session->m_gameRoom.m_roomId == m_unfinishedGame.room.m_roomId;
    if (!observer && (readyAtOnce || mode == kReadyCheckMode || m_bTutorialLevel || sameRoom)) {
        if (session)
            session->SendCheckReady(true);
        m_bIdleLoggedOut = false;
    } else if (wait) {
        wait->EnterState(0);
        m_pLGM->SetCurDlg(kLobbyWaiting, true);
        if (afterMatch)
            wait->m_bAfterMatch = true;
    }
}

void Game::ShowBackToMMDlg(DlgBase* from, bool now)
{
    m_pBackToMMDlg = from;
    const bool matchOver = MatchOver();
    int text;
    if (matchOver)
        text = g_bToGameHallDirectly ? 168 : g_bToShopMenuDirectly ? 160 : 138;
    else
        text = IsGameObserver() ? 138 : 137;
    if (now) {
        GoToMainMenuFromGamePlay(matchOver);
        return;
    }
    DlgMsgBox* box = OverlayMessageBox();
    if (!box)
        return;
    DlgMsgBox::tag_MsgItem item;
    item.text = MenuText(text);
    item.yesLabel = CStringManager::GetString(135);
    item.noLabel = CStringManager::GetString(136);
    item.customLabels = 1;
    item.callback = new CallbackFuncMember<Game>(&Game::CallbackBackToMM, this);
    item.buttons = 30;
    item.textAlign = 2;
    item.style = 9;
    box->ShowMsg(item, false);
}

void Game::CallbackBackToMM(void* result)
{
    const bool matchOver = MatchOver();
    if (result && *static_cast<int*>(result) == 10) {
        GoToMainMenuFromGamePlay(matchOver);
        return;
    }
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (TutorialRunning(tuition) && matchOver)
        tuition->Finish(true);
    ResetSpecialTurnParam();
    if (g_bAcceptInvite) {
        g_bAcceptInvite = false;
        g_strInviteName.clear();
        g_roomId = 0;
    }
    if (m_pBackToMMDlg) {
        m_pBackToMMDlg->Show(true);
        m_pBackToMMDlg = nullptr;
    }
}

void Game::GoToMainMenuFromGamePlay(bool matchOver)
{
    BackToGameStart(false);
    if (m_bForMatching)
        LeaveTeam();
    if (m_pGameLevelMgr)
        m_pGameLevelMgr->SetGameLevelStoryTypeAndIdx(-1, -1);
    if (!matchOver)
        ResetSpecialTurnParam();
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (TutorialRunning(tuition) && !matchOver)
        tuition->Finish(true);
}

void Game::LeaveTeam()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (session)
        session->m_client.LeaveTeam();
    if (DataFromServer* data = DataFromServer::s_instance.get())
        data->ClearAllTeams();
}

void Game::SetWarning(const char* text, bool logout, bool b)
{
    m_warning = text ? text : "";
    if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
        waits->TerminateAll(true);
    DlgMsgBox* box = OverlayMessageBox();
    if (!box)
        return;
    CallbackFuncBase* callback = nullptr;
    if (logout) {
        box->CancelMsg(this);
        callback = new CallbackFuncMember<Game>(&Game::MsgCallbackSetLogout, this);
    }
    box->ShowMsg(text, callback, 10, 2, 1, false, true, b, false, false, "", "", false, false);
    if (logout)
        box->SetLastMsgLocked(true);
}

void Game::CatchLoadingInterrupt(int code)
{
    const GameState* state = m_pStateMachine ? m_pStateMachine->GetCurrentState() : nullptr;
    if (!IsMatchStateCurrent() || !state || state->substate > GS_GamePlay::SUB_LOADED)
        return;
    if (std::find(g_vecInterruptState.begin(), g_vecInterruptState.end(), code) != g_vecInterruptState.end())
        return;
    g_vecInterruptState.push_back(code);
    // The match state replays the queue while this is set.
    g_bLoadingInterrupt = true;
}

void Game::OnLostConnect()
{
    CatchLoadingInterrupt(kInterruptNoNetwork);
    if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
        interrupts->NotHasNetwork();
}

void Game::CheckTimeOutLogOut()
{
    if (!g_bTimeOutLogOut)
        return;
    g_bTimeOutLogOut = false;
    if (DlgMsgBox* box = OverlayMessageBox())
        box->ShowMsg(CStringManager::GetString(459), nullptr, 10, 2, 1, false, false, true, false, false, "", "",
                     false, false);
}

void Game::OnExitReefgemPlus()
{
    LGM* lgm = LGM::s_instance.get();
    if (auto* aquarium = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
        aquarium && aquarium->IsShow())
        aquarium->m_refresh = true;
}

void Game::CheckIdleLogout()
{
    const GameState* state = m_pStateMachine ? m_pStateMachine->GetCurrentState() : nullptr;
    if (!state || state->substate != GS_GamePlay::SUB_PLAY || !IsMatchStateCurrent())
        return;
    // The count-down runs down by the frame time while a match is played.
    m_touchIdleCountDown -= m_frameTime;
    const PlayGround* arena = MatchPlayGround();
    if ((arena && (arena->m_gameOver || arena->m_paused)) || IsGameObserver() ||
        m_bTutorialLevel || !ObjectMgr::FindHero() || m_touchIdleCountDown >= 0 || g_bTimeOutLogOut)
        return;
    g_bTimeOutLogOut = true;
    BackToGameStart(false);
    LeaveTeam();
    // Play left the level: kept, it would set the next match's goals and rules as a story level's.
    ResetGameLevelData();
    m_bIdleLoggedOut = true;
}
