// The screens as the game core's notifications of this area reach them.
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgNewbieReward.h"
#include "Game/menu/DlgUnlockAchievement.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/Marry/DlgMarry.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgMsgVipBox.h"
#include "Game/menu/DlgSnsFriends.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/GamepadMgr.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/LastPurchase.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/DlgRecharge.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/PortraitMgr.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TouchStick.h"
#include "Game/menu/UINetCheck.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "Game/menu/gallery/CBreedMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/MenuStore.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/SnsGlue.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/IGameScreens.h"
#include "base/http/ParamList.h"
#include "base/thread/Singleton.h"

// Named, so that the helpers do not meet those of the other areas in one unity batch.
namespace menugame {
namespace {


// A null menu and an empty slot both count as not shown.
bool LobbyShown(LGM* lgm, unsigned id)
{
    DlgBase* dlg = lgm ? lgm->GetDlg(id) : nullptr;
    return dlg && dlg->IsShow();
}

// Works on the lobby it is given, not on the current singleton. The result is null for a null
// lobby, an empty slot or a dialog of another type, so callers need just one test.
DlgWaiting* WaitingOf(LGM* lgm)
{
    return lgm ? dynamic_cast<DlgWaiting*>(lgm->GetDlg(LGM::DLG_WAITING)) : nullptr;
}

// The overlay's full-screen dialogs: friend list, chat control, guild creation, list and home page.
const unsigned kFullScreenOverlays[] = {3, 2, 15, 16, 17};

// While one of these is open, RenderMenus leaves out the match and lobby menus.
bool FullScreenOverlayOpen()
{
    CGM* cgm = CGM::s_instance.get();
    if (!cgm)
        return false;
    // The ids repeat slot numbers of the CGM enum, so a renumbering there has to be carried over
    // to this list.
    for (unsigned id : kFullScreenOverlays) {
        DlgBase* dlg = cgm->GetDlg(id);
        if (dlg && dlg->IsShow())
            return true;
    }
    return false;
}

DlgChatControl* GameOverlayChat()
{
    return screens::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
}

// The previous screen is set before Show, so the link is in place while the screen opens. previous
// may be null, screen may not.
void ShowAfter(DlgBase* screen, DlgBase* previous)
{
    screen->SetLastDlg(previous);
    screen->Show(true);
}

// Holds no data of its own. Each call looks up the menus' singletons or works on the global flags
// and the menus passed in, so a notification may arrive while a menu does not exist; the lookups
// then give null and that step is skipped.
class MenuGame final : public IGameScreens {
public:
    // Also false when the reward dialog does not exist, so false alone does not prove that the
    // reward was taken.
    bool LoginRewardUntaken() override
    {
        auto* rewards = screens::OverlayDlg<DlgReward>(CGM::DLG_REWARD);
        return rewards && !rewards->m_bLoginRewardTaken;
    }

    // Both menus are needed: the question appears in the overlay's box, and the answer goes to the
    // login dialog of the lobby.
    bool CanAskToResume() override { return CGM::s_instance && LGM::s_instance; }

    void AskToResume(const std::string& text) override
    {
        // Tested before the callback is allocated, so none is created when there is no box to
        // carry it.
        if (!screens::OverlayMsgBox())
            return;
        auto* login = screens::LobbyDlg<DlgLoginNew>(LGM::DLG_LOGIN);
        sessionui::ShowOffer(text, new CallbackFuncMember<DlgLoginNew>(&DlgLoginNew::CallbackResumeUnfinishedGame, login));
    }

    void OpenModePage() override
    {
        if (auto* aquarium = screens::Home())
            aquarium->EnterGameModePage(aquarium, true, false, 3);
    }

    // True only for a hall that exists and is hidden; a lobby without the hall answers false, just
    // as an open hall does.
    bool HallPageClosed() override
    {
        DlgBase* hall = screens::LobbyDlg<DlgBase>(LGM::DLG_HALL);
        return hall && !hall->IsShow();
    }

