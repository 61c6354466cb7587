// Moving between the lobby and a match: entering, the exits carried out by a later frame,
// the main-menu question, warnings, lost connections and the idle logout.
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "base/thread/Singleton.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GameState.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Entity.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/ShellServices.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/IMenuLayer.h"
#include "Game/ui/Screens.h"
#include "Game/strings/MenuText.h"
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
// Interrupt codes.
constexpr int kInterruptNoNetwork = 5;
// Modes whose rooms report readiness at once.
const int kReadyAtOnceModes[] = {8, 9, 14, 15, 16, 17, 18, 19, 23};
// The mode that always reports readiness after the room is shown.
constexpr int kReadyCheckMode = 24;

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
} // namespace

bool Game::IsMatchStateCurrent() const
{
    if (!m_pStateMachine || m_pStateMachine->GetTop() != 1)
        return false;
    const GameState* state = m_pStateMachine->GetCurrentState();
    return state && state->IsMatchState();
}

bool Game::IsInGame() const
{
    return !ui::Game().LobbyMenusUp();
}

bool Game::EnterGame(unsigned long long heroGuid)
{
    ui::Game().MatchEntering(m_pLGM);
    ObjectMgr::instance()->SetHeroGuid(heroGuid);
    if (!m_pStateMachine)
        m_pStateMachine = new CStateMachine();
    if (GameState* match = ui::Menus().NewMatchState(heroGuid))
        m_pStateMachine->SetState(match);
    ui::Game().CloseOverlayScreens();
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
        m_pStateMachine->GetCurrentState()->LoadLogoutTexture();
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
        ui::Game().CloseOverlayKeepingMessageBox();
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
        const bool matchMenus = m_pIGM != nullptr;
        m_pIGM = nullptr;
        m_pLGM = ui::Game().MenusBackToLobby(matchMenus);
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
        if (!m_bReturnToRoom && !ui::Game().LoginShown() && loggedIn)
            session->SearchAndJoinAquariumRoom();
    } else {
        if (!m_pStateMachine)
            m_pStateMachine = new CStateMachine();
        if (GameState* lobby = ui::Menus().NewLobbyState())
            m_pStateMachine->SetState(lobby);
    }
    m_bChangeMap = false;
    if (m_bLogout) {
        if (session)
            session->FiniSession();
    } else if (m_bLogoutCharacter) {
        ui::Game().CharacterLoggedOut(m_pLGM);
    } else if (m_bReturnToRoom) {
        if (!(m_bMapLoadFlag && m_bForMatching)) {
            m_bReturnToRoom = false;
            ui::Game().ReturnToRoomStarted();
            EnterWaitingRoom(true);
        } else {
            // Carried out even without a session: a flag left set would block every later return
            // to the start and close the overlay's dialogs second after second.
            m_bReturnToRoom = false;
            if (loggedIn) {
                session->SearchAndJoinAquariumRoom();
                ui::Game().ResetLobbyParams();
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
    bool waitingShown = false;
    bool searchShown = false;
    const bool lobbyUp = ui::Game().CloseMenusForStart(waitingShown, searchShown);
    if (Aquarium* aquarium = Aquarium::s_instance.get())
        aquarium->FishSwimBack();
    CGameSession* session = CGameSession::s_instance.get();
    const bool inGame = session && session->IsCurUserInGame();
    if (inGame) {
        LeavePlatformRoom();
        g_bJoinRoomFromHall = false;
    }
    if (lobbyUp)
        ui::Game().ResetLobbyParams();
    const bool loggedIn = session && session->m_loginOk;
    if (!loggedIn) {
        ui::Game().ForgetLobbyShortcuts();
        g_bJoinRoomFromHall = false;
    }
    // The room was left above, but the match it played is still loaded: it goes through the exit.
    if (!waitingShown && !searchShown && inGame && !g_bJoinRoomFromHall) {
        SetLogout();
        session->DropReconnectMgr();
    } else {
        if (g_bJoinRoomFromHall) {
            g_bJoinRoomFromHall = false;
            ui::Game().GoToHallDirectly();
        }
        // The room was left above (its record is gone already): the user was in one when this began.
        if (!ui::Game().LoginShown() && inGame && loggedIn) {
            session->SearchAndJoinAquariumRoom();
            if (!ui::Game().StartOverTimeWait(37))
                LOG_N("CGameSession::SendReqListCharacter, LGM is null.\n");
        }
    }
    if (resetLobby) {
        ui::Game().LobbyReset();
        g_bInAquariumRoom = false;
        g_bSendSynAccountModeInfo = true;
    }
    if (m_chatTextFlag == 0)
        m_chatTextFlag = 1;
}

void Game::EnterWaitingRoom(bool afterMatch)
{
    GameLevelRecord* level = m_pGameLevelMgr ? m_pGameLevelMgr->GetCurGameLevel() : nullptr;
    const int mode = GetGameModeID();
    const bool readyAtOnce =
        level ? level->Col(58) == 1
              : std::find(std::begin(kReadyAtOnceModes), std::end(kReadyAtOnceModes), mode) !=
                    std::end(kReadyAtOnceModes);
    const bool observer = IsGameObserver();
    const bool tutorialMode = ui::Game().TutorialMode();
    CGameSession* session = CGameSession::s_instance.get();
    if (afterMatch)
        ui::Game().WaitingRoomMatchOver(m_pLGM);
    if (m_bForMatching && !observer && !m_bIdleLoggedOut && !readyAtOnce && !tutorialMode) {
        if (afterMatch)
            ui::Game().WaitingRoomFormsTeamAgain(m_pLGM);
        else if (ui::Game().WaitingRoomAwaitsReady(m_pLGM) && session)
            session->SendCheckReady(true);
        return;
    }
    const bool sameRoom = m_bIdleLoggedOut && session && session->m_gameRoom.m_roomId == m_unfinishedGame.room.m_roomId;
    if (!observer && (readyAtOnce || mode == kReadyCheckMode || m_bTutorialLevel || sameRoom)) {
        if (session)
            session->SendCheckReady(true);
        m_bIdleLoggedOut = false;
    } else {
        ui::Game().WaitingRoomShows(m_pLGM, afterMatch);
    }
}

void Game::ShowBackToMMDlg(DlgBase* from, bool now)
{
    m_pBackToMMDlg = from;
    const bool matchOver = MatchOver();
    int text;
    if (matchOver)
        text = ui::Game().GoesToHallDirectly() ? 168 : ui::Game().GoesToShopDirectly() ? 160 : 138;
    else
        text = IsGameObserver() ? 138 : 137;
    if (now) {
        GoToMainMenuFromGamePlay(matchOver);
        return;
    }
    if (!ui::Game().CanShowNotice())
        return;
    ui::Game().AskBackToLobby(MenuText(text), new CallbackFuncMember<Game>(&Game::CallbackBackToMM, this));
}

void Game::CallbackBackToMM(void* result)
{
    const bool matchOver = MatchOver();
    if (result && *static_cast<int*>(result) == 10) {
        GoToMainMenuFromGamePlay(matchOver);
        return;
    }
    if (matchOver)
        ui::Game().EndRunningTutorial();
    ResetSpecialTurnParam();
    if (g_bAcceptInvite) {
        g_bAcceptInvite = false;
        g_strInviteName.clear();
        g_roomId = 0;
    }
    if (m_pBackToMMDlg) {
        ui::Game().ShowAgain(m_pBackToMMDlg);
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
    if (!matchOver)
        ui::Game().EndRunningTutorial();
}

void Game::LeaveTeam()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (session)
        session->m_client.LeaveTeam();
    ui::Game().TeamLeft();
}

void Game::SetWarning(const char* text, bool logout, bool b)
{
    m_warning = text ? text : "";
    ui::Game().EndAllWaits();
    if (!ui::Game().CanShowNotice())
        return;
    CallbackFuncBase* onClose = logout ? new CallbackFuncMember<Game>(&Game::MsgCallbackSetLogout, this) : nullptr;
    ui::Game().ShowWarning(text, logout, b, onClose, this);
}

void Game::CatchLoadingInterrupt(int code)
{
    const GameState* state = m_pStateMachine ? m_pStateMachine->GetCurrentState() : nullptr;
    if (!IsMatchStateCurrent() || !state || state->substate > GameState::MATCH_LOADED)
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
    ui::Game().NetworkLost();
}

void Game::CheckTimeOutLogOut()
{
    if (!g_bTimeOutLogOut)
        return;
    g_bTimeOutLogOut = false;
    ui::Common().ShowMessage(10, CStringManager::GetString(459), 1);
}

void Game::OnExitReefgemPlus()
{
    ui::Game().PortalClosed();
}

void Game::CheckIdleLogout()
{
    const GameState* state = m_pStateMachine ? m_pStateMachine->GetCurrentState() : nullptr;
    if (!state || state->substate != GameState::MATCH_PLAY || !IsMatchStateCurrent())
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
