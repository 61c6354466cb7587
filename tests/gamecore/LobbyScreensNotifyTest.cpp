// The session tells the lobby's screens what changed through their interface, with no screen
// manager made: a recording implementation stands in for them.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/ILobbyScreens.h"
#include "Game/ui/Screens.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/SessionScreensFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace test_LobbyScreensNotifyTest {

using testkit::BodyWriter;

// Writes each notification as one line in call order. It also owns the fish handed to AddViewFish,
// because answering true there means the view has taken the fish. HasLobbyScreens answers true and
// leaves no line.
class RecordingLobby final : public ILobbyScreens {
public:
    bool HasLobbyScreens() override { return true; }
    void ShowInterruption(ui::Interruption kind) override { Note("Interruption " + std::to_string(int(kind))); }
    void EndAllWaits() override { Note("EndAllWaits"); }
    void LoginQueueChanged(unsigned position, unsigned seconds) override
    {
        Note("LoginQueueChanged " + std::to_string(position) + " " + std::to_string(seconds));
    }
    void CharactersDeleted(int entries, int deleted) override
    {
        Note("CharactersDeleted " + std::to_string(entries) + " " + std::to_string(deleted));
    }
    void ReadyTimeChanged(int ms, bool running) override
    {
        Note("ReadyTimeChanged " + std::to_string(ms) + " " + std::to_string(running));
    }
    void SeatChanged(bool taken) override { Note("SeatChanged " + std::to_string(taken)); }
    void MapLeft() override { Note("MapLeft"); }
    void RemoveViewFish(uint64_t guid) override { Note("RemoveViewFish " + std::to_string(guid)); }
    bool AddViewFish(Player* fish, bool load) override
    {
        // Ownership is taken before anything else, so the fish is freed with the recorder.
        m_fish.emplace_back(fish);
        Note("AddViewFish " + std::to_string(fish->m_guid) + " " + std::to_string(load));
        return true;
    }

    void Note(const std::string& line) { m_lines.push_back(line); }
    std::vector<std::string> m_lines;
    // Fish stay here even after RemoveViewFish, which only notes the guid, so a replaced fish
    // lives until the recorder goes.
    std::vector<std::unique_ptr<Player>> m_fish;
};

// Builds the same line as ShowInterruption, so the expected rows name the enumerator and hold
// whatever its number is.
std::string Kind(ui::Interruption kind)
{
    return "Interruption " + std::to_string(int(kind));
}

// The body of packet 47 for one member's fish. Only the user id and the fish's guid vary; the
// other values are fixed filler for the fields around them, and their order must match what the
// handler reads.
std::string Member(const char* id, uint64_t guid)
{
    return BodyWriter().i32(1).userId(id).guid(guid).u32(0).text("Fin").u32(1).u32(2).u32(3).str();
}

class LobbyScreensNotifyTest : public testkit::SessionScreensTest {
protected:
    // Kept apart from SetUp, so a test can prepare the session first or run with no lobby
    // registered at all.
    void Record()
    {
        ui::ScreenSet set;
        set.lobby = &screens;
        ui::RegisterScreens(set);
    }
    RecordingLobby screens;
};

TEST_F(LobbyScreensNotifyTest, PacketsTellTheLobbyWhatChanged)
{
    // Empty `lines` mean the handler must tell the lobby nothing. In the "deletion" row two
    // entries follow the result, id 5 with flag 1 and id 6 with flag 0, so the lobby hears "2 1":
    // two entries, one deleted. An empty login body counts as a refusal, with the same two lines
    // in the same order.
    const struct {
        const char* what;
        uint16_t code;
        std::string body;
        std::vector<std::string> lines;
    } rows[] = {
        {"queue place", 22, BodyWriter().i32(3).i32(40).str(), {"LoginQueueChanged 3 40"}},
        {"login without result", 18, "", {Kind(ui::Interruption::JoinRoomFailed), "EndAllWaits"}},
        {"login refused", 18, BodyWriter().i32(7).str(), {Kind(ui::Interruption::JoinRoomFailed), "EndAllWaits"}},
        {"login taken", 18, BodyWriter().i32(16385).i32(9).str(), {}},
        // Five-byte entries: the id and whether it went.
        {"deletion", 36, BodyWriter().i32(20482).i32(2).u32(5).u8(1).u32(6).u8(0).str(), {"CharactersDeleted 2 1"}},
        {"deletion refused", 36, BodyWriter().i32(1).i32(1).u32(5).u8(1).str(), {}},
        // The count-down is cut to ten minutes.
        {"count-down", 100, BodyWriter().u8(1).u32(700000).str(), {"ReadyTimeChanged 600000 1"}},
        {"count-down stopped", 100, BodyWriter().u8(0).str(), {"ReadyTimeChanged 0 0"}},
        {"seat taken", 109, BodyWriter().u8(1).str(), {"SeatChanged 1"}},
        {"seat refused", 109, BodyWriter().u8(0).str(), {"SeatChanged 0"}},
        {"map left", 46, BodyWriter().guid(1).u32(0).str(), {"MapLeft"}},
    };
    Record();
    for (const auto& row : rows) {
        // One session serves all the rows and keeps its state between them; only the lines start
        // afresh.
        screens.m_lines.clear();
        Receive(row.code, row.body);
        EXPECT_EQ(row.lines, screens.m_lines) << row.what;
    }
}

