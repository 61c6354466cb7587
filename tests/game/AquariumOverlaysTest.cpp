// The small overlays over the fish tank through a lobby movie of their clips: the feeding bar
// opened from the home screen and its way back, the local aquarium box's texts by status, and the
// fish dance curtain's flag and touches.
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFeedFish.h"
#include "Game/menu/DlgFishDance.h"
#include "Game/menu/DlgLocalAquarium.h"

#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace aquarium_overlays_test {

// The lobby slots of the overlays.
constexpr unsigned kLocalAquariumSlot = 32;
constexpr unsigned kFishDanceSlot = 64;

std::string OverlaysLobbyMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640).Box("moduleaquarium.btnfood", 20, 540, 100, 620, 3);
    m.Box("moduleaquarium.bgfunctiongroup", 864, 200, 944, 620);
    m.Box("modegrow", 0, 0, 960, 640).Box("modegrow.bgharvest", 300, 200, 660, 440);
    for (const char* button : {"btnfood", "btnharvest", "btnPageBack"})
        m.Box(std::string("modegrow.") + button, 20, 20, 100, 100, 3);
    m.Box("moudlelocalaquarium", 0, 0, 960, 640).Box("moudlelocalaquarium.tip", 300, 500, 660, 600);
    m.Text("moudlelocalaquarium.tip.txtTipBox", 310, 520);
    m.Box("moudlelocalaquarium.retry", 400, 300, 560, 360).Box("moudlelocalaquarium.login", 400, 380, 560, 440);
    m.Box("modecurtain", 0, 0, 960, 640).Box("modecurtain.anim", 0, 0, 960, 640, 4);
    m.Box("modecurtain.btn", 20, 20, 100, 100);
    m.Box("Dlglogin", 0, 0, 960, 640);
    return m.Bytes();
}

class AquariumOverlaysTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        g_bChooseAquarium = true;
        SetUpLobby(OverlaysLobbyMovie());
        home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        feed = dynamic_cast<DlgFeedFish*>(lgm->GetDlg(DlgAquarium::kFeedSlot));
        local = dynamic_cast<DlgLocalAquarium*>(lgm->GetDlg(kLocalAquariumSlot));
        dance = dynamic_cast<DlgFishDance*>(lgm->GetDlg(kFishDanceSlot));
        ASSERT_TRUE(home && feed && local && dance);
    }
    void TearDown() override
    {
        g_bChooseAquarium = false;
        g_bShowFishDance = false;
        LobbyScreenFixture::TearDown();
    }
    int Frame(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip ? clip->get_current_frame() : -1;
    }

    testkit::UiStrings strings{250, {{188, "Loading"}, {196, "Offline"}, {197, "Expired"}, {201, "Refused"}}};
    DlgAquarium* home = nullptr;
    DlgFeedFish* feed = nullptr;
    DlgLocalAquarium* local = nullptr;
    DlgFishDance* dance = nullptr;
    RoradeVO::Cursor cursor;
};

// The home screen's food button hides its buttons and opens the bar; the bar's buttons take the
// pressed look and back, only its back button acts: the home screen's buttons come back and the
// bar hides.
TEST_F(AquariumOverlaysTest, TheFeedingBarCoversTheHomeButtonsUntilItsBackButton)
{
    EXPECT_FALSE(feed->IsShow());
    EXPECT_FALSE(Visible("modegrow.bgharvest"));
    home->Show(true);
    ASSERT_TRUE(Visible("moduleaquarium.bgfunctiongroup"));
    ASSERT_TRUE(home->onClicked(nullptr, Clip("moduleaquarium.btnfood"), 0, cursor));
    EXPECT_TRUE(feed->IsShow());
    EXPECT_FALSE(Visible("moduleaquarium.bgfunctiongroup"));

    for (const char* button : {"modegrow.btnfood", "modegrow.btnharvest", "modegrow.btnPageBack"}) {
        SCOPED_TRACE(button);
        EXPECT_TRUE(feed->onPressed(nullptr, Clip(button), 0, cursor));
        EXPECT_EQ(1, Frame(button));
        EXPECT_TRUE(feed->onButtonReleasedOutside(nullptr, Clip(button), 0, cursor));
        EXPECT_EQ(0, Frame(button));
    }
    EXPECT_FALSE(feed->onPressed(nullptr, Clip("modegrow.bgharvest"), 0, cursor));
    EXPECT_TRUE(feed->onReleased(nullptr, Clip("modegrow.bgharvest"), 0, cursor));
    EXPECT_FALSE(feed->onClicked(nullptr, Clip("modegrow.btnfood"), 0, cursor));
    EXPECT_FALSE(feed->onClicked(nullptr, Clip("modegrow.btnharvest"), 0, cursor));
    EXPECT_TRUE(feed->IsShow());

    EXPECT_TRUE(feed->onClicked(nullptr, Clip("modegrow.btnPageBack"), 0, cursor));
    EXPECT_FALSE(feed->IsShow());
    EXPECT_TRUE(Visible("moduleaquarium.bgfunctiongroup"));
    EXPECT_TRUE(feed->BackToLastDlg());
}

