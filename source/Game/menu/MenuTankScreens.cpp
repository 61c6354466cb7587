/*
 * Answers the aquarium's questions about the menus around it and passes touches on its fish and
 * decorations to the right screens. The class keeps no state: screens are looked up in the lobby
 * or overlay, and data is read from the rank, marriage, tutorial, wait and unlock managers at the
 * call. A missing manager or screen gives false, zero or no action, so queries with output
 * parameters must have their result checked before those are read.
 */
#include "Game/menu/MenuTankScreens.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "base/proto/UserId.h"
#include "fplayer/src/rezove/RezoVE.h"

namespace {

// Lobby slots of the trophy screen and the fish exchange; the friend list's tab of friends.
constexpr unsigned kTrophyScreenSlot = 62;
constexpr unsigned kExchangeSlot = 67;
constexpr int kFriendsTab = 1;
// The home screen's function tip about the trophy.
constexpr int kTrophyTip = 13;

bool LobbyDlgShown(unsigned slot)
{
    return screens::ShownLobbyDlg<DlgBase>(slot) != nullptr;
}

DlgOtherAquarium* VisitScreen()
{
    return screens::LobbyDlg<DlgOtherAquarium>(LGM::DLG_OTHER_AQUARIUM);
}

bool TutorialMasks(const TuitionMgr* tuition)
{
    return tuition && tuition->IsShow() && tuition->IsDrawFocusMask();
}

} // namespace

bool MenuTankScreens::HomeScreenShown() { return screens::ShownHome() != nullptr; }
bool MenuTankScreens::VisitScreenShown() { return LobbyDlgShown(LGM::DLG_OTHER_AQUARIUM); }
bool MenuTankScreens::FishPanelShown() { return LobbyDlgShown(LGM::DLG_AFTER_SELECT_FISH); }
bool MenuTankScreens::ExchangeScreenShown() { return LobbyDlgShown(kExchangeSlot); }
bool MenuTankScreens::MessageBoardShown() { return LobbyDlgShown(LGM::DLG_MESSAGE_BOARD); }

// Looks at the overlay's movie first and then the lobby's, through every controller. A menu
// without a movie is skipped by the loop condition.
bool MenuTankScreens::MenuHoldsATouch()
{
    for (BaseMenu* menu : {static_cast<BaseMenu*>(CGM::s_instance.get()), static_cast<BaseMenu*>(LGM::s_instance.get())}) {
        const RoradeVO* movie = menu ? menu->GetMovie() : nullptr;
        for (int c = 0; movie && c < RoradeVO::CONTROLLER_COUNT; ++c)
            if (movie->GetFocus(c))
                return true;
    }
    return false;
}

bool MenuTankScreens::TouchReleasedOnMenu(int slot) { return BaseMenu::GetCaptureReleased(slot) != nullptr; }

bool MenuTankScreens::TutorialMasksScreen() { return TutorialMasks(TuitionMgr::s_instance.get()); }

// True means the touch is held back from the tank. fishPointedAt lifts only the tutorial mask:
// with a mask drawn and a fish pointed at, the touch passes unless a wait, the click delay, the
// message board or a function tip also holds it.
bool MenuTankScreens::TankTouchesHeld(bool fishPointedAt)
{
    const UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    const TuitionMgr* tuition = TuitionMgr::s_instance.get();
    const UnlockFunctionMgr* unlocks = UnlockFunctionMgr::s_instance.get();
    // Only the tutorial's fresh-step delay counts here: a step that asks for a fish gets the touch.
    return (waits && waits->IsWaiting()) || (tuition && tuition->IsClickForbiddenExceptSelectFish()) ||
           (TutorialMasks(tuition) && !fishPointedAt) || MessageBoardShown() || (unlocks && unlocks->IsShowFuncTip());
}

void MenuTankScreens::FishTouched()
{
    if (auto* home = screens::ShownHome())
        home->ShowTipAndBtns(false);
    if (DlgBase* visit = screens::ShownLobbyDlg<DlgBase>(LGM::DLG_OTHER_AQUARIUM))
        visit->Show(false);
}

// The screen that gives way is hidden first and then recorded as the panel's last dialog. It is
// hidden even when there is no panel to take its place.
void MenuTankScreens::FishPanelTakesOver(bool visiting)
{
    DlgBase* from = nullptr;
    if (visiting) {
        from = screens::LobbyDlg<DlgBase>(LGM::DLG_OTHER_AQUARIUM);
        if (from)
            from->Show(false);
    } else {
        from = screens::Home();
        if (from)
            from->ShowNotEffect(false);
    }
    if (DlgBase* panel = screens::LobbyDlg<DlgBase>(LGM::DLG_AFTER_SELECT_FISH)) {
        panel->SetLastDlg(from);
        panel->Show(true);
    }
}

bool MenuTankScreens::VisitedOwner(_UserId& owner)
{
    const DlgOtherAquarium* visit = VisitScreen();
    if (!visit)
        return false;
    owner = visit->GetOwnerGuid();
    return true;
}

int MenuTankScreens::VisitedOwnerHonour()
{
    const DlgOtherAquarium* visit = VisitScreen();
    return visit ? visit->GetOwnerHonor() : 0;
}

void MenuTankScreens::VisitedOwnerHonourChanged(int points, int level)
{
    if (DlgOtherAquarium* visit = VisitScreen())
        visit->SetOwnerHonor(points, level);
}

bool MenuTankScreens::HasRankData() { return CRankMgr::s_instance != nullptr; }

// False means there is no rank data and the outputs are untouched. Without an owner the week index
// is -1; both outputs are worked out from the same honour and index, so they agree.
bool MenuTankScreens::TankTrophy(const _UserId* owner, int honour, int& trophyId, bool& weekTrophy)
{
    const CRankMgr* ranks = CRankMgr::s_instance.get();
    if (!ranks)
        return false;
    const int week = owner ? ranks->GetWeekTrophyIdx(*owner, false) : -1;
    weekTrophy = ranks->IsShowWeekTrophyInAquarium(honour, week);
    trophyId = ranks->GetAquaTrophyId(honour, week);
    return true;
}

// Reads the other partner's entry: for the first partner that is proposalType[1], for the second
// proposalType[0]. When not married, index is left alone.
bool MenuTankScreens::PartnerRing(const _UserId& self, int& index)
{
    const CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
    if (!marriage || !marriage->IsMarried())
        return false;
    // The bottle holds the ring the partner gave.
    index = marriage->m_info.proposalType[marriage->IsFirstPartner(self) ? 1 : 0];
    return true;
}

// The trophy screen opens and the click sounds on a visit as well, but the home screen's tip is
// turned off only in the player's own tank.
void MenuTankScreens::TrophyTouched(bool visiting)
{
    auto* home = screens::Home();
    if (DlgBase* trophies = screens::LobbyDlg<DlgBase>(kTrophyScreenSlot)) {
        trophies->SetLastDlg(home);
        trophies->Show(true);
    }
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_CLICK, nullptr, 0);
    if (!visiting && home)
        home->ShowFunctionTip(false, kTrophyTip);
}

void MenuTankScreens::RingBottleTouched()
{
    if (auto* friends = screens::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST)) {
        friends->SetLastDlg(screens::Home());
        friends->SetTargetTabType(kFriendsTab);
        friends->Show(true);
    }
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_CLICK, nullptr, 0);
}
