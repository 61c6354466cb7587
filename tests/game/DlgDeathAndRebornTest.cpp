// The death-and-rebirth overlay on a match movie of its clips: the seconds and the progress of
// the count-down, the fake death's clips, a count-down started while paused, the rebirth
// button's frame by limits, the paid rebirth's money check and packet, and the tips.
#include "Game/menu/DlgDeathAndReborn.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/DlgHUD.h"
#include "support/InMatchDialogFixture.h"
#include "support/ClipTreeMovie.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace reborn_test {

const std::string kPanel = "moduleCountdown";
constexpr int kProgressFrames = 11;

std::string RebornMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("dlgHud", 0, 0, 960, 80).Box("dlgHud.btnswitching", 900, 560, 950, 620);
    const std::string p = kPanel;
    m.Box(p, 200, 100, 760, 540).Box(p + ".bg", 200, 100, 760, 540);
    m.Text(p + ".txtcountdown", 440, 200).Text(p + ".text", 400, 150);
    m.Box(p + ".btnEmpty", 420, 440, 540, 500, 3).Box(p + ".btn", 0, 0, 10, 10);
    m.Box(p + ".animlife", 300, 260, 660, 280, kProgressFrames).Box(p + ".animdead", 300, 290, 660, 310, kProgressFrames);
    m.Box(p + ".displaycallback_fish", 240, 300, 340, 400).Box(p + ".displayCallbackvip", 240, 410, 280, 430);
    for (const char* tip : {"txttip01", "txttip02", "txttip03", "txttip"})
        m.Text(p + "." + tip, 400, 330);
    return m.Bytes();
}

std::string Le32(int32_t v)
{
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &v, 4);
    return bytes;
}

class DlgDeathAndRebornTest : public testkit::InMatchDialogFixture {
protected:
    void SetUp() override
    {
        InMatchDialogFixture::SetUp();
        StartMatch(RebornMovie());
        panel = dynamic_cast<DlgDeathAndReborn*>(igm->GetDlg(IGM::DLG_DEATH_AND_REBORN));
        ASSERT_NE(nullptr, panel);
        hud = dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD));
        ASSERT_NE(nullptr, hud);
        Ground();
    }
    std::string Own(const std::string& path) { return Text(kPanel + "." + path); }
    bool Shows(const std::string& path) { return Visible(kPanel + "." + path); }
    int FrameOf(const std::string& path) { return Frame(kPanel + "." + path); }
    bool Click() { return panel->onClicked(nullptr, Clip(kPanel + ".btnEmpty"), 0, RoradeVO::Cursor()); }

    testkit::UiStrings strings{2100, {{290, "pay %s"}, {2037, "%d left"}, {292, "free %d"}, {1409, "free %d up to %d"}}};
    DlgDeathAndReborn* panel = nullptr;
    DlgHUD* hud = nullptr;
};

// 10 s count down in whole seconds rounded up; the progress clip follows and is on its last
// frame when the count-down ends, which hides the overlay and gives the HUD its buttons back.
TEST_F(DlgDeathAndRebornTest, TheCountDownShowsWholeSecondsRoundedUpAndEndsOnTheLastProgressFrame)
{
    Clip("dlgHud.btnswitching")->m_visible = true;
    hud->SetSpeedUpAndAutoUseItemBtnVisible(false);
    panel->StartCountDown(10000);
    EXPECT_TRUE(panel->IsShow());
    EXPECT_EQ("10", Own("txtcountdown"));
    EXPECT_EQ("ui139", Own("text"));
    EXPECT_TRUE(Shows("animdead"));
    EXPECT_FALSE(Shows("animlife"));
    const struct {
        int dt;
        const char* text;
        int frame;
    } steps[] = {{1, "10", 0}, {999, "9", 1}, {4000, "5", 5}, {4999, "1", 10}};
    for (const auto& s : steps) {
        panel->Update(s.dt);
        EXPECT_EQ(s.text, Own("txtcountdown")) << panel->GetRemaining();
        EXPECT_EQ(s.frame, FrameOf("animdead")) << panel->GetRemaining();
        EXPECT_TRUE(panel->IsShow());
    }
    panel->Update(1);
    EXPECT_FALSE(panel->IsShow());
    EXPECT_EQ("0", Own("txtcountdown"));
    EXPECT_EQ(kProgressFrames - 1, FrameOf("animdead"));
    EXPECT_EQ(-1, panel->GetRemaining());
    EXPECT_TRUE(hud->m_actionButtonsAllowed);
    EXPECT_FALSE(Visible("dlgHud.btnswitching"));
}

// A fake death counts on the life clip with its own texts; a count-down of 0 shows the overlay
// without counting; once the match is over nothing shows, and an over match ends a running one.
TEST_F(DlgDeathAndRebornTest, AFakeDeathAZeroCountDownAndTheMatchEnd)
{
    _fake_death_time = 3000;
    panel->StartCountDown(3000);
    EXPECT_EQ("ui289", Own("text"));
    EXPECT_EQ("ui1406", Own("txttip01"));
    EXPECT_TRUE(Shows("animlife"));
    EXPECT_FALSE(Shows("animdead"));
    panel->Update(1500);
    EXPECT_EQ(kProgressFrames / 2, FrameOf("animlife"));

    panel->StartCountDown(0);
    EXPECT_TRUE(panel->IsShow());
    EXPECT_FALSE(panel->IsCounting());
    EXPECT_EQ("", Own("txtcountdown"));
    EXPECT_FALSE(Shows("animlife"));
    panel->Update(5000);
    EXPECT_TRUE(panel->IsShow()) << "the server ends a count-down of 0";

    Ground().SetGameOver(true, false, 0, false);
    panel->Update(16);
    EXPECT_FALSE(panel->IsShow());
    panel->StartCountDown(4000);
    EXPECT_FALSE(panel->IsShow());
}

