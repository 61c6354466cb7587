#pragma once
// The account reset tests' session: a game with its user and the tutorial parser, and the session
// as user 10001, whose packets' codes are kept for the test to read.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class AccountResetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
        session->m_client.GetCurUser().m_userId = "10001";
        game->SetCurUser(new GameRoomUser());
        tuitionParser = TuitionParser::newInstance();
    }
    void TearDown() override
    {
        DropSingleton<TuitionParser>();
        DropSingleton<CGameSession>();
        delete game;
    }
    // The character list: the account's data is reloaded only for another account's.
    void CharacterList() { ReceivePacket(*session, 38, std::string()); }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    TuitionParser* tuitionParser = nullptr;
    std::vector<uint16_t> sent;
};

} // namespace testkit
