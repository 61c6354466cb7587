// The login, character, hall and room-search screens as the session's notifications reach them.
#include "Game/game/Game.h"
#include "Game/menu/Channel.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgGameRank.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/Mail/DlgMail.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TouchStick.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/ui/ILobbyScreens.h"

// Turns session notifications into calls on the login, character, hall and room-search dialogs and
// on the managers behind them. MenuLobby keeps no data of its own: its overrides look up the
// target when called, so a notification that arrives while a dialog or manager is absent is
// usually dropped without an error. Interruptions take one extra step, from the kind through
// LobbyEntryOf to a member function of InterruptMgr. Callers reach the single object through
// MenuLobbyScreens. Wait keys pass to InterruptMgr unconverted, so the build stops here if the
// interface's login key and the manager's ever differ.
static_assert(ui::kLoginWaitKey == InterruptMgr::LOGIN_WAIT_ID);

namespace {

using LobbyInterruptEntry = void (InterruptMgr::*)();

// Picks the InterruptMgr member function for a kind without calling it, so the caller can check
// both the manager and the entry first. For example, RoomUserFull yields the address of
// InterruptMgr::RoomUserFull, which ShowInterruption then runs on the live manager.
LobbyInterruptEntry LobbyEntryOf(ui::Interruption kind)
{
    using K = ui::Interruption;
    // There is no default case, which lets a compiler that checks enum switches warn when a new
    // kind is added without an entry here.
    switch (kind) {
    case K::WrongPara: return &InterruptMgr::WrongPara;
    case K::VersionLow: return &InterruptMgr::VersionLow;
    case K::ConnectHttpFailed: return &InterruptMgr::ConnectHttpFailed;
    case K::ConnectGameLobbyFailed: return &InterruptMgr::ConnectGameLobbyFailed;
    case K::SeverMaintain: return &InterruptMgr::SeverMaintain;
    case K::UserNotExist: return &InterruptMgr::UserNotExist;
    case K::InvideUidToken: return &InterruptMgr::InvideUidToken;
    case K::UserFull: return &InterruptMgr::UserFull;
    case K::SendMsgFailed: return &InterruptMgr::SendMsgFailed;
    case K::JoinRoomFailed: return &InterruptMgr::JoinRoomFailed;
    case K::SearchUserRoomFailed: return &InterruptMgr::SearchUserRoomFailed;
    case K::RoomUserFull: return &InterruptMgr::RoomUserFull;
    case K::UserPowerNotEnough: return &InterruptMgr::UserPowerNotEnough;
    case K::NewVersion: return &InterruptMgr::NewVersion;
    case K::ConnectGameServerFailed: return &InterruptMgr::ConnectGameServerFailed;
    case K::RoomNotExist: return &InterruptMgr::RoomNotExist;
    case K::CanNotJoinRoom: return &InterruptMgr::CanNotJoinRoom;
    case K::LoginAtOtherPlace: return &InterruptMgr::LoginAtOtherPlace;
    case K::ConnectLost: return &InterruptMgr::ConnectLost;
    }
    // Reached only by a value with no case above. ShowInterruption tests for this null, because
    // calling through a null member pointer is undefined behaviour.
    return nullptr;
}

// Dialogs can come and go between notifications, so keep lookups inside the methods and do not
// cache a dialog pointer as a member. The object itself outlives individual calls.
class MenuLobby final : public ILobbyScreens {
public:
    bool HasLobbyScreens() override { return LGM::s_instance != nullptr; }
    bool HasOverlay() override { return CGM::s_instance != nullptr; }

    void ShowInterruption(ui::Interruption kind) override
    {
        LobbyInterruptEntry entry = LobbyEntryOf(kind);
        // Both conditions are needed: the manager may not exist yet, and the kind may have no
        // entry. In either case the notification ends here with nothing shown.
        if (InterruptMgr* im = InterruptMgr::s_instance.get(); im && entry)
            (im->*entry)();
    }

    void ShowTargetVersionMismatch(bool newer) override
    {
        if (InterruptMgr* im = InterruptMgr::s_instance.get())
            im->TargetVersionNotMatch(newer);
    }

    void ShowCanNotJoinGame(int reason) override
    {
        if (InterruptMgr* im = InterruptMgr::s_instance.get())
            im->CanNotJoinGame(reason);
    }

    // Goes through instance() and uses the result without a test, whereas StartWaitIfManaged reads
    // s_instance and gives up when it is empty. Use the other one where the manager may
    // legitimately be absent.
    void StartWait(int key, bool indicator) override { InterruptMgr::instance()->SetOverTimeUIWait(key, indicator); }

    // The result tells the caller whether a wait was handed to a manager. On false nothing was
    // started, so there is no wait for the caller to end later.
    bool StartWaitIfManaged(int key, bool indicator) override
    {
        InterruptMgr* im = InterruptMgr::s_instance.get();
        if (!im)
            return false;
        im->SetOverTimeUIWait(key, indicator);
        return true;
    }

    void EndAllWaits() override
    {
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->CancelAll();
    }

