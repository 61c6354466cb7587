// The mode purchases as the game keeps them: challenge attempts bought or counted down stay inside
// the mode's total.
#include "Game/game/Game.h"
#include "support/ModePurchasesFixture.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

namespace modepurchases {

using testkit::BodyWriter;

class ModePurchasesTest : public testkit::ModePurchasesFixture {};

TEST_F(ModePurchasesTest, ChallengeAttemptsStayInsideTheTotal)
{
    Receive(244, BodyWriter().i32(16).u8(0).i32(9).str());
    EXPECT_EQ(0u, game->m_mapChalngTimes.count(16));
    Receive(244, BodyWriter().i32(16).u8(1).i32(9).str());
    EXPECT_EQ(9u, game->m_mapChalngTimes[16].limit);
    Receive(245, BodyWriter().i32(16).i32(4).str());
    EXPECT_EQ(4u, game->m_mapChalngTimes[16].used);
    Receive(245, BodyWriter().i32(16).i32(20).str());
    EXPECT_EQ(9u, game->m_mapChalngTimes[16].used);
    // A reply without its byte still sets the total (none given: 0).
    Receive(244, BodyWriter().i32(17).str());
    EXPECT_EQ(1u, game->m_mapChalngTimes.count(17));
    EXPECT_EQ(0u, game->m_mapChalngTimes[17].limit);
}

} // namespace modepurchases
