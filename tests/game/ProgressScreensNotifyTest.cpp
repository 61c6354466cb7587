// What the session's mode, team, task, achievement and leaderboard handlers tell the screens,
// seen through a recording implementation of their interface, with no screen manager made.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MapReplace.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/CRankMgr.h"
#include "Game/menu/DataFromServer.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"
#include "authoring/ModeSyncWriter.h"
#include "base/network/NetPacket.h"
#include "base/proto/GameRecords.h"
#include "base/proto/ObjAttr.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/Leaderboard.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_ProgressScreensNotifyTest {

// Every notification as "Name args"; the queries answer as the test sets them.
class RecordingProgress : public IProgressScreens {
public:
    // The two flag queries leave no entry in calls, so the expected lists hold no trace of how
    // often a handler asks them.
    bool HasLobby() override { return lobby; }
    bool HasOverlay() override { return overlay; }
    // Unlike the flag queries this one is recorded, which lets a test check when it is asked among
    // the notifications. The answer is the same for every mode.
    std::vector<int> UncompletedModeUnlockTasks(int mode) override
    {
        calls.push_back("UncompletedModeUnlockTasks " + std::to_string(mode));
        return unlockTasks;
    }
    void ModeListChanged() override { calls.push_back("ModeListChanged"); }
    void ModesSynchronised() override { calls.push_back("ModesSynchronised"); }
    void ModePassportBought() override { calls.push_back("ModePassportBought"); }
    void ModeLocksChanged() override { calls.push_back("ModeLocksChanged"); }
    void ChallengeTimesBought() override { calls.push_back("ChallengeTimesBought"); }
    void TasksChanged() override { calls.push_back("TasksChanged"); }
    void AchievementRewardTaken() override { calls.push_back("AchievementRewardTaken"); }
    void RankTablesCleared() override { calls.push_back("RankTablesCleared"); }
    // Ids 11 and 12 with the flag set become "WeekTrophiesRead 11 12 shown".
    void WeekTrophiesRead(const std::vector<uint32_t>& ids, bool shown) override
    {
        std::string line = "WeekTrophiesRead";
        for (uint32_t id : ids)
            line += " " + std::to_string(id);
        calls.push_back(line + (shown ? " shown" : " hidden"));
    }
    void RankPageFailed(uint32_t board, uint32_t period, uint32_t count, uint32_t first) override
    {
        calls.push_back("RankPageFailed " + Numbers({board, period, count, first}));
    }
    // The fifth number is how many records came; their contents are not recorded.
    void RankPageReceived(uint32_t board, uint32_t period, uint32_t count, uint32_t first,
                          const std::vector<USER_RANK_SCORE_INFO>& records) override
    {
        calls.push_back("RankPageReceived " + Numbers({board, period, count, first, uint32_t(records.size())}));
    }
    // The pointer comes by reference, so a screen takes the fish only by moving it out; otherwise
    // it stays with the caller. The guid is read before the move, since the pointer is null
    // afterwards.
    void MemberFishLoaded(std::unique_ptr<Player>& fish) override
    {
        calls.push_back("MemberFishLoaded " + std::to_string(fish->m_guid));
        kept = std::move(fish);
    }
    void TeamLeft() override { calls.push_back("TeamLeft"); }
    void KickedFromTeam() override { calls.push_back("KickedFromTeam"); }
    void TeamMemberLeft(const vkrn::User& user, bool kicked) override
    {
        calls.push_back(std::string("TeamMemberLeft ") + user.m_userId.c_str() + (kicked ? " kicked" : " left"));
    }

    static std::string Numbers(std::initializer_list<uint32_t> values)
    {
        std::string out;
        for (uint32_t v : values)
            out += (out.empty() ? "" : " ") + std::to_string(v);
        return out;
    }

    bool lobby = true;
    bool overlay = true;
    std::vector<int> unlockTasks;
    std::vector<std::string> calls;
    std::unique_ptr<Player> kept;
};

using Calls = std::vector<std::string>;

// Builds a game, its level manager and the session singleton, then registers the recorder as the
// progress screens. Tests feed packets or call session handlers directly, then compare
// screens.calls and sent.
class ProgressScreensNotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::make_unique<Game>(nullptr, nullptr);
        levels = std::make_unique<GameLevelMgr>();
        // The game gets a plain pointer while the fixture keeps ownership, so TearDown must clear
        // it before levels is destroyed.
        game->m_pGameLevelMgr = levels.get();
        session = CGameSession::newInstance();
        // The bytes are copied because the packet is only lent for the call. The lambda holds
        // this, so the session must be dropped before the fixture goes.
        session->m_sendTap = [this](const INetPacket& p) {
            sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
        };
        // This is the local user's id; a leave notice for "10001" therefore means that the player
        // himself left.
        session->m_client.GetCurUser().m_userId = "10001";
        ui::RegisterScreens({.progress = &screens});
    }
    void TearDown() override
    {
        // The registration points into this fixture, so it is undone first.
        ui::ResetScreens();
        // Members are destroyed in reverse order, which would leave a kept fish alive after the
        // game. Releasing it here destroys it while the game and level manager still exist.
        screens.kept.reset();
        game->m_pGameLevelMgr = nullptr;
        testkit::DropSingleton<CGameSession>();
        // These globals outlive the fixture, so they are put back for the next test.
        g_power_store_id = 1073;
        _mapReplace.clear();
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    void ReceiveModeSync()
    {
        authoring::ModeSync s;
        s.modes.resize(1);
        s.rankIds = {11, 12};
        s.rankValue = 1;
        testkit::ReceivePacket(*session, 137, authoring::WriteModeSync(s));
    }
    // A member's fish as the platform client hands it over: its id and an empty character entry.
    void LoadMemberFish(uint64_t guid)
    {
        const std::string body = testkit::BodyWriter().guid(guid).u32(0).str();
        CNetPacket<64> data(0);
        data.Append(body.data(), body.size());
        session->OnUpdateCharacterData(_UserId("7"), ObjAttrs(), data);
    }
    static vkrn::User User(const char* id)
    {
        vkrn::User u;
        u.m_userId = id;
        return u;
    }

    testkit::UiStrings strings{2000};
    RecordingProgress screens;
    std::unique_ptr<Game> game;
    std::unique_ptr<GameLevelMgr> levels;
    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
};

