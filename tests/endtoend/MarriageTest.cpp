// The marriage panel in the real client: the home screen's feature menu opens the friends'
// submenu, whose marriage entry opens the friend screen's marriage page. A proposal waits: its
// button opens the proposal list, "accept" opens the ring shop, the ring the player owns opens the
// accept form, whose confirmation answers the proposal with that ring; the wedding record turns the
// panel to the married page.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/menu/Marry/DlgMarry.h"
#include "Game/menu/Marry/DlgMarrySelRing.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace marriagee2e {

// One callback, run on each frame, looks at what is on the screen and makes the tap that leads on.
// It asks about the wedding first, then goes through the stages in order: friend list, proposals,
// ring shop, accept form. The flags listed, shopShown and formShown remember the stages that have
// passed, and captured ends the run. The texts and the picture gathered on the way are checked
// after the client has stopped.
constexpr int kFriendButton = 6;
constexpr int kMarriageEntry = 1;
const std::string kPanel = "CGM.DlgFriendList.bgmarrygroup";

fplayer::character* PanelClip(const std::string& below)
{
    return testkit::OverlayClip((kPanel + "." + below).c_str());
}

// Reads the clip's own flag only; a clip that is not found counts as hidden.
bool Shown(const std::string& below)
{
    const fplayer::character* clip = PanelClip(below);
    return clip && clip->m_visible;
}

} // namespace marriagee2e

