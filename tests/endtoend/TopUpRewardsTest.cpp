// The top-up rewards in the real client, against the local portal's first top-up gift (topped up,
// not claimed) and its tiers (one claimed, one reached, one ahead). The home screen's first top-up
// button shows once the tiers arrive; it opens the gift panel (the cash beside the goods, the
// other rewards' counts, the claim button), whose claim reaches the portal and opens the mail.
// The recharge screen's rewards button opens the ladder: the tiers not yet claimed; a tap on the
// reached tier's tab selects it, its claim reaches the portal and opens the mail again. The
// recharge screen shows every tier below its shelf, the first after the claimed one picked; a tap
// on a tier ahead says what is left to top up and previews its goods, one on the reached tier
// claims it into the mail; a drag along the titles only moves them.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFirstConsume.h"
#include "Game/menu/DlgRecharge.h"
#include "Game/menu/DlgRechargeGift.h"
#include "Game/menu/Mail/MailList.h"
#include "Game/menu/MenuDialogs.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace topupe2e {

constexpr uint64_t kTopUpLastFrame = 1500;
constexpr uint64_t kTopUpSettleFrames = 15;
constexpr int kTopUpMailSlot = 71;

bool LobbyShowing(int slot)
{
    DlgBase* dlg = testkit::LobbyDlg<DlgBase>(slot);
    return dlg && dlg->IsShow();
}

// The quick login, then the home screen with its menu bar.
struct ToHome {
    testkit::ClipTap quick;
    uint64_t homeFrame = 0;

    bool Step(EndToEndRun::Frame& now)
    {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        if (!homeFrame && home && home->IsShow() && home->GetMenuBar())
            homeFrame = now.number;
        return homeFrame && now.number >= homeFrame + kTopUpSettleFrames;
    }
};

// The mail screen opened on its list page, back to `from`.
bool MailOpenedFrom(const DlgBase* from)
{
    auto* mail = testkit::LobbyDlg<DlgMail>(kTopUpMailSlot);
    return mail && mail->IsShow() && mail->GetCurState() == DlgMail::STATE_LIST && mail->GetMailList()->IsShow() &&
           mail->GetLastDlg() == from;
}

struct GiftRoad {
    ToHome home;
    testkit::ClipTap open, claim;
    uint64_t buttonFrame = 0, giftFrame = 0, mailFrame = 0;
    std::vector<std::string> values;
    std::string label, goodsPicture;
    bool goodsShown = false;
    testkit::RgbaImage frame;
    bool captured = false;

    void Step(EndToEndRun::Frame& now)
    {
        if (!home.Step(now))
            return;
        fplayer::character* button = testkit::LobbyClip("LGM.moduleaquarium.bgtopup.bgshouchongci.btnshouchong");
        const fplayer::character* offer = testkit::LobbyClip("LGM.moduleaquarium.bgtopup.bgshouchongci");
        if (!buttonFrame && offer && offer->m_visible)
            buttonFrame = now.number;
        if (!buttonFrame || !open.Step(now.number, button))
            return;
        auto* gift = testkit::OverlayDlg<DlgRechargeGift>(CGM::DLG_RECHARGE_GIFT);
        if (!giftFrame && gift && gift->IsShow() && !gift->GetValues().empty())
            giftFrame = now.number;
        if (!giftFrame || now.number < giftFrame + kTopUpSettleFrames)
            return;
        if (!captured) {
            for (int n = 1; n <= 3; ++n)
                values.push_back(testkit::OverlayFieldText(("CGM.bgshouchong.bgshuzhi0" + std::to_string(n) + ".text").c_str()));
            label = testkit::OverlayFieldText("CGM.bgshouchong.btnchongzhi.text");
            const fplayer::character* goods = testkit::OverlayClip("CGM.bgshouchong.bgwupinlan07");
            goodsShown = goods && goods->m_visible;
            if (!gift->GetGoodsPreviews().empty())
                goodsPicture = gift->GetGoodsPreviews()[0].m_picture;
            captured = now.read(frame);
            return;
        }
        if (!claim.Step(now.number, testkit::OverlayClip("CGM.bgshouchong.btnchongzhi")))
            return;
        if (!mailFrame && MailOpenedFrom(gift) && !gift->IsShow())
            mailFrame = now.number;
    }
};