// Started while the match is paused, the count-down waits and starts again in full on resume.
TEST_F(DlgDeathAndRebornTest, ACountDownStartedWhilePausedRestartsInFullOnResume)
{
    Ground().SetGamePauseState(true, false);
    panel->StartCountDown(5000);
    EXPECT_TRUE(panel->IsRestartPending());
    EXPECT_FALSE(Shows("bg"));
    for (int i = 0; i < 3; ++i)
        panel->Update(1000);
    EXPECT_EQ(5000, panel->GetRemaining());
    Ground().SetGamePauseState(false, false);
    panel->Update(100);
    EXPECT_FALSE(panel->IsRestartPending());
    EXPECT_EQ(4900, panel->GetRemaining());
    EXPECT_EQ("5", Own("txtcountdown"));
    EXPECT_TRUE(Shows("bg"));
}

// The rebirth button: disabled for an observer and once a limited match's rebirths are used
// (the VIP limit for a VIP); a disabled button takes a click and sends nothing.
TEST_F(DlgDeathAndRebornTest, TheRebirthButtonIsDisabledByTheLimitsAndForAnObserver)
{
    _b_can_reborn_with_money = true;
    _i_normal_reborn_times = 2;
    _i_vip_reborn_times = 3;
    Wallet(1000, 1000);
    const struct {
        bool limited;
        int used;
        int vip;
        bool observer;
        int frame;
    } rows[] = {{false, 5, -1, false, 0}, {true, 1, -1, false, 0}, {true, 2, -1, false, 2},
                {true, 2, 1, false, 0},   {true, 3, 1, false, 2},  {false, 0, -1, true, 2}};
    for (const auto& r : rows) {
        _b_enable_limit_reborn_times = r.limited;
        hero->m_rebirthsUsed = r.used;
        self->m_vipLevel = r.vip;
        session->m_client.GetCurUser().m_state = r.observer ? UserInfo_V2::STATE_OBSERVER : 0;
        panel->StartCountDown(4000);
        EXPECT_EQ(r.frame, FrameOf("btnEmpty")) << r.limited << r.used << r.vip << r.observer;
        if (r.frame == DlgDeathAndReborn::kButtonDisabled) {
            sent.clear();
            EXPECT_TRUE(Click());
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(panel->IsShow());
        }
        panel->Show(false);
    }
}

// A paid rebirth is tested against the balance of its currency; with enough the hero asks for
// it (106: coin flag, price, mode) and the overlay closes. Without paid rebirth clicks pass.
TEST_F(DlgDeathAndRebornTest, APaidRebirthChecksTheBalanceAndAsksTheServer)
{
    game->SetGameModeID(19);
    _reborn_cost_num = 50;
    EXPECT_FALSE(Click()) << "no paid rebirth in this match";
    _b_can_reborn_with_money = true;
    for (bool coins : {false, true}) {
        _b_reborn_use_coin = coins;
        coins ? Wallet(1000, 49) : Wallet(49, 1000);
        sent.clear();
        panel->StartCountDown(8000);
        EXPECT_TRUE(Click());
        EXPECT_TRUE(SentBodies(106).empty()) << coins;
        EXPECT_TRUE(panel->IsShow());
        coins ? Wallet(0, 50) : Wallet(50, 0);
        EXPECT_TRUE(Click());
        ASSERT_EQ(1u, SentBodies(106).size()) << coins;
        EXPECT_EQ(std::string(1, char(coins)) + Le32(50) + Le32(19), SentBodies(106)[0]);
        EXPECT_FALSE(panel->IsShow());
    }
}

// The tips: no paid rebirth says so; a limited match shows the rebirths left beside the price,
// an unlimited one the price alone, and a free rebirth its count.
TEST_F(DlgDeathAndRebornTest, TheTipsFollowTheMatchsRebirthRules)
{
    _reborn_cost_num = 50;
    _i_normal_reborn_times = 3;
    hero->m_rebirthsUsed = 1;
    const int savedGrade = g_gameroomDifficultGrade;
    g_gameroomDifficultGrade = 5;
    const struct {
        bool paid;
        bool limited;
        int free;
        int level;
        const char* tip02;
        const char* tip03;
        bool priced;
    } rows[] = {{false, false, 0, 10, "ui294", "", false},
                {true, true, 0, 10, "", "2 left", true},
                {true, false, 0, 10, nullptr, "", true},
                {true, false, 2, 10, "free 2", "", false},
                {true, false, 2, 3, "free 2 up to 5", "", false}};
    for (const auto& r : rows) {
        _b_can_reborn_with_money = r.paid;
        _b_enable_limit_reborn_times = r.limited;
        self->m_freeRebirths = r.free;
        self->m_level = r.level;
        panel->StartCountDown(4000);
        if (r.tip02) {
            EXPECT_EQ(r.tip02, Own("txttip02")) << r.paid << r.limited << r.free << r.level;
        }
        EXPECT_EQ(r.tip03, Own("txttip03"));
        const std::string price = r.limited ? Own("txttip") : Own("txttip02");
        EXPECT_EQ(r.priced, price.rfind("pay ", 0) == 0 && price.find("50") != std::string::npos) << price;
    }
    g_gameroomDifficultGrade = savedGrade;
}

} // namespace reborn_test
