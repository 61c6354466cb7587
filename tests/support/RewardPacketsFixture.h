#pragma once
// The reward packets' tests start from a game with a current user, a session and the gallery
// collection; a fixture adds the screens it reads.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/Game.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace rewardpackets {

inline Store Priceless(uint32_t id)
{
    Store row;
    row.id = id;
    row.priceCount = 0;
    return row;
}

// A goods flag and, when the id is not 0, the shop row.
inline std::string OptionalStore(uint32_t id)
{
    using testkit::BodyWriter;
    return id == 0 ? BodyWriter().u32(0).str() : BodyWriter().u32(1).raw(testkit::WriteStoreBody(Priceless(id))).str();
}

class RewardPacketsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        self = new GameRoomUser();
        game->SetCurUser(self);
        session = CGameSession::newInstance();
        gallery = GalleryManager::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<GalleryManager>();
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    void GivePackages(int count) { game->m_vecNewbieReward.assign(size_t(count), Game::st_newbie_reward()); }

    testkit::UiStrings strings{2000, {{995, "failed"}, {1902, "not yet"}, {1903, "already taken"}}};
    Game* game = nullptr;
    GameRoomUser* self = nullptr;
    CGameSession* session = nullptr;
    GalleryManager* gallery = nullptr;
};

} // namespace rewardpackets