struct LadderRoad {
    ToHome home;
    testkit::ClipTap topUp, rewards, pickTier, claim;
    uint64_t rechargeFrame = 0, ladderFrame = 0, pickedFrame = 0, mailFrame = 0;
    std::vector<std::string> tabs;
    std::string title, claimLabel, pickedTitle;

    void Step(EndToEndRun::Frame& now)
    {
        if (!home.Step(now))
            return;
        if (!topUp.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.btnchongzhi")))
            return;
        if (!rechargeFrame && LobbyShowing(LGM::DLG_RECHARGE))
            rechargeFrame = now.number;
        if (!rechargeFrame || now.number < rechargeFrame + kTopUpSettleFrames)
            return;
        if (!rewards.Step(now.number, testkit::LobbyClip("LGM.moduleprepaidgold.btnintroduce")))
            return;
        auto* ladder = testkit::OverlayDlg<DlgFirstConsume>(CGM::DLG_FIRST_CONSUME);
        if (!ladderFrame && ladder && ladder->IsShow() && !ladder->GetTiers().empty())
            ladderFrame = now.number;
        if (!ladderFrame || now.number < ladderFrame + kTopUpSettleFrames)
            return;
        if (tabs.empty()) {
            for (int n = 1; n <= 4; ++n) {
                const std::string tab = "CGM.bgchongzhi.bgtab.bgtabtab.animtabtab.bgtab0" + std::to_string(n);
                const fplayer::character* clip = testkit::OverlayClip(tab.c_str());
                tabs.push_back(clip && clip->m_visible ? testkit::OverlayFieldText((tab + ".text").c_str()) : "-");
            }
            title = testkit::OverlayFieldText("CGM.bgchongzhi.bgchongzhikuang.text");
            claimLabel = testkit::OverlayFieldText("CGM.bgchongzhi.btnqu.textqu");
            return;
        }
        // The second tab is the reached tier.
        if (!pickTier.Step(now.number,
                           testkit::OverlayClip("CGM.bgchongzhi.bgtab.bgtabtab.animtabtab.bgtab02.btnanniu")))
            return;
        if (!pickedFrame && ladder->GetSelected() == 1) {
            pickedFrame = now.number;
            pickedTitle = testkit::OverlayFieldText("CGM.bgchongzhi.bgchongzhikuang.text");
        }
        if (!pickedFrame || now.number < pickedFrame + kTopUpSettleFrames)
            return;
        if (!claim.Step(now.number, testkit::OverlayClip("CGM.bgchongzhi.btnqu")))
            return;
        if (!mailFrame && MailOpenedFrom(ladder) && !ladder->IsShow())
            mailFrame = now.number;
    }
};

// The recharge screen's tier titles by their entry (cell 1).
std::string RechargeTierTitle(int entry)
{
    return "LGM.moduleprepaidgold.bgtab.bgtabtab.animtabtab.bgadd01.bgtab0" + std::to_string(entry);
}

struct RechargeTiersRoad {
    ToHome home;
    testkit::ClipTap topUp, pickAhead, pickReached;
    uint64_t tiersFrame = 0, aheadFrame = 0, mailFrame = 0;
    std::vector<std::string> titles;
    std::string line, aheadLine, smallReward, largeReward;
    bool largeModel = false;
    int firstPicked = -1;
    testkit::RgbaImage frame;
    bool captured = false;

