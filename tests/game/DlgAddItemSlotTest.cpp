// The tower modes' item-slot choice on a match movie of its clips: the HUD's first show offers
// it, the count-down's seconds, a choice that closes at once or waits for the 8 s by mode, the
// paid option's money check and packet, an observer's disabled options, and the mode's reward.
#include "Game/menu/DlgAddItemSlot.h"

#include "Game/data/ShopRows.h"
#include "Game/data/WorldRows.h"
#include "Game/menu/DlgHUD.h"
#include "support/InMatchDialogFixture.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/os/Timer.h"
#include "support/ClipTreeMovie.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace add_slot_test {

const std::string kPanel = "modechoose";

std::string SlotMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("dlgHud", 0, 0, 960, 80).Box("HUD_PAIMING", 100, 100, 860, 540);
    const std::string p = kPanel;
    m.Box(p, 100, 80, 860, 560).Text(p + ".txtguildintroduce", 300, 100);
    for (const char* option : {"btnchoose01", "btnchoose02"})
        m.Box(p + "." + option, 200, 200, 400, 400, 4).Text(p + "." + option + ".text", 220, 220).Text(p + "." + option + ".text01", 220, 260);
    m.Box(p + ".btnchoose01.bg01", 200, 200, 220, 220);
    m.Box(p + ".btnset", 800, 90, 850, 140, 2).Text(p + ".textcount", 400, 500).Text(p + ".textreward", 500, 300);
    m.Box(p + ".displaycallback_model", 500, 200, 700, 300);
    return m.Bytes();
}

class DlgAddItemSlotTest : public testkit::InMatchDialogFixture {
protected:
    void SetUp() override
    {
        InMatchDialogFixture::SetUp();
        StartMatch(SlotMovie());
        panel = dynamic_cast<DlgAddItemSlot*>(igm->GetDlg(IGM::DLG_ADD_ITEM_SLOT));
        ASSERT_NE(nullptr, panel);
        hud = dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD));
        ASSERT_NE(nullptr, hud);
        Ground().SetGamePauseState(true, false);
        _add_slot_cost_num = 30;
        s_now = 100000;
        DlgAddItemSlot::s_clock = [] { return s_now; };
    }
    void TearDown() override
    {
        DlgAddItemSlot::s_clock = &eng::os::Timer::getRealTime;
        DatabaseMgr::GetTable<Achievement>(false, true);
        InMatchDialogFixture::TearDown();
    }
    std::string Own(const std::string& path) { return Text(kPanel + "." + path); }
    bool Click(const char* button) { return panel->onClicked(nullptr, Clip(kPanel + "." + button), 0, RoradeVO::Cursor()); }
    // Opens the panel in the mode, its count-down already elapsed by ms.
    void Open(int mode, uint32_t elapsedMs = 0)
    {
        game->SetGameModeID(mode);
        panel->Show(true);
        s_now += elapsedMs;
    }
    void Elapse(uint32_t ms)
    {
        s_now += ms;
        panel->Update(16);
    }
    static void SuccessRow(uint32_t id, uint32_t type, uint32_t value, uint32_t amount)
    {
        Achievement row;
        row.id = id;
        row.c50_59[0] = type;
        row.c50_59[3] = value;
        row.c50_59[6] = amount;
        DatabaseMgr::GetTable<Achievement>(false)->AddEntry(&row);
    }

    testkit::UiStrings strings{2100, {{1019, "%d s"}, {922, "%d slots"}, {924, "for %d"}}};
    DlgAddItemSlot* panel = nullptr;
    DlgHUD* hud = nullptr;
    static inline uint32_t s_now = 0;
};

// The HUD's first show in a tower mode offers the choice to a player, never to an observer.
TEST_F(DlgAddItemSlotTest, TheHudsFirstShowInATowerModeOffersTheChoice)
{
    const struct {
        int mode;
        bool observer;
        bool offered;
    } rows[] = {{19, false, true}, {20, true, false}, {7, false, false}};
    for (const auto& r : rows) {
        game->SetGameModeID(r.mode);
        session->m_client.GetCurUser().m_state = r.observer ? UserInfo_V2::STATE_OBSERVER : 0;
        panel->Show(false);
        hud->m_shownOnce = false;
        hud->Show(true);
        EXPECT_EQ(r.offered, panel->IsShow()) << r.mode;
        panel->Show(false);
        hud->Show(true);
        EXPECT_FALSE(panel->IsShow()) << "only the first show offers it";
    }
}

