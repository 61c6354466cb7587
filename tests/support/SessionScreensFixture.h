#pragma once
// A session with no screen manager, whose notifications to the screens a test records: a game, a
// session that sends nowhere, and the screens' registry back to what is installed afterwards.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace testkit {

class SessionScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_sendTap = [](const INetPacket&) {};
        session->m_client.GetCurUser().m_userId = "10001";
    }
    void TearDown() override
    {
        ui::ResetScreens();
        DropSingleton<CGameSession>();
        delete game;
    }
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }

    Game* game = nullptr;
    CGameSession* session = nullptr;
};

} // namespace testkit