    void Step(EndToEndRun::Frame& now)
    {
        if (!home.Step(now))
            return;
        if (!topUp.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.btnchongzhi")))
            return;
        auto* recharge = testkit::LobbyDlg<DlgRecharge>(LGM::DLG_RECHARGE);
        if (!tiersFrame && recharge && recharge->IsShow() && recharge->GetTiers().size() == 4)
            tiersFrame = now.number;
        if (!tiersFrame || now.number < tiersFrame + kTopUpSettleFrames)
            return;
        if (titles.empty()) {
            for (int n = 1; n <= 4; ++n)
                titles.push_back(testkit::LobbyFieldText((RechargeTierTitle(n) + ".text").c_str()));
            line = testkit::LobbyFieldText("LGM.moduleprepaidgold.bgreward.txttitle");
            firstPicked = recharge->GetSelectedTier();
            return;
        }
        // The tier ahead is only picked.
        if (!pickAhead.Step(now.number, testkit::LobbyClip(RechargeTierTitle(4) + ".btnanniu")))
            return;
        if (!aheadFrame && recharge->GetSelectedTier() == 3) {
            aheadFrame = now.number;
            aheadLine = testkit::LobbyFieldText("LGM.moduleprepaidgold.bgreward.txttitle");
            smallReward = testkit::LobbyFieldText(
                "LGM.moduleprepaidgold.rewardline.group.anim.bgreward01.bgshuzhi01.text");
            largeReward = testkit::LobbyFieldText(
                "LGM.moduleprepaidgold.bgchongzhitu.bgchongzhigun.animchongzhigun.bgzairu01.text1");
            largeModel = recharge->GetModelRewards().size() == 1 &&
                         recharge->GetModelCell(0).preview.m_render.m_key.displayId != 0;
        }
        if (!aheadFrame || now.number < aheadFrame + kTopUpSettleFrames)
            return;
        if (!captured) {
            captured = now.read(frame);
            return;
        }
        if (!pickReached.Step(now.number, testkit::LobbyClip(RechargeTierTitle(3) + ".btnanniu")))
            return;
        if (!mailFrame && MailOpenedFrom(recharge) && !recharge->IsShow())
            mailFrame = now.number;
    }
};

// Eight tiers, two title groups: a drag begun on the reached tier's title, as a finger pages them.
struct TierDragRoad {
    static constexpr size_t kTiers = 8;
    ToHome home;
    testkit::ClipTap topUp;
    uint64_t tiersFrame = 0, dragFrame = 0, settledFrame = 0;
    float x = 0, y = 0;
    int pickedBefore = -1, pickedAfter = -1, pickedLook = -1, pressedLook = -1;
    bool shownAfter = false, mailAfter = false;
    testkit::RgbaImage frame;
    bool captured = false;

    void Step(EndToEndRun::Frame& now)
    {
        if (!home.Step(now))
            return;
        if (!topUp.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.btnchongzhi")))
            return;
        auto* recharge = testkit::LobbyDlg<DlgRecharge>(LGM::DLG_RECHARGE);
        if (!tiersFrame && recharge && recharge->IsShow() && recharge->GetTiers().size() == kTiers)
            tiersFrame = now.number;
        if (!tiersFrame || now.number < tiersFrame + kTopUpSettleFrames)
            return;
        if (!dragFrame) {
            EndToEndRun::ScreenPointOf(testkit::LobbyClip(RechargeTierTitle(3) + ".btnanniu"), x, y);
            EndToEndRun::Touch(true, x, y);
            dragFrame = now.number;
            pickedBefore = recharge->GetSelectedTier();
            return;
        }
        const uint64_t at = now.number - dragFrame;
        if (at <= 5) {
            EndToEndRun::TouchMoved(x - 2.0f * float(at), y);
            return;
        }
        if (at == 6) {
            EndToEndRun::Touch(false, x - 10.0f, y);
            return;
        }
        // The release reaches the titles on the next frame; then they may coast and settle.
        if (at < 8 || !recharge->TitleBook().AtRest())
            return;
        if (!settledFrame) {
            settledFrame = now.number;
            pickedAfter = recharge->GetSelectedTier();
            shownAfter = recharge->IsShow();
            mailAfter = MailOpenedFrom(recharge);
            const auto look = [](int entry) {
                const fplayer::character* button = testkit::LobbyClip(RechargeTierTitle(entry) + ".btnanniu");
                return button ? int(button->get_current_frame()) : -1;
            };
            pickedLook = look(2);
            pressedLook = look(3);
        }
        if (!captured)
            captured = now.read(frame);
    }
};

} // namespace topupe2e

TEST(EndToEnd, TheFirstTopUpGiftIsClaimedIntoTheMail)
{
    using namespace topupe2e;
    EndToEndRun run;
    // The portal's replies reach the game on the frame they are due, however loaded the machine is.
    run.SettleFrames(1, kTopUpLastFrame);
    ASSERT_TRUE(run.StartInEnglish());
    GiftRoad road;
    run.EachFrame(1, kTopUpLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&] { return road.mailFrame != 0; });
    ASSERT_EQ(run.RunClient(kTopUpLastFrame), 0);