    void OpenHallPage() override
    {
        DlgBase* aquarium = screens::LobbyDlg<DlgBase>(LGM::DLG_AQUARIUM);
        DlgBase* hall = screens::LobbyDlg<DlgBase>(LGM::DLG_HALL);
        // Tested before the aquarium is hidden, so a missing hall leaves the player on the present
        // screen.
        if (!hall)
            return;
        if (aquarium)
            aquarium->Show(false);
        ShowAfter(hall, aquarium);
    }

    // True only when this call opened the list. If the list is missing or already open, the hall
    // stays as it was.
    bool OpenContestListPage() override
    {
        DlgBase* hall = screens::LobbyDlg<DlgBase>(LGM::DLG_HALL);
        DlgBase* contests = screens::LobbyDlg<DlgBase>(LGM::DLG_CONTEST_LIST);
        if (!contests || contests->IsShow())
            return false;
        if (hall)
            hall->Show(false);
        ShowAfter(contests, hall);
        return true;
    }

    void OpenWaitingRoomPage() override
    {
        DlgBase* hall = screens::LobbyDlg<DlgBase>(LGM::DLG_HALL);
        if (auto* waiting = screens::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING)) {
            // The state is entered before the room is shown, so it does not open in the state left
            // over from last time. The hall becomes the previous screen but is not hidden here,
            // unlike in OpenContestListPage.
            waiting->EnterState(1);
            ShowAfter(waiting, hall);
        }
    }

    // Either menu can rule the scene out. A menu that does not exist has no say, so with neither
    // present the answer is false.
    bool MenusHide3dScene() override
    {
        if (CGM* cgm = CGM::s_instance.get(); cgm && !cgm->Is3dRenderEnable())
            return true;
        LGM* lgm = LGM::s_instance.get();
        return lgm && !lgm->Is3dRenderEnable();
    }

    void PickShareFriends(const std::string& text, const char* imagePath) override
    {
        if (auto* picker = screens::OverlayDlg<DlgSnsFriends>(CGM::DLG_SNS_FRIENDS)) {
            // The text and image are handed over before Show, so the picker opens already set up
            // for sharing.
            picker->SetSnsForShare(true, text.c_str(), imagePath);
            picker->Show(true);
        }
    }

    void PostShare(int network, const char* imagePath, const std::string& text) override
    {
        ShareSns(network, imagePath, text.c_str(), nullptr, nullptr);
    }

    // Without the web service the answer is false and reply is left untouched.
    bool PortalConfig(const char* name, ParamList& reply, ParamList* extra) override
    {
        ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
        return web && web->getConfig(name, reply, extra);
    }

