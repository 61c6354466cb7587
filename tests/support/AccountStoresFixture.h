#pragma once
// The store tests' session: a game and the session, whose packets are kept for the test to read;
// and a sample store with every field a shop reads set, compared field by field.
#include "Game/Network/CGameSession.h"
#include "Game/data/GameMatch.h"
#include "Game/data/ShopRows.h"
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
namespace stores {

inline Store SampleStore(uint32_t id)
{
    Store s;
    s.id = id;
    s.goodsCount = 2;
    s.nameId = -6;
    s.goodsKind[0] = 11;
    s.goodsId[0] = 12;
    s.goodsAmount[0] = 13;
    s.goodsKind[1] = 21;
    s.goodsId[1] = 22;
    s.goodsAmount[1] = 23;
    s.descriptionId = 7;
    s.picture = "pearls";
    s.flags = 8;
    s.priceCount = 1;
    s.pricePercent = 80;
    s.level = 9;
    s.moneyType1 = 1;
    s.price1 = 40;
    s.priceValue1 = 3;
    return s;
}

// The fields a shop reads of a store, for comparing two.
inline std::vector<std::string> Fields(const Store& s)
{
    std::vector<std::string> f;
    auto add = [&f](const char* name, long long v) { f.push_back(std::string(name) + "=" + std::to_string(v)); };
    add("id", s.id);
    for (int v : s.values1_5) add("value", v);
    add("goods", s.goodsCount);
    for (int i = 0; i < 10; ++i) {
        add("g1", s.goodsKind[i]);
        add("g2", s.goodsId[i]);
        add("g3", s.goodsAmount[i]);
    }
    add("v6", s.nameId);
    add("v7", s.descriptionId);
    f.push_back("text=" + s.picture);
    add("v8", s.flags);
    add("prices", s.priceCount);
    add("discount", s.pricePercent);
    add("v9", s.level);
    add("kind", s.moneyType1);
    add("price", s.price1);
    add("third", s.priceValue1);
    add("kind5", s.moneyType5);
    return f;
}

} // namespace stores

class AccountStoresFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
    }
    void TearDown() override
    {
        DropSingleton<CGameSession>();
        game->m_pGameLevelMgr = nullptr;
        delete game;
        g_vecGameMatch.clear();
    }
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    std::vector<SentPacket> sent;
};

} // namespace testkit
