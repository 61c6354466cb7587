// The collection list in the real client: once the home screen shows, the game asks the game
// server for the whole collection as the gallery screen's opening does; the server's gallery, its
// stand-alone items, the progress and the sources reach the gallery store through the client's
// reader.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/game/Game.h"
#include "Game/game/Gallery/Gallery.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/MenuLGM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace gallery_list_e2e {

// What the store holds once the list came: per gallery "id:items:collected of the first:whole".
struct GallerySeen {
    std::vector<std::string> galleries;
    size_t raceTable = 0;
    bool looseItem = false;
    bool firstRaceSources = false;
};

GallerySeen SeeGalleries(const GalleryManager& store)
{
    GallerySeen seen;
    for (const auto& gallery : store.Galleries())
        seen.galleries.push_back(std::to_string(gallery->m_record.id) + ":" + std::to_string(gallery->m_items.size()) +
                                 ":" + std::to_string(gallery->m_items.empty() ? -1 : gallery->m_items[0].status[0]) +
                                 ":" + std::to_string(gallery->m_record.status[0]));
    seen.raceTable = store.GetGalleryTable(29).size();
    seen.looseItem = store.Items().count(9201) == 1;
    seen.firstRaceSources = store.Sources().count(9101) == 1;
    return seen;
}

} // namespace gallery_list_e2e

TEST(EndToEnd, TheCollectionListReachesTheGalleryStore)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("gallery", ""));

    constexpr uint64_t kLastFrame = 900;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    bool asked = false, arrived = false;
    gallery_list_e2e::GallerySeen seen;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        Game* game = Game::getInstance();
        GalleryManager* store = GalleryManager::s_instance.get();
        if (!home || !home->IsShow() || !game || !store || arrived)
            return;
        if (!asked) {
            asked = store->GetNeedGetGallery();
            game->SendGetGalleryInfo();
            return;
        }
        if (store->GetNeedGetGallery())
            return;
        seen = gallery_list_e2e::SeeGalleries(*store);
        arrived = true;
    });
    run.StopWhen([&] { return arrived; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_TRUE(asked) << "the home screen never showed, or the store did not need the list";
    ASSERT_TRUE(arrived) << "the collection list never came; the server saw: "
                         << testkit::LineWith(run.ServerLines(), {"GET_GALLERY"});
    // The gallery of two races, the first collected, the gallery not whole.
    EXPECT_EQ(seen.galleries, (std::vector<std::string>{"9001:2:1:0"}));
    EXPECT_EQ(seen.raceTable, 1u) << "the races' table lists the gallery";
    EXPECT_TRUE(seen.looseItem);
    EXPECT_TRUE(seen.firstRaceSources);
}
