// The account's limits and notices the screens show: the aquarium capacity offer and its maximum,
// the VIP reminder that waits for a free message box and the last purchase's notice.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/LastPurchase.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "support/AccountChecksFixture.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

#include <string>

namespace accountchecks {

// A message box that says it is up while the test wants it to.
class UpMsgBox : public DlgMsgBox {
public:
    using DlgMsgBox::DlgMsgBox;
    bool IsShow() override { return m_up; }
    bool m_up = false;
};

// The lobby's recharge dialog, shown or not without a clip.
class ShownRecharge : public DlgRecharge {
public:
    using DlgRecharge::DlgRecharge;
    void Show(bool show) override { m_shown = show; }
    bool IsShow() override { return m_shown; }
    bool m_shown = false;
};

class AccountChecksTest : public testkit::AccountChecksFixture {
protected:
    void SetUp() override
    {
        AccountChecksFixture::SetUp();
        cgm = CGM::newInstance();
        box = new UpMsgBox(cgm, "msgbox");
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
        lgm = LGM::newInstance();
        recharge = new ShownRecharge(lgm, "recharge");
        lgm->SetDlg(LGM::DLG_RECHARGE, recharge);
    }
    void TearDown() override
    {
        testkit::DropSingleton<LGM>();
        testkit::DropSingleton<CGM>();
        AccountChecksFixture::TearDown();
    }
    std::string LastText() const { return box->GetQueue().empty() ? "" : box->GetQueue().back().text; }

    CGM* cgm = nullptr;
    UpMsgBox* box = nullptr;
    LGM* lgm = nullptr;
    ShownRecharge* recharge = nullptr;
};

// A capacity at the start costs the first price, a later one the usual price, and at the
// maximum only the notice comes.
TEST_F(AccountChecksTest, TheCapacityOfferNamesItsPriceOrTheMaximum)
{
    auto* aquarium = new DlgAquarium(lgm, "aquarium");
    lgm->SetDlg(LGM::DLG_AQUARIUM, aquarium);
    struct Case {
        int capacity;
        const char* offer;
    } cases[] = {{4, "2 more for 2 (2 for 2"}, {6, "2 more for 5 (2 for 5"}, {18, "full"}};
    for (const Case& c : cases) {
        game->m_aquariumCapacity = c.capacity;
        g_pCallbackBaseDlg = nullptr;
        EXPECT_FALSE(game->IsAquariumCapacityEnough(recharge)) << c.capacity;
        EXPECT_EQ(0u, LastText().rfind(c.offer, 0)) << LastText();
        EXPECT_EQ(c.capacity < 18 ? recharge : nullptr, g_pCallbackBaseDlg) << c.capacity;
    }
}

TEST_F(AccountChecksTest, ADueVipReminderWaitsForTheMessageBox)
{
    game->m_bShowVipTip = true;
    game->m_vipTipText = "VIP ends";
    box->m_up = true;
    game->CheckVIPValidity(nullptr);
    EXPECT_TRUE(game->m_bShowVipTip);
    EXPECT_TRUE(box->GetQueue().empty());
    box->m_up = false;
    game->CheckVIPValidity(nullptr);
    EXPECT_FALSE(game->m_bShowVipTip);
    EXPECT_EQ("VIP ends", LastText());
    // Shown once per reminder.
    game->CheckVIPValidity(nullptr);
    EXPECT_EQ(1u, box->GetQueue().size());
    // A reminder the server sent without text shows nothing.
    game->m_bShowVipTip = true;
    game->m_vipTipText.clear();
    game->CheckVIPValidity(nullptr);
    EXPECT_EQ(1u, box->GetQueue().size());
}

// A purchase report that reached no callback is told once, by its result, amount and kind.
TEST_F(AccountChecksTest, TheLastPurchaseIsToldOnce)
{
    struct Case {
        int error;
        int kind;
        const char* notice;
    } cases[] = {{0, 1, "Bought 60 keys"}, {0, 2, "Bought 60 pearls"}, {5, 1, "Not bought: 60 keys"}};
    for (const Case& c : cases) {
        PURCHASE_INFO info;
        info.ptype = c.kind;
        info.quantity = 7;
        info.increment = 60;
        info.total = 900;
        LastPurchaseSubmitted(c.error, info);
        game->CheckLasrPurchaseTip();
        EXPECT_EQ(c.notice, LastText());
        EXPECT_FALSE(g_bDisplayLastPurchaseTip);
    }
    const size_t shown = box->GetQueue().size();
    game->CheckLasrPurchaseTip();
    EXPECT_EQ(shown, box->GetQueue().size());
}

} // namespace accountchecks
