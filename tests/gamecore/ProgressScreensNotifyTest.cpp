// What the session's mode, team, task, achievement and leaderboard handlers tell the screens,
// seen through a recording implementation of their interface, with no screen manager made.
#include "Game/Network/CGameSession.h"
#include "Game/ui/Screens.h"
#include "support/ProgressScreensFixture.h"
#include "support/SessionPackets.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_ProgressScreensNotifyTest {

using Calls = std::vector<std::string>;

// The empty subclass only gives the suite its own name. The recorder, session, game and packet
// helpers that the tests use are all inherited.
class ProgressScreensNotifyTest : public testkit::ProgressScreensTest {};

TEST_F(ProgressScreensNotifyTest, AccountPacketsTellWhatChanged)
{
    using testkit::BodyWriter;
    const struct {
        uint16_t code;
        std::string body;
        Calls calls;
    } rows[] = {
        // A taken reward; a short task update (three empty progress lists); bought attempts.
        {111, BodyWriter().u32(903).u8(1).str(), {"AchievementRewardTaken"}},
        {105, BodyWriter().u8(0).u32(0).u8(0).u32(0).u32(0).u32(0).str(), {"TasksChanged"}},
        {244, BodyWriter().i32(16).u8(1).i32(5).str(), {"ChallengeTimesBought"}},
        // Refused attempts change nothing.
        {244, BodyWriter().i32(16).u8(0).str(), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // The recorder is shared by the rows, so without this each row would be compared with the
        // calls of the rows before it as well.
        screens.calls.clear();
        Receive(row.code, row.body);
        EXPECT_EQ(row.calls, screens.calls);
    }
    // Mode 16 got its limit of 5 from the last field of the third row. Checking after the loop
    // also proves that the refused fourth row left that value standing.
    EXPECT_EQ(5u, game->m_mapChalngTimes[16].limit);
}

TEST_F(ProgressScreensNotifyTest, AModeSynchronisationHandsOverTheWeekTrophies)
{
    ReceiveModeSync();
    // The comparison covers order as well as content, so a handler that sends these four calls in
    // another sequence fails here.
    EXPECT_EQ((Calls{"ModeListChanged", "RankTablesCleared", "WeekTrophiesRead 11 12 shown", "ModesSynchronised"}),
              screens.calls);
}

TEST_F(ProgressScreensNotifyTest, APassportCompletesTheModesOpenNewcomerTasks)
{
    game->SetCurUser(new GameRoomUser());
    // This is the recorder's answer when the handler asks for the open unlock tasks of mode 16.
    // The same 757 must come back as the body of packet 103.
    screens.unlockTasks = {757};
    Receive(140, testkit::BodyWriter().i32(16).u8(0).str());
    EXPECT_EQ((Calls{"ModePassportBought", "UncompletedModeUnlockTasks 16", "ModeLocksChanged"}), screens.calls);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(103, sent[0].code);
    EXPECT_EQ(testkit::BodyWriter().u32(757).str(), sent[0].body);
}

TEST_F(ProgressScreensNotifyTest, RankPagesReachTheScreensOnlyWithTheLobby)
{
    // Two records make the trailing 2 in the first expected line. A non-zero result, here 3,
    // becomes RankPageFailed with no record count, and the third call leaves no line because the
    // lobby flag is off by then.
    std::vector<USER_RANK_SCORE_INFO> records(2);
    session->OnLeaderboardRankRet(0, 5, 1, 20, 10, records);
    session->OnLeaderboardRankRet(3, 5, 1, 30, 10, {});
    screens.lobby = false;
    session->OnLeaderboardRankRet(0, 5, 1, 40, 10, records);
    EXPECT_EQ((Calls{"RankPageReceived 5 1 10 20 2", "RankPageFailed 5 1 10 30"}), screens.calls);
}

TEST_F(ProgressScreensNotifyTest, LeavingTheTeamTellsWhoLeftAndHow)
{
    // User 10001 is treated as the session's own, so the team itself is left, and a kick adds a
    // second call. For user 7 there is one call, with the reason as its last word.
    const struct {
        const char* user;
        MEMBER_LEAVE_REASON reason;
        Calls calls;
    } rows[] = {
        {"10001", MEMBER_LEAVE_KICKED, {"TeamLeft", "KickedFromTeam"}},
        {"10001", MEMBER_LEAVE_REASON(0), {"TeamLeft"}},
        {"7", MEMBER_LEAVE_KICKED, {"TeamMemberLeft 7 kicked"}},
        {"7", MEMBER_LEAVE_REASON(0), {"TeamMemberLeft 7 left"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.user << " " << int(row.reason));
        screens.calls.clear();
        session->OnUserLeaveTeam(User(row.user), row.reason);
        EXPECT_EQ(row.calls, screens.calls);
    }
}

TEST_F(ProgressScreensNotifyTest, AMembersFishIsHandedToTheWaitingRoomsSide)
{
    LoadMemberFish(0x480A00000009ULL);
    EXPECT_EQ((Calls{"MemberFishLoaded " + std::to_string(0x480A00000009ULL)}), screens.calls);
    // The recorded line proves only the id, so this checks separately that the recorder was left
    // holding something.
    ASSERT_NE(nullptr, screens.kept);
}

} // namespace test_ProgressScreensNotifyTest
} // namespace
