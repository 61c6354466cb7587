#pragma once
// A match the server drives for a test: a game and a session on the test's clock, the object
// registries with the play ground and a hero, and the room's members.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "base/network/NetPacket.h"
#include "eng/os/Timer.h"
#include "support/ActorPackets.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/ScopedAppClock.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

class MatchStateSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::os::Timer::setRealTimeSource(&Clock);
        s_now = 500000;
        game = new Game(nullptr, nullptr);
        // After the game, whose start notes the clock's: the match clock reads the test's values.
        appClock.emplace(&Clock);
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->ClearAllObjects();
        server->AddClient(objects);
        ground = server->GetPlayGround();
        hero = PlaceTestHero({0, 0, 0}, MakeGuid(KIND_PLAYER, 1));
    }
    void TearDown() override
    {
        DropActorRegistries();
        DropSingleton<CGameSession>();
        delete game;
        appClock.reset();
        eng::os::Timer::setRealTimeSource(nullptr);
        RestoreMatchTuning();
        g_bHasMatchTimeLimitMode = false;
    }
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }
    // A member of the game room whose unit is the given GUID.
    void AddMember(const char* id, uint64_t guid, int team)
    {
        auto* user = new GameRoomUser();
        user->m_userId = id;
        user->m_guid = guid;
        user->m_accountValue4 = team;
        session->m_gameRoom.m_users.push_back(user);
    }
    static std::string State(uint8_t loading, uint8_t over, uint8_t counting, int countDown, int elapsed, int limit)
    {
        return BodyWriter().u8(loading).i32(7).u8(over).u8(counting).i32(countDown).i32(elapsed).i32(limit).u8(0).str();
    }

    // The match's and the arena's clock: the test's value.
    static uint32_t Clock() { return s_now; }
    static inline uint32_t s_now = 0;

    std::optional<ScopedAppClock> appClock;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    PlayGround* ground = nullptr;
    Hero* hero = nullptr;
    std::vector<uint16_t> sent;
};

} // namespace testkit
