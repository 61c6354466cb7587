// The experience effects that fly to the target panel's bar: a fourth one pushes out the oldest at
// once, each speeds up on its way and stops at the bar's x, and one that arrived is replaced by the
// end burst where it was last placed.
#include "Game/menu/HudFlyEffects.h"

#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "support/ModelTestFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace hud_fly_effects_test {

using V2 = eng::core::vector2d<float>;
using V3 = eng::core::vector3d<float>;

const char* const kFly = "Effects/didiver/scene/energy.beff";
const char* const kEnd = "Effects/didiver/scene/energy_end.beff";

class HudFlyEffectsTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        effects = EffectManager::newInstance();
        WriteEffect(kFly, -1);
        WriteEffect(kEnd, 500);
    }
    std::string Name(int handle) const
    {
        const char* name = effects->GetEffectName(handle);
        return name ? name : "";
    }
    // Places each point at (x, 0, y) and counts the calls.
    HudFlyEffects::ToWorld Flat()
    {
        return [this](V2 p, V3& out) {
            ++placed;
            out = V3(p.X, 0, p.Y);
            return true;
        };
    }

    EffectManager* effects = nullptr;
    int placed = 0;
};

TEST_F(HudFlyEffectsTest, AFourthEffectPushesOutTheOldest)
{
    HudFlyEffects fly;
    EXPECT_FALSE(fly.IsActive());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fly.Launch(kFly, V2(500, 300), V2(100, 300)));
    const int oldest = fly.GetRecords().front().handle;
    const int second = fly.GetRecords()[1].handle;
    EXPECT_TRUE(fly.Launch(kFly, V2(500, 300), V2(100, 300)));
    EXPECT_TRUE(fly.IsActive());
    ASSERT_EQ(3u, fly.GetRecords().size());
    EXPECT_FALSE(effects->IsAlive(oldest));
    EXPECT_EQ(second, fly.GetRecords().front().handle);

    EXPECT_FALSE(fly.Launch("Effects/didiver/scene/missing.beff", V2(0, 0), V2(1, 1)));
    EXPECT_EQ(2u, fly.GetRecords().size()) << "the oldest still goes for an effect that cannot load";
    fly.Clear();
    EXPECT_FALSE(effects->IsAlive(second));
    EXPECT_FALSE(fly.IsActive());
}

// From x 500 to the bar at x 100: steps of 15 growing by 1 % a frame, arriving exactly at 100.
TEST_F(HudFlyEffectsTest, AnEffectSpeedsUpAndStopsAtTheBar)
{
    HudFlyEffects fly;
    ASSERT_TRUE(fly.Launch(kFly, V2(500, 300), V2(100, 300)));
    ASSERT_TRUE(fly.Move(V2(100, 300), Flat()));
    const HudFlyEffects::Record& r = fly.GetRecords().front();
    EXPECT_FLOAT_EQ(485, r.x);
    EXPECT_FLOAT_EQ(300, r.y);
    EXPECT_FLOAT_EQ(-15 * HudFlyEffects::kSpeedUp, r.dx);
    int frames = 1;
    while (!fly.GetRecords().front().arrived && frames < 100) {
        fly.Move(V2(100, 300), Flat());
        ++frames;
    }
    ASSERT_TRUE(fly.GetRecords().front().arrived);
    EXPECT_LT(frames, 400 / 15) << "it sped up";
    EXPECT_FLOAT_EQ(100, fly.GetRecords().front().x);
    EXPECT_EQ(V3(100, 0, 300), fly.GetRecords().front().last);
    EXPECT_EQ(frames, placed);
    EXPECT_EQ(V3(100, 0, 300), effects->GetAbsolutePosition(fly.GetRecords().front().handle));

    const int flying = fly.GetRecords().front().handle;
    EXPECT_TRUE(fly.EndArrived(kEnd));
    EXPECT_FALSE(effects->IsAlive(flying));
    EXPECT_EQ(kEnd, Name(fly.GetRecords().front().handle));
    EXPECT_EQ(V3(100, 0, 300), effects->GetAbsolutePosition(fly.GetRecords().front().handle));
    EXPECT_FALSE(fly.EndArrived(kEnd)) << "ended once";
}

// A finished effect is forgotten; with none left the effects stop being drawn.
TEST_F(HudFlyEffectsTest, FinishedEffectsAreDroppedAndTheLastEndsTheDrawing)
{
    HudFlyEffects fly;
    ASSERT_TRUE(fly.Launch(kFly, V2(500, 300), V2(100, 300)));
    effects->DestoryEffectInstance(fly.GetRecords().front().handle);
    EXPECT_FALSE(fly.Move(V2(100, 300), Flat()));
    EXPECT_TRUE(fly.GetRecords().empty());
    EXPECT_FALSE(fly.IsActive());
    EXPECT_EQ(0, placed);
}

} // namespace hud_fly_effects_test