// The box starts hidden with its quiet text; a status writes its text once (the login screen
// hides for the three refusals), quiet statuses hide the tip, others and out-of-range ones leave
// everything as it was.
TEST_F(AquariumOverlaysTest, TheLocalAquariumBoxWritesEachStatusTextOnce)
{
    EXPECT_FALSE(local->IsShow());
    EXPECT_FALSE(Visible("moudlelocalaquarium.retry"));
    EXPECT_FALSE(Visible("moudlelocalaquarium.login"));
    EXPECT_FALSE(Visible("moudlelocalaquarium.tip"));
    EXPECT_EQ("Loading", Text("moudlelocalaquarium.tip.txtTipBox"));
    EXPECT_EQ(-1, local->m_shownStatus);

    struct Case {
        int status;
        const char* text;  // after the text was "-"
        bool tipShown;
        bool loginShown;
    };
    const Case cases[] = {
        {0, "Loading", false, true},  {19, "Loading", false, true}, {13, "Offline", true, false},
        {16, "Refused", true, false}, {17, "Expired", true, false}, {5, "-", true, true},
        {20, "-", true, true},        {-1, "-", true, true},
    };
    DlgBase* login = lgm->GetDlg(LGM::DLG_LOGIN);
    ASSERT_NE(nullptr, login);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        RoradeVO::SetText(Clip("moudlelocalaquarium.tip.txtTipBox"), "-", false);
        Clip("moudlelocalaquarium.tip")->m_visible = true;
        login->ShowNotEffect(true);
        local->m_shownStatus = -2;
        local->m_status = c.status;
        local->Show(true);
        EXPECT_EQ(c.text, Text("moudlelocalaquarium.tip.txtTipBox"));
        EXPECT_EQ(c.tipShown, Visible("moudlelocalaquarium.tip"));
        EXPECT_EQ(c.loginShown, login->IsShow());
    }
    // The status shown last is not written again.
    RoradeVO::SetText(Clip("moudlelocalaquarium.tip.txtTipBox"), "-", false);
    local->m_status = 13;
    local->m_shownStatus = 13;
    local->_InitText();
    EXPECT_EQ("-", Text("moudlelocalaquarium.tip.txtTipBox"));
    EXPECT_FALSE(local->BackToLastDlg());
}

// Hiding the curtain clears the dance flag; a drag is always taken, other touches not while a
// server wait shows.
TEST_F(AquariumOverlaysTest, TheFishDanceCurtainClearsItsFlagAndTakesEveryDrag)
{
    EXPECT_FALSE(dance->IsShow());
    EXPECT_EQ(0, Frame("modecurtain.anim"));
    g_bShowFishDance = true;
    dance->ShowNotEffect(true);
    EXPECT_TRUE(g_bShowFishDance);
    dance->Show(false);
    EXPECT_FALSE(g_bShowFishDance);

    UIWaitMgr::instance()->StartWait(117, 30000, "", nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(dance->onDragged(nullptr, Clip("modecurtain.btn"), 0, cursor));
    EXPECT_FALSE(dance->onClicked(nullptr, Clip("modecurtain.btn"), 0, cursor));
}

} // namespace aquarium_overlays_test
