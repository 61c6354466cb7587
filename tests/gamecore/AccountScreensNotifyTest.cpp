// The account handlers tell the screens what changed through their interface alone: with a
// recording implementation and no screen manager the notifications and their arguments arrive,
// and without any implementation the handlers still run and show nothing.
#include "Game/Network/CGameSession.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Game.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/ICommonScreens.h"
#include "Game/ui/Screens.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/SessionScreensFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
namespace test_AccountScreensNotify {

using testkit::BodyWriter;

// Every notification as one line, in order; the queries answer what the test set.
struct Recorder final : IAccountScreens, ICommonScreens {
    void Note(std::string line) { calls.push_back(std::move(line)); }

    void EndWait(int key) override { Note("end wait " + std::to_string(key)); }
    bool ShowMessage(int layout, const std::string& text, int style) override
    {
        Note("message " + std::to_string(layout) + " " + text + " " + std::to_string(style));
        return true;
    }

    void PlayUiSound(int index) override { Note("sound " + std::to_string(index)); }
    void ShowMoneyChange(int kind, int delta, int delayMs) override
    {
        Note("money " + std::to_string(kind) + " " + std::to_string(delta) + " " + std::to_string(delayMs));
    }
    bool ShopShown() override { return shopShown; }
    void ShopPurchaseFinished(int result) override { Note("shop purchase " + std::to_string(result)); }
    void RingPurchaseFinished(int result) override { Note("ring purchase " + std::to_string(result)); }
    void ShopGoodsArrived(int tab, const std::vector<Store>& goods, int total) override
    {
        Note("goods " + std::to_string(tab) + " " + std::to_string(goods.size()) + " " + std::to_string(total));
    }
    void LotteryDrawFailed() override { Note("draw failed"); }
    bool LotteryDrawn(std::vector<Store>& prizes, bool luck) override
    {
        Note("drawn " + std::to_string(prizes.size()) + (luck ? " luck" : ""));
        return luckWait;
    }
    bool StrengthenShown() override { return strengthenShown; }
    void StrengthenWindowChanged(bool notice, bool ok) override
    {
        Note(std::string("strengthen window ") + (notice ? "1" : "0") + (ok ? "1" : "0"));
    }
    void BreedTreeCleared() override { Note("breed cleared"); }
    void BreedTreeArrived(ui::BreedStates&& states, ui::BreedAccelerators&& accelerators) override
    {
        std::string line = "breed";
        for (const auto& [id, values] : states)
            line += " " + std::to_string(id) + ":" + std::to_string(values[0]) + "," + std::to_string(values[3]);
        for (const auto& pairs : accelerators)
            line += " acc" + std::to_string(pairs.size());
        Note(line);
    }

    std::vector<std::string> calls;
    bool shopShown = false;
    bool luckWait = false;
    bool strengthenShown = false;
};

class AccountScreensNotifyTest : public testkit::SessionScreensTest {
protected:
    void SetUp() override
    {
        ui::ScreenSet set;
        set.common = &screens;
        set.account = &screens;
        ui::RegisterScreens(set);
        SessionScreensTest::SetUp();
    }
    std::vector<std::string> Take() { return std::exchange(screens.calls, {}); }

    static std::string BreedTree()
    {
        return BodyWriter()
            .u32(2)
            .u32(7).i32(1).i32(2).i32(3).i32(4)
            .u32(9).i32(-1).i32(0).i32(0).i32(8)
            .u32(1)
            .u32(2).u32(5).u32(6).u32(7).u32(8)
            .str();
    }

