// The second player comes into the match with an aura whose spell names the yellow buff (amount 1)
// and the red one (amount 0): the yellow buff's effect circles the player at its radius, the red
// one is never made.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr uint64_t kAuraOther = 0x480A00000006ULL;
constexpr uint64_t kAuraWatchFrames = 60;

struct AuraSeen {
    uint64_t shownFrame = 0;
    uint64_t lastFrame = 0;
    bool redMade = false;
    bool alive = true;
    float firstAngle = 0, lastAngle = 0;
    float nearest = 1e9f, farthest = 0;
};

} // namespace

TEST(EndToEnd, AnotherPlayersAuraCirclesIt)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("auras.scenario", "match.other_offset = 12\nmatch.other_aura = 7201\n", error))
        << error;

    testkit::RoadSeen road;
    AuraSeen seen;
    const std::string discovery = run.DiscoveryUrl();
    testkit::ScriptRoadToMap(run, discovery, 2000, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game&) {
        if (!road.playFrame || !ObjectMgr::s_instance || seen.lastFrame)
            return;
        const auto* other = dynamic_cast<const Player*>(ObjectMgr::FindUnit(kAuraOther));
        if (!other || other->m_auraEffects[0] == -1)
            return;
        if (!seen.shownFrame) {
            seen.shownFrame = frame.number;
            seen.firstAngle = other->m_auraAngles[0];
        }
        seen.redMade = seen.redMade || other->m_auraEffects[2] != -1;
        const EffectManager* effects = EffectManager::s_instance.get();
        seen.alive = seen.alive && effects && effects->IsAlive(other->m_auraEffects[0]);
        if (effects && frame.number > seen.shownFrame + 1) {
            const eng::core::vector3d<float> at = effects->GetAbsolutePosition(other->m_auraEffects[0]);
            const float d = std::hypot(at.X - other->GetPosition().X, at.Z - other->GetPosition().Z);
            seen.nearest = std::min(seen.nearest, d);
            seen.farthest = std::max(seen.farthest, d);
        }
        if (frame.number >= seen.shownFrame + kAuraWatchFrames) {
            seen.lastAngle = other->m_auraAngles[0];
            seen.lastFrame = frame.number;
        }
    });
    run.StopWhen([&] { return seen.lastFrame != 0; }, 2);
    ASSERT_EQ(run.RunClient(2000), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started to play";
    ASSERT_NE(seen.shownFrame, 0u) << "the second player's yellow buff never showed";
    ASSERT_NE(seen.lastFrame, 0u);
    EXPECT_TRUE(seen.alive) << "the buff's effect went while the aura lasted";
    EXPECT_FALSE(seen.redMade) << "a buff of amount 0 showed";
    // 120 degrees a second: about 2 s of frames turn it most of a circle.
    EXPECT_GT(std::fabs(seen.lastAngle - seen.firstAngle), 30.0f) << "the buff did not circle";
    // It circles at its radius (1.1 times the player's size factor) around the player.
    EXPECT_GT(seen.nearest, 0.5f);
    EXPECT_LT(seen.farthest, 3.0f);
}
