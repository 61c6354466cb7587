#pragma once
// The account record tests' session: a game and the session as user 10001, in the aquarium's room,
// with 20002 in the game room; the packets it sends are kept for the test to read, and the
// account's capacity terms go back to what they were.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// The record's fields, written in wire order; `tail` is what follows the mandatory ones.
struct AccountRecordBody {
    std::string id = "10001";
    int32_t level = 7, value2 = 2, seat = 0x103, team = 1, capacity = 12, capacityMax = 30;
    std::string tail;
    std::string Body() const
    {
        return BodyWriter().userId(id).i32(level).i32(value2).i32(seat).i32(team).i32(capacity).i32(capacityMax)
                   .i32(0).raw(tail).str();
    }
};

class AccountRecordFixture : public ::testing::Test {
protected:
    using Record = AccountRecordBody;

    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_aquariumRoom.AddUser(User("10001"));
        session->m_gameRoom.AddUser(User("20002"));
        self = game->GetCurUser();
        other = session->m_gameRoom.GetGameRoomUser(_UserId("20002"));
    }
    void TearDown() override
    {
        DropSingleton<CGameSession>();
        DropSingleton<TuitionParser>();
        delete game;
        // The account's capacity terms go back to what they were, not to zero: later tests price tank room.
        g_aquarium_capacity_max_num = m_capacity[0];
        aquarium_init_capacity = m_capacity[1];
        first_add_capacity_moneyNum = m_capacity[2];
        add_capacity_moneyNum = m_capacity[3];
        add_capacity_addCap = m_capacity[4];
        g_refresh_menu_ice_state_once = 0;
        g_bForceRefreshGoodList = false;
    }
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }
    static vkrn::User User(const char* id)
    {
        vkrn::User u;
        u.m_userId = id;
        return u;
    }
    int MatchInfoRequests() const
    {
        int n = 0;
        for (const auto& s : sent) n += s.code == 161;
        return n;
    }
    // Keys, value 9, VIP, value 11, value 12.
    static std::string Optionals(int32_t keys, int32_t vip)
    {
        return BodyWriter().i32(keys).i32(9).i32(vip).i32(411).i32(12).str();
    }
    // Special items, selection, visit setting, lotto pair and online seconds; then the save/load
    // groups (kind 0 with two steps, kind 3 with one) and one pair, and the closing value.
    static std::string AccountGroups()
    {
        BodyWriter w;
        w.i32(3).i32(316).i32(0).i32(319).i32(319).i32(2).u32(5).u32(6).i32(90);
        w.i32(2).i32(0).i32(2).i32(101).i32(102).i32(3).i32(1).i32(7);
        w.i32(1).u32(40).i32(41);
        w.i32(55);
        return w.str();
    }

    Game* game = nullptr;
    CGameSession* session = nullptr;
    GameRoomUser* self = nullptr;
    GameRoomUser* other = nullptr;
    std::vector<SentPacket> sent;
    const int m_capacity[5] = {g_aquarium_capacity_max_num, aquarium_init_capacity, first_add_capacity_moneyNum,
                               add_capacity_moneyNum, add_capacity_addCap};
};

} // namespace testkit
