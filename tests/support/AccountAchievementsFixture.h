#pragma once
// The achievement and task tests' session: a game whose achievement table holds rows 5 to 12 (of
// kinds 0, 2, 3, 4 and 101; every first reward of kind 2 but row 11's, of kind 1), the session whose
// packets are kept for the test to read, and the newcomer tasks a test adds.
#include "Game/Network/CGameSession.h"
#include "Game/data/AchievementRecord.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/NewcomerTasks.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class AccountAchievementsFixture : public ::testing::Test {
protected:
    // Rows of the achievement table: id, kind, and a first reward of kind `reward`.
    struct Row {
        uint32_t id;
        int kind;
        int reward = 2;
    };

    void SetUp() override
    {
        DatabaseMgr::GetTable<Achievement>(false, true);
        for (const Row& r : std::vector<Row>{{5, 3}, {6, 4}, {7, 0}, {8, 2}, {9, 2}, {10, 2}, {11, 3, 1}, {12, 101}}) {
            AchievementRecord row;
            row.id = r.id;
            row.Col(AchievementRecord::COL_KIND) = r.kind;
            row.Col(50) = r.reward;
            row.Col(53) = 3;
            row.Col(56) = 40;
            DatabaseMgr::GetTable<Achievement>(false)->AddEntry(&row);
        }
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
    }
    void TearDown() override
    {
        DropSingleton<CGameSession>();
        game->m_pGameLevelMgr = nullptr;
        newcomer.Clear(game);
        delete game;
        DatabaseMgr::GetTable<Achievement>(false, true);
        DatabaseMgr::GetTable<GameLevel>(false, true);
    }
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }
    static vkrn::User User(const char* id)
    {
        vkrn::User u;
        u.m_userId = id;
        return u;
    }
    // An empty reward block: three slots of kind, id and amount.
    static std::string NoRewards()
    {
        BodyWriter w;
        for (int slot = 0; slot < 3; ++slot) w.u32(0).u32(0).u32(0).u32(0);
        return w.str();
    }
    static std::vector<uint32_t> Ids(const std::vector<AchievementRecord>& list)
    {
        std::vector<uint32_t> ids;
        for (const AchievementRecord& a : list) ids.push_back(a.id);
        return ids;
    }
    // Completed and reward-taken words of a group, "ct" per task.
    std::string States(int group)
    {
        std::string s;
        for (const AchievementRecord& a : *game->GetVecTask(group))
            s += std::to_string(a.status[0]) + std::to_string(a.status[2]) + " ";
        return s;
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    std::vector<SentPacket> sent;
    NewcomerTasks newcomer;
};

} // namespace testkit
