#pragma once
// The screens around the tank as the aquarium reaches them: the lobby's screens it swims under, the
// touches the menus hold, the visit screen's owner, the rank and marriage data its decorations show.
#include "Game/ui/IWorldScreens.h"

class MenuTankScreens : public IWorldScreens {
public:
    bool HomeScreenShown() override;
    bool VisitScreenShown() override;
    bool FishPanelShown() override;
    bool ExchangeScreenShown() override;
    bool MessageBoardShown() override;
    bool MenuHoldsATouch() override;
    bool TouchReleasedOnMenu(int slot) override;
    bool TutorialMasksScreen() override;
    bool TankTouchesHeld(bool fishPointedAt) override;
    void FishTouched() override;
    void FishPanelTakesOver(bool visiting) override;
    bool VisitedOwner(_UserId& owner) override;
    int VisitedOwnerHonour() override;
    void VisitedOwnerHonourChanged(int points, int level) override;
    bool HasRankData() override;
    bool TankTrophy(const _UserId* owner, int honour, int& trophyId, bool& weekTrophy) override;
    bool PartnerRing(const _UserId& self, int& index) override;
    void TrophyTouched(bool visiting) override;
    void RingBottleTouched() override;
};
