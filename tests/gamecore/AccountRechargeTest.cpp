// The account's money-type code of purchase records, the ring picture and the recharge road of
// each pay channel, the lobby's recharge dialog seen through a recording of the game screens'
// interface.
#include "Game/app/GameThread.h"
#include "Game/game/AccountChecks.h"
#include "Game/ui/IGameScreens.h"
#include "Game/ui/Screens.h"
#include "support/AccountChecksFixture.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace accountchecks {

// The lobby's recharge dialog as the game screens' interface is asked to open it.
class RechargeRecorder : public IGameScreens {
public:
    void OpenLobbyRecharge(DlgBase*, bool) override { m_shown = true; }
    void Show(bool show) { m_shown = show; }
    bool IsShow() const { return m_shown; }

private:
    bool m_shown = false;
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

} // namespace accountchecks