// The seconds left round up (across the clock's wrap); once chosen outside the closing modes the
// panel waits, saying so, and at 8 s closes, resumes the match and tells the HUD. In a closing
// mode a choice closes it at once.
TEST_F(DlgAddItemSlotTest, TheChoiceClosesAtOnceOrWaitsForTheCountDownByMode)
{
    s_now = 0xFFFFFFFFu - 1000;
    Open(20, 3500);
    panel->Update(16);
    EXPECT_EQ("5 s", Own("textcount"));
    Elapse(4499);
    EXPECT_EQ("1 s", Own("textcount"));
    EXPECT_EQ("1 slots", Own("btnchoose01.text"));
    EXPECT_EQ("for 30", Own("btnchoose02.text01"));

    hud->SetHasAddItemSlot(false);
    EXPECT_TRUE(Click("btnchoose01"));
    EXPECT_EQ(DlgAddItemSlot::kButtonDisabled, Frame(kPanel + ".btnchoose02"));
    panel->Update(16);
    EXPECT_TRUE(panel->IsShow()) << "mode 20 waits for the 8 s";
    EXPECT_EQ("ui1114", Own("textcount"));
    EXPECT_TRUE(SentBodies(2419).empty());
    Elapse(1);
    EXPECT_FALSE(panel->IsShow());
    ASSERT_EQ(1u, SentBodies(2419).size());
    EXPECT_EQ(std::string(4, '\0'), SentBodies(2419)[0]);
    EXPECT_TRUE(hud->m_hasAddItemSlot);
    EXPECT_TRUE(SentBodies(138).empty()) << "the free option buys nothing";

    sent.clear();
    Open(9);
    EXPECT_TRUE(Click("btnchoose01"));
    panel->Update(16);
    EXPECT_FALSE(panel->IsShow());
    EXPECT_EQ(1u, SentBodies(2419).size());
}

// The paid option tests the balance of its currency: too little leaves the choice open (the
// count-down still ends it); enough sends 138 with the coin flag, the price and the mode.
TEST_F(DlgAddItemSlotTest, ThePaidOptionChecksTheBalanceAndBuys)
{
    for (bool coins : {false, true}) {
        _b_add_slot_use_coin = coins;
        coins ? Wallet(1000, 29) : Wallet(29, 1000);
        sent.clear();
        Open(20);
        EXPECT_TRUE(Click("btnchoose02"));
        EXPECT_FALSE(panel->IsChosen());
        EXPECT_TRUE(SentBodies(138).empty());
        Elapse(DlgAddItemSlot::kChoiceMs);
        EXPECT_FALSE(panel->IsShow()) << "the count-down ends an open choice";
        EXPECT_EQ(1u, SentBodies(2419).size());

        coins ? Wallet(0, 30) : Wallet(30, 0);
        Open(20);
        EXPECT_TRUE(Click("btnchoose02"));
        ASSERT_EQ(1u, SentBodies(138).size());
        int32_t cost = 0, mode = 0;
        std::memcpy(&cost, SentBodies(138)[0].data() + 1, 4);
        std::memcpy(&mode, SentBodies(138)[0].data() + 5, 4);
        EXPECT_EQ(char(coins), SentBodies(138)[0][0]);
        EXPECT_EQ(30, cost);
        EXPECT_EQ(20, mode);
        panel->Show(false);
    }
}

// An observer's options are disabled and take no click; the panel closes when play resumes.
TEST_F(DlgAddItemSlotTest, AnObserverCannotChooseAndLeavesWithTheResume)
{
    Observe();
    Wallet(1000, 1000);
    Open(20);
    EXPECT_EQ(DlgAddItemSlot::kButtonDisabled, Frame(kPanel + ".btnchoose01"));
    EXPECT_FALSE(Click("btnchoose02"));
    EXPECT_FALSE(Click("btnchoose01"));
    EXPECT_TRUE(sent.empty());
    panel->Update(16);
    EXPECT_EQ("ui1114", Own("textcount"));
    EXPECT_TRUE(panel->IsShow());
    Ground().SetGamePauseState(false, false);
    panel->Update(16);
    EXPECT_FALSE(panel->IsShow());
    EXPECT_TRUE(sent.empty()) << "an observer asks nothing of the server";
}

// The mode's success reward: money shows at once; an item's store is asked for when missing and
// named once it arrives.
TEST_F(DlgAddItemSlotTest, TheModesSuccessRewardIsShownAndAMissingStoreAskedFor)
{
    SuccessRow(643, 2, 4, 12);
    Open(20);
    EXPECT_EQ(0u, Own("textreward").rfind("ui1018", 0));
    EXPECT_NE(std::string::npos, Own("textreward").find("12"));
    EXPECT_EQ(-1, panel->GetRewardStoreId());

    SuccessRow(642, 1, 77, 1);
    Open(19);
    EXPECT_EQ(77, panel->GetRewardStoreId());
    EXPECT_EQ(1u, SentBodies(127).size());
    EXPECT_EQ("", Own("textreward"));
    panel->Update(16);
    EXPECT_EQ("", Own("textreward")) << "the store has not come yet";
    session->AddNewStoreInMap(77, Store());
    panel->Update(16);
    EXPECT_EQ("ui1018", Own("textreward"));
}

} // namespace add_slot_test
