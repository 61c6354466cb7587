// What the session's room and match handlers tell the match's screens, seen by a recording
// implementation with no screen manager made; and the same handlers with no implementation.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/SessionScreensFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testkit::BodyWriter;

class RecordingMatch final : public IMatchScreens {
public:
    bool LobbyMenuExists() override { return lobby; }
    bool PlayerKicked(bool otherDevice) override
    {
        calls.push_back(std::string("PlayerKicked ") + (otherDevice ? "other device" : "plain"));
        return takesKick;
    }
    void FriendListsChanged() override { calls.push_back("FriendListsChanged"); }
    void WaitingRoomChanged() override { calls.push_back("WaitingRoomChanged"); }
    void RoomMemberJoined(const vkrn::User& user) override
    {
        calls.push_back(std::string("RoomMemberJoined ") + user.m_userId.c_str());
    }
    void RoomMemberLeft(const vkrn::User& user) override
    {
        calls.push_back(std::string("RoomMemberLeft ") + user.m_userId.c_str());
    }
    void DodgeBallRatesChanged(std::vector<std::pair<uint64_t, int32_t>> rates) override
    {
        std::string line = "DodgeBallRatesChanged";
        for (const auto& [guid, rate] : rates)
            line += " " + std::to_string(guid) + ":" + std::to_string(rate);
        calls.push_back(line);
    }
    void KeyUnitsChanged(std::vector<uint32_t> ids) override
    {
        std::string line = "KeyUnitsChanged";
        for (uint32_t id : ids)
            line += " " + std::to_string(id);
        calls.push_back(line);
    }
    void ContestsChanged() override { calls.push_back("ContestsChanged"); }

    bool lobby = false;
    bool takesKick = true;
    std::vector<std::string> calls;
};

vkrn::User Member(const char* id)
{
    vkrn::User user;
    user.m_userId = id;
    return user;
}

class MatchScreensNotifyTest : public testkit::SessionScreensTest {
protected:
    void SetUp() override
    {
        SessionScreensTest::SetUp();
        ui::ScreenSet set;
        set.match = &screens;
        ui::RegisterScreens(set);
    }
    void TearDown() override
    {
        session->m_gameRoom.Reset();
        SessionScreensTest::TearDown();
    }

    RecordingMatch screens;
};

// Mode 36's rates and the key units reach the screens in the packet's order; a cut-off entry
// is not passed on.
TEST_F(MatchScreensNotifyTest, ModeFiguresReachTheScreensAsSent)
{
    const struct {
        uint16_t code;
        std::string body;
        const char* call;
    } rows[] = {
        {2416, BodyWriter().i32(36).i32(2).guid(0x480A00000001ULL).i32(7).guid(5).i32(-2).str(),
         "DodgeBallRatesChanged 79207786872833:7 5:-2"},
        {2416, BodyWriter().i32(36).i32(3).guid(9).i32(1).guid(10).str(), "DodgeBallRatesChanged 9:1"},
        {2442, BodyWriter().i32(3).u32(11).u32(0).u32(4000000000u).str(), "KeyUnitsChanged 11 0 4000000000"},
        {2442, BodyWriter().i32(5).u32(8).str(), "KeyUnitsChanged 8"},
    };
    for (const auto& row : rows) {
        screens.calls.clear();
        Receive(row.code, row.body);
        EXPECT_EQ(std::vector<std::string>{row.call}, screens.calls) << row.call;
    }
}

// A kick goes to the screens with its variant; only when no menu takes it does the player log out.
TEST_F(MatchScreensNotifyTest, AKickLogsOutOnlyWhenNoMenuTookIt)
{
    const struct {
        int code;
        bool taken;
        const char* call;
    } rows[] = {
        {0x3103, true, "PlayerKicked other device"},
        {0x3102, true, "PlayerKicked plain"},
        {0x3103, false, "PlayerKicked other device"},
        {0, false, "PlayerKicked plain"},
    };
    for (const auto& row : rows) {
        screens.calls.clear();
        screens.takesKick = row.taken;
        game->m_bLogout = false;
        Receive(5, BodyWriter().i32(row.code).str());
        EXPECT_EQ(std::vector<std::string>{row.call}, screens.calls) << row.code;
        EXPECT_EQ(!row.taken, game->m_bLogout) << row.code;
    }
}

// Another member joining refreshes the waiting room only while the lobby is up; one leaving
// always does, and the friend lists and the HUD hear of both.
TEST_F(MatchScreensNotifyTest, RoomMembersComingAndGoingReachTheRoomScreens)
{
    session->m_gameRoom.AddUser(Member("20002"));
    EXPECT_EQ((std::vector<std::string>{"FriendListsChanged", "RoomMemberJoined 20002"}), screens.calls);

    screens.calls.clear();
    screens.lobby = true;
    session->m_gameRoom.AddUser(Member("30003"));
    EXPECT_EQ((std::vector<std::string>{"FriendListsChanged", "WaitingRoomChanged", "RoomMemberJoined 30003"}),
              screens.calls);

    screens.calls.clear();
    session->m_gameRoom.RemoveUser(Member("20002"));
    EXPECT_EQ((std::vector<std::string>{"WaitingRoomChanged", "FriendListsChanged", "RoomMemberLeft 20002"}),
              screens.calls);
    EXPECT_EQ(nullptr, session->m_gameRoom.GetGameRoomUser(_UserId("20002")));
}

// The contest list is announced once it is read, an empty one too.
TEST_F(MatchScreensNotifyTest, TheContestListIsAnnouncedOnceRead)
{
    Receive(162, BodyWriter().i32(0).str());
    EXPECT_EQ(std::vector<std::string>{"ContestsChanged"}, screens.calls);
}

// Without any implementation the handlers still do their own part: the room keeps its members
// and a kick logs out; nothing reaches the recorder.
TEST_F(MatchScreensNotifyTest, WithoutScreensTheHandlersKeepTheirOwnPart)
{
    ui::ClearScreens();
    session->m_gameRoom.AddUser(Member("20002"));
    EXPECT_NE(nullptr, session->m_gameRoom.GetGameRoomUser(_UserId("20002")));
    Receive(2416, BodyWriter().i32(36).i32(1).guid(9).i32(1).str());
    Receive(2442, BodyWriter().i32(1).u32(8).str());
    Receive(162, BodyWriter().i32(0).str());
    game->m_bLogout = false;
    Receive(5, BodyWriter().i32(0x3103).str());
    EXPECT_TRUE(game->m_bLogout);
    session->m_gameRoom.RemoveUser(Member("20002"));
    EXPECT_EQ(nullptr, session->m_gameRoom.GetGameRoomUser(_UserId("20002")));
    EXPECT_TRUE(screens.calls.empty());
}

} // namespace
