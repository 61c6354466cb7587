// Screens opened from other screens, left the way a person came: each road taps from the home
// screen to a screen through another one, then taps that screen's Back, and must land on the
// screen it came from.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using testkit::EndToEndRun;

namespace opened_back {

constexpr uint64_t kLastFrame = 3000;
constexpr int kFriendButton = 6;
// The friends' submenu's entry of the guild list.
constexpr int kGuildListEntry = 3;
const std::string kFirstGuildRow = "CGM.bgGuildgroup.bgguildsearch.bg.group01.animgroup.bgGuildinformation01.btnjoin";

fplayer::character* ShownOverlayClip(const std::string& path)
{
    fplayer::character* clip = testkit::OverlayClip(path.c_str());
    return testkit::ClipShown(clip) ? clip : nullptr;
}

fplayer::character* MenuToggle()
{
    auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    return home && home->GetFlexibleMenu() ? home->GetFlexibleMenu()->GetToggle() : nullptr;
}

fplayer::character* FeatureButton(int index)
{
    auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
    if (!menu || menu->IsWindowAnimPlaying() || menu->GetButtons().size() <= size_t(index))
        return nullptr;
    fplayer::character* button = menu->GetButtons()[size_t(index)].btn;
    return testkit::ClipShown(button) ? button : nullptr;
}

// From the login to the home's feature menu and the tap on its button `index`.
std::vector<testkit::RoadStop> ToFeature(int index)
{
    return {
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &MenuToggle, ""},
        {"feature menu", [index] { return FeatureButton(index) != nullptr; }, [index] { return FeatureButton(index); },
         ""},
    };
}

DlgGuildList* ShownGuildList()
{
    auto* list = testkit::OverlayDlg<DlgGuildList>(CGM::DLG_GUILD_LIST);
    return list && list->IsShow() && testkit::NoServerWait() ? list : nullptr;
}

DlgGuildHomepage* ShownGuildPage()
{
    auto* page = testkit::OverlayDlg<DlgGuildHomepage>(CGM::DLG_GUILD_HOMEPAGE);
    return page && page->IsShow() && testkit::NoServerWait() ? page : nullptr;
}

void Walk(std::vector<testkit::RoadStop> stops)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    testkit::TapRoad road(std::move(stops));
    std::string screens;
    run.EachFrame(1, kLastFrame, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&road] { return road.Done(); }, 30), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;
}

} // namespace opened_back

using namespace opened_back;

// The guild list opened from the friends' submenu, and a guild's home page opened from the list:
// the page's Back returns to the list, the list's to the submenu.
TEST(EndToEnd, TheGuildPageAndTheGuildListLeadBackTheWayTheyCame)
{
    std::vector<testkit::RoadStop> stops = ToFeature(kFriendButton);
    stops.push_back({"friends' submenu",
                     [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(kGuildListEntry) != nullptr; },
                     [] { return testkit::ShownSubmenuButton(kGuildListEntry); }, ""});
    stops.push_back({"guild list",
                     [] {
                         DlgGuildList* list = ShownGuildList();
                         return list && list->GetGuildRows().size() >= DlgGuildList::kFirstPage &&
                                ShownOverlayClip(kFirstGuildRow);
                     },
                     [] { return ShownOverlayClip(kFirstGuildRow); }, ""});
    stops.push_back({"guild page", [] { return ShownGuildPage() && !ShownGuildList(); },
                     [] { return ShownOverlayClip("CGM.bgmyguildgroup.btnback"); }, ""});
    stops.push_back({"guild list again", [] { return ShownGuildList() && !ShownGuildPage(); },
                     [] { return ShownOverlayClip("CGM.bgGuildgroup.btnback"); }, ""});
    stops.push_back({"friends' submenu again",
                     [] {
                         return !ShownGuildList() && testkit::NoServerWait() &&
                                testkit::ShownSubmenuButton(kGuildListEntry) != nullptr;
                     },
                     nullptr, ""});
    Walk(std::move(stops));
}
