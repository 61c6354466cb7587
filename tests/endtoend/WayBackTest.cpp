// The way back from the home's fold-out menu screens, as a person takes it: the home screen's
// pull button opens the menu, an entry opens its screen (and, for the gallery, one of its tabs),
// and a tap on the labelled "Back" panel the screen shows at its top left returns to the home
// screen.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/DlgAquarium.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <string>

using testkit::EndToEndRun;

namespace way_back {

constexpr uint64_t kLastFrame = 2400;

struct BackCase {
    std::string entry;  // the fold-out menu's entry clip
    std::string screen; // the screen's clip under "LGM."
    int galleryTab;     // the gallery tab tapped first (1 to 4), 0: none
};

bool MenuOpen()
{
    auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    fplayer::character* menu = home ? home->GetMoreMenu() : nullptr;
    return menu && menu->m_visible && testkit::NoServerWait();
}

bool ScreenShown(const BackCase& c)
{
    return testkit::ShownLobbyClip("LGM." + c.screen) && testkit::NoServerWait();
}

bool OnGalleryTab(int tab)
{
    auto* gallery = testkit::LobbyDlg<DlgGallery>(LGM::DLG_GALLERY);
    return gallery && gallery->IsShow() && gallery->GetCurTab() == tab - 1 && testkit::NoServerWait();
}

bool HomeBack(const BackCase& c)
{
    return testkit::HomeAtRest() && !testkit::ShownLobbyClip("LGM." + c.screen);
}

void WalkBack(const BackCase& c)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    const std::string back = "LGM." + c.screen + ".bgback";
    std::vector<testkit::RoadStop> stops = {
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest,
         [] { return testkit::ShownLobbyClip("LGM.moduleaquarium.bgfunctiongroup.btnpull"); }, ""},
        {"fold-out menu", &MenuOpen, [c] { return testkit::ShownLobbyClip("LGM.moduleaquarium.bgmenu." + c.entry); },
         ""},
    };
    if (c.galleryTab > 0) {
        const std::string tab = "LGM." + c.screen + ".btnToptab0" + std::to_string(c.galleryTab);
        stops.push_back({"gallery", [c, tab] { return ScreenShown(c) && testkit::ShownLobbyClip(tab); },
                         [tab] { return testkit::ShownLobbyClip(tab); }, ""});
        stops.push_back({"tab", [c] { return OnGalleryTab(c.galleryTab); },
                         [back] { return testkit::ShownLobbyClip(back); }, ""});
    } else {
        stops.push_back({"screen", [c] { return ScreenShown(c); }, [back] { return testkit::ShownLobbyClip(back); }, ""});
    }
    stops.push_back({"home again", [c] { return HomeBack(c); }, nullptr, ""});
    testkit::TapRoad road(std::move(stops));
    std::string screens;
    run.EachFrame(1, kLastFrame, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, kLastFrame, [&road] { return road.Done(); }), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;
}

} // namespace way_back

TEST(EndToEnd, TheGalleryCollectionTabLeadsBackHome)
{
    way_back::WalkBack({"bgcollect", "modelcollection", 1});
}

TEST(EndToEnd, TheGalleryFishTabLeadsBackHome)
{
    way_back::WalkBack({"bgcollect", "modelcollection", 2});
}

TEST(EndToEnd, TheGalleryDressUpTabLeadsBackHome)
{
    way_back::WalkBack({"bgcollect", "modelcollection", 3});
}

TEST(EndToEnd, TheGalleryExchangeTabLeadsBackHome)
{
    way_back::WalkBack({"bgcollect", "modelcollection", 4});
}

TEST(EndToEnd, TheSettingsBackPanelLeadsBackHome)
{
    way_back::WalkBack({"bg03", "moduleoption", 0});
}

TEST(EndToEnd, TheBagBackPanelLeadsBackHome)
{
    way_back::WalkBack({"bgbackpack", "moduleshop", 0});
}
