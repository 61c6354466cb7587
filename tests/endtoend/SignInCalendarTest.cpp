// The rewards centre in the real client. The aquarium's login brings the daily-login state and the
// sign-in calendar; from the home screen the player opens the gift submenu, taps its daily login
// entry, which opens the centre on the login tab, and takes today's reward (the server's new state
// puts the button on its taken frame). Then the player taps the sign-in tab and signs today: the
// server answers the sign with today signed, and the calendar shows it.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"

#include "Game/menu/DlgReward.h"
#include "Game/menu/DlgSignIn.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace signine2e {

constexpr int kDailyLoginEntry = 1;
constexpr uint64_t kSignInSettleFrames = 30;

fplayer::character* CentreClip(const char* path)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm && cgm->GetMovie() ? cgm->GetMovie()->Find((std::string("CGM.moduleconsume.") + path).c_str()) : nullptr;
}

bool Waiting()
{
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    return waits && waits->IsWaiting();
}

} // namespace signine2e

TEST(EndToEnd, TheCalendarSignsTodayAndTheLoginRewardIsTaken)
{
    using signine2e::CentreClip;
    using signine2e::kDailyLoginEntry;
    using signine2e::kSignInSettleFrames;
    using signine2e::Waiting;
    EndToEndRun run;
    // The login's rewards state and calendar are the server's defaults.
    ASSERT_TRUE(run.StartInEnglish("signin_calendar", "game.extra_fish = 2\n"));

    constexpr uint64_t kLastFrame = 2600;
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome toHome;
    testkit::RewardsCentreByGift toCentre;
    testkit::ClipTap claim, tab, sign;
    uint64_t since = 0;
    bool centreOpen = false, claimed = false, calendarOpen = false, signedToday = false, captured = false;
    int openTab = -1, claimFrame = -1, signedBefore = -1;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        CGM* cgm = CGM::s_instance.get();
        if (!cgm || !toHome.Login(now.number) || !toHome.AtHome(now.number, kSignInSettleFrames, 3))
            return;
        auto* centre = dynamic_cast<DlgReward*>(cgm->GetDlg(CGM::DLG_REWARD));
        if (!centre || !centre->GetSignInDlg())
            return;
        DlgSignIn* page = centre->GetSignInDlg();
        if (!centreOpen) {
            if (!toCentre.Step(now.number, kDailyLoginEntry, kSignInSettleFrames))
                return;
            centreOpen = true;
            openTab = centre->m_curRewardType;
            signedBefore = page->IsTodayCheckIn() ? 1 : 0;
            since = now.number;
            return;
        }
        if (now.number < since + kSignInSettleFrames || Waiting())
            return;
        if (!claimed) {
            claim.Step(now.number, CentreClip("bgreward.modeitems02.btnget"));
            if (claim.released && centre->m_bLoginRewardTaken) {
                claimed = true;
                claimFrame = CentreClip("bgreward.modeitems02.btnget")->get_current_frame();
                since = now.number;
            }
            return;
        }
        if (!calendarOpen) {
            tab.Step(now.number, CentreClip("bgtabgroup01.bgtab01.btn"));
            calendarOpen = tab.released && page->IsShow();
            if (calendarOpen)
                since = now.number;
            return;
        }
        if (!signedToday) {
            sign.Step(now.number, CentreClip("bgSign.btn01"));
            signedToday = sign.released && page->IsTodayCheckIn();
            if (signedToday)
                since = now.number;
            return;
        }
        if (!captured)
            captured = now.read(frame);
    });
    run.StopWhen([&] { return captured; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();

    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_TRUE(toCentre.gift.released) << "the home screen's gift button was not there";
    ASSERT_TRUE(centreOpen) << "the daily login entry did not open the rewards centre";
    EXPECT_EQ(REWARD_DAILY_LOGIN, openTab);
    EXPECT_EQ(0, signedBefore) << "the login's calendar leaves today to sign";
    ASSERT_TRUE(claimed) << "the login reward was not taken";
    EXPECT_NE(testkit::LineWith(lines, {"TAKE_LOGIN_REWARD"}), "");
    EXPECT_EQ(2, claimFrame) << "the taken frame";
    ASSERT_TRUE(calendarOpen) << "the sign-in tab did not show the calendar";
    ASSERT_TRUE(signedToday) << "the sign-in did not come back signed";
    EXPECT_NE(testkit::LineWith(lines, {"CHECK_IN", "kind=0", "day=12"}), "");
    ASSERT_TRUE(captured);
    // The centre: its tabs, the calendar with today signed and the cumulative rewards.
    // The centre's panel on the 960 x 640 stage, in the frame's pixels.
    const testkit::RgbaImage panel = testkit::cropImage(frame, frame.width * 20 / 960, frame.height * 20 / 640,
                                                        frame.width * 920 / 960, frame.height * 600 / 640);
    const std::string mismatch =
        testkit::matchReference(panel, testkit::ReferencePath("signin_calendar.png"), "signin_calendar", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
