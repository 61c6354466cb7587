// The collection gallery in the real client. From the home screen the player opens the feature
// menu, its tech submenu and the collection entry; the gallery asks for the collection, shows the
// series with its progress, then the fish tab with the kit's three families. The exchange tab
// asks for the recipes; the reachable one is confirmed in the box, sent, and the reply turns the
// attribute pop-up to its done face.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ModelPool.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/menu/gallery/GalExchange.h"
#include "content_kit/KitFiles.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <string>

using testkit::EndToEndRun;

namespace gallery_e2e {

constexpr size_t kTechButton = 8;
constexpr int kCollectionEntry = 1;
const std::string kGallery = "LGM.modelcollection.";

DlgGallery* Gallery()
{
    auto* gallery = testkit::LobbyDlg<DlgGallery>(LGM::DLG_GALLERY);
    return gallery && gallery->IsShow() ? gallery : nullptr;
}

DlgAttributeInfo* Info()
{
    return testkit::LobbyDlg<DlgAttributeInfo>(LGM::DLG_ATTRIBUTE_INFO);
}

fplayer::character* TechButton() { return testkit::OpenFeatureMenuButton(kTechButton); }

bool OnTab(int tab)
{
    DlgGallery* gallery = Gallery();
    return gallery && gallery->GetCurTab() == tab && testkit::NoServerWait();
}

fplayer::character* Tab(int n)
{
    return testkit::ShownLobbyClip(kGallery + "btnToptab0" + std::to_string(n));
}

// Whether the pool holds the fish of every gallery race: the pool makes one model every few
// frames, and the fish tab asks for them all at once.
bool GalleryFishPooled()
{
    ModelPool* pool = ModelPool::s_instance.get();
    for (const kit::KitGalleryFish& fish : kit::kKitGalleryFish) {
        ModelPoolKey key;
        if (!pool || !ModelPoolKey::GetModelIdentity(0, fish.race, key) || !pool->GetModel(key))
            return false;
    }
    return true;
}

fplayer::character* ExchangeButton()
{
    fplayer::character* button = testkit::ShownLobbyClip(kGallery + "bgcollectgroup01.bggroup01.bgchange");
    return button && button->get_current_frame() == 0 ? button : nullptr;
}

} // namespace gallery_e2e

TEST(EndToEnd, TheGalleryShowsTheFishTabAndConfirmsARecipe)
{
    using namespace gallery_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("gallery_road", "account.items = 316:3,462:1\naccount.product_value = 7001\n"));
    std::string series, progress, fishTitle, doneText;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::FeatureMenuToggle, ""},
        {"feature menu", [] { return TechButton() != nullptr; }, &TechButton, ""},
        {"tech", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(kCollectionEntry) != nullptr; },
         [] { return testkit::ShownSubmenuButton(kCollectionEntry); }, ""},
        {"collection",
         [&] {
             if (!OnTab(0) || !testkit::ShownLobbyClip(kGallery + "bgcollectgroup.bggroup01"))
                 return false;
             series = testkit::LobbyClipText(kGallery + "bgcollectgroup.bggroup01.bgtitle.txtseries");
             progress = testkit::LobbyClipText(kGallery + "txtcomplete");
             return true;
         },
         [] { return Tab(2); }, ""},
        {"fish tab",
         [&] {
             if (!OnTab(1) || !testkit::ShownLobbyClip(kGallery + "bgManualgroup") || !GalleryFishPooled())
                 return false;
             fishTitle = testkit::LobbyClipText(kGallery + "bgManualgroup.txttitle");
             return true;
         },
         [] { return Tab(4); }, "gallery_fish"},
        {"exchange tab", [] { return OnTab(3) && ExchangeButton() != nullptr; }, &ExchangeButton, ""},
        {"confirm", [] { return testkit::ShownYesButton() != nullptr; }, &testkit::ShownYesButton, ""},
        {"done",
         [&] {
             DlgAttributeInfo* info = Info();
             if (!info || !info->IsShow() || !testkit::NoServerWait() ||
                 !testkit::ShownLobbyClip("LGM.bgfishinfo.bg02"))
                 return false;
             doneText = testkit::LobbyClipText("LGM.bgfishinfo.bg02.txtstate01");
             return true;
         },
         nullptr, ""},
    });
    std::string screens;
    run.EachFrame(1, 2400, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;

    EXPECT_EQ("Reef starters ( 1 / 2 )", series);
    EXPECT_EQ("1 / 2", progress);
    EXPECT_EQ("Reef fish", fishTitle) << "the top row is the first family's";
    EXPECT_EQ("You got Clownfish", doneText);
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"GET_GALLERY"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"GET_EXCHANGE_LIST"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"USE_PRODUCT_SKILL", "7001"}), "") << "the confirmed recipe was not sent";
    const std::string frames = road.CompareFrames();
    EXPECT_TRUE(frames.empty()) << frames;
}
