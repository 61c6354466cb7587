#pragma once
// The friend callbacks' tests start from a game and a session whose current user is "Me" (10001),
// with the friend texts the lines and notices fill; the session's sent codes are kept.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "base/network/NetPacket.h"
#include "base/proto/UserRecords.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace friendcallbacks {

class FriendCallbacksFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        self = new GameRoomUser();
        self->m_userId = "10001";
        game->SetCurUser(self);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_client.GetCurUser().m_name = "Me";
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGameSession>();
        delete game;
        game = nullptr;
        self = nullptr;
    }
    // The lobby's answer that puts the user on the black list.
    void AddToBlackList(const char* id)
    {
        FriendInfo_V3 entry;
        entry.m_user.m_userId = id;
        session->m_client.OnLobbyAddFriendRet(0, entry, true);
    }
    static vkrn::User Other(const char* id, const char* name)
    {
        vkrn::User u;
        u.m_userId = id;
        u.m_name = name;
        return u;
    }

    testkit::UiStrings strings{1600, {{521, "%s added"}, {523, "%s follows"}, {513, "play %s"}, {535, "you %s"},
                                        {536, "%s on"}, {537, "%s off"}, {518, "invited %s"}, {821, "%s follows you"}}};
    Game* game = nullptr;
    GameRoomUser* self = nullptr;
    CGameSession* session = nullptr;
    std::vector<uint16_t> sent;
};

} // namespace friendcallbacks
