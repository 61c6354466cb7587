// The account's money-type code of purchase records, the ring picture, the recharge road of each
// pay channel and the union pay choice, the lobby's recharge dialog and the question how to pay seen
// through a recording of the game screens' interface.
#include "Game/app/GameThread.h"
#include "Game/game/AccountChecks.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/MenuFlags.h"
#include "Game/ui/Screens.h"
#include "support/AccountChecksFixture.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace accountchecks {

// The recharge roads the game screens' interface is asked to open: the lobby's recharge dialog, and
// the message box's question how to pay, whose callback it keeps as the box does.
class RechargeRecorder : public IGameScreens {
public:
    void OpenLobbyRecharge(DlgBase*, bool) override { m_shown = true; }
    void Show(bool show) { m_shown = show; }
    bool IsShow() const { return m_shown; }
    bool ChinaUnionPayEnabled() override { return g_enableChinaUnionPay; }
    void AskPayChoice(CallbackFuncBase* callback) override { m_payChoices.emplace_back(callback); }
    size_t PayChoicesAsked() const { return m_payChoices.size(); }

private:
    bool m_shown = false;
    std::vector<std::unique_ptr<CallbackFuncBase>> m_payChoices;
};

class AccountChecksTest : public testkit::AccountChecksFixture {
protected:
    void SetUp() override
    {
        ui::RegisterScreens({.game = &lobbyRecharge});
        AccountChecksFixture::SetUp();
        recharge = &lobbyRecharge;
    }
    void TearDown() override
    {
        AccountChecksFixture::TearDown();
        ui::ResetScreens();
    }

    RechargeRecorder lobbyRecharge;
    RechargeRecorder* recharge = nullptr;
};

TEST_F(AccountChecksTest, PurchaseRecordsCodeTheShopsMoneyTypes)
{
    const std::pair<int, int> cases[] = {{0, 2}, {1, 3}, {2, 4}, {7, 3}};
    for (auto [shop, record] : cases) {
        int type = shop;
        ChangedStoreMoneyTypeToARPVType(type);
        EXPECT_EQ(record, type) << shop;
    }
    EXPECT_STREQ("\x12img src='texture/2d/symbol/diamond_007.png' width='150'/\x13", GetMarriageRingName(7).c_str());
}

TEST_F(AccountChecksTest, EachPayChannelRechargesItsOwnWay)
{
    struct Case {
        const char* channel;
        bool lobbyDialog;
        const char* page;
    } cases[] = {{"", true, ""}, {"android_google", true, ""}, {"Android_google", false, "recharge"},
                 {"unknown", false, "recharge"}, {"android_kqv", false, "recharge"}};
    for (const Case& c : cases) {
        _iap_pay_channel = c.channel;
        recharge->Show(false);
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
        ShowDlgRecharge(nullptr);
        EXPECT_EQ(c.lobbyDialog, recharge->IsShow()) << c.channel;
        EXPECT_EQ(!c.lobbyDialog, g_showReefGemPlus.load()) << c.channel;
        EXPECT_EQ(c.page, g_strReefGemPage) << c.channel;
    }
}

// With the union pay choice the kqv channel asks how to pay; each answer opens its road and
// the answer is marked as handled.
TEST_F(AccountChecksTest, TheUnionPayChoiceOpensTheChosenRoad)
{
    _iap_pay_channel = "android_kqv";
    g_enableChinaUnionPay = true;
    ShowDlgRecharge(nullptr);
    g_enableChinaUnionPay = false;
    ASSERT_EQ(1u, recharge->PayChoicesAsked());
    EXPECT_FALSE(g_showReefGemPlus.load());
    const std::pair<int, const char*> answers[] = {{0x400, "paychann=shenzhoufu"}, {0x200, "paychann=alipay"}};
    for (auto [answer, params] : answers) {
        int choice = answer;
        game->chinaUnionPayCallBack(&choice);
        EXPECT_EQ(0x68, choice);
        EXPECT_EQ("recharge", g_strReefGemPage);
        EXPECT_EQ(params, g_strReefGemParams);
    }
    int choice = 0x100;
    game->chinaUnionPayCallBack(&choice);
    EXPECT_TRUE(recharge->IsShow());
}

} // namespace accountchecks
