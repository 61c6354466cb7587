#pragma once
// The account check tests' game: its user, the session and the texts of the offers and notices; the
// web portal's page starts empty and the pay channel is put back after each test.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/GameThread.h"
#include "Game/game/AccountChecks.h"
#include "Game/game/Game.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace testkit {

class AccountChecksFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        game->SetCurUser(new GameRoomUser());
        session = CGameSession::newInstance();
        savedChannel = _iap_pay_channel;
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
        g_strReefGemParams.clear();
    }
    void TearDown() override
    {
        _iap_pay_channel = savedChannel;
        g_showReefGemPlus = false;
        g_pLastDlg = nullptr;
        DropSingleton<CGameSession>();
        delete game;
    }

    UiStrings strings{700,
                      {{66, "full"},
                       {115, "Bought %d %s"},
                       {116, "Not bought: %d %s"},
                       {143, "pearls"},
                       {144, "keys"},
                       {238, "%d more for %d"},
                       {239, "(%d for %s)"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    std::string savedChannel;
};

} // namespace testkit
