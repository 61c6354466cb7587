// The home screen's top bar in the real client: the player walks the start road to the home
// screen, whose bar shows the capped gold and pearls from the account, and taps the portrait,
// which opens the profile over it with its own bar's figures. A tap on the VIP mark offers the
// VIP at once and again, with the shop's button, when the game server's late VIP article arrives.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgMyInformation.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/game/ModelPool.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace home_bar_e2e {

// A missing clip or a clip without text gives an empty string, so a lookup that fails shows up as
// a failed comparison in the test instead of a crash inside the frame callback.
std::string TextOf(fplayer::character* clip)
{
    const char* text = clip ? RoradeVO::GetText(clip) : nullptr;
    return text ? text : "";
}

// The overlay's message box while it shows a message, else null.
DlgMsgBox* ShownMessageBox()
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    // The queue must hold a message because the caller reads GetQueue().back() without checking
    // again.
    return box && box->IsShow() && !box->GetQueue().empty() ? box : nullptr;
}

} // namespace home_bar_e2e

using namespace home_bar_e2e;

TEST(EndToEnd, TheHomeBarShowsTheAccountAndItsPortraitOpensTheProfile)
{
    EndToEndRun run;
    // The gold is one above 999,999, the smallest amount that has to show as "999,999+". The two
    // extra fish bring the tank to the three that the frame callback waits for.
    ASSERT_TRUE(run.StartInEnglish("home",
                                   "game.extra_fish = 2\ngame.character_display = 99\n"
                                   "game.character_body = 99\ngame.extra_fish_display = 99\n"
                                   "game.gold = 1000000\naccount.items = 316:2,462:1,633:1234567\n"
                                   "modes.medals = 711,712,713,714,715\n"));

    constexpr uint64_t kLastFrame = 1200;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    testkit::ClipTap portrait;
    uint64_t homeFrame = 0, profileFrame = 0;
    std::string gold, pearls, profilePearls, profileFish, profileScore;
    int pooledMedals = 0;
    bool captured = false;
    testkit::RgbaImage frame;
    // The callback is a small state machine run on each frame: homeFrame and then profileFrame are
    // set once, and each opens the next stage after its settling time.
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        // A non-null login also proves that lgm is non-null, which the lookups below rely on.
        if (!login || captured)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        auto* profile = dynamic_cast<DlgMyInformation*>(lgm->GetDlg(73));
        MenuBar* bar = home ? home->GetMenuBar() : nullptr;
        Aquarium* tank = Aquarium::s_instance.get();
        // The bar can be up before the tank is filled, so the start of the settling time also
        // waits for all three fish.
        if (!homeFrame && bar && home->IsShow() && tank && tank->GetFishNum(false) == 3)
            homeFrame = now.number;
        // With homeFrame at 400, for example, nothing is read or tapped before frame 430.
        if (!homeFrame || now.number < homeFrame + kSettleFrames || !profile)
            return;
        if (!profileFrame) {
            // Both texts are read again on each frame until the profile shows, so the values kept
            // are the last ones from before it was seen open.
            gold = TextOf(bar->GetGoldText());
            pearls = TextOf(bar->GetPearlText());
            // The profile counts as opened only once the portrait's tap has gone through, so one
            // that was already showing would not end this stage early.
            if (portrait.Step(now.number, bar->GetPlayerButton()) && profile->IsShow())
                profileFrame = now.number;
            return;
        }
        if (now.number < profileFrame + kSettleFrames)
            return;
        // This is the profile's own bar, a different object from the home screen's, so its figures
        // are checked separately.
        if (MenuBar* own = profile->GetMenuBar()) {
            profilePearls = TextOf(own->GetMoneySlot(MONEY_PEARLS).text);
            profileFish = TextOf(own->GetMoneySlot(5).text);
        }
        profileScore = TextOf(lgm->GetMovie()->Find("LGM.bginformation.bgkuang03.text02"));
        // Each medal preview's model key is looked up in the pool and adds one when found; the
        // total has to reach kMedals.
        if (ModelPool* pool = ModelPool::s_instance.get())
            for (int n = 0; n < DlgMyInformation::kMedals; ++n)
                pooledMedals += pool->GetModelInfo(profile->GetMedalPreview(n).m_render.m_key) ? 1 : 0;
        // The flag follows the result of the read, so the run stops only when there is a picture
        // to compare.
        captured = now.read(frame);
    });
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    // These checks come first and abort the test, since a stage that was never reached leaves its
    // strings empty and would only add misleading failures.
    ASSERT_NE(homeFrame, 0u) << "the home screen never showed with its bar";
    EXPECT_EQ("999,999+", gold);
    EXPECT_EQ("999,999+", pearls);
    ASSERT_NE(profileFrame, 0u) << "the portrait did not open the profile";
    ASSERT_TRUE(captured);
    EXPECT_EQ("999,999+", profilePearls);
    EXPECT_EQ("3/6", profileFish);
    EXPECT_EQ("1,234", profileScore) << "the lobby's score on leaderboard 4";
    EXPECT_EQ(DlgMyInformation::kMedals, pooledMedals) << "medal models missing from the pool";
    // The result is empty when the picture matches, otherwise it describes the difference.
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("my_information.png"), "my_information", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

