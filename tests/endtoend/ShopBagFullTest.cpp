// The shop opened from the home screen's menu by a player whose bag holds as many items as the
// account's record says it can: the shop tells so as it opens, and stays open once that is read.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <string>

using testkit::EndToEndRun;

namespace shopbagfull_e2e {

using testkit::ClipShown;
using testkit::NoServerWait;

// The shop's place in the home menu's buttons.
constexpr size_t kShopButton = 2;

CFlexibleMenu* HomeMenu()
{
    auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    return home && home->IsShow() ? home->GetFlexibleMenu() : nullptr;
}

bool AtHome()
{
    CFlexibleMenu* menu = HomeMenu();
    Aquarium* tank = Aquarium::s_instance.get();
    return menu && !menu->IsWindowAnimPlaying() && NoServerWait() && tank && tank->GetFishNum(false) >= 1;
}

fplayer::character* ShopButton()
{
    CFlexibleMenu* menu = HomeMenu();
    if (!menu || menu->GetButtons().size() <= kShopButton)
        return nullptr;
    fplayer::character* button = menu->GetButtons()[kShopButton].btn;
    return ClipShown(button) ? button : nullptr;
}

bool ShopShown()
{
    auto* shop = testkit::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
    return shop && shop->IsShow();
}

std::string ShownMessage()
{
    auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
    return box && box->IsShow() && !box->GetQueue().empty() ? box->GetQueue().front().text : "";
}

} // namespace shopbagfull_e2e

// The account's two items fill a bag of two places.
TEST(EndToEnd, TheShopTellsAPlayerWithAFullBag)
{
    using namespace shopbagfull_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("shop_bag_full", "account.items = 316:2,462:1\naccount.bag_capacity = 2\n"));
    std::string told;
    testkit::TapRoad road({
        {"login", [] { return testkit::OfferedQuickLogin() != nullptr; }, &testkit::OfferedQuickLogin, ""},
        {"home", &AtHome, &ShopButton, ""},
        {"told",
         [&told] {
             told = ShownMessage();
             return ShopShown() && testkit::ShownMessageButton() != nullptr;
         },
         &testkit::ShownMessageButton, ""},
        {"shop", [] { return ShopShown() && ShownMessage().empty() && NoServerWait(); }, nullptr, ""},
    });
    std::string screens;
    run.EachFrame(1, 1500, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, 1500, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;
    EXPECT_EQ("Your bag is full: delete an item to make room.", told);
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"GET_ACCOUNT_ITEMS"}), "") << "the bag was never asked for";
}
