#pragma once
// The fixture of the match packet tests: a game, the session, both object registries joined and
// the font manager, with a helper that spawns a unit from the server's side, drawn when asked.
#include "Game/Network/CGameSession.h"
#include "Game/engine/FontMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"
#include "support/ActorPackets.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace testkit {

class MatchSessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        server = ObjectServer::newInstance();
        objects = ObjectMgr::newInstance();
        server->AddClient(objects);
        fonts = Singleton<FontMgr>::newInstance();
    }
    void TearDown() override
    {
        DropActorRegistries();
        DropSingleton<FontMgr>();
        DropSingleton<CGameSession>();
        delete game;
        RestoreMatchTuning();
    }
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }
    // A unit the server's registry knows, drawn when asked.
    GameUnit* Spawn(uint32_t kind, uint32_t serial, bool drawn = true)
    {
        CNetPacket<16> none;
        auto* unit = dynamic_cast<GameUnit*>(server->SpawnUnit(MakeGuid(kind, serial), none, false));
        if (unit && drawn && !objects->GetUnit(unit->GetGUID()))
            objects->AddUnit(unit);
        return unit;
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    ObjectServer* server = nullptr;
    ObjectMgr* objects = nullptr;
    FontMgr* fonts = nullptr;
};

} // namespace testkit