    ASSERT_NE(road.home.homeFrame, 0u) << "the home screen never showed";
    ASSERT_NE(road.buttonFrame, 0u) << "the first top-up button never showed";
    ASSERT_NE(road.giftFrame, 0u) << "the gift panel never showed its rewards";
    EXPECT_TRUE(road.goodsShown);
    EXPECT_EQ(road.goodsPicture, "gold4.99.png") << "the cash stands in the goods area";
    EXPECT_EQ(road.values, (std::vector<std::string>{"x100", "x2", ""}));
    EXPECT_EQ(road.label, "Claim");
    ASSERT_TRUE(road.captured);
    // The panel below its title (the stage at half size): the home screen's floating figures pass
    // over the title.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 60, 70, 360, 220),
                                                         testkit::ReferencePath("first_top_up_gift.png"),
                                                         "first_top_up_gift", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    ASSERT_NE(road.mailFrame, 0u) << "the claim did not open the mail list";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"get_config.php?", "name=fetch_first_pay_awards"}), "")
        << "the portal never saw the claim";
}

TEST(EndToEnd, TheLadderShowsTheOpenTiersAndClaimsTheReachedOne)
{
    using namespace topupe2e;
    EndToEndRun run;
    // The portal's replies reach the game on the frame they are due, however loaded the machine is.
    run.SettleFrames(1, kTopUpLastFrame);
    ASSERT_TRUE(run.StartInEnglish());
    LadderRoad road;
    run.EachFrame(1, kTopUpLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&] { return road.mailFrame != 0; });
    ASSERT_EQ(run.RunClient(kTopUpLastFrame), 0);

    ASSERT_NE(road.rechargeFrame, 0u) << "the recharge screen never showed";
    ASSERT_NE(road.ladderFrame, 0u) << "the ladder never showed its tiers";
    // The claimed tier is left out.
    EXPECT_EQ(road.tabs, (std::vector<std::string>{"First top-up gift", "Top-up rewards Pearl",
                                                   "Top-up rewards Coral", "-"}));
    EXPECT_EQ(road.title, "First top-up gift");
    EXPECT_EQ(road.claimLabel, "Claim");
    ASSERT_NE(road.pickedFrame, 0u) << "a tap on the reached tier's tab did not select it";
    EXPECT_EQ(road.pickedTitle, "Top-up rewards Pearl");
    ASSERT_NE(road.mailFrame, 0u) << "the claim did not open the mail list";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"get_config.php?", "name=fetch_pay_awards"}), "") << "the tier was not claimed";
    EXPECT_EQ(testkit::LineWith(lines, {"get_config.php?", "name=fetch_first_pay_awards"}), "");
}