TEST_F(LobbyScreensNotifyTest, AFailedLobbyLoginShowsItsInterruption)
{
    using K = ui::Interruption;
    // Several results may share one interruption, as 8468 and 8469 do. Result 3 shows none, yet
    // the login still counts as failed.
    const struct {
        int result;
        std::vector<std::string> lines;
    } rows[] = {
        {2, {Kind(K::WrongPara)}},          {4, {Kind(K::VersionLow)}},     {49, {Kind(K::ConnectHttpFailed)}},
        {50, {Kind(K::ConnectGameLobbyFailed)}}, {65, {Kind(K::SeverMaintain)}}, {8467, {Kind(K::UserNotExist)}},
        {8468, {Kind(K::InvideUidToken)}},  {8469, {Kind(K::InvideUidToken)}}, {8513, {Kind(K::UserFull)}},
        {3, {}},
    };
    Record();
    for (const auto& row : rows) {
        screens.m_lines.clear();
        // The handler is called directly, so the result needs no packet around it.
        session->OnLoginRet(row.result);
        EXPECT_EQ(row.lines, screens.m_lines) << row.result;
        EXPECT_FALSE(session->m_loginOk) << row.result;
    }
}

// A member's new fish goes to the view in place of the last one, which the view then owns.
TEST_F(LobbyScreensNotifyTest, AMembersFishGoesToTheView)
{
    // The room needs its id and a member "7" before the packets come, since they name that user
    // and the new fish is kept under it.
    session->m_gameRoom.m_roomId = 3;
    vkrn::User user;
    user.m_userId = "7";
    session->m_gameRoom.AddUser(user);
    const uint64_t first = 0x480A00000009ULL, second = 0x480A0000000AULL;
    Record();
    Receive(47, Member("7", first));
    Receive(47, Member("7", second));
    // The second packet removes the old fish by its own guid before the new one is added, so the
    // view does not hold two fish for one member. The closing 1 is the load flag.
    const std::vector<std::string> expected = {"AddViewFish " + std::to_string(first) + " 1",
                                               "RemoveViewFish " + std::to_string(first),
                                               "AddViewFish " + std::to_string(second) + " 1"};
    EXPECT_EQ(expected, screens.m_lines);
    // The room's user must follow too: it holds the new fish's guid, not only the view.
    EXPECT_EQ(second, session->m_gameRoom.GetGameRoomUser(_UserId("7"))->m_guid);
}

// Without screens every handler still does its own part and shows nothing; a fish no view takes
// is freed (the sanitizer build would see it leak).
TEST_F(LobbyScreensNotifyTest, WithoutScreensTheHandlersRunAndShowNothing)
{
    ui::ClearScreens();
    session->m_gameRoom.m_roomId = 3;
    vkrn::User user;
    user.m_userId = "7";
    session->m_gameRoom.AddUser(user);
    // Set beforehand so that the check below proves the seat answer still clears it when no lobby
    // is there to be told.
    game->m_changingSeat = true;
    Receive(22, BodyWriter().i32(3).i32(40).str());
    Receive(18, "");
    Receive(36, BodyWriter().i32(20482).i32(1).u32(5).u8(1).str());
    Receive(100, BodyWriter().u8(1).u32(5).str());
    Receive(109, BodyWriter().u8(1).str());
    Receive(47, Member("7", 0x480A00000009ULL));
    session->OnLoginRet(2);
    EXPECT_FALSE(game->m_changingSeat);
    // The member's guid is still updated, although no view took the fish that came with it.
    EXPECT_EQ(0x480A00000009ULL, session->m_gameRoom.GetGameRoomUser(_UserId("7"))->m_guid);
    EXPECT_TRUE(screens.m_lines.empty());
}

} // namespace test_LobbyScreensNotifyTest
} // namespace
