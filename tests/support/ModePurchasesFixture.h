#pragma once
// The mode purchase tests' set-up: a game whose player is user 10001 and a session whose packets
// are kept for the test to read.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class ModePurchasesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        auto* self = new GameRoomUser();
        self->m_userId = "10001";
        game->SetCurUser(self);
    }
    void TearDown() override
    {
        DropSingleton<CGameSession>();
        delete game;
    }
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    std::vector<SentPacket> sent;
};

} // namespace testkit