TEST(EndToEnd, AVipTapOffersTheVipAtOnceAndWithTheShopOnceTheLateArticleArrives)
{
    EndToEndRun run;
    // A gold bonus with an hour left; the VIP article comes 1.5 s after it was asked for.
    ASSERT_TRUE(run.StartInEnglish("home", "account.items = 316:2,310:1:3600\nstore.late = 441:1500\n"));

    constexpr uint64_t kLastFrame = 1400;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, vip;
    uint64_t homeFrame = 0;
    std::string bonuses;
    // Zero means that no such message has been seen yet, and laterButtons also serves as the end
    // condition of the run.
    int firstButtons = 0, laterButtons = 0;
    size_t laterQueue = 0;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login || laterButtons)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        MenuBar* bar = home ? home->GetMenuBar() : nullptr;
        // No picture is compared here, so the home screen need not wait for the fish.
        if (!homeFrame && bar && home->IsShow())
            homeFrame = now.number;
        if (!homeFrame || now.number < homeFrame + kSettleFrames)
            return;
        // The step has to go on returning true after the tap, because the second message is
        // noticed on a later frame than the first.
        if (!vip.Step(now.number, bar->GetHeadVipButton()))
            return;
        DlgMsgBox* box = ShownMessageBox();
        if (!box)
            return;
        // The first message seen fixes the button mask to compare with, and the bonus count is
        // read from the home bar on the same frame.
        if (!firstButtons) {
            firstButtons = box->GetQueue().back().buttons;
            bonuses = TextOf(lgm->GetMovie()->Find("LGM.moduleaquarium.bghallbar.textkey"));
        } else if (box->GetQueue().back().buttons != firstButtons) {
            // A changed mask is what tells the second message from the first: BTN_YES alone
            // becomes BTN_YES | BTN_OK. A repeat with the same buttons is ignored.
            laterButtons = box->GetQueue().back().buttons;
            // The size is taken on the frame the new message appears: 1 means it replaced the
            // first tip, 2 would mean it was queued behind it.
            laterQueue = box->GetQueue().size();
        }
    });
    run.StopWhen([&] { return laterButtons != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(homeFrame, 0u) << "the home screen never showed with its bar";
    EXPECT_EQ("1/7", bonuses) << "the gold bonus is not counted";
    EXPECT_EQ(DlgMsgBox::BTN_YES, firstButtons) << "the VIP tip before the article has one button";
    // This one aborts because laterQueue stays 0 when no second message came, and checking it
    // would say nothing more.
    ASSERT_EQ(DlgMsgBox::BTN_YES | DlgMsgBox::BTN_OK, laterButtons)
        << "the article's arrival did not offer the shop; the server saw: "
        << testkit::LineWith(run.ServerLines(), {"GET_SPECIFIC_STORE"});
    EXPECT_EQ(1u, laterQueue) << "the first tip was not dropped for the second";
}
