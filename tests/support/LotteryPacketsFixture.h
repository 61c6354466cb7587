#pragma once
// The lottery packets' tests start from fish races 5 and 6 (four and eight half stars), a game and a
// session; the prize records they write and read back are here too.
#include "Game/Network/CGameSession.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lotterypackets {

// A store without prices (a fresh row's count stands for every price).
inline Store Priceless(uint32_t id)
{
    Store row;
    row.id = id;
    row.priceCount = 0;
    return row;
}

// A prize: a store whose first goods entry is of `kind` with `id`, and its flags word.
inline std::string Prize(uint32_t store, int kind, int id, uint32_t flags)
{
    Store row = Priceless(store);
    row.goodsKind[0] = kind;
    row.goodsId[0] = id;
    return testkit::WriteStoreBody(row) + testkit::BodyWriter().u32(flags).str();
}

inline std::string Prizes(const std::vector<std::string>& prizes)
{
    testkit::BodyWriter w;
    w.u32(uint32_t(prizes.size()));
    for (const std::string& p : prizes)
        w.raw(p);
    return w.str();
}

inline std::vector<uint32_t> Ids(const std::vector<storeWithSpecial>& prizes)
{
    std::vector<uint32_t> ids;
    for (const storeWithSpecial& p : prizes)
        ids.push_back(p.store.id);
    return ids;
}

class LotteryPacketsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::GetTable<CharacterRace>(false, true);
        for (auto [race, halfStars] : {std::pair{5u, 4u}, std::pair{6u, 8u}}) {
            CharacterRace row;
            row.id = race;
            row.gradeHalves = halfStars;
            DatabaseMgr::GetTable<CharacterRace>(false)->AddEntry(&row);
        }
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGameSession>();
        delete game;
        DatabaseMgr::GetTable<CharacterRace>(false, true);
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    _st_lotto_ask_info& Info() { return game->m_lottoAskInfo; }

    Game* game = nullptr;
    CGameSession* session = nullptr;
};

} // namespace lotterypackets
