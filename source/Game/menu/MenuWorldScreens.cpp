// The screens as the game core's notifications of this area reach them.
#include "Game/game/NewbieTasks.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgRankHonor.h"
#include "Game/menu/DlgRankList.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/LastPurchase.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/MenuTankScreens.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/IWorldScreens.h"

#include <iterator>

namespace {

// The aquarium's purchase of each contest currency, by money type.
void (DlgAquarium::*const kContestFeeBuy[])(void*) = {
    &DlgAquarium::CallbackToBuyCoins,
    &DlgAquarium::CallbackToRecharge,
    &DlgAquarium::CallbackToBuyKeys,
};

// A purchase by the home aquarium, while the lobby is there.
CallbackFuncBase* AquariumCallback(void (DlgAquarium::*member)(void*))
{
    // The test comes before the allocation: without a lobby the result is null and nothing is
    // created. Otherwise the new callback belongs to whoever receives it.
    if (!LGM::s_instance)
        return nullptr;
    return new CallbackFuncMember<DlgAquarium>(member, screens::Home());
}

class MenuWorld final : public MenuTankScreens {
public:
    void PortalLog(const std::string& kind, const std::string& text) override
    {
        // An entry is dropped when the web service does not exist; a log line does not create it.
        if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get())
            portal->writeLog(kind.c_str(), text.c_str());
    }

    void PurchaseReported(int errorCode, const PURCHASE_INFO& info) override
    {
        LastPurchaseSubmitted(errorCode, info);
    }

    bool RequestNoticeImage(const std::string& url, ImageReply reply, void* user) override
    {
        return ReefgemPlusWebService::instance()->getNoticeImageAsync(url, reply, user);
    }

    bool IsTuitionOfType(int type) override
    {
        TuitionMgr* tuition = TuitionMgr::s_instance.get();
        // Without a tuition manager the answer is false for any type.
        return tuition && tuition->GetCurTuitionType() == type;
    }

    void StartTuition(int tuition, bool onlyIfNotDone) override
    {
        if (TuitionMgr* tuitions = TuitionMgr::s_instance.get())
            tuitions->StartTuition(tuition, onlyIfNotDone);
    }

    int ShownModePages() override
    {
        auto* choice = screens::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
        // The result has three values: -1 when the choice screen is missing or shows no mode
        // pages, 1 on the tutorial pages and 0 on the other mode pages. Callers must test for -1
        // before they treat it as a yes or no.
        if (!choice || !choice->ShowsModePages())
            return -1;
        return choice->IsOnTutorialPages() ? 1 : 0;
    }

