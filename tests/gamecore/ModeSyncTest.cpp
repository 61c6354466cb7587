// The account's mode synchronisation as the game server sends it: what reaches the game's mode
// lists, power, per-mode tables and the story-level records, and what a cut or lying packet leaves.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/AchievementRecord.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/SocialValues.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MapReplace.h"
#include "Game/game/MoneyChecks.h"
#include "authoring/ModeSyncWriter.h"
#include "base/network/NetPacket.h"
#include "eng/os/Timer.h"
#include "support/ModeSyncFixture.h"
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testkit::SyncRecord;

class ModeSyncTest : public testkit::ModeSyncSession {};

// The free-gift list is the friends' intimacy thresholds the player card counts hearts by: kept
// ascending whatever order they came in, and emptied by a synchronisation without them.
TEST_F(ModeSyncTest, TheIntimacyThresholdsComeAscendingForThePlayerCard)
{
    authoring::ModeSync sync = FullSync();
    sync.freeGifts = {300, 100, 200};
    Receive(authoring::WriteModeSync(sync));
    EXPECT_EQ((std::vector<uint32_t>{300, 100, 200}), game->m_vecFreeGift);
    EXPECT_EQ((std::vector<uint32_t>{100, 200, 300}), g_friendIntimacyThresholds);
    sync.freeGifts.clear();
    Receive(authoring::WriteModeSync(sync));
    EXPECT_TRUE(g_friendIntimacyThresholds.empty());
}

TEST_F(ModeSyncTest, AShortSynchronisationChangesOnlyPowerAndStoreUsage)
{
    Receive(authoring::WriteModeSync(FullSync()));
    authoring::ModeSync header;
    header.full = false;
    header.curPower = 30;
    header.powerStoreId = 2002;
    Receive(authoring::WriteModeSync(header));
    EXPECT_EQ(30u, game->m_userPower.curPower);
    EXPECT_EQ(2002, g_power_store_id);
    EXPECT_EQ(5u, game->m_vecGameModes.size());
    EXPECT_EQ(3u, game->m_userPower.modeCosts.size());
}

TEST_F(ModeSyncTest, CountsBeyondTheBytesLeaveTheTablesEmpty)
{
    Receive(authoring::WriteModeSync(FullSync()));
    // The mode count of the full part claims a billion modes.
    std::vector<uint8_t> body = authoring::WriteModeSync(FullSync());
    const size_t modeCountAt = 1 + 4 * 3 + 8 + 4;
    const int32_t huge = 1 << 30;
    std::memcpy(body.data() + modeCountAt, &huge, 4);
    Receive(body);
    EXPECT_TRUE(game->m_userPower.modeCosts.empty());
    EXPECT_EQ(5u, game->m_vecGameModes.size()) << "the mode records were not reached";

    // Every cut of the packet is read without harm.
    const std::vector<uint8_t> whole = authoring::WriteModeSync(FullSync());
    for (size_t n = 0; n < whole.size(); n += 7)
        Receive(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)));
    Receive(whole);
    EXPECT_EQ(5u, game->m_vecGameModes.size());
}

TEST_F(ModeSyncTest, ADueRefillAsksForANewSynchronisation)
{
    _st_user_power& power = game->m_userPower;
    power.costsPower = 1;
    power.maxPower = 10;
    power.curPower = 5;
    power.countdownActive = 1;
    power.nextRecoverTime = uint32_t(eng::os::Timer::getRealTime()) - 1;
    game->UpdatePowerRecovery();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(136, sent[0].code);
    EXPECT_EQ(std::string("\x00", 1), sent[0].body);
    EXPECT_EQ(0, power.countdownActive);
}

// The trophy in the player's own aquarium follows a full synchronisation: the own user's
// attributes 33 and 34 (absent: 0); a visited aquarium's trophy is left alone.
TEST_F(ModeSyncTest, AFullSynchronisationRefreshesTheOwnAquariumsTrophy)
{
    Aquarium* aquarium = Aquarium::newInstance();
    struct Case {
        bool visiting;
        bool withAttributes;
        unsigned honourPoints, honourLevel;
    };
    const Case cases[] = {{false, true, 1200, 3}, {false, false, 0, 0}, {true, true, 77, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visiting ? "visiting" : c.withAttributes ? "own" : "own, no attributes");
        aquarium->UpdateTrophyModel(77, 77);
        game->m_bVisitingOtherAquarium = c.visiting;
        ObjAttrs& attrs = session->m_client.GetCurUser().m_attrs;
        attrs.clear();
        if (c.withAttributes) {
            attrs[33] = ObjAttrValue::Make(ObjAttrValue::T_INT32, int32_t(1200));
            attrs[34] = ObjAttrValue::Make(ObjAttrValue::T_UINT8, uint8_t(3));
        }
        Receive(authoring::WriteModeSync(FullSync()));
        EXPECT_EQ(aquarium->m_trophyHonourPoints, c.honourPoints);
        EXPECT_EQ(aquarium->m_trophyHonourLevel, c.honourLevel);
    }
    Aquarium::s_instance = nullptr;
    delete aquarium;
}

} // namespace
