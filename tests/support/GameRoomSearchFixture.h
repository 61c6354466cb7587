#pragma once
// The room search tests' set-up: a game whose player is at level 3 in rooms of difficulty grade 5,
// a session, and the game's seconds clock at the test's value.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/ui/MenuFlags.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

namespace testkit {

class GameRoomSearchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        user = new GameRoomUser();
        user->m_level = 3;
        game->SetCurUser(user);
        savedGrade = g_gameroomDifficultGrade;
        g_gameroomDifficultGrade = 5;
        Game::SetSecondsClockForTesting(&FakeSeconds);
    }
    void TearDown() override
    {
        Game::SetSecondsClockForTesting(nullptr);
        g_gameroomDifficultGrade = savedGrade;
        DropSingleton<ObjectServer>();
        DropSingleton<ObjectMgr>();
        DropSingleton<CGameSession>();
        DropSingleton<Aquarium>();
        delete game;
        g_bPlayWithFriend = g_bChooseFish = g_bAcceptInvite = false;
    }

    static long FakeSeconds() { return s_fakeSeconds; }
    static inline long s_fakeSeconds = 1000;

    Game* game = nullptr;
    CGameSession* session = nullptr;
    GameRoomUser* user = nullptr;
    int savedGrade = 0;
};

} // namespace testkit
