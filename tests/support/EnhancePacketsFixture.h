#pragma once
// The enhancement packet tests' session: a game with user 10001, the session whose packets are kept
// for the test to read, the newcomer tasks the quests complete, and the enhancement records the
// server writes.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/EnhanceBodies.h"
#include "support/NewcomerTasks.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class EnhancePacketsFixture : public ::testing::Test {
protected:
    using Attr = EnhanceAttr;

    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        self = new GameRoomUser();
        self->m_userId = _UserId("10001");
        game->SetCurUser(self);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
    }
    void TearDown() override
    {
        DropSingleton<CGameSession>();
        newcomer.Clear(game);
        delete game;
    }
    static Attr MakeAttr(uint32_t id, uint8_t flagA, std::vector<uint32_t> details = {})
    {
        return MakeEnhanceAttr(id, flagA, std::move(details));
    }
    static std::string RecordBody(uint32_t id, bool isNew, const std::vector<Attr>& attrs, uint8_t w,
                                  uint32_t firstValue, uint8_t limit)
    {
        return EnhanceRecordBody(id, isNew, attrs, w, firstValue, limit);
    }
    void Receive(uint16_t code, const std::string& body) { ReceivePacket(*session, code, body); }
    // A full list of one fish (7 unless named) with two attributes, the second with details and a cost.
    void ListOneFish(uint32_t fish = 7)
    {
        const Attr plain = MakeAttr(1, 0);
        Attr detailed = MakeAttr(2, 1, {1, 20, 30, 4, 5, 6, 70});
        detailed.costs = {{8, 9}};
        detailed.maxima = {{10, 11}};
        BodyWriter w;
        w.u8(1).u8(1).u32(1).raw(RecordBody(fish, true, {plain, detailed}, 0, 1, 0));
        w.u32(100).u32(200).u32(300).u32(1).u32(12).u32(13);
        Receive(197, w.str());
    }
    std::vector<uint16_t> SentCodes() const
    {
        std::vector<uint16_t> codes;
        for (const auto& s : sent)
            codes.push_back(s.first);
        return codes;
    }

    UiStrings strings{1000, {{995, "failed"}}};
    Game* game = nullptr;
    NewcomerTasks newcomer;
    GameRoomUser* self = nullptr;
    CGameSession* session = nullptr;
    std::vector<std::pair<uint16_t, std::string>> sent;
};

} // namespace testkit
