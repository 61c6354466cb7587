// The collection gallery in the real client. From the home screen the player opens the feature
// menu, its tech submenu and the collection entry; the gallery asks for the collection, shows the
// series with its progress, then the fish tab with the kit's three families. The exchange tab
// asks for the recipes; the reachable one is confirmed in the box, sent, and the reply turns the
// attribute pop-up to its done face. With the first exchange tab scrolled down, the second tab
// opens at its own first recipe.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuLGM.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/DlgGallery.h"
#include "Game/menu/gallery/GalExchange.h"
#include "content_kit/KitFiles.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

namespace gallery_tabs_e2e {

using namespace gallery_e2e;
const std::string kList = kGallery + "bgcollectgroup01.";

GalExchange* Exchange()
{
    DlgGallery* gallery = gallery_e2e::Gallery();
    GalExchange* list = gallery ? gallery->GetExchange() : nullptr;
    return list && list->IsShow() ? list : nullptr;
}

bool AtRest(GalExchange* list)
{
    return list && list->m_book.m_moveState == BookImpl::MOVE_IDLE && std::fabs(list->m_book.m_speed) < 1e-3f;
}

// Drags the exchange list up by most of its height over a dozen frames, then waits for it to
// come to rest further down the first tab; a drag that left the list at its top is made again
// (from `start`, the frame the drag began).
bool DragListUp(uint64_t elapsed, uint64_t& start)
{
    constexpr uint64_t kMoves = 12;
    if (elapsed == 0)
        start = 0;
    const uint64_t frames = elapsed - start;
    const eng::core::rect<int> area = DlgBase::ClipScreenRect(testkit::LobbyClip(kList + "btnscroll"));
    const float x = float(area.UpperLeftCorner.X + area.LowerRightCorner.X) / 2;
    const float from = float(area.UpperLeftCorner.Y) + float(area.getHeight()) * 0.9f;
    const float step = float(area.getHeight()) * 0.06f;
    if (frames == 0)
        EndToEndRun::Touch(true, x, from);
    else if (frames <= kMoves)
        EndToEndRun::TouchMoved(x, from - step * float(frames));
    else if (frames == kMoves + 1)
        EndToEndRun::Touch(false, x, from - step * float(kMoves));
    GalExchange* list = Exchange();
    if (frames <= kMoves + 1 || !AtRest(list))
        return false;
    if (list->m_book.m_firstItemIdx > 0)
        return true;
    start = elapsed + 1;
    return false;
}

fplayer::character* SecondTab() { return testkit::ShownLobbyClip(kGallery + "tip.btntip03"); }

} // namespace gallery_tabs_e2e

// Each exchange tab opens its own recipes from the first: the second tab shown after the first
// was scrolled down starts at its own first recipe.
TEST(EndToEnd, EachExchangeTabOpensAtItsFirstRecipe)
{
    using namespace gallery_tabs_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("gallery_tabs", "exchange.recipes = 7001:1,7003:1,7004:1,7005:1,7001:1,7003:1,"
                                                   "7004:1,7005:1,7002:2,7003:2,7001:2,7004:2,7005:2,7003:2,"
                                                   "7004:2,7005:2\n"));
    std::string topOfSecond;
    int firstOfSecond = -1;
    uint64_t dragStart = 0;
    std::vector<testkit::RoadStop> stops({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::FeatureMenuToggle, ""},
        {"feature menu", [] { return TechButton() != nullptr; }, &TechButton, ""},
        {"tech", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(kCollectionEntry) != nullptr; },
         [] { return testkit::ShownSubmenuButton(kCollectionEntry); }, ""},
        {"collection", [] { return OnTab(0); }, [] { return Tab(4); }, ""},
        {"exchange tab", [] { return OnTab(3) && AtRest(Exchange()) && SecondTab() != nullptr; }, &SecondTab, "",
         [&dragStart](uint64_t frames) { return DragListUp(frames, dragStart); }},
    });
    // The recipes' column alone: the products beside it turn for as long as the drag took.
    testkit::RoadStop second(
        "second tab",
        [&] {
            GalExchange* list = Exchange();
            if (!OnTab(3) || !AtRest(list) || !list->m_book.m_pListClip ||
                !testkit::ShownLobbyClip(kList + "bggroup01"))
                return false;
            topOfSecond = testkit::LobbyClipText(kList + "bggroup01.bgtitle.txtseries");
            firstOfSecond = list->m_book.m_firstItemIdx;
            return true;
        },
        nullptr, "gallery_second_exchange_tab");
    second.crop = {0, 0, 340, 320};
    stops.push_back(second);
    testkit::TapRoad road(stops);
    std::string screens;
    run.EachFrame(1, 2400, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens;

    EXPECT_EQ(0, firstOfSecond) << "the second tab opened where the first was scrolled";
    EXPECT_EQ("Shells for a crate", topOfSecond);
    const std::string frames = road.CompareFrames();
    EXPECT_TRUE(frames.empty()) << frames;
}
