// The bodies and minds of the local server's creatures and of the hero in a match: once the
// creatures come in beside the hero, the patrolling one turns at its body's turn rate (never at
// once) whenever its path bends, glides a bounded step a frame, changes its movement state as it
// walks and plays its animations; the drawn-object manager takes both creatures in and keeps
// them; the hero's eyes blink on their own, and an expression the hero chooses reaches the server
// (2401). The frame shows the bodies with their shadow discs.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/ExpressionStateManager.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/StateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kBodyPatrol = 0x180A00000101ULL;
constexpr uint64_t kBodyChase = 0x180A00000102ULL;
// Frames watched from the creatures' arrival: the patrol's two legs (10 units each at 3 a second)
// and the chase's closing, then the two at rest, where the frame is taken.
constexpr size_t kBodyFrames = 330;
constexpr size_t kBodiesAtRest = 270;
// The chosen happiness lasts 1 s, then the eyes close after a pause of 3 to 8 s (30 ms a frame).
constexpr size_t kEyeFrames = 360;
// Frames after play when the hero chooses an expression, and the one it chooses.
constexpr uint64_t kChooseAfterPlay = 60;
// Happy holds for a second before the eyes return to normal.
constexpr int kChosenExpression = ExpressionStateManager::EXPRESSION_HAPPY;

struct BodyFrame {
    float heading = 0; // degrees in the x-z plane
    eng::core::vector3d<float> at;
    int movement = 0;
    bool drawn = false;
};

// What the hero's eyes did, frame by frame from play.
struct EyesSeen {
    bool manager = false;
    std::vector<int> expressions;
};

size_t Closings(const std::vector<int>& expressions)
{
    size_t closings = 0;
    for (size_t i = 1; i < expressions.size(); ++i)
        closings += expressions[i] == ExpressionStateManager::EXPRESSION_CLOSEEYE &&
                            expressions[i - 1] == ExpressionStateManager::EXPRESSION_NORMAL
                        ? 1
                        : 0;
    return closings;
}

} // namespace

TEST(EndToEnd, CreatureBodiesStatesAndExpressions)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario(
        "bodies.scenario", "match.creatures_after = 154\nmatch.creature_speed = 3\n",
        error))
        << error;

    testkit::RoadSeen road;
    uint64_t askedFrame = 0;
    std::vector<BodyFrame> frames;
    std::set<std::string> animations;
    EyesSeen eyes;
    testkit::RgbaImage bodiesFrame;
    bool captured = false;
    const std::string discovery = run.DiscoveryUrl();
    testkit::ScriptRoadToMap(run, discovery, 2000, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        Hero* hero = session.GetHero();
        if (!road.playFrame || !hero)
            return;
        const uint64_t step = frame.number - road.playFrame;
        ExpressionStateManager* heroEyes = hero->GetExpressionMgr();
        eyes.manager = eyes.manager || heroEyes != nullptr;
        if (step == kChooseAfterPlay)
            hero->SetCurExpression(kChosenExpression, true);
        else if (heroEyes && step > kChooseAfterPlay && eyes.expressions.size() < kEyeFrames)
            eyes.expressions.push_back(heroEyes->GetCurrentExpression());
        if (!askedFrame && step >= 120) {
            session.SendUseEffectExpression(_UserId("10002"), "", 1, false);
            askedFrame = frame.number;
        }
        Unit* patrol = ObjectServer::FindUnit(kBodyPatrol);
        // The picture waits for the count-down's end (wall-clock) once the creatures are at rest.
        if (!captured && frames.size() >= kBodiesAtRest && testkit::MatchHasBegun())
            captured = frame.read(bodiesFrame);
        if (!patrol || !ObjectServer::FindUnit(kBodyChase) || frames.size() >= kBodyFrames)
            return;
        const auto dir = patrol->GetDirection();
        frames.push_back({std::atan2(dir.X, dir.Z) * 57.29578f, patrol->GetPosition(),
                          patrol->GetStateManager()->GetState(STATE_TYPE_MOVEMENT),
                          ObjectMgr::FindUnit(kBodyPatrol) == patrol && ObjectMgr::FindUnit(kBodyChase) != nullptr});
        if (!patrol->m_curPrimAnm.empty())
            animations.insert(patrol->m_curPrimAnm);
    });
    run.StopWhen([&] { return frames.size() >= kBodyFrames && eyes.expressions.size() >= kEyeFrames && captured; });
    ASSERT_EQ(run.RunClient(2000), 0);

    ASSERT_EQ(frames.size(), kBodyFrames) << "the creatures did not stay long enough";
    size_t turning = 0, walking = 0;
    std::set<int> movements;
    for (size_t i = 1; i < frames.size(); ++i) {
        const float step = std::fabs(std::remainder(frames[i].heading - frames[i - 1].heading, 360.0f));
        // 720 degrees a second over a frame of at most 34 ms.
        EXPECT_LE(step, 720.0f * 0.034f) << "frame " << i;
        turning += step > 0.01f ? 1 : 0;
        walking += frames[i].movement == MOVEMENT_STATE_FORWARD ? 1 : 0;
        movements.insert(frames[i].movement);
        // 3 units a second: a glide of at most about 0.1 a frame, never a jump.
        const float glide = std::hypot(frames[i].at.X - frames[i - 1].at.X, frames[i].at.Z - frames[i - 1].at.Z);
        EXPECT_LE(glide, 3.0f * 0.034f * 1.5f) << "frame " << i;
    }
    EXPECT_GE(turning, 2u) << "the patrolling creature never turned over more than a frame";
    EXPECT_GT(walking, kBodyFrames / 2) << "its movement state did not follow its walk";
    EXPECT_GE(movements.size(), 2u) << "its movement state never changed";
    EXPECT_FALSE(animations.empty()) << "the patrolling creature played no animation";
    // Taken in by the drawn-object manager's distance pass (once a second), then kept.
    size_t firstDrawn = 0;
    while (firstDrawn < frames.size() && !frames[firstDrawn].drawn)
        ++firstDrawn;
    EXPECT_LE(firstDrawn, 40u) << "the drawn-object manager never took the creatures in";
    for (size_t i = firstDrawn; i < frames.size(); ++i)
        EXPECT_TRUE(frames[i].drawn) << "the drawn-object manager let a creature go at frame " << i;

    ASSERT_TRUE(eyes.manager) << "the hero's body has no eyes";
    ASSERT_EQ(eyes.expressions.size(), kEyeFrames);
    EXPECT_EQ(eyes.expressions.front(), kChosenExpression) << "the chosen expression did not show";
    EXPECT_GE(Closings(eyes.expressions), 1u) << "the hero's eyes never blinked";
    // Each closing is short: closed eyes open again after about 200 ms.
    size_t longestClosed = 0, closed = 0;
    for (int e : eyes.expressions) {
        closed = e == ExpressionStateManager::EXPRESSION_CLOSEEYE ? closed + 1 : 0;
        longestClosed = std::max(longestClosed, closed);
    }
    EXPECT_LE(longestClosed, 9u) << "the eyes stayed closed";

    // The chosen expression reached the server once; the automatic ones (blinks) never did.
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_EQ(testkit::LinesWith(lines, "0x0961 EXPRESSION"), 1u);
    EXPECT_FALSE(testkit::LineWith(lines, {"0x0961 EXPRESSION", "expression=" + std::to_string(kChosenExpression)})
                     .empty());

    ASSERT_TRUE(captured);
    const std::string mismatch =
        testkit::matchReference(bodiesFrame, testkit::ReferencePath("bodies_states.png"), "bodies_states", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
