#pragma once
// A game and the session as user 10001, whose packets go nowhere but are kept for the test to read;
// the object registries and the tank a test makes go with it.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class SessionSendFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        session->m_client.GetCurUser().m_userId = "10001";
    }
    void TearDown() override
    {
        DropSingleton<ObjectServer>();
        DropSingleton<ObjectMgr>();
        DropSingleton<CGameSession>();
        DropSingleton<Aquarium>();
        delete game;
        game = nullptr;
        g_bObserverMode = false;
    }
    // Hands a packet with that code and body to the session.
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }
    static vkrn::User User(const char* id)
    {
        vkrn::User u;
        u.m_userId = id;
        return u;
    }

    UiStrings strings{2000};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    std::vector<SentPacket> sent;
};

} // namespace testkit