TEST(EndToEnd, AcceptingAProposalWithAnOwnedRingShowsTheMarriedPage)
{
    using namespace marriagee2e;
    EndToEndRun run;
    // Later checks rest on these values: proposer 20002 is the friend named Coral, so that name is
    // expected in the list and in the form's title, and 731 stands both among the rings and in the
    // account's items, so the shop must offer "Take".
    ASSERT_TRUE(run.StartInEnglish(
        "marriage", "marriage.proposal_id = 41\nmarriage.proposer = 20002\nmarriage.ring = 0\n"
                    "marriage.rings = 731:10:1221\nmarriage.levels = 0:5201,50:5202,200:5203\nmarriage.flirts_per_day = 3\n"
                    "social.friends = 20002:Coral:30\naccount.items = 316:2,462:1,731:1\n"
                    "store.goods = 2:1101:316:1:20:0,2:1102:462:3:5:1,3:1103:316:10:150:1,9:262:2:1:0:0:1,"
                    "9:272:722:1:0:0,9:441:441:1:0:0:0:2,9:1221:731:1:30:0\n"));

    constexpr uint64_t kLastFrame = 4000;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::FeatureMenuTap features;
    testkit::QuickLoginHome toHome;
    testkit::ClipTap entry, proposals, accept, ring, confirm;
    uint64_t marriedFrame = 0;
    bool captured = false, listed = false, shopShown = false, formShown = false;
    std::string proposer, formTitle, level, ringLabel;
    std::vector<std::string> marriedTexts;
    testkit::RgbaImage marriedImage;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (captured || !toHome.Login(now.number))
            return;
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
        auto* submenu = dynamic_cast<DlgSubmenu*>(lgm->GetDlg(DlgAquarium::kSubmenuSlot));
        auto* list = testkit::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST);
        DlgMarry* marry = list ? list->GetMarry() : nullptr;
        CMarriageMgr* marriage = CMarriageMgr::s_instance.get();
        // AtHome is asked last, on frames where the dialogs and the marriage manager are all
        // there, and the road relies on it staying true once the friend list is open.
        if (!menu || !submenu || !marry || !marriage || !toHome.AtHome(now.number, kSettleFrames))
            return;
        UIWaitMgr* waits = UIWaitMgr::s_instance.get();
        // Tested before the panels, so that no earlier step taps again once the wedding is known.
        // With the wedding seen at frame 1000, the page is read from frame 1030 on.
        if (marriage->IsMarried()) {
            if (!marriedFrame)
                marriedFrame = now.number;
            if (now.number < marriedFrame + kSettleFrames)
                return;
            level = testkit::OverlayFieldText((kPanel + ".bgmarry.bgline.text01").c_str());
            for (const char* field : {".bgmarry.txtnumber03", ".bgmarry.txtskills", ".bgmarry.bgskillsgroup.bgskills01.txtnumber",
                                      ".bgmarry.bgskillsgroup.bgskills01.txtnumber01", ".bgmarry.bgskillsgroup.bgskills04.txtnumber"})
                marriedTexts.push_back(testkit::OverlayFieldText((kPanel + field).c_str()));
            captured = now.read(marriedImage);
            return;
        }
        if (!list->IsShow()) {
            // Opening the list takes two menus. The return keeps the feature menu from being
            // stepped while its submenu is open, and the entry is not tapped during a server wait.
            if (submenu->IsShow()) {
                if (!(waits && waits->IsWaiting()))
                    entry.Step(now.number, submenu->GetSlot(kMarriageEntry).btn);
                return;
            }
            features.Step(now.number, *menu, kFriendButton);
            return;
        }
        // The proposals' button, once the proposal has come.
        if (!Shown("bgplayergroup")) {
            if (marriage->GetBeProposedNumber() > 0 && Shown("bgmarry01"))
                proposals.Step(now.number, PanelClip("bgmarry01.btn02"));
            return;
        }
        // The name is kept before "accept" may be tapped; an empty field is read again on the next
        // frame.
        if (!listed) {
            proposer = testkit::OverlayFieldText((kPanel + ".bgplayergroup.group.bg01.txtname").c_str());
            listed = !proposer.empty();
            return;
        }
        DlgMarrySelRing* shop = marry->GetSelRing();
        if (!shopShown) {
            shopShown = shop->IsShow();
            if (!shopShown)
                accept.Step(now.number, PanelClip("bgplayergroup.group.bg01.btnYes"));
            return;
        }
        // The form is looked for before the ring is tapped, so its title is read on the first
        // frame it shows and the ring is left alone from then on. Until then the label is read
        // afresh before each ring step.
        if (!formShown) {
            formShown = Shown("bgmarrywindow03");
            if (formShown) {
                formTitle = testkit::OverlayFieldText((kPanel + ".bgmarrywindow03.txttitle01").c_str());
                return;
            }
            if (Shown("bgringshop.bgring01")) {
                ringLabel = testkit::OverlayFieldText((kPanel + ".bgringshop.bgring01.btnbuy.text").c_str());
                ring.Step(now.number, PanelClip("bgringshop.bgring01.btnbuy"));
            }
            return;
        }
        confirm.Step(now.number, PanelClip("bgmarrywindow03.bgmessage02.btn01"));
    });
    run.StopWhen([&] { return captured; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(toHome.homeFrame, 0u) << "the home screen never showed";
    ASSERT_TRUE(listed) << "the proposal list never showed its proposer (" << features.toggleTaps << " toggle taps)";
    EXPECT_EQ("Coral", proposer);
    ASSERT_TRUE(shopShown) << "accepting opened no ring shop";
    EXPECT_EQ("Take", ringLabel) << "an owned ring is used, not bought";
    ASSERT_TRUE(formShown) << "the ring opened no accept form";
    EXPECT_EQ("Proposal from Coral", formTitle);
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"MARRIAGE_REQUEST_RETURN"}), "");
    ASSERT_NE(marriedFrame, 0u) << "the wedding never came; the server saw:\n"
                                << testing::PrintToString(run.ServerLines());
    ASSERT_TRUE(captured);
    // Both numbers count from the start of the level: with levels at 0, 50 and 200, goodwill 100
    // gives 100 - 50 = 50 out of 200 - 50 = 150.
    EXPECT_EQ("50/150", level) << "the wedding's goodwill of 100 on level 1, from 50 to 200";
    // The server's wedding day, and level 1's skill: speed +2 now, +3 (in green) at level 2; health +20.
    const std::vector<std::string> expectedTexts = {
        "June 13, 2026", "Shared current", "+2", "\x12" "font color='#ff00'\x13+3\x12/font\x13", "+20"};
    // Printing both sides lets one check cover the count, order and content of the five fields.
    // The literal above is split before "font" because f is a hex digit and would otherwise join
    // the \x12 escape.
    EXPECT_EQ(testing::PrintToString(marriedTexts), testing::PrintToString(expectedTexts));
    const std::string mismatch = testkit::matchReference(
        marriedImage, testkit::ReferencePath("marriage_married.png"), "marriage_married", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