TEST(EndToEnd, TheRechargeScreensTiersSayWhatIsLeftAndClaimTheReachedOne)
{
    using namespace topupe2e;
    EndToEndRun run;
    // The portal's replies reach the game on the frame they are due, however loaded the machine is.
    run.SettleFrames(1, kTopUpLastFrame);
    ASSERT_TRUE(run.StartInEnglish());
    RechargeTiersRoad road;
    run.EachFrame(1, kTopUpLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&] { return road.mailFrame != 0; });
    ASSERT_EQ(run.RunClient(kTopUpLastFrame), 0);

    ASSERT_NE(road.tiersFrame, 0u) << "the recharge screen never showed the portal's tiers";
    // The first top-up, the claimed tier, the reached one (offering its claim), the one ahead.
    EXPECT_EQ(road.titles, (std::vector<std::string>{"Claim", "Top-up rewards Shell", "Claim", "Top-up rewards Coral"}));
    EXPECT_EQ(road.firstPicked, 1) << "the pick counts the claimed tiers";
    EXPECT_EQ(road.line, "Claimed");
    ASSERT_NE(road.aheadFrame, 0u) << "a tap on the tier ahead did not pick it";
    EXPECT_NE(road.aheadLine.find("680"), std::string::npos) << road.aheadLine;
    EXPECT_NE(road.aheadLine.find("more to reach Top-up rewards Coral"), std::string::npos) << road.aheadLine;
    EXPECT_EQ(road.smallReward, "x200");
    // The store's medal is previewed as a model under its name.
    EXPECT_NE(road.largeReward.find("Reef medal"), std::string::npos) << road.largeReward;
    EXPECT_TRUE(road.largeModel) << "the medal's preview has no model";
    ASSERT_TRUE(road.captured);
    // The tier panel below the shelf (the stage at half size).
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 6, 196, 468, 122),
                                                         testkit::ReferencePath("recharge_tiers.png"),
                                                         "recharge_tiers", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    ASSERT_NE(road.mailFrame, 0u) << "the claim did not open the mail list";
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"get_config.php?", "name=fetch_pay_awards"}), "") << "the tier was not claimed";
    EXPECT_EQ(testkit::LineWith(lines, {"get_config.php?", "name=fetch_first_pay_awards"}), "");
}

TEST(EndToEnd, ADragAlongTheRechargeScreensTierTitlesClaimsNothing)
{
    using namespace topupe2e;
    EndToEndRun run;
    // The portal's replies reach the game on the frame they are due, however loaded the machine is.
    run.SettleFrames(1, kTopUpLastFrame);
    ASSERT_TRUE(run.StartInEnglish("tiers", "portal.topup_tiers_ahead = 4\n"));
    TierDragRoad road;
    run.EachFrame(1, kTopUpLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&] { return road.captured; });
    ASSERT_EQ(run.RunClient(kTopUpLastFrame), 0);

    ASSERT_NE(road.tiersFrame, 0u) << "the recharge screen never showed the portal's eight tiers";
    ASSERT_NE(road.settledFrame, 0u) << "the drag never ended, or the titles never came to rest";
    EXPECT_EQ(road.pickedBefore, 1) << "the pick counts the claimed tiers";
    EXPECT_EQ(road.pickedAfter, 1) << "the drag picked a tier";
    EXPECT_TRUE(road.shownAfter) << "the drag left the recharge screen";
    EXPECT_FALSE(road.mailAfter) << "the drag claimed the reached tier into the mail";
    EXPECT_EQ(road.pickedLook, 5) << "the picked claimed tier is lit";
    EXPECT_EQ(road.pressedLook, 2) << "the reached tier the drag began on is not lit";
    EXPECT_EQ(testkit::LineWith(run.ServerLines(), {"get_config.php?", "name=fetch_pay_awards"}), "")
        << "the drag claimed the reached tier";
    ASSERT_TRUE(road.captured);
    // The picked tier's line and rewards after the drag (the stage at half size); the titles above
    // rest wherever the finger's speed took them.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(road.frame, 6, 219, 436, 99),
                                                         testkit::ReferencePath("recharge_tiers_dragged.png"),
                                                         "recharge_tiers_dragged", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