    void ShowChooseLoginMode() override
    {
        if (auto* login = screens::LobbyDlg<DlgLoginNew>(LGM::DLG_LOGIN))
            login->ShowChooseLoginMode();
    }

    void MailListChanged() override
    {
        if (auto* mail = screens::LobbyDlg<DlgMail>(71))
            mail->RefreshMailList();
    }

    void LobbyLoginSucceeded() override
    {
        // The client makes the portal's service at start-up; a session without one (tests) asks nothing.
        if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
            web->requestInitialData();
        // Tested separately from the web service: a session with no service still tells its
        // channel about the login, and the other way round.
        if (g_pChannel)
            g_pChannel->onGameSessionLoginSuccess();
    }

    void CloseWebView() override { g_webViewDelegate.Close(g_pWebView); }

    void LoginQueueOver() override
    {
        if (LGM* lgm = LGM::s_instance.get())
            lgm->SetPlayerQueueOver(true);
    }

    void LoginQueueChanged(unsigned position, unsigned seconds) override
    {
        // Position updates stop once the lobby reports the queue as over, so a late one arriving
        // after LoginQueueOver does not overwrite the finished state.
        if (LGM* lgm = LGM::s_instance.get(); lgm && !lgm->IsPlayerQueueOver())
            lgm->SetPlayerQueueInfo(position, seconds);
    }

    void CharactersArrived(int waitKey) override
    {
        // Cleared before any lookup, so the flag changes even when neither the wait manager nor
        // the lobby exists.
        g_showLocalAquarium = false;
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->CancelWait(waitKey);
        // The region dialog is hidden only if it is showing; a hidden one gets no second
        // Show(false) call.
        if (LGM* lgm = LGM::s_instance.get())
            if (DlgBase* region = lgm->GetDlg(LGM::DLG_SERVER_REGION); region && region->IsShow())
                region->Show(false);
    }

    void AquariumShown() override
    {
        // The aquarium takes the whole screen: no focus mask over it.
        if (LGM* lgm = LGM::s_instance.get()) {
            lgm->m_focusMaskOn = false;
            lgm->m_focusAlpha = 255;
            lgm->m_focusScale = 3.0f;
        }
        if (auto* screen = screens::Home())
            screen->ShowTipAndBtns(true);
    }

    void ShowAquarium() override
    {
        // An aquarium that is already showing is left alone, so a repeated notification does not
        // run Show(true) again.
        if (auto* aquarium = screens::Home(); aquarium && !aquarium->IsShow())
            aquarium->Show(true);
    }

    void VisitOtherAquarium() override
    {
        CGM* cgm = CGM::s_instance.get();
        // The conditional keeps cgm from being dereferenced when null. The dynamic_cast then gives
        // null both for a missing dialog and for one of another type, so one test covers all three
        // cases.
        if (auto* link = cgm ? dynamic_cast<DlgPlayerLink*>(cgm->GetDlg(CGM::DLG_PLAYER_LINK)) : nullptr)
            link->VisitOtherAquarium();
    }

    // Updates three places independently, so a missing one does not stop the others. The
    // after-selection dialog is hidden whatever its state, while the home screen and the shop are
    // touched only when shown. The home screen just gets its m_refresh flag set here, and the shop
    // just stores the two counts; neither is redrawn by this method.
    void CharactersDeleted(int entries, int deleted) override
    {
        if (LGM* lgm = LGM::s_instance.get())
            if (DlgBase* after = lgm->GetDlg(LGM::DLG_AFTER_SELECT_FISH))
                after->Show(false);
        if (auto* screen = screens::Home(); screen && screen->IsShow())
            screen->m_refresh = true;
        if (auto* shop = screens::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP); shop && shop->IsShow()) {
            shop->m_entryCount = entries;
            shop->m_deletedCount = deleted;
        }
    }

