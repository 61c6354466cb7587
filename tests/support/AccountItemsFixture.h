/*
 * Gives each test a small item table, a game and a session, and builds the bodies of item packets.
 * A test makes records with ItemRecord, joins them with Items and passes the body to Receive, then
 * looks at the two users' items through Protos or at the packets in sent. The table is filled
 * before the game and session are created.
 */
#pragma once
// The account item tests' session: item prototypes 372, 382, 500 and 501, a game and the session as
// user 10001 in the aquarium's room with 20002, whose packets are kept for the test to read; and the
// item records the game server sends.
#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Item.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testkit {

class AccountItemsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        for (uint32_t id : {372u, 382u, 500u, 501u}) {
            ItemPrototype proto;
            proto.id = id;
            DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&proto);
        }
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        // The same id as the first user added below, so 10001 is the account itself and 20002 is
        // somebody else.
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_aquariumRoom.AddUser(User("10001"));
        session->m_aquariumRoom.AddUser(User("20002"));
        self = game->GetCurUser();
        // The lookup needs 20002 to be in the room already. The fixture only borrows both user
        // pointers and does not delete them.
        other = session->m_aquariumRoom.GetGameRoomUser(_UserId("20002"));
    }
    void TearDown() override
    {
        // The session goes first, while the game still exists.
        DropSingleton<CGameSession>();
        delete game;
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
    }
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }
    static vkrn::User User(const char* id)
    {
        vkrn::User u;
        u.m_userId = id;
        return u;
    }
    // An empty entry becomes -1 instead of being skipped, so positions can be compared: 372, a
    // null entry and 500 give 372, -1, 500.
    static std::vector<int> Protos(const std::vector<GameRoomUserItem*>& items)
    {
        std::vector<int> ids;
        for (const GameRoomUserItem* e : items) ids.push_back(e && e->m_item ? e->m_item->m_protoId : -1);
        return ids;
    }
    // One account item record: the item (version 2), then the unused and the item's 64-bit values.
    static std::string ItemRecord(int32_t protoId, int32_t count, uint64_t value = 0)
    {
        // The count goes in values[0] and the prototype in values[1], the reverse of the parameter
        // order. The name stays 10001 whichever user the record is sent for.
        PlayerItems item;
        std::strcpy(item.name, "10001");
        item.values[0] = count;
        item.values[1] = protoId;
        item.values[5] = 6;
        item.extra[1] = 11;
        return WritePlayerItemsBody(item, 2) + BodyWriter().put(uint64_t(0)).put(value).str();
    }
    // The count comes from the vector and the records follow the replace byte back to back, with
    // no lengths between them.
    static std::string Items(const char* id, bool replace, const std::vector<std::string>& records)
    {
        BodyWriter w;
        w.userId(id).i32(int32_t(records.size())).u8(replace ? 1 : 0);
        for (const std::string& r : records) w.raw(r);
        return w.str();
    }

    UiStrings strings{1100};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    GameRoomUser* self = nullptr;
    GameRoomUser* other = nullptr;
    std::vector<SentPacket> sent;
};

} // namespace testkit
