#pragma once
// What the game core's rules, the aquarium, the engine layer and the store tell the screens.
// Each call is named for what changed or what to show; the default bodies show nothing.
#include "Game/ui/CallbackFunc.h"

#include <cstdint>
#include <string>

struct PURCHASE_INFO;
struct _UserId;

class IWorldScreens {
public:
    virtual ~IWorldScreens() = default;

    // A line of that kind for the portal's log (the store's requests and answers).
    virtual void PortalLog(const std::string& /*kind*/, const std::string& /*text*/) {}
    // A purchase report that reached no purchase callback: the home screen shows its notice once.
    virtual void PurchaseReported(int /*errorCode*/, const PURCHASE_INFO& /*info*/) {}

    // The portal downloads a notice picture and hands it to the reply; false when nothing was asked.
    using ImageReply = void (*)(const char* url, const std::string& body, void* user);
    virtual bool RequestNoticeImage(const std::string& /*url*/, ImageReply /*reply*/, void* /*user*/) { return false; }

    // Whether the running tuition is of that type; false without one.
    virtual bool IsTuitionOfType(int /*type*/) { return false; }
    // A level with a tuition starts it (with onlyIfNotDone, only while it is not done).
    virtual void StartTuition(int /*tuition*/, bool /*onlyIfNotDone*/) {}

    // The mode list the mode-choice screen shows: 0 its ordinary pages, 1 its tutorial pages, -1
    // when it shows none of them.
    virtual int ShownModePages() { return -1; }
    // A level that plays in a room is waiting for it; the waiting room shows, back to the mode choice.
    virtual void LevelRoomPending() {}
    // A PvE target of the running match is reached.
    virtual void PveTargetReached() {}

    // The player's rank on a board changed; the rank screens that show show it.
    virtual void MyRankChanged() {}
    // Whether the match result shown is that board's; false without a result screen.
    virtual bool IsResultOfBoard(uint32_t /*boardId*/) { return false; }

    // The newcomer chain was rebuilt: the online reward shows again, on the overlay and on the
    // aquarium while it shows.
    virtual void NewcomerTasksRebuilt() {}
    // The task screen's newcomer tasks show again while that list shows.
    virtual void NewcomerTaskShowChanged() {}
    // Finished tasks left their groups: the aquarium shows the task state again while it shows.
    virtual void TaskStateChanged() {}

    // Whether the overlay has its message box to offer something in.
    virtual bool HasMessageBox() { return false; }
    // A contest fee the player cannot pay, offered in the message box with the aquarium's purchase
    // of that currency (money type 0 coins, 1 reefgems, 2 keys) behind its button.
    virtual void OfferContestFee(int /*moneyType*/, const std::string& /*text*/) {}

    // ---- the newcomer tasks ----
    // A match is over: the tasks of its mode and of the player's level are latched, and the
    // current one is sent once latched.
    virtual void MatchTasksReached() {}

    // ---- the home aquarium ----
    // Another fish was chosen: the newcomer chain's step for it is done while the task screen is there.
    virtual void AnotherFishChosen() {}
    // No fish was chosen before: the home screen shows again, without its effect.
    virtual void HomeScreenBack() {}
    // The fish swim back: the panel after a fish's choice closes.
    virtual void FishSwimBack() {}

    // ---- the tank's screens ----
    // The lobby's screens the tank swims under: the home screen, the visit of another's tank, the
    // panel after a fish's choice, the fish exchange and the message board.
    virtual bool HomeScreenShown() { return false; }
    virtual bool VisitScreenShown() { return false; }
    virtual bool FishPanelShown() { return false; }
    virtual bool ExchangeScreenShown() { return false; }
    virtual bool MessageBoardShown() { return false; }
    // A touch held by a character of the overlay or the lobby: it belongs to that menu, not to the tank.
    virtual bool MenuHoldsATouch() { return false; }
    // The touch of that slot was released on a menu's character.
    virtual bool TouchReleasedOnMenu(int /*slot*/) { return false; }
    // The tutorial shows its focus mask over the screen.
    virtual bool TutorialMasksScreen() { return false; }
    // The screens hold the tank's touches back: a wait, the tutorial (which lets the touch of a fish
    // it points at through), a function tip or the message board.
    virtual bool TankTouchesHeld(bool /*fishPointedAt*/) { return false; }
    // A fish was touched: the home screen's tip and buttons hide, and so does the visit screen.
    virtual void FishTouched() {}
    // The chosen fish has arrived: the fish panel takes over from the home or the visit screen.
    virtual void FishPanelTakesOver(bool /*visiting*/) {}
    // The owner of the tank visited; false without the visit screen.
    virtual bool VisitedOwner(_UserId& /*owner*/) { return false; }
    // The honour the visit screen shows for the owner, and the honour it is given.
    virtual int VisitedOwnerHonour() { return 0; }
    virtual void VisitedOwnerHonourChanged(int /*points*/, int /*level*/) {}
    // The podium's trophy at that honour for that owner (null: no week's trophy), and whether it is
    // the week's; false without the rank data.
    virtual bool HasRankData() { return false; }
    virtual bool TankTrophy(const _UserId* /*owner*/, int /*honour*/, int& /*trophyId*/, bool& /*weekTrophy*/)
    {
        return false;
    }
    // The index of the ring the partner gave; false when the player is not married.
    virtual bool PartnerRing(const _UserId& /*self*/, int& /*index*/) { return false; }
    // The podium was touched: the trophy screen over the home screen, and at home the trophy's tip goes.
    virtual void TrophyTouched(bool /*visiting*/) {}
    // The ring bottle was touched at home: the friend list on its friends.
    virtual void RingBottleTouched() {}

    // ---- shortages ----
    // Too little of that money type (0 coins, 1 reefgems, 2 keys), told in the message box: a
    // notice, or with offer an offer of the currency. The callback answers the reefgem forms (the
    // aquarium's recharge without one); the box owns it once shown, else it is deleted.
    virtual void ShowMoneyShortage(int /*type*/, bool /*offer*/, CallbackFuncBase* callback) { delete callback; }
    // The mode's challenges are used up: the text and the VIP line in the message box, and with
    // a callback the button that buys more (owned as above).
    virtual void ShowChallengeTimesOut(const std::string& /*text*/, const std::string& /*vipText*/,
                                       CallbackFuncBase* callback)
    {
        delete callback;
    }

    // ---- the fish gallery's exchange ----
    // The exchange skill the player chose to use; 0 without one (or without the exchange).
    virtual uint32_t ChosenExchangeSkill() { return 0; }
    // The chosen skill went to the server: the exchange lists again once it answers.
    virtual void ExchangeSkillSent() {}
    // The exchange has no list from the server yet; false without the exchange.
    virtual bool ExchangeListWanted() { return false; }
};
