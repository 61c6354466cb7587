#pragma once
// The chat's tests start from a game and a session whose current user is "Me" (10001) and an
// empty overlay; a fixture adds its dialogs to that overlay.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/menu/MenuCGM.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

namespace testkit {

class ChatSelfFixture : public ::testing::Test {
protected:
    void MakeSelf()
    {
        game = new Game(nullptr, nullptr);
        self = new GameRoomUser();
        self->m_userId = "10001";
        game->SetCurUser(self);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_client.GetCurUser().m_name = "Me";
        cgm = CGM::newInstance();
    }
    void DropSelf()
    {
        DropSingleton<CGM>();
        DropSingleton<CGameSession>();
        delete game;
        game = nullptr;
        self = nullptr;
    }

    Game* game = nullptr;
    GameRoomUser* self = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
};

} // namespace testkit
