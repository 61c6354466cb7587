/*
 * Hands a synchronisation body straight to a session's packet handler as packet 137, with a new
 * game, level manager and session for each test. FullSync gives an authoring structure rather than
 * bytes, so a test has to serialise it before calling Receive. Modes and Positions then reduce the
 * decoded lists to plain numbers that can be compared in order.
 */
#pragma once
// A session that reads the account's mode synchronisation into a game with its level manager,
// and the synchronisation of modes 2 to 4 the tests send.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MapReplace.h"
#include "Game/game/MoneyChecks.h"
#include "authoring/ModeSyncWriter.h"
#include "base/network/NetPacket.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testkit {

inline authoring::ModeSyncRecord SyncRecord(int32_t mode, int32_t category, uint8_t list0, uint8_t list1)
{
    authoring::ModeSyncRecord r;
    r.modeId = mode;
    r.category = category;
    r.shownInList0 = list0;
    r.shownInList1 = list1;
    r.nameKey = "mode_" + std::to_string(mode);
    r.maxUsers = 4;
    // Follows the id, so the record for mode 3 carries 30 and the one for mode 20 carries 200.
    r.value8 = mode * 10;
    return r;
}

class ModeSyncSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::make_unique<Game>(nullptr, nullptr);
        levels = std::make_unique<GameLevelMgr>();
        game->m_pGameLevelMgr = levels.get();
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
    }
    void TearDown() override
    {
        // The game only borrows the level manager. Members are destroyed in reverse order, levels
        // before game, so without this the game would be destroyed holding a dangling pointer.
        game->m_pGameLevelMgr = nullptr;
        CGameSession::s_instance = nullptr;
        delete session;
        // These globals outlive the fixture, so a store id or replacement left by one test would
        // be seen by the next.
        g_power_store_id = 1073;
        _mapReplace.clear();
    }
    void Receive(const std::vector<uint8_t>& body)
    {
        CNetPacket<256> p(137);
        p.Append(body.data(), body.size());
        session->HandlePacket(&p);
    }
    static std::vector<uint32_t> Modes(const std::vector<_st_game_mode_data>& list)
    {
        std::vector<uint32_t> ids;
        for (const _st_game_mode_data& r : list)
            ids.push_back(r.modeId);
        return ids;
    }
    static std::vector<uint32_t> Positions(const std::vector<_st_game_mode_data>& list)
    {
        std::vector<uint32_t> kinds;
        for (const _st_game_mode_data& r : list)
            kinds.push_back(r.modeKind);
        // The numbers returned are each record's modeKind, in list order.
        return kinds;
    }
    // Modes 2 to 4: mode 3 costs 5 power and needs a passport, mode 4 allows two special items.
    static authoring::ModeSync FullSync()
    {
        authoring::ModeSync s;
        s.maxPower = 60;
        s.curPower = 12;
        s.refilling = 1;
        s.refillSeconds = 90;
        s.powerStoreId = 2001;
        // Index is the mode less 2: modes[0] stays at its defaults, modes[1] is mode 3 and
        // modes[2] is mode 4.
        s.modes.resize(3);
        s.modes[1].costsPower = 1;
        s.modes[1].powerCost = 5;
        s.modes[1].needsPassport = 1;
        s.modes[1].passportPrice = 300;
        s.modes[2].specialItemsEnabled = 1;
        s.modes[2].specialItems = {316, 462};
        s.skills = {0, 7, 0, 9};
        s.replacements = {"reef", "reef_night", "cave"};
        // List 0 shows 3, 12, 16 and 20; list 1 shows 3, 9, 16 and 20. Modes 9 and 12 each appear
        // in one list only, which tells the two flags apart.
        s.records = {SyncRecord(3, 0, 1, 1), SyncRecord(9, 1, 0, 1), SyncRecord(12, 1, 1, 0),
                     SyncRecord(16, 5, 1, 1), SyncRecord(20, 1, 1, 1)};
        s.gateModes = {16, 20};
        s.honourLevels = {{7, 300}, {5, 100}};
        s.levelLimits = {{3, 1, 2, 1, 0, {{4, {1, 6}}}}};
        s.rankIds = {11, 12};
        s.rankValue = 2;
        s.medals = {101, 102, 103, 104, 105, 106};
        return s;
    }

    std::unique_ptr<Game> game;
    std::unique_ptr<GameLevelMgr> levels;
    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
};

} // namespace testkit
