// Without screens the progress handlers make none of the menus' holders on the way.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/ui/Screens.h"
#include "base/proto/GameRecords.h"
#include "support/ProgressScreensFixture.h"
#include "support/SessionPackets.h"
#include "vkrn_client/Leaderboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ProgressScreensWithoutMenusTest : public testkit::ProgressScreensTest {};

// Without screens every handler runs to its end and no menu-side holder is made on the way.
TEST_F(ProgressScreensWithoutMenusTest, WithoutScreensTheHandlersShowNothing)
{
    ui::ClearScreens();
    // Another test may have left one behind; none is made here.
    DataFromServer* const data = DataFromServer::s_instance.get();
    WaitingRoomViewModel* const view = WaitingRoomViewModel::s_instance.get();
    CRankMgr* const ranks = CRankMgr::s_instance.get();
    game->SetCurUser(new GameRoomUser());
    ReceiveModeSync();
    Receive(140, testkit::BodyWriter().i32(16).u8(0).str());
    Receive(111, testkit::BodyWriter().u32(903).u8(1).str());
    Receive(105, testkit::BodyWriter().u8(0).u32(0).u8(0).u32(0).u32(0).u32(0).str());
    session->OnLeaderboardRankRet(0, 5, 1, 20, 10, std::vector<USER_RANK_SCORE_INFO>(2));
    session->OnUserLeaveTeam(User("10001"), MEMBER_LEAVE_KICKED);
    session->OnTeamMatchResult(0, {});
    session->OnGameModeChanged(GameInfo());
    // A member's fish nobody keeps is dropped.
    LoadMemberFish(0x480A00000009ULL);
    EXPECT_TRUE(screens.calls.empty());
    EXPECT_TRUE(sent.empty()) << "no open newcomer task is known without the screens";
    EXPECT_EQ(data, DataFromServer::s_instance.get());
    EXPECT_EQ(view, WaitingRoomViewModel::s_instance.get());
    EXPECT_EQ(ranks, CRankMgr::s_instance.get());
}

} // namespace