    // Resets what the menus hold from before the reload. Each dialog and manager is tested on its
    // own, so one that is missing does not keep the rest from being reset.
    void AccountReloading() override
    {
        if (DlgAquarium* home = screens::Home())
            home->SetMoreListVisible(false);
        g_bShowBtnGroup = true;
        if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get()) {
            // The dialog is passed along with the asynchronous request, so without the dialog
            // nothing is asked.
            if (auto* reward = screens::OverlayDlg<DlgBase>(CGM::DLG_REWARD))
                portal->getRechargeInfoAsync(&WebServiceData::CallBackRechargeInfo, reward, nullptr);
            if (auto* gift = screens::OverlayDlg<DlgBase>(CGM::DLG_RECHARGE_GIFT))
                portal->getFirstRechargeInfoAsync(&WebServiceData::CallBackFirstRecharge, gift, nullptr);
        }
        if (auto* guildHome = screens::OverlayDlg<DlgGuildHomepage>(CGM::DLG_GUILD_HOMEPAGE))
            guildHome->ClearGuildLogoData();
        if (auto* create = screens::OverlayDlg<DlgGuildCreat>(CGM::DLG_GUILD_CREAT))
            create->CancelStoneWait();
        // GetMarry can give null although the friend list exists, hence the second test.
        if (auto* friends = screens::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST); friends && friends->GetMarry())
            friends->GetMarry()->CancelRingPurchase();
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->ClearTmpRecord();
        if (auto* popup = screens::OverlayDlg<DlgUnlockAchievement>(CGM::DLG_UNLOCK_ACHIEVEMENT))
            popup->ClearAchieve();
        if (CMarriageMgr* marriage = CMarriageMgr::s_instance.get()) {
            marriage->m_state = 0;
            marriage->ClearMarriageRequests();
        }
    }

    // Only sends requests and resets nothing, which is the part of AccountReloading.
    void AccountReloadAsks() override
    {
        if (auto* newbie = screens::OverlayDlg<DlgNewbieReward>(CGM::DLG_NEWBIE_REWARD))
            newbie->SendGetNewbieRewardInfo();
        if (auto* shop = screens::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP))
            shop->SendGetStoreGoods(3);
    }

    void MatchDataReset() override
    {
        if (DlgChatControl* chat = GameOverlayChat())
            chat->SetChannelState(false);
    }

    // Tests the two things an offer needs: the aquarium that receives the answer and the box that
    // displays the question.
    bool CanOfferCapacity() override { return screens::Home() && screens::OverlayMsgBox(); }

    void OfferCapacity(const std::string& text) override
    {
        auto* aquarium = screens::Home();
        // The callback calls a method on the aquarium, so without one no offer is made and no
        // callback is allocated.
        if (!aquarium)
            return;
        sessionui::ShowOffer(text, new CallbackFuncMember<DlgAquarium>(&DlgAquarium::CallbackExtendCapacity, aquarium));
    }

    // Either box blocks the tip while it is shown. A box that does not exist does not block, so
    // false is no promise that ShowVipTip will have something to show the tip in.
    bool VipTipBlocked() override
    {
        DlgMsgBox* box = screens::OverlayMsgBox();
        CGM* cgm = CGM::s_instance.get();
        DlgBase* vipBox = cgm ? cgm->GetDlg(CGM::DLG_MSG_VIP_BOX) : nullptr;
        return (box && box->IsShow()) || (vipBox && vipBox->IsShow());
    }

    // Takes one of two routes. With vipBox set, both texts and the bar go to the VIP box;
    // otherwise only text is used, in the ordinary message box, and text2 is ignored.
    void ShowVipTip(bool vipBox, const std::string& text, const std::string& text2, MenuBar* bar) override
    {
        if (vipBox) {
            if (auto* vip = screens::OverlayDlg<DlgMsgVipBox>(CGM::DLG_MSG_VIP_BOX))
                vip->ShowVipMsg(text.c_str(), text2.c_str(), bar);
            return;
        }
        // A server that sent no tip text gets no empty box over the home screen.
        DlgMsgBox* box = screens::OverlayMsgBox();
        if (!box || text.empty())
            return;
        // Allocated after the early return, so no callback is lost when nothing is shown. Without
        // a bar, closing the box calls nothing.
        CallbackFuncBase* onClose = bar ? new CallbackFuncMember<MenuBar>(&MenuBar::ShowVIP, bar) : nullptr;
        box->ShowMsg(text.c_str(), onClose, 10, 0, 1, false, false, true, false, false, "", "", true, false);
    }

    void OpenLobbyRecharge(DlgBase* caller, bool hideCaller) override
    {
        if (hideCaller && caller)
            caller->Show(false);
        DlgBase* recharge = screens::LobbyDlg<DlgBase>(LGM::DLG_RECHARGE);
        if (!recharge || recharge->IsShow())
            return;
        // With a null caller the page keeps the previous screen it already had; the link is not
        // cleared.
        if (caller)
            recharge->SetLastDlg(caller);
        recharge->Show(true);
    }

    // An empty string is the answer when the web service does not exist.
    std::string PortalUrl(const char* page, const char* params) override
    {
        ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
        return web ? web->getUrl(page, params, false) : std::string();
    }

    bool ChinaUnionPayEnabled() override { return g_enableChinaUnionPay; }

    void AskPayChoice(CallbackFuncBase* callback) override
    {
        DlgMsgBox::tag_MsgItem item;
        item.buttons = 128;
        item.textAlign = 2;
        item.style = 7;
        item.modal = 1;
        // The two choices are worded through yesLabel and okLabel, with customLabels set
        // alongside. AskBackToLobby does the same with yesLabel and noLabel.
        item.yesLabel = CStringManager::GetString(1034);
        item.okLabel = CStringManager::GetString(1035);
        item.customLabels = 1;
        item.callback = callback;
        sessionui::ShowBoxItem(item);
    }

    // Gives the tip out once: the flag is cleared on reading, so the next call returns false until
    // the flag is set again. On false neither output is written, so the caller must test the
    // result first.
    bool TakeLastPurchaseTip(int& errorCode, PURCHASE_INFO& info) override
    {
        if (!g_bDisplayLastPurchaseTip)
            return false;
        g_bDisplayLastPurchaseTip = false;
        errorCode = g_lastPurchaseErrCode;
        info = g_lastPurchaseinfo;
        return true;
    }

    bool CanShowNotice() override { return screens::OverlayMsgBox() != nullptr; }

    // Takes over the callback. It is handed to the box or, when there is no box, deleted here
    // without being run, so the caller must not use it afterwards.
    void ShowNotice(const std::string& text, CallbackFuncBase* callback) override
    {
        DlgMsgBox* box = screens::OverlayMsgBox();
        if (!box) {
            delete callback;
            return;
        }
        box->ShowMsg(text.c_str(), callback, 10, 2, 1, false, false, true, false, false, "", "", false, false);
    }

    void WaitingRoomReturnsTo(DlgBase* from) override
    {
        if (auto* waiting = screens::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING))
            waiting->SetLastDlg(from);
    }

    void RoomSearchStarted(bool create) override
    {
        if (LGM* lgm = LGM::s_instance.get()) {
            if (DlgBase* search = lgm->GetDlg(LGM::DLG_SEARCH_ROOM))
                search->Show(true);
            lgm->SetCurDlg(LGM::DLG_SEARCH_ROOM, true);
        }
        // With create set the flag keeps its earlier value; it is not cleared.
        if (!create)
            g_bChooseFish = true;
    }

    // Writes all three flags whatever their earlier values, so unlike RoomSearchStarted a false
    // chooseFish does clear the flag.
    void QuickStart(bool chooseFish, bool createMap) override
    {
        g_isCreateMap = createMap;
        g_isCurrentAquarium = true;
        g_bChooseFish = chooseFish;
    }

    // The message box is closed and emptied as well; CloseOverlayKeepingMessageBox is the variant
    // that spares it.
    void CloseOverlayScreens() override
    {
        if (CGM* cgm = CGM::s_instance.get())
            cgm->CloseAllDlg(nullptr);
    }

    void RoomJoinStarted(bool withFriend) override
    {
        g_isCurrentAquarium = true;
        g_isCreateMap = false;
        DlgBase* hall = screens::LobbyDlg<DlgBase>(LGM::DLG_HALL);
        // Worked out afresh for each join: true only if the hall is open at this moment, so a
        // value from an earlier visit does not carry over.
        g_bToGameHallDirectly = hall && hall->IsShow();
        g_bChooseFish = true;
        // Joining a friend's room brings up no search dialog.
        if (!withFriend)
            if (DlgBase* search = screens::LobbyDlg<DlgBase>(LGM::DLG_SEARCH_ROOM))
                search->Show(true);
    }

    // Brings the aquarium back only if it is hidden, so a visible one is not shown a second time.
    void FriendRoomJoinFailed() override
    {
        if (DlgBase* aquarium = screens::LobbyDlg<DlgBase>(LGM::DLG_AQUARIUM); aquarium && !aquarium->IsShow())
            aquarium->Show(true);
    }

    DlgBase* ModeChoiceScreen() override { return screens::LobbyDlg<DlgBase>(LGM::DLG_NEW_GAME_MODE); }

    // Null while the overlay does not exist.
    DlgBase* ChatScreen() override
    {
        CGM* cgm = CGM::s_instance.get();
        return cgm ? cgm->GetDlg(CGM::DLG_CHAT_CONTROL) : nullptr;
    }

    // Clears both flags together; GoesToHallDirectly and GoesToShopDirectly report them.
    void ForgetLobbyShortcuts() override
    {
        g_bToGameHallDirectly = false;
        g_bToShopMenuDirectly = false;
    }

    // Does nothing while a tip of type 3 is the current one, so repeated attempts do not set the
    // same tip again. InviteAllowed clears messages of that same type, so the two numbers must
    // stay equal.
    void InviteTooSoon(const std::string& text) override
    {
        if (auto* tip = screens::OverlayDlg<DlgTopTipMsg>(CGM::DLG_TOP_TIP); tip && tip->GetCurMsgType() != 3)
            tip->SetTopTipMsg(text.c_str(), 3);
    }

    void InviteAllowed() override
    {
        if (auto* tip = screens::OverlayDlg<DlgTopTipMsg>(CGM::DLG_TOP_TIP))
            tip->ClearMsg(3);
    }

    void LoginNotShown() override { g_bShowLogin = false; }

    // When g_bShowLogin is set, only the connecting flag is cleared and no dialog is opened.
    // Otherwise the login dialog is shown with the flag raised beforehand, so it already holds
    // while the dialog opens. If there is no login dialog, the flag stays as it was.
    void LoginAfterRestart() override
    {
        if (g_bShowLogin) {
            g_bConnecting = false;
            return;
        }
        if (DlgBase* login = screens::LobbyDlg<DlgBase>(LGM::DLG_LOGIN)) {
            g_bConnecting = true;
            login->Show(true);
        }
    }

    // State 0 counts as idle: a visible room in state 0 gives false, one in state 1 or 3 gives
    // true.
    bool WaitingRoomBusy() override
    {
        auto* waiting = screens::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING);
        return waiting && waiting->IsShow() && waiting->m_state > 0;
    }

    bool LobbyMenusUp() override { return LGM::s_instance != nullptr; }

    // A null lobby is allowed and makes the call do nothing. With a lobby, entering is enabled
    // whether or not the waiting room was open.
    void MatchEntering(LGM* lobby) override
    {
        if (DlgWaiting* waiting = WaitingOf(lobby); waiting && waiting->IsShow())
            waiting->Show(false);
        if (lobby)
            lobby->EnableEnter(true);
    }

    // Naming the box as the exception spares it in two ways: it is not hidden, and its messages
    // are not cleared.
    void CloseOverlayKeepingMessageBox() override
    {
        if (CGM* cgm = CGM::s_instance.get())
            cgm->CloseAllDlg(cgm->GetDlg(CGM::DLG_MSGBOX));
    }

    // matchMenus says whether the match menu is torn down as well. The model pool is emptied, a
    // lobby is obtained and the store menu is destroyed in either case.
    LGM* MenusBackToLobby(bool matchMenus) override
    {
        if (matchMenus) {
            if (IGM* igm = IGM::s_instance.get()) {
                // The shared pointer is cleared before the teardown, so code reached from Release
                // or the destructor that asks for the match menu finds none, not one half taken
                // down. The local pointer keeps the object reachable until the delete.
                IGM::s_instance = nullptr;
                igm->Release();
                delete igm;
            }
        }
        // The models are deleted one by one, because clearing the container would only forget the
        // pointers. This comes before LGM::newInstance, so the lobby starts with an empty pool;
        // the pool itself stays.
        if (ModelPool* pool = ModelPool::s_instance.get()) {
            for (auto& entry : pool->m_models)
                delete entry.second.model;
            pool->m_models.clear();
        }
        LGM* lobby = LGM::newInstance();
        // While a store menu exists, CGM::ShowChatIcon keeps the chat icon hidden, so the icon can
        // return only after this.
        DestroySingletonOf<STOREM>();
        return lobby;
    }

    bool LoginShown() override { return g_bShowLogin; }

    void CharacterLoggedOut(LGM* lobby) override
    {
        if (lobby)
            lobby->SetCurDlg(5, true);
    }

    void ReturnToRoomStarted() override
    {
        g_bChooseFish = true;
        g_isCurrentAquarium = true;
        g_bChooseGameMode = true;
    }

    void ResetLobbyParams() override { LGM::ResetLGMParams(true); }

    // Reports which of the two lobby screens were open and then closes the dialogs of all three
    // menus. The result says that a lobby menu exists, not that something was closed.
    bool CloseMenusForStart(bool& waitingShown, bool& searchShown) override
    {
        LGM* lgm = LGM::s_instance.get();
        // Read before anything is closed, since CloseAllDlg may hide both screens. Without a lobby
        // both outputs are written as false.
        waitingShown = LobbyShown(lgm, LGM::DLG_WAITING);
        searchShown = LobbyShown(lgm, LGM::DLG_SEARCH_ROOM);
        if (lgm)
            lgm->CloseAllDlg(nullptr);
        if (IGM* igm = IGM::s_instance.get())
            igm->CloseAllDlg(nullptr);
        if (CGM* cgm = CGM::s_instance.get())
            cgm->CloseAllDlg(nullptr);
        return lgm != nullptr;
    }

    void GoToHallDirectly() override { g_bToGameHallDirectly = true; }
    bool GoesToHallDirectly() override { return g_bToGameHallDirectly; }
    bool GoesToShopDirectly() override { return g_bToShopMenuDirectly; }

    // False means that there is no interrupt manager and nothing was set for the key.
    bool StartOverTimeWait(int key) override
    {
        InterruptMgr* interrupts = InterruptMgr::s_instance.get();
        if (!interrupts)
            return false;
        interrupts->SetOverTimeUIWait(key, true);
        return true;
    }

    void LobbyReset() override
    {
        g_showLocalAquarium = true;
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->Reset();
    }

    bool TutorialMode() override { return IsTuitionMode(); }

    void WaitingRoomMatchOver(LGM* lobby) override
    {
        // The flag cleared here is set by WaitingRoomFormsTeamAgain, and by WaitingRoomShows when
        // it is told that a match came before.
        if (DlgWaiting* waiting = WaitingOf(lobby))
            waiting->m_bAfterMatch = false;
    }

    void WaitingRoomFormsTeamAgain(LGM* lobby) override
    {
        DlgWaiting* waiting = WaitingOf(lobby);
        if (!waiting)
            return;
        // lobby can be used without a test here: WaitingOf gives null for a null lobby, and that
        // case has already returned.
        waiting->SetLastDlg(lobby->GetDlg(LGM::DLG_NEW_GAME_MODE));
        // The match's teams are over: the team forms again on its own.
        if (DataFromServer* data = DataFromServer::s_instance.get())
            data->ClearTeamsForReturnRoom();
        // The flag and the state are set before Show, so the room opens already marked as
        // following a match.
        waiting->m_bAfterMatch = true;
        waiting->EnterState(1);
        waiting->Show(true);
    }

    // Narrower than WaitingRoomBusy, which accepts any state above 0: a visible room in state 1 is
    // busy but gives false here.
    bool WaitingRoomAwaitsReady(LGM* lobby) override
    {
        DlgWaiting* waiting = WaitingOf(lobby);
        return waiting && waiting->IsShow() && waiting->m_state == 3;
    }

    // Enters state 0, where OpenWaitingRoomPage and WaitingRoomFormsTeamAgain enter state 1.
    void WaitingRoomShows(LGM* lobby, bool afterMatch) override
    {
        DlgWaiting* waiting = WaitingOf(lobby);
        if (!waiting)
            return;
        waiting->EnterState(0);
        lobby->SetCurDlg(LGM::DLG_WAITING, true);
        // A false afterMatch leaves the flag as it was; clearing it is left to
        // WaitingRoomMatchOver.
        if (afterMatch)
            waiting->m_bAfterMatch = true;
    }

    void AskBackToLobby(const std::string& text, CallbackFuncBase* callback) override
    {
        DlgMsgBox::tag_MsgItem item;
        item.text = text;
        item.yesLabel = CStringManager::GetString(135);
        item.noLabel = CStringManager::GetString(136);
        item.customLabels = 1;
        item.callback = callback;
        item.buttons = 30;
        item.textAlign = 2;
        item.style = 9;
        sessionui::ShowBoxItem(item);
    }

    // Only a tutorial that is shown and not yet finished is ended, so one already finished is not
    // finished twice.
    void EndRunningTutorial() override
    {
        TuitionMgr* tuition = TuitionMgr::s_instance.get();
        if (tuition && tuition->IsShow() && !tuition->IsFinish())
            tuition->Finish(true);
    }

    void ShowAgain(DlgBase* screen) override
    {
        if (screen)
            screen->Show(true);
    }

    // Clears all teams, whereas the return to a room after a match goes through
    // ClearTeamsForReturnRoom.
    void TeamLeft() override
    {
        if (DataFromServer* data = DataFromServer::s_instance.get())
            data->ClearAllTeams();
    }

    // Terminates the waits for good; MenusInterrupted and MenusResumed only interrupt and resume
    // them.
    void EndAllWaits() override
    {
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->TerminateAll(true);
    }

    // Takes over onClose, which is deleted unused when there is no box. With logout set, the
    // messages of owner are cancelled before the warning is added.
    void ShowWarning(const char* text, bool logout, bool b, CallbackFuncBase* onClose, void* owner) override
    {
        DlgMsgBox* box = screens::OverlayMsgBox();
        if (!box) {
            delete onClose;
            return;
        }
        if (logout)
            box->CancelMsg(owner);
        box->ShowMsg(text, onClose, 10, 2, 1, false, true, b, false, false, "", "", false, false);
        // The lock applies to the last message, so it has to follow ShowMsg; set earlier, it would
        // fall on whatever message came before this warning.
        if (logout)
            box->SetLastMsgLocked(true);
    }

    void NetworkLost() override
    {
        if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
            interrupts->NotHasNetwork();
    }

    // Only a visible home screen is marked for refresh; for a hidden one the event is not
    // remembered here.
    void PortalClosed() override
    {
        if (auto* aquarium = screens::Home(); aquarium && aquarium->IsShow())
            aquarium->m_refresh = true;
    }

    void UpdatePortraitTextures() override
    {
        if (PortraitMgr* portraits = PortraitMgr::s_instance.get())
            portraits->updateTexture();
    }

    // The HUD belongs to the match menu, so without a match the progress is ignored.
    void SpecialItemCoolingDown(float progress) override
    {
        IGM* igm = IGM::s_instance.get();
        if (auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr)
            hud->SetSpecialItemAnimFrame(progress);
    }

    // Takes over the callback: it goes to the network check or, when there is none, is deleted
    // without being run. Callers must not count on an answer.
    void CheckNetworkOnResume(CallbackFuncBase* callback) override
    {
        UINetCheck* check = UINetCheck::s_instance.get();
        if (!check) {
            delete callback;
            return;
        }
        check->CheckNetWork(nullptr, callback, true, false);
    }

    void MenusResumed(LGM* lobby, IGM* match) override
    {
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->ResumeAll();
        if (lobby) {
            // Only an open recharge page is told to refresh. The slot is cast, so null covers both
            // an empty slot and another type of dialog.
            if (DlgRecharge* recharge = dynamic_cast<DlgRecharge*>(lobby->GetDlg(LGM::DLG_RECHARGE));
                recharge && recharge->IsShow())
                recharge->SetNeedRefresh(true);
        }
        if (match) {
            if (auto* stick = dynamic_cast<TouchStick*>(match->GetDlg(IGM::DLG_TOUCH_STICK)))
                stick->ResetTouchStick();
        }
        // Uses the singleton and not the lobby argument, so a lobby menu that exists is told of
        // the return even when the caller passed null.
        if (LGM* lgm = LGM::s_instance.get())
            lgm->OnInterruptReturn();
    }

    void UpdateMenuData(int dt) override
    {
        if (ModelPool* previews = ModelPool::s_instance.get())
            previews->Update(dt);
        if (WebServiceData* web = WebServiceData::s_instance.get())
            web->Update(dt);
    }

    void ShowChatIcon() override
    {
        if (CGM* cgm = CGM::s_instance.get())
            cgm->ShowChatIcon();
    }

    // The overlay is updated before the match and lobby menus, while RenderMenus draws it after
    // them. WGM is updated only when a lobby is passed in, and each manager is skipped while it
    // does not exist.
    void UpdateMenus(int dt, LGM* lobby, IGM* match) override
    {
        if (CGM* cgm = CGM::s_instance.get())
            cgm->Update(dt);
        if (match)
            match->Update(dt);
        if (lobby) {
            if (WGM* wgm = WGM::s_instance.get())
                wgm->Update(dt);
            lobby->Update(dt);
        }
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->Update(dt);
        SfxUI::Update(dt);
        // Comes after the overlay, match, WGM and lobby updates, so what they share through this
        // state holds until all of them have run.
        BaseMenu::ResetEventedMenu();
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->Update(dt);
        if (UnlockFunctionMgr* unlocks = UnlockFunctionMgr::s_instance.get())
            unlocks->Update(dt);
        if (CGalExchangeMgr* exchanges = CGalExchangeMgr::s_instance.get())
            exchanges->Update(dt);
        if (CBreedMgr* breeding = CBreedMgr::s_instance.get())
            breeding->Update(dt);
        if (CRankMgr* ranks = CRankMgr::s_instance.get())
            ranks->Update(dt);
        if (GamepadMgr* pads = GamepadMgr::s_instance.get())
            pads->Update(dt);
    }

    // Later calls draw over earlier ones: match, lobby, WGM, overlay, waits and last the gamepad's
    // own drawing. Changing the order changes what covers what.
    void RenderMenus(LGM* lobby, IGM* match) override
    {
        // Only the match and lobby menus are skipped under a full-screen overlay dialog. Their
        // updates in UpdateMenus go on meanwhile.
        if (!FullScreenOverlayOpen()) {
            if (match)
                match->Render();
            if (lobby)
                lobby->Render();
        }
        if (lobby) {
            if (WGM* wgm = WGM::s_instance.get())
                wgm->Render();
        }
        if (CGM* cgm = CGM::s_instance.get())
            cgm->Render();
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->RenderWait();
        if (GamepadMgr* pads = GamepadMgr::s_instance.get())
            pads->Render();
    }

    // The counterpart of MenusResumed, which calls ResumeAll on the same manager.
    void MenusInterrupted() override
    {
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->InterruptAll();
    }

    bool StartScreenShown(LGM* lobby) override
    {
        DlgBase* start = lobby ? lobby->GetDlg(0) : nullptr;
        return start && start->IsShow();
    }

    bool ReadLocalConfig(const char* key, char* value, size_t size) override
    {
        return LGM::GetLocalConfig(key, value, size);
    }

    bool PastLogin() override { return !g_beforeLogin; }

    void MenusResized(int width, int height) override
    {
        const eng::core::dimension2d<int> size(width, height);
        if (IGM* igm = IGM::s_instance.get())
            igm->OnResize(size);
        if (LGM* lgm = LGM::s_instance.get())
            lgm->OnResize(size);
        if (CGM* cgm = CGM::s_instance.get())
            cgm->OnResize(size);
    }

    // The chat is found in the overlay and the message board in the lobby passed in. Each reacts
    // only while shown, and if both are open both receive the height.
    void KeyboardHeightChanged(LGM* lobby, int height) override
    {
        auto* chat = GameOverlayChat();
        if (chat && chat->IsShow())
            chat->OnKeyboardHeightChange(height);
        auto* board = lobby ? dynamic_cast<DlgMessageBoard*>(lobby->GetDlg(LGM::DLG_MESSAGE_BOARD)) : nullptr;
        if (board && board->IsShow())
            board->OnKeyboardHeightChange(height);
    }

    // bottom is written only on true, so the caller must test the result before reading it.
    bool ActiveControlBottom(int& bottom) override
    {
        CCustomControl* active = CCustomControl::GetActiveControl();
        if (!active)
            return false;
        bottom = active->GetBottom();
        return true;
    }

    void ActiveControlFollowsKeyboard(int height) override
    {
        if (CCustomControl* active = CCustomControl::GetActiveControl())
            active->OnKeyboardHeightChange(height);
    }

    void CursorToMenus(int cursor, float x, float y, int state, int kind) override
    {
        BaseMenu::ForwardCursorState(cursor, x, y, state, kind);
    }
};

} // namespace
} // namespace menugame

// Built on the first call and kept until the program ends; callers share the one object and must
// not delete it.
IGameScreens* MenuGameScreens()
{
    static menugame::MenuGame screens;
    return &screens;
}