    void LevelRoomPending() override
    {
        if (auto* waiting = screens::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING)) {
            // State 1 and the mode choice as last dialog are set before the screen is shown, so it
            // does not appear with the values of an earlier wait.
            waiting->EnterState(1);
            waiting->SetLastDlg(screens::LobbyDlg<DlgBase>(LGM::DLG_NEW_GAME_MODE));
            waiting->Show(true);
        }
    }

    void PveTargetReached() override
    {
        if (auto* hud = screens::MatchDlg<DlgHUD>(IGM::DLG_HUD))
            hud->RefreshPveTarShow();
    }

    void MyRankChanged() override
    {
        // Each of the three screens is tested by itself, because several may be up at once or
        // none. A hidden one is left as it is and gets no refresh from here.
        if (auto* modes = screens::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE); modes && modes->IsShow())
            modes->RefreshModeRankShow();
        if (auto* list = screens::LobbyDlg<DlgRankList>(LGM::DLG_RANK_LIST); list && list->IsShow())
            list->RefreshMyRankShow();
        if (auto* honour = screens::LobbyDlg<DlgRankHonor>(LGM::DLG_RANK_HONOR); honour && honour->IsShow())
            honour->RefreshMyRankShow();
    }

    bool IsResultOfBoard(uint32_t boardId) override
    {
        const auto* result = screens::MatchDlg<DlgGameResult>(IGM::DLG_GAME_RESULT);
        // The board id is compared as unsigned, so an id of -1 on the result screen equals
        // 0xFFFFFFFF and no small number. Without a result screen no board matches.
        return result && uint32_t(result->GetModeLeardBoardId()) == boardId;
    }

    void NewcomerTasksRebuilt() override
    {
        CGM* cgm = CGM::s_instance.get();
        // GetDlg gives the base type, and the dynamic_cast turns a missing or different dialog
        // into null. The reward screen is updated even while hidden, unlike the aquarium below.
        if (auto* rewards = cgm ? dynamic_cast<DlgReward*>(cgm->GetDlg(CGM::DLG_REWARD)) : nullptr)
            rewards->ShowRewardOnline();
        if (auto* aquarium = screens::Home(); aquarium && aquarium->IsShow())
            aquarium->RefreshOnlineRewardInfo();
    }

    void NewcomerTaskShowChanged() override
    {
        auto* tasks = screens::LobbyDlg<DlgTask>(LGM::DLG_TASK);
        // The task screen shows one type of task at a time, so a change to the newcomer tasks
        // redraws it only while that type is the current one.
        if (tasks && tasks->IsShow() && tasks->m_curTaskType == MY_TASK_NEWCOMER)
            tasks->RefreshCurTaskShow();
    }

    void TaskStateChanged() override
    {
        if (auto* aquarium = screens::Home(); aquarium && aquarium->IsShow())
            aquarium->RefreshTaskState();
    }

    bool HasMessageBox() override { return screens::OverlayMsgBox() != nullptr; }

    void OfferContestFee(int moneyType, const std::string& text) override
    {
        // The money type indexes kContestFeeBuy, which has entries for 0 to 2; a type of 3 or -1
        // ends here without an offer. A new currency needs its entry in the table, in the order of
        // the types.
        if (moneyType < 0 || moneyType >= int(std::size(kContestFeeBuy)))
            return;
        // This comes before the callback is allocated, so none is created when there is no box to
        // offer it in.
        if (!screens::OverlayMsgBox())
            return;
        auto* aquarium = screens::Home();
        sessionui::ShowOffer(text, new CallbackFuncMember<DlgAquarium>(kContestFeeBuy[moneyType], aquarium));
    }

    void MatchTasksReached() override
    {
        CheckModeTask();
        CheckCurUserLevelTask();
    }

    void AnotherFishChosen() override
    {
        // Choosing another fish is a step of the newcomer chain, while the task screen is there to show it.
        constexpr unsigned kChooseAnotherFishTask = 866;
        // The step counts only while it is the first uncompleted one: choosing another fish
        // earlier or later in the chain marks nothing.
        if (!screens::LobbyDlg<DlgBase>(LGM::DLG_TASK) || GetFirstUnCompletedNewComerTaskId() != kChooseAnotherFishTask)
            return;
        // The flag has to be set before the check that follows, which looks at the chain's current
        // task.
        g_mapTaskFinish[int(kChooseAnotherFishTask)] = true;
        CheckCurrentNewComerTaskCompelted();
    }

    void HomeScreenBack() override
    {
        if (DlgBase* screen = screens::LobbyDlg<DlgBase>(LGM::DLG_AQUARIUM)) {
            screen->ShowNotEffect(false);
            screen->Show(true);
        }
    }

    void FishSwimBack() override
    {
        if (DlgBase* panel = screens::LobbyDlg<DlgBase>(LGM::DLG_AFTER_SELECT_FISH); panel && panel->IsShow())
            panel->Show(false);
    }

    void ShowMoneyShortage(int type, bool offer, CallbackFuncBase* callback) override
    {
        // The callback is owned here from the call on: each path either deletes it or passes it on
        // to a box, so the caller must not use it afterwards.
        DlgMsgBox* box = screens::OverlayMsgBox();
        if (!box) {
            delete callback;
            return;
        }
        // Types 0 and 2 have a purchase of their own in the aquarium, so the caller's callback is
        // deleted and replaced. The replacement is null while there is no lobby, and the box is
        // then shown without one.
        if (type == 0 || type == 2) {
            delete callback;
            // The text depends on both the type and whether a purchase is offered: type 0 with an
            // offer takes text 1332, type 2 without one takes 235.
            const int text = type == 0 ? (offer ? 1332 : 234) : (offer ? 1333 : 235);
            CallbackFuncBase* buy =
                AquariumCallback(type == 0 ? &DlgAquarium::CallbackToBuyCoins : &DlgAquarium::CallbackToBuyKeys);
            if (offer)
                sessionui::ShowOffer(MenuText(text), buy);
            else
                sessionui::ShowNotice(MenuText(text), buy);
            return;
        }
        // For the remaining types the caller's callback wins, and recharging is only the default.
        // It too may stay null without a lobby.
        if (!callback)
            callback = AquariumCallback(&DlgAquarium::CallbackToRecharge);
        if (!offer) {
            sessionui::ShowNotice(MenuText(293), callback);
            return;
        }
        DlgMsgBox::tag_MsgItem item;
        item.text = MenuText(233);
        item.yesLabel = MenuText(1319);
        item.okLabel = MenuText(1239);
        item.customLabels = 1;
        item.buttons = 6;
        item.textAlign = 2;
        item.style = 1;
        item.callback = callback;
        // The item goes straight to the overlay box found above, since it carries its own labels,
        // which the ShowOffer and ShowNotice calls above are not given.
        box->ShowMsg(item, false);
    }

    void ShowChallengeTimesOut(const std::string& text, const std::string& vipText, CallbackFuncBase* callback) override
    {
        DlgMsgBox::tag_MsgItem item;
        item.text = text;
        item.vipText = vipText;
        item.yesLabel = MenuText(20);
        item.okLabel = MenuText(40);
        item.customLabels = 1;
        // The set of buttons follows the callback: 30 when there is one to run, 10 when there is
        // none.
        item.buttons = callback ? 30 : 10;
        item.textAlign = 2;
        item.style = 10;
        item.callback = callback;
        sessionui::ShowBoxItem(item);
    }

    uint32_t ChosenExchangeSkill() override
    {
        const CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
        // 0 stands for no exchange manager; after a skill has been sent the manager holds
        // 0xFFFFFFFF instead, so callers meet two different values that name no chosen skill.
        return exchange ? exchange->m_curSkillId : 0;
    }

    void ExchangeSkillSent() override
    {
        if (CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get()) {
            // Sending uses up the choice: the list is marked for a refresh and the chosen skill is
            // cleared, so ChosenExchangeSkill no longer returns the one just sent.
            exchange->m_needRefresh = true;
            exchange->m_curSkillId = uint32_t(-1);
        }
    }

    bool ExchangeListWanted() override
    {
        const CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get();
        // The list is wanted only while a manager exists to hold it and has not received it yet.
        return exchange && !exchange->m_listReceived;
    }
};

} // namespace

IWorldScreens* MenuWorldScreens()
{
    // The one object is built on the first call and lives until the program ends; callers share it
    // and must not delete it.
    static MenuWorld screens;
    return &screens;
}
