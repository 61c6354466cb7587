// The newcomer package in the real client: a player of level 5 comes home, where the package of
// level 1 is offered by itself; a tap on its claim button asks the server for it, and the three
// granted goods follow one by one in the obtained-goods pop-up, each tapped away with its OK
// button, the jingle a tenth higher each time. The level 10 package is not offered after them.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Game.h"
#include "Game/menu/DlgNewbieReward.h"
#include "Game/menu/DlgObtainGoods.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace newbiepackage {

// What one item showed once its number had counted up and its flash had passed.
struct ItemSeen {
    std::string name;
    std::string ok;
    float pitch = 0;
};

bool ItemSettled(DlgObtainGoods& goods)
{
    const fplayer::character* number = testkit::OverlayClip("CGM.bggetitem.animnumber");
    return goods.IsShow() && goods.IsNewbieMode() && !goods.IsFlashing() && goods.NewNumberPath().empty() &&
           number && number->get_current_frame() == 0;
}

} // namespace newbiepackage

TEST(EndToEnd, TheNewbiePackageShowsItsItemsOneByOne)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("newbie_package", "account.level = 5\nreward.newbie = 1:1:500:0,2:10:1200:0\n"));

    constexpr uint64_t kLastFrame = 2400;
    constexpr uint64_t kSettleFrames = 20;
    constexpr uint64_t kQuietFrames = 60;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, claim, ok;
    uint64_t offeredAt = 0, settledAt = 0, doneAt = 0;
    bool offeredAfter = false, captured = false;
    std::vector<newbiepackage::ItemSeen> items;
    testkit::RgbaImage second;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* offer = testkit::OverlayDlg<DlgNewbieReward>(CGM::DLG_NEWBIE_REWARD);
        auto* goods = testkit::OverlayDlg<DlgObtainGoods>(CGM::DLG_OBTAIN_GOODS);
        if (!offer || !goods)
            return;
        if (doneAt) {
            offeredAfter = offeredAfter || offer->IsShow();
            return;
        }
        if (!offeredAt && offer->IsShow())
            offeredAt = now.number;
        if (offeredAt && items.empty() && !goods->IsShow() && now.number >= offeredAt + kSettleFrames)
            claim.Step(now.number, testkit::OverlayClip("CGM.bgbigreward.bgreward01.btn"));
        if (!newbiepackage::ItemSettled(*goods)) {
            settledAt = 0;
            return;
        }
        if (!settledAt) {
            settledAt = now.number;
            items.push_back({testkit::OverlayFieldText("CGM.bggetitem.bglotto.txtavatarname"),
                             testkit::OverlayFieldText("CGM.bggetitem.btnok.txt"), offer->m_lastJinglePitch});
            ok = testkit::ClipTap();
        }
        if (now.number < settledAt + kSettleFrames)
            return;
        if (items.size() == 2 && !captured)
            captured = now.read(second);
        if (ok.Step(now.number, testkit::OverlayClip("CGM.bggetitem.btnok")) && items.size() == 3)
            doneAt = now.number;
    });
    run.StopWhen([&] { return doneAt != 0; }, kQuietFrames);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(offeredAt, 0u) << "the package was never offered; the server saw: "
                             << testkit::LineWith(lines, {"NEWBIE_REWARD_PACKAGE"});
    EXPECT_NE(testkit::LineWith(lines, {"NEWBIE_REWARD_PACKAGE", "id=-1"}), "");
    EXPECT_NE(testkit::LineWith(lines, {"NEWBIE_REWARD_PACKAGE", "id=1"}), "") << "the claim names the package's id";
    ASSERT_EQ(items.size(), 3u) << testkit::ShownScreens();
    const char* const oks[] = {"Next", "Next", "OK"};
    const float pitches[] = {1.0f, 1.1f, 1.2f};
    for (size_t k = 0; k < items.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(items[k].ok, oks[k]);
        EXPECT_FLOAT_EQ(items[k].pitch, pitches[k]);
        EXPECT_FALSE(items[k].name.empty());
    }
    EXPECT_NE(items[2].name.find("( +7 days )"), std::string::npos) << items[2].name;
    EXPECT_NE(doneAt, 0u);
    EXPECT_FALSE(offeredAfter) << "the level 10 package was offered at level 5";
    ASSERT_TRUE(captured);
    // The pop-up alone (the stage at half size): the tank's fish swim beside it.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(second, 100, 40, 280, 240),
                                                         testkit::ReferencePath("newbie_item.png"), "newbie_item", 8,
                                                         0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
