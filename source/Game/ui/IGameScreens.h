#pragma once
// What the game core tells the screens of the game's flow: the menus it opens and closes, the waits, the screenshots and the reminders.
// Each call is named for what changed or what to show; the default bodies show nothing.
#include "Game/ui/CallbackFunc.h"

#include <cstddef>
#include <string>

class DlgBase;
class IGM;
class LGM;
class MenuBar;
class ParamList;
struct PURCHASE_INFO;

class IGameScreens {
public:
    virtual ~IGameScreens() = default;

    // ---- reminders ----
    // The daily login reward is there and not taken yet; false without the reward screen.
    virtual bool LoginRewardUntaken() { return false; }

    // ---- the unfinished match and the lobby page that was due ----
    // Both menu managers are up, so the resume question can be asked.
    virtual bool CanAskToResume() { return false; }
    // The resume question in the overlay's box, answered by the login screen.
    virtual void AskToResume(const std::string& /*text*/) {}
    // The aquarium's game-mode page.
    virtual void OpenModePage() {}
    // The hall is there and not shown yet.
    virtual bool HallPageClosed() { return false; }
    // The hall over the hidden aquarium.
    virtual void OpenHallPage() {}
    // The contest list over the hidden hall; false when there is none or it is shown already.
    virtual bool OpenContestListPage() { return false; }
    // The waiting room in its matching state.
    virtual void OpenWaitingRoomPage() {}

    // ---- screenshots and sharing ----
    // A menu manager hides the 3D scene.
    virtual bool MenusHide3dScene() { return false; }
    // The friend picker takes the share; imagePath may be null.
    virtual void PickShareFriends(const std::string& /*text*/, const char* /*imagePath*/) {}
    // Posts a share on the microblog network.
    virtual void PostShare(int /*network*/, const char* /*imagePath*/, const std::string& /*text*/) {}
    // The web portal's configuration of that name; false without the portal or a reply.
    virtual bool PortalConfig(const char* /*name*/, ParamList& /*reply*/, ParamList* /*extra*/) { return false; }

    // ---- the account's data loads again ----
    // The screens forget what they showed of the last account (the home's list, the guilds' logos
    // and stone wait, a ring on sale, the tutorial's record, the achievement pop-up, the marriage
    // requests), and the portal's recharge offers are asked again.
    virtual void AccountReloading() {}
    // The newbie reward and the shop's goods are asked again.
    virtual void AccountReloadAsks() {}
    // A match's data starts afresh: the overlay's chat leaves its channel view.
    virtual void MatchDataReset() {}

    // ---- account checks and recharge ----
    // The aquarium screen and the overlay's box are there for the capacity offer.
    virtual bool CanOfferCapacity() { return false; }
    // The capacity offer, answered by the aquarium screen.
    virtual void OfferCapacity(const std::string& /*text*/) {}
    // A message box or the VIP box is up.
    virtual bool VipTipBlocked() { return false; }
    // The VIP reminder: in the VIP box, or in the message box (not for an empty text), closing to the bar's VIP page.
    virtual void ShowVipTip(bool /*vipBox*/, const std::string& /*text*/, const std::string& /*text2*/, MenuBar* /*bar*/) {}
    // The lobby's recharge screen, opened from the caller (hidden first when asked).
    virtual void OpenLobbyRecharge(DlgBase* /*caller*/, bool /*hideCaller*/) {}
    // The portal's page address, empty without the portal.
    virtual std::string PortalUrl(const char* /*page*/, const char* /*params*/) { return std::string(); }
    // The lobby offers the China UnionPay road.
    virtual bool ChinaUnionPayEnabled() { return false; }
    // The pay-channel choice; the box owns the callback (deleted without a box).
    virtual void AskPayChoice(CallbackFuncBase* callback) { delete callback; }
    // A purchase report that reached no callback, taken once; false when none waits.
    virtual bool TakeLastPurchaseTip(int& /*errorCode*/, PURCHASE_INFO& /*info*/) { return false; }