    testkit::UiStrings strings{2000};
    Recorder screens;
};

// A purchase's answer: its sound, then the shop when it is shown, else the notice of a refusal
// and the marriage panel's ring.
TEST_F(AccountScreensNotifyTest, APurchaseAnswerReachesTheShopOrTheRing)
{
    const struct {
        int32_t result;
        bool shopShown;
        std::vector<std::string> calls;
    } rows[] = {
        {0x6000, true, {"end wait 89", "sound 44", "shop purchase 24576"}},
        {0x6001, true, {"end wait 89", "sound 45", "shop purchase 24577"}},
        {0x6000, false, {"end wait 89", "sound 44", "ring purchase 24576"}},
        {0x6001, false, {"end wait 89", "sound 45", "message 10 ui242 1", "ring purchase 24577"}},
        {0x7777, false, {"end wait 89", "sound 45", "message 10 ui881 1", "ring purchase 30583"}},
    };
    for (const auto& row : rows) {
        screens.shopShown = row.shopShown;
        Receive(89, BodyWriter().i32(row.result).str());
        EXPECT_EQ(row.calls, Take()) << row.result << " " << row.shopShown;
    }
}

TEST_F(AccountScreensNotifyTest, AGoodsPageReachesTheShopWithItsTabAndTotal)
{
    Receive(85, BodyWriter().i32(0).i32(3).i32(12).i32(0).str());
    EXPECT_EQ((std::vector<std::string>{"end wait 84", "end wait 85", "goods 3 0 12"}), Take());
    EXPECT_TRUE(game->m_bShopTab3HasGoods);
}

// A failed draw tells the lottery; a card draw's wait stays open only while the shown lottery
// keeps it for its luck animation.
TEST_F(AccountScreensNotifyTest, ADrawEndsItsWaitUnlessTheLotteryKeepsIt)
{
    Receive(115, BodyWriter().u8(0).u32(0).str());
    EXPECT_EQ((std::vector<std::string>{"end wait 115", "draw failed"}), Take());
    const struct {
        uint32_t more;
        bool luckWait;
        std::vector<std::string> calls;
    } rows[] = {
        {1, true, {"drawn 0 luck"}},
        {1, false, {"drawn 0 luck", "end wait 115"}},
        {0, true, {"drawn 0", "end wait 115"}},
    };
    for (const auto& row : rows) {
        screens.luckWait = row.luckWait;
        Receive(115, BodyWriter().u8(1).u32(0).u32(row.more).str());
        EXPECT_EQ(row.calls, Take()) << row.more << " " << row.luckWait;
    }
}

TEST_F(AccountScreensNotifyTest, ARefusedEnhancementRedrawsOnlyAShownWindow)
{
    for (const bool shown : {true, false}) {
        screens.strengthenShown = shown;
        Receive(197, BodyWriter().u8(0).u32(0).str());
        const std::vector<std::string> expected =
            shown ? std::vector<std::string>{"strengthen window 00", "end wait 197"}
                  : std::vector<std::string>{"end wait 197"};
        EXPECT_EQ(expected, Take()) << shown;
    }
}

// The tree is emptied first and refilled with every fish by its key and every accelerator list.
TEST_F(AccountScreensNotifyTest, TheBreedingTreeIsClearedAndRefilled)
{
    Receive(177, BreedTree());
    EXPECT_EQ((std::vector<std::string>{"end wait 176", "breed cleared", "breed 7:1,4 9:-1,8 acc2"}), Take());
    // A count past what any list holds refuses the tree after the clearing.
    Receive(177, BodyWriter().u32(5000).str());
    EXPECT_EQ((std::vector<std::string>{"end wait 176", "breed cleared"}), Take());
}

TEST_F(AccountScreensNotifyTest, CurrencyChangesFloatOverTheMenuBar)
{
    game->m_accountDataUserId = "10001";
    session->OnUpdateUserCurrency("10001", 5, 7, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"money 1 5 10", "money 0 7 1500"}), Take());
}

// With no implementation registered the defaults show nothing, and the handlers still do their
// own part.
TEST_F(AccountScreensNotifyTest, WithoutScreensTheHandlersRunAndShowNothing)
{
    ui::ClearScreens();
    game->m_accountDataUserId = "10001";
    Receive(89, BodyWriter().i32(0x6001).str());
    Receive(85, BodyWriter().i32(0).i32(3).i32(4).i32(0).str());
    Receive(115, BodyWriter().u8(1).u32(0).u32(1).str());
    Receive(197, BodyWriter().u8(0).u32(0).str());
    Receive(177, BreedTree());
    session->OnUpdateUserCurrency("10001", 5, 7, 0, 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(game->m_bShopTab3HasGoods);
}

} // namespace test_AccountScreensNotify
} // namespace
