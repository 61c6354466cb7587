// Room invitations as the lobby's screens show them: a refused invitation's top tip.
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "support/DropSingleton.h"
#include "support/GameRoomSearchFixture.h"
#include "support/ScopedGlobal.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

namespace {

// Invites the same friend repeatedly under a hand-moved clock and reads each outcome from the top
// tip dialog. The fixture drops the menu singletons after each test, so no dialog state reaches
// the next one.
class GameRoomSearchTest : public testkit::GameRoomSearchFixture {
protected:
    void SetUp() override
    {
        GameRoomSearchFixture::SetUp();
        InterruptMgr::newInstance();
    }
    void TearDown() override
    {
        // The singletons go before the base fixture's teardown, the reverse of the order in SetUp.
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<WaitingRoomViewModel>();
        testkit::DropSingleton<CGM>();
        GameRoomSearchFixture::TearDown();
    }
};

TEST_F(GameRoomSearchTest, RefusedInvitationsShowTheTopTipOnce)
{
    CGM* cgm = CGM::newInstance();
    auto* tip = new DlgTopTipMsg(cgm, "toptip");
    cgm->SetDlg(CGM::DLG_TOP_TIP, tip);
    testkit::UiStrings strings(600);
    testkit::ScopedGlobal<int> seats(g_waitingroom_max_player_num, 4);
    const _UserId friendId("20001");
    game->SendInviteMsg(friendId, false);
    EXPECT_EQ(0, tip->GetCurMsgType());
    // No fake time has passed since the first invitation, so this one is refused and the tip's
    // type goes from 0 to 3.
    game->SendInviteMsg(friendId, false);
    EXPECT_EQ(3, tip->GetCurMsgType());
    // Must stop the test on failure, since front() on an empty list is undefined.
    ASSERT_EQ(1, tip->GetTopTipMsgNum());
    EXPECT_EQ("ui552", tip->GetMsgs().front().text);
    // With 31 seconds gone, the same friend can be invited again.
    s_fakeSeconds += 31;
    game->SendInviteMsg(friendId, false);
    EXPECT_EQ(0, tip->GetCurMsgType()); // cleared by the accepted invitation
}

} // namespace
