// The match's state announcement in the waiting room and in the match as the menus' screens keep
// it: the waiting dialog's state, the HUD's timer and its digits.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "support/DropSingleton.h"
#include "support/MatchStateFixture.h"

#include <gtest/gtest.h>

namespace {

class GameSessionMatchHudTest : public testkit::MatchStateSession {
protected:
    void TearDown() override
    {
        for (BaseMenu* menu : {static_cast<BaseMenu*>(IGM::s_instance.get()), static_cast<BaseMenu*>(LGM::s_instance.get())})
            if (menu)
                menu->Release();
        testkit::DropSingleton<IGM>();
        testkit::DropSingleton<LGM>();
        MatchStateSession::TearDown();
        DlgHUD::s_bShowMatchTimer = false;
    }
    DlgHUD* MakeHud()
    {
        IGM* igm = IGM::newInstance();
        auto* hud = new DlgHUD(igm, "hud");
        igm->SetDlg(IGM::DLG_HUD, hud);
        return hud;
    }
};

// Still in the waiting room, the announcement only reaches the waiting dialog; in the match it
// sets the arena's clock (a count-down flag of 0 ends the count-down at once) and the timer.
TEST_F(GameSessionMatchHudTest, TheStateGoesToTheWaitingRoomOrToTheArena)
{
    LGM* lgm = LGM::newInstance();
    auto* waiting = new DlgWaiting(lgm, "waiting", nullptr);
    lgm->SetDlg(29, waiting);
    waiting->m_state = 3;
    Receive(2412, State(0, 0, 1, 3000, 0, 60000));
    EXPECT_EQ(0, waiting->m_state);
    EXPECT_TRUE(waiting->IsRefreshRequested());
    EXPECT_EQ(0, ground->m_stateValue) << "the arena is not touched from the waiting room";
    // Back home in the aquarium room, a late state of the match left does not bring its room back.
    waiting->Show(false);
    waiting->m_state = 3;
    g_bInAquariumRoom = true;
    Receive(2412, State(0, 1, 0, 0, 9000, 60000));
    g_bInAquariumRoom = false;
    EXPECT_EQ(3, waiting->m_state) << "the room left was entered again";
    lgm->Release();
    testkit::DropSingleton<LGM>();

    DlgHUD* hud = MakeHud();
    const struct {
        uint8_t loading, counting;
        int countDown, limit;
        uint64_t end;
        bool timer, limited;
    } rows[] = {
        {0, 1, 3000, 60000, 503000, false, false},
        {0, 0, 3000, 60000, 500000, true, true},
        {0, 0, 0, 0, 500000, true, false},
        {1, 0, 0, 60000, 500000, false, false},
    };
    for (const auto& r : rows) {
        Receive(2412, State(r.loading, 0, r.counting, r.countDown, 1500, r.limit));
        EXPECT_EQ(7, ground->m_stateValue);
        EXPECT_EQ(r.end, ground->m_countDownEnd) << r.counting;
        EXPECT_EQ(r.counting ? r.countDown : 0, ground->m_countDown);
        EXPECT_EQ(r.loading != 0, ground->m_waitingCountDown);
        EXPECT_EQ(int64_t(500000 - 1500), ground->m_timeBegun);
        EXPECT_EQ(r.timer, DlgHUD::s_bShowMatchTimer);
        EXPECT_EQ(r.limited, g_bHasMatchTimeLimitMode);
    }
    // The limited row's 58.5 s left went to the timer's digits; the others leave them.
    EXPECT_EQ(5, hud->m_digits[0].second);
    EXPECT_EQ(9, hud->m_digits[1].second);
    EXPECT_EQ(-1, hud->m_digits[2].second);
}

} // namespace
