// The whole road from the lobby login to the map over loopback: the fake lobby answers the
// login, the room searches and joins, the fake game servers the character list, the character
// login, the map load and the enter-map reply. The session is pumped by the game's frame.
#include "Game/Network/CGameSession.h"
#include "Game/app/StartupIncludes.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/WaitingRoomViewModel.h"
#include "support/ActorPackets.h"
#include "support/FakeGameServer.h"
#include "support/FakeLobby.h"
#include "support/PacketRecordWriter.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"

#include "Game/menu/MenuWGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuStore.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using testkit::BodyWriter;
using testkit::FakeGameServer;
using testkit::FakeLobby;

constexpr uint64_t kFish = 0x480A00000005ULL;

// The next client packet of that code (others are skipped).
bool NextOf(testkit::ScriptedPeer& peer, uint16_t code, testkit::wire::Packet& out)
{
    while (peer.Next(out, 3000))
        if (out.opcode == code)
            return true;
    return false;
}
bool NextOf(testkit::ScriptedPeer& peer, uint16_t code)
{
    testkit::wire::Packet p;
    return NextOf(peer, code, p);
}

class GameSessionRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        InterruptMgr::newInstance();
        Aquarium::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<ObjectServer>();
        testkit::DropSingleton<ObjectMgr>();
        testkit::DropSingleton<CGameSession>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<Aquarium>();
        testkit::DropSingleton<WaitingRoomViewModel>();
        // The match state the map load started made the match's menus and loading screen.
        if (IGM* igm = IGM::s_instance.get()) {
            igm->Release();
            testkit::DropSingleton<IGM>();
        }
        testkit::DropSingleton<STOREM>();
        delete game;
        // The game's teardown can leave registries of its own behind; later tests expect none.
        testkit::DropSingleton<ObjectServer>();
        testkit::DropSingleton<ObjectMgr>();
    }
    // Generous: with no portal address known, the portal lookup may hold the game thread for
    // seconds (two discovery tries a second apart), and the machine may be busy.
    bool Pump(const std::function<bool()>& until)
    {
        return testkit::PumpUntil([this] { game->FrameUpdate(16); }, until, 20000);
    }

    FakeLobby lobby;
    FakeGameServer aquariumServer;
    FakeGameServer gameServer;
    testkit::ClientEnv env{lobby.Port()};
    testkit::UiStrings strings;
    Game* game = nullptr;
    CGameSession* session = nullptr;
};

TEST_F(GameSessionRoadTest, LogsInJoinsTheAquariumAndAGameRoomAndEntersTheMap)
{
    std::atomic<int> step{0};
    std::string failure;
    std::thread server([&] {
        auto fail = [&](const char* what) { failure = what; };
        testkit::LoginScript login;
        login.userId = "10001";
        if (!lobby.Accept() || !lobby.ServeLogin(login))
            return fail("lobby login");
        // The aquarium search: one aquarium room.
        testkit::wire::Packet p;
        if (!NextOf(lobby, FakeLobby::SEARCH_ROOM, p))
            return fail("aquarium search");
        lobby.SendSearchRoomRet(0, {{70, {{1, 1}}}}, 0);
        if (!NextOf(lobby, FakeLobby::JOIN_ROOM))
            return fail("aquarium join");
        lobby.SendJoinRoomRet(0, 70, aquariumServer.Host(), aquariumServer.Port(), "key-70");
        testkit::GameLoginScript gsLogin;
        if (!aquariumServer.Accept() || !aquariumServer.ServeLogin(gsLogin))
            return fail("aquarium server login");
        aquariumServer.SendUserJoinRoom(70, {{"10001", 0, "Me", "", 0, ""}});
        // The character list: one fish, then the room's difficulty grade.
        if (!NextOf(aquariumServer, 37))
            return fail("character list request");
        testkit::CharacterEntry fin;
        fin.name = "Fin";
        const std::string head = BodyWriter().u32(1).guid(kFish).str();
        aquariumServer.SendPlay(38, head + testkit::WriteCharacterEntry(fin, uint32_t(head.size())) +
                                        BodyWriter().i32(4).str());
        step = 1;
        // The menu's game-room search: the client picks one of the rooms.
        if (!NextOf(lobby, FakeLobby::SEARCH_ROOM, p))
            return fail("game room search");
        lobby.SendSearchRoomRet(0, {{80, {{1, 2}, {2, 5}}}}, 0);
        if (!NextOf(lobby, FakeLobby::JOIN_ROOM))
            return fail("game room join");
        lobby.SendJoinRoomRet(0, 80, gameServer.Host(), gameServer.Port(), "key-80");
        // The client leaves the aquarium's server before it moves.
        if (!NextOf(aquariumServer, FakeGameServer::LOGOUT))
            return fail("aquarium server logout");
        aquariumServer.SendLogoutRet(0);
        // The client connects and logs in on the game thread, which the portal lookup may hold.
        if (!gameServer.Accept(12000) || !gameServer.ServeLogin(gsLogin, 12000))
            return fail("game server login");
        gameServer.SendUserJoinRoom(80, {{"10001", 0, "Me", "", 0, ""}});
        if (!NextOf(gameServer, 39, p) || p.body.size() != 8)
            return fail("character selection");
        gameServer.SendPlay(40, BodyWriter().i32(16385).guid(kFish).str());
        gameServer.SendPlay(43, BodyWriter().u16(2).f32(1).f32(2).f32(3).u8(1).u8(0).str());
        if (!NextOf(gameServer, 44, p))
            return fail("map loaded");
        gameServer.SendPlay(45, BodyWriter().guid(kFish).u16(2).u32(0).u32(0).u32(0).str());
        step = 2;
    });
    session->StartSession("player", _UserId(), "pw", false);
    const bool inAquarium = Pump([&] { return step >= 1 && Aquarium::s_instance->GetFishNum(false) == 1; });
    EXPECT_TRUE(inAquarium);
    if (inAquarium) {
        EXPECT_TRUE(session->m_online);
        EXPECT_EQ(70u, session->m_aquariumRoom.m_roomId);
        EXPECT_EQ(kFish, session->m_characterGuid);
        RoomSearchAttributes search;
        search.m_attrs.resize(1);
        search.m_attrs[0].m_key = 1;
        search.m_attrs[0].m_value.m_int = 2;
        search.m_attrs[0].m_comparison = 1;
        EXPECT_NE(0, session->SearchRoom(search, 0, 30, 0));
        EXPECT_TRUE(Pump([&] { return step >= 2 && session->m_inMap; }));
    }
    server.join();
    EXPECT_EQ("", failure);
    EXPECT_EQ(80u, session->m_gameRoom.m_roomId);
    ASSERT_NE(nullptr, session->GetHero());
    EXPECT_EQ(kFish, session->GetHero()->GetGUID());
    EXPECT_EQ(2, game->m_loadedMapId);
    EXPECT_EQ(-1, InterruptMgr::s_instance->m_lastState);
}

} // namespace
