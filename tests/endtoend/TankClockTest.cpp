// The home tank moves on the run's own time and seed: a run whose frames each stall on the wall
// clock, as on a loaded machine, shows every fish where a quick run shows it, with the same
// heading and swimming pose, the same number of frames after the tank was built, and the clocks
// its scene animates on have moved by those frames alone.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"

#include "Game/engine/3d/Model.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "base/thread/System.h"
#include "eng/os/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace test_TankClockTest {

using testkit::EndToEndRun;

// Frames the fish swim after the tank holds them all.
constexpr uint64_t kSwimFrames = 90;
constexpr int kTankFish = 3;
using testkit::kFrameMs;

// What one fish is doing: where it is, where it heads and its body's animation.
struct FishState {
    float x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0;
    std::string anim;
    int animTime = 0;
};

// The tank's fish, in its order, once it holds them all; empty before.
std::vector<FishState> TankFish()
{
    std::vector<FishState> fish;
    Aquarium* tank = Aquarium::s_instance.get();
    if (!tank || tank->GetFishNum(false) != kTankFish)
        return fish;
    for (int i = 0; i < kTankFish; ++i) {
        const auto* unit = dynamic_cast<const Player*>(ObjectMgr::FindUnit(tank->GetFishByIndex(i, false)));
        if (!unit)
            return {};
        FishState f;
        const auto at = unit->GetPosition();
        const auto heading = unit->GetDirection();
        f.x = at.X, f.y = at.Y, f.z = at.Z;
        f.dx = heading.X, f.dy = heading.Y, f.dz = heading.Z;
        if (const Model* model = unit->GetModel()) {
            f.anim = model->GetCurAnimName();
            f.animTime = model->GetAnimCtrlTime();
        }
        fish.push_back(f);
    }
    return fish;
}

struct TankSeen {
    std::vector<FishState> fish;
    // How far the engine's animation time and the actors' application time moved while the fish swam.
    uint32_t engineMs = 0, appMs = 0;
};

// Runs the client to the home tank, each frame's game thread stalling `stallMs` of wall time,
// and takes the fish kSwimFrames frames after the tank first held them all.
TankSeen SwimFor(int stallMs)
{
    EndToEndRun run;
    EXPECT_TRUE(run.StartInEnglish("home", "game.extra_fish = 2\n"));
    constexpr uint64_t kLastFrame = 900;
    run.PaceFrames(1, kLastFrame);
    uint64_t tankFrame = 0;
    uint32_t engineAtTank = 0, appAtTank = 0;
    TankSeen seen;
    testkit::QuickLoginHome toHome;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        if (stallMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
        toHome.Login(now.number);
        if (!tankFrame && !TankFish().empty()) {
            tankFrame = now.number;
            engineAtTank = eng::os::Timer::getTime();
            appAtTank = System::GetAppTime();
        }
        if (tankFrame && now.number == tankFrame + kSwimFrames) {
            seen.fish = TankFish();
            seen.engineMs = eng::os::Timer::getTime() - engineAtTank;
            seen.appMs = System::GetAppTime() - appAtTank;
        }
    });
    run.StopWhen([&] { return !seen.fish.empty(); });
    EXPECT_EQ(run.RunClient(kLastFrame), 0);
    EXPECT_NE(tankFrame, 0u) << "the tank never held its " << kTankFish << " fish";
    return seen;
}

TEST(EndToEnd, TheHomeTanksFishSwimTheSameOnSlowFrames)
{
    const TankSeen quick = SwimFor(0);
    const TankSeen slow = SwimFor(40);
    ASSERT_EQ(quick.fish.size(), size_t(kTankFish));
    ASSERT_EQ(slow.fish.size(), size_t(kTankFish));
    for (int i = 0; i < kTankFish; ++i) {
        SCOPED_TRACE("fish " + std::to_string(i));
        const FishState &q = quick.fish[i], &s = slow.fish[i];
        EXPECT_FLOAT_EQ(q.x, s.x);
        EXPECT_FLOAT_EQ(q.y, s.y);
        EXPECT_FLOAT_EQ(q.z, s.z);
        EXPECT_FLOAT_EQ(q.dx, s.dx);
        EXPECT_FLOAT_EQ(q.dy, s.dy);
        EXPECT_FLOAT_EQ(q.dz, s.dz);
        EXPECT_EQ(q.anim, s.anim);
        EXPECT_EQ(q.animTime, s.animTime);
    }
    for (const TankSeen* run : {&quick, &slow}) {
        EXPECT_EQ(run->engineMs, kSwimFrames * kFrameMs) << (run == &quick ? "quick" : "slow") << " run";
        EXPECT_EQ(run->appMs, kSwimFrames * kFrameMs) << (run == &quick ? "quick" : "slow") << " run";
    }
}

} // namespace test_TankClockTest
} // namespace