    // ---- the overlay's box ----
    // The overlay has its message box.
    virtual bool CanShowNotice() { return false; }
    // A notice whose closing calls the callback; the box owns it (deleted without a box).
    virtual void ShowNotice(const std::string& /*text*/, CallbackFuncBase* callback) { delete callback; }

    // ---- rooms: search, joining and invitations ----
    // The waiting room goes back to that screen.
    virtual void WaitingRoomReturnsTo(DlgBase* /*from*/) {}
    // The search screen shows the room search the session started; a plain search then chooses a fish.
    virtual void RoomSearchStarted(bool /*create*/) {}
    // The lobby starts a match of the current aquarium, choosing a fish and creating a map as asked.
    virtual void QuickStart(bool /*chooseFish*/, bool /*createMap*/) {}
    // Every overlay screen closes.
    virtual void CloseOverlayScreens() {}
    // The join the session started: the lobby chooses a fish, back to the hall when it is shown,
    // and the search screen shows unless a friend's room is joined.
    virtual void RoomJoinStarted(bool /*withFriend*/) {}
    // The join of a friend's room failed: the aquarium shows again.
    virtual void FriendRoomJoinFailed() {}
    // The overlay's chat screen, as the caller of a tip (null without one).
    virtual DlgBase* ChatScreen() { return nullptr; }
    // The lobby's mode-choice screen, as the caller of a purchase (null without one).
    virtual DlgBase* ModeChoiceScreen() { return nullptr; }
    // The lobby opens neither the hall nor the shop by itself (an accepted invitation, no login).
    virtual void ForgetLobbyShortcuts() {}
    // The top banner says an invitation comes too soon, unless it says so already.
    virtual void InviteTooSoon(const std::string& /*text*/) {}
    // The top banner forgets the too-soon tip.
    virtual void InviteAllowed() {}
    // The login screen is not shown yet (the start road sets it again when it shows).
    virtual void LoginNotShown() {}
    // After going back to the start: the login shows unless the start road showed it.
    virtual void LoginAfterRestart() {}
    // The waiting room shows a team or a matching.
    virtual bool WaitingRoomBusy() { return false; }

    // ---- match entry and exits ----
    // The lobby's menu manager exists.
    virtual bool LobbyMenusUp() { return false; }
    // A match starts: the lobby's waiting room hides and the lobby lets the next entry through.
    virtual void MatchEntering(LGM* /*lobby*/) {}
    // While an exit waits: every overlay screen but the message box closes.
    virtual void CloseOverlayKeepingMessageBox() {}
    // The exit reached the lobby: the match's menus go (when they were up), the model pool empties,
    // the lobby's menus start anew and the shop's go; the new lobby manager (null without screens).
    virtual LGM* MenusBackToLobby(bool /*matchMenus*/) { return nullptr; }
    // The start road shows the login screen.
    virtual bool LoginShown() { return false; }
    // The character logged out: the lobby shows its character page.
    virtual void CharacterLoggedOut(LGM* /*lobby*/) {}
    // Back to the room after a match: the lobby chooses a fish and a mode of the current aquarium.
    virtual void ReturnToRoomStarted() {}
    // The lobby forgets its navigation state.
    virtual void ResetLobbyParams() {}
    // Every menu closes for the way back to the start; tells whether the waiting room and the
    // search screen were shown, and returns whether the lobby's menus are up.
    virtual bool CloseMenusForStart(bool& /*waitingShown*/, bool& /*searchShown*/) { return false; }
    // The lobby goes to the hall by itself.
    virtual void GoToHallDirectly() {}
    // The lobby's own way to the hall or the shop is set.
    virtual bool GoesToHallDirectly() { return false; }
    virtual bool GoesToShopDirectly() { return false; }
    // The over-time wait of that key starts with its cover; false without the interruption manager.
    virtual bool StartOverTimeWait(int /*key*/) { return false; }
    // The lobby starts over: the home aquarium is shown again and the tutorial resets.
    virtual void LobbyReset() {}
    // A tutorial of the match kinds is under way.
    virtual bool TutorialMode() { return false; }
    // The waiting room's match is over.
    virtual void WaitingRoomMatchOver(LGM* /*lobby*/) {}
    // After a match the team forms again in the waiting room, back to the mode choice.
    virtual void WaitingRoomFormsTeamAgain(LGM* /*lobby*/) {}
    // The waiting room is shown and waits for the players' readiness.
    virtual bool WaitingRoomAwaitsReady(LGM* /*lobby*/) { return false; }
    // The waiting room shows its room.
    virtual void WaitingRoomShows(LGM* /*lobby*/, bool /*afterMatch*/) {}
    // Whether to leave the match for the lobby; the box owns the callback (deleted without a box).
    virtual void AskBackToLobby(const std::string& /*text*/, CallbackFuncBase* callback) { delete callback; }
    // A running tutorial ends.
    virtual void EndRunningTutorial() {}
    // The screen the match was left from shows again.
    virtual void ShowAgain(DlgBase* /*screen*/) {}
    // The team was left: the team lists empty.
    virtual void TeamLeft() {}
    // Every wait ends, its indicator first.
    virtual void EndAllWaits() {}
    // A warning in the message box; a logout warning replaces the owner's messages and stays
    // locked. The box owns the callback (deleted without a box).
    virtual void ShowWarning(const char* /*text*/, bool /*logout*/, bool /*b*/, CallbackFuncBase* onClose,
                             void* /*owner*/)
    {
        delete onClose;
    }
    // The network is lost.
    virtual void NetworkLost() {}
    // The web portal closed: the aquarium refreshes when it is shown.
    virtual void PortalClosed() {}

