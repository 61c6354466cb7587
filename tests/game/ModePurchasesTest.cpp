// The mode screens' purchases: a passport completes the newcomer task waiting on its mode, and
// challenge attempts bought or counted down stay inside the mode's total.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/network/NetPacket.h"
#include "support/NewcomerTasks.h"
#include "support/PacketRecordWriter.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace modepurchases {

using testkit::BodyWriter;

// Feeds the session raw packets and checks what it writes into the game and what it sends back. A
// fresh game and session are built for each test; Receive hands a body to the session, and the
// packets it sends land in the sent list through the session's send tap. Packets 140 carry a mode
// and a byte, 244 sets a mode's limit of challenge attempts, and 245 moves the used count.
class ModePurchasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        UIWaitMgr::newInstance();
        // Copies the opcode and body, so a test can compare them after the packet itself is gone.
        session->m_sendTap = [this](const INetPacket& p) {
            sent.push_back({p.GetOpcode(), std::string((const char*)p.Data(), p.Size())});
        };
        auto* self = new GameRoomUser();
        self->m_userId = "10001";
        game->SetCurUser(self);
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGameSession>();
        testkit::DropSingleton<UIWaitMgr>();
        // The newcomer tasks are cleared through the game, so this has to come before the delete.
        newcomer.Clear(game);
        delete game;
    }
    void Receive(uint16_t code, const std::string& body) { testkit::ReceivePacket(*session, code, body); }

    Game* game = nullptr;
    testkit::NewcomerTasks newcomer;
    CGameSession* session = nullptr;
    std::vector<testkit::SentPacket> sent;
};

TEST_F(ModePurchasesTest, APassportCompletesTheNewcomerTaskOfItsModeOnce)
{
    UIWaitMgr::instance()->StartWait(140, 30000, "", nullptr, nullptr, nullptr, nullptr, false);
    Receive(140, BodyWriter().i32(33).u8(1).str());
    EXPECT_FALSE(UIWaitMgr::instance()->IsWaiting(140));
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(103, sent[0].code);
    // The reply carries the task's number, 715, and not mode 33 that led to it.
    EXPECT_EQ(BodyWriter().u32(715).str(), sent[0].body);
    // Mode 9 waits on no task; a task already done is not completed again.
    sent.clear();
    Receive(140, BodyWriter().i32(9).u8(1).str());
    newcomer.Complete(*game, 715);
    Receive(140, BodyWriter().i32(33).u8(1).str());
    EXPECT_TRUE(sent.empty());
}

TEST_F(ModePurchasesTest, ChallengeAttemptsStayInsideTheTotal)
{
    Receive(244, BodyWriter().i32(16).u8(0).i32(9).str());
    // Looked up with count, because operator[] would itself insert the entry whose absence is
    // checked. A zero byte makes the session ignore the limit of 9.
    EXPECT_EQ(0u, game->m_mapChalngTimes.count(16));
    Receive(244, BodyWriter().i32(16).u8(1).i32(9).str());
    EXPECT_EQ(9u, game->m_mapChalngTimes[16].limit);
    Receive(245, BodyWriter().i32(16).i32(4).str());
    EXPECT_EQ(4u, game->m_mapChalngTimes[16].used);
    Receive(245, BodyWriter().i32(16).i32(20).str());
    // The 20 is beyond the limit of 9, so the used count stops at 9.
    EXPECT_EQ(9u, game->m_mapChalngTimes[16].used);
    // A reply without its byte still sets the total (none given: 0).
    Receive(244, BodyWriter().i32(17).str());
    // Has to run before the next line, whose operator[] would create the entry.
    EXPECT_EQ(1u, game->m_mapChalngTimes.count(17));
    EXPECT_EQ(0u, game->m_mapChalngTimes[17].limit);
}

} // namespace modepurchases
