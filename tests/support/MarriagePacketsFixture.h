/*
 * Packet bodies built by the static helpers go into the session through Receive, and the opcodes
 * it sends back collect in the sent list. The game is made before the session and deleted after
 * it.
 */
#pragma once
// The marriage packets' tests start from a game and a session as user 10001 whose sent codes are
// kept; the request and marriage records they write are here too.
#include "Game/Network/CGameSession.h"
#include "Game/data/MarriageInfo.h"
#include "Game/game/Game.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace marriagepackets {

class MarriagePacketsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        // The tap captures the fixture, so the session holding it has to be dropped while the
        // fixture is alive, as TearDown does.
        session->m_sendTap = [this](const INetPacket& p) { sent.push_back(p.GetOpcode()); };
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }
    static MarriageRequest Request(uint32_t id, const char* from, const char* to, int32_t kind)
    {
        MarriageRequest r;
        r.id = id;
        // Copies at most 11 characters and zero-pads shorter names up to that length; longer names
        // are cut.
        std::strncpy(r.name1, from, 11);
        std::strncpy(r.name2, to, 11);
        r.value = kind;
        return r;
    }
    static std::string Requests(uint8_t replace, const std::vector<MarriageRequest>& list)
    {
        testkit::BodyWriter w;
        // The body is the replace byte, a 32-bit count, then the records back to back; an empty
        // list leaves just the byte and a zero count.
        w.u8(replace).u32(uint32_t(list.size()));
        for (const MarriageRequest& r : list)
            w.raw(testkit::WriteMarriageRequestBody(r, 0));
        return w.str();
    }
    static std::string Info(uint32_t id)
    {
        MarriageInfo info;
        info.id = id;
        std::strcpy(info.name1, "10001");
        std::strcpy(info.name2, "20002");
        // The first and the second spouse's flirting bits.
        info.groupA[1] = 0x5;
        // The two masks share bit 0 and differ in bits 1 and 2, so swapping the spouses' entries
        // gives a different record.
        info.groupA[2] = 0x3;
        return testkit::WriteMarriageInfoBody(info);
    }

    testkit::UiStrings strings{1700, {{1675, "you proposed to %s"}, {1679, "you asked %s for a divorce"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    std::vector<uint16_t> sent;
};

} // namespace marriagepackets