    // ---- the frame and the shell's events ----
    // The portraits' texture takes what was drawn into it.
    virtual void UpdatePortraitTextures() {}
    // The equipped special item's cool-down went that far (0 to 1).
    virtual void SpecialItemCoolingDown(float /*progress*/) {}
    // Back in the foreground: the network is checked (the check owns the callback, deleted without one).
    virtual void CheckNetworkOnResume(CallbackFuncBase* callback) { delete callback; }
    // Back in the foreground: the waits resume and the menus catch up.
    virtual void MenusResumed(LGM* /*lobby*/, IGM* /*match*/) {}
    // The preview models and the portal's data advance, shown or not.
    virtual void UpdateMenuData(int /*dt*/) {}
    // The overlay's chat icon follows the chat.
    virtual void ShowChatIcon() {}
    // One update of every menu and menu manager.
    virtual void UpdateMenus(int /*dt*/, LGM* /*lobby*/, IGM* /*match*/) {}
    // The menus drawn over the scene.
    virtual void RenderMenus(LGM* /*lobby*/, IGM* /*match*/) {}
    // Into the background: the waits are interrupted.
    virtual void MenusInterrupted() {}
    // The lobby's start screen is shown (it does its own checks after a return).
    virtual bool StartScreenShown(LGM* /*lobby*/) { return false; }
    // A value of the lobby's local settings; false when it has none.
    virtual bool ReadLocalConfig(const char* /*key*/, char* /*value*/, size_t /*size*/) { return false; }
    // The start road is past its login.
    virtual bool PastLogin() { return false; }
    // The window has that size now.
    virtual void MenusResized(int /*width*/, int /*height*/) {}
    // The keyboard has that height now: the chat and the message board follow it.
    virtual void KeyboardHeightChanged(LGM* /*lobby*/, int /*height*/) {}
    // The bottom of the active text control; false without one.
    virtual bool ActiveControlBottom(int& /*bottom*/) { return false; }
    // The active text control follows the keyboard's height.
    virtual void ActiveControlFollowsKeyboard(int /*height*/) {}
    // A touch (cursor slot, position, state, kind) for the menu managers, queued on the UI thread.
    virtual void CursorToMenus(int /*cursor*/, float /*x*/, float /*y*/, int /*state*/, int /*kind*/) {}
};