    void CharacterAppearanceChanged(uint64_t guid) override
    {
        if (auto* shop = screens::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP); shop && shop->IsShow())
            shop->FinishEquip(guid);
    }

    void ClearMarriageRequests() override
    {
        if (CMarriageMgr* marriage = CMarriageMgr::s_instance.get())
            marriage->ClearMarriageRequests();
    }

    // Null means either that there is no view model or that the view model returned null for this
    // guid; callers cannot tell the two apart.
    Player* ViewFish(uint64_t guid) override
    {
        WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get();
        return view ? view->GetViewFish(guid) : nullptr;
    }

    void ClearViewFish() override
    {
        if (WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get())
            view->Clear();
    }

    void RemoveViewFish(uint64_t guid) override
    {
        if (WaitingRoomViewModel* view = WaitingRoomViewModel::s_instance.get())
            view->RemoveViewFish(guid);
    }

    // The result is true on every return, so it says nothing about whether the fish was new or
    // already present.
    bool AddViewFish(Player* fish, bool load) override
    {
        WaitingRoomViewModel::instance()->AddViewFish(fish, load);
        return true;
    }

    bool IsInCurTeam(const _UserId& user) override { return DataFromServer::instance()->IsInCurTeam(user); }

    void WaitingRoomChanged() override
    {
        if (DlgWaiting* waiting = screens::WaitingRoom())
            waiting->RefreshWaitingRoom();
    }

    void ReadyStatesChanged(bool allReady) override
    {
        if (DlgWaiting* waiting = screens::WaitingRoom(); waiting && waiting->IsShow())
            waiting->RefreshUserWaitState(allReady);
    }

    void ReadyTimeChanged(int ms, bool running) override
    {
        if (DlgWaiting* waiting = screens::WaitingRoom())
            waiting->SetReadyTime(ms, running);
    }

    // With taken true the room is redrawn; with false the static failure handler runs instead.
    // That handler needs no object, yet it is still called only when a waiting room exists.
    void SeatChanged(bool taken) override
    {
        if (DlgWaiting* waiting = screens::WaitingRoom()) {
            if (taken)
                waiting->RefreshWaitingRoom();
            else
                DlgWaiting::FailChangedUserPos();
        }
    }

    void MatchCanceled(bool asPlayer) override
    {
        // The teams are cleared first and without regard to the dialog, so the room does not enter
        // its new state with the cancelled match's teams still stored.
        DataFromServer::instance()->ClearTeamsForReturnRoom();
        if (DlgWaiting* waiting = screens::WaitingRoom()) {
            // The bool stands in for a state number: true arrives as 1 and false as 0, the same
            // numbers other callers pass to EnterState directly.
            waiting->EnterState(asPlayer);
            waiting->Show(true);
        }
    }

    void RoomChatOpened() override
    {
        if (CGM* cgm = CGM::s_instance.get())
            if (auto* chat = dynamic_cast<DlgChatControl*>(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)))
                chat->SetChannelState(true);
    }

    void RoomJoined() override { g_bJoinGameFromFriendList = false; }

    void UserLiked(const _UserId& receiver) override
    {
        IGM* igm = IGM::s_instance.get();
        auto* ranking = igm ? dynamic_cast<DlgGameRank*>(igm->GetDlg(IGM::DLG_GAME_RANK)) : nullptr;
        // The sound and the mark go together: if the ranking is missing or hidden, the like is
        // neither heard nor recorded on the dialog.
        if (ranking && ranking->IsShow()) {
            SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(77), nullptr, 0);
            ranking->SetJustLikedUser(receiver);
        }
    }

    void HallRoomsFound(const std::vector<RoomProperty>& rooms) override
    {
        // The hall receives the rooms even while hidden, since only its existence is tested. The
        // friend-room and failure replies below follow the same rule.
        if (auto* hall = screens::LobbyDlg<DlgHall>(LGM::DLG_HALL))
            hall->SetOrdinaryRoomInfo(rooms);
    }

    void HallFriendRoomsFound(const std::vector<UserLocation>& locations) override
    {
        if (auto* hall = screens::LobbyDlg<DlgHall>(LGM::DLG_HALL))
            hall->SetFriendRoomInfo(locations);
    }

    void HallRoomSearchFailed() override
    {
        if (auto* hall = screens::LobbyDlg<DlgHall>(LGM::DLG_HALL))
            hall->DropRoomSearchReply();
    }

    void SearchRoomFromModeScreen() override
    {
        if (auto* modes = screens::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE))
            modes->SearchRoom(0);
    }

    void ShowRoomSearch() override
    {
        // Looked up as plain DlgBase because Show is all that is needed, which avoids depending on
        // the concrete dialog's header.
        if (DlgBase* search = screens::LobbyDlg<DlgBase>(LGM::DLG_SEARCH_ROOM))
            search->Show(true);
    }

    int HallRoomListMode() override { return g_iJoinGameModeFromHallRoomList; }

    bool SearchRoomFromHall(int mode) override
    {
        Game* game = Game::getInstance();
        if (!game)
            return false;
        // The hall pointer is passed on as found, so it is null when there is no such dialog. The
        // true returned afterwards means the request reached the game, not that a room was found.
        game->SearchOrCreateGameRoom(screens::LobbyDlg<DlgHall>(LGM::DLG_HALL), false, mode, 0, nullptr, 1);
        return true;
    }

    void MapLoadStarted() override
    {
        // Set outside the lobby test, so the main menu counts as over even when the lobby object
        // is already gone.
        g_mainMenuIsOver = true;
        if (LGM* lgm = LGM::s_instance.get()) {
            lgm->DestoryLoginModel();
            lgm->EnableEnter(true);
        }
    }

    void MapEntered() override
    {
        if (IGM* igm = IGM::s_instance.get())
            if (auto* stick = dynamic_cast<TouchStick*>(igm->GetDlg(IGM::DLG_TOUCH_STICK))) {
                stick->ResetTouchStick();
                stick->ShowTouchStick(false, false);
            }
    }

    void MapLeft() override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->CloseUIWhenTeleport();
    }
};

} // namespace

// Lies outside the unnamed namespace so that other sources can link to it, while MenuLobby itself
// stays private.
ILobbyScreens* MenuLobbyScreens()
{
    // Built on the first call and kept until the program ends. The pointer stays owned by this
    // function, so callers must not delete it.
    static MenuLobby screens;
    return &screens;
}