TEST_F(ProgressScreensNotifyTest, AccountPacketsTellWhatChanged)
{
    using testkit::BodyWriter;
    // The rows share one session and game, so state set by one row is still there for the next.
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
        screens.calls.clear();
        Receive(row.code, row.body);
        EXPECT_EQ(row.calls, screens.calls);
    }
    // The accepted packet for mode 16 set the limit to 5, and the refused one after it, which ends
    // at its zero byte, must leave it so.
    EXPECT_EQ(5u, game->m_mapChalngTimes[16].limit);
}

TEST_F(ProgressScreensNotifyTest, AModeSynchronisationHandsOverTheWeekTrophies)
{
    ReceiveModeSync();
    // Comparing whole lists checks the order as well, and fails on any extra notification.
    EXPECT_EQ((Calls{"ModeListChanged", "RankTablesCleared", "WeekTrophiesRead 11 12 shown", "ModesSynchronised"}),
              screens.calls);
}

TEST_F(ProgressScreensNotifyTest, APassportCompletesTheModesOpenNewcomerTasks)
{
    game->SetCurUser(new GameRoomUser());
    // The recorder reports task 757 as still open, and the handler is expected to send one packet
    // 103 carrying that id.
    screens.unlockTasks = {757};
    // The zero byte here means success, the reverse of packet 244 above, where 1 is success and 0
    // a refusal.
    Receive(140, testkit::BodyWriter().i32(16).u8(0).str());
    EXPECT_EQ((Calls{"ModePassportBought", "UncompletedModeUnlockTasks 16", "ModeLocksChanged"}), screens.calls);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(103, sent[0].code);
    EXPECT_EQ(testkit::BodyWriter().u32(757).str(), sent[0].body);
}

TEST_F(ProgressScreensNotifyTest, RankPagesReachTheScreensOnlyWithTheLobby)
{
    std::vector<USER_RANK_SCORE_INFO> records(2);
    // The handler takes the first rank before the count, but the screens get the count first: 20,
    // 10 is recorded as "10 20". The leading 0 is success; the 3 in the next call leads to
    // RankPageFailed.
    session->OnLeaderboardRankRet(0, 5, 1, 20, 10, records);
    session->OnLeaderboardRankRet(3, 5, 1, 30, 10, {});
    // The third call would succeed like the first, so only the missing lobby can keep its page,
    // starting at 40, from being recorded.
    screens.lobby = false;
    session->OnLeaderboardRankRet(0, 5, 1, 40, 10, records);
    EXPECT_EQ((Calls{"RankPageReceived 5 1 10 20 2", "RankPageFailed 5 1 10 30"}), screens.calls);
}

TEST_F(ProgressScreensNotifyTest, LeavingTheTeamTellsWhoLeftAndHow)
{
    // For the local user a kick adds a second notification after TeamLeft; for anyone else there
    // is one, with the manner of leaving as its flag.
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
    // A non-null pointer shows that ownership really passed to the screens through the reference.
    ASSERT_NE(nullptr, screens.kept);
}

// Without screens every handler runs to its end and no menu-side holder is made on the way.
TEST_F(ProgressScreensNotifyTest, WithoutScreensTheHandlersShowNothing)
{
    // The recorder still exists but is no longer registered, so an empty calls list at the end
    // shows that nothing reached it.
    ui::ClearScreens();
    // Another test may have left one behind; none is made here.
    DataFromServer* const data = DataFromServer::s_instance.get();
    // Only the addresses are kept, and comparing them at the end shows whether a handler made or
    // replaced a holder. Null before must still be null after.
    WaitingRoomViewModel* const view = WaitingRoomViewModel::s_instance.get();
    CRankMgr* const ranks = CRankMgr::s_instance.get();
    game->SetCurUser(new GameRoomUser());
    ReceiveModeSync();
    Receive(140, testkit::BodyWriter().i32(16).u8(0).str());
    Receive(111, testkit::BodyWriter().u32(903).u8(1).str());
    Receive(105, testkit::BodyWriter().u8(0).u32(0).u8(0).u32(0).u32(0).u32(0).str());
    session->OnLeaderboardRankRet(0, 5, 1, 20, 10, std::vector<USER_RANK_SCORE_INFO>(2));
    // With screens this call gives both TeamLeft and KickedFromTeam, so it runs the longer of the
    // local user's two paths.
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

} // namespace test_ProgressScreensNotifyTest
} // namespace
