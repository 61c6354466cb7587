// Where the dash scheme shows the touch: at the released point, and nowhere for a release with
// nothing of the scene under it.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/game/entities/Actors/Hero.h"
#include "support/ModelTestFixture.h"
#include "support/DropSingleton.h"
#include "support/ScopedScreenSize.h"
#include "support/ScriptedTouchPad.h"

#include <gtest/gtest.h>

#include <string>

namespace hero_touch_effect_test {

using TV = eng::core::vector3d<float>;

// Seen from above, a pixel a scene unit; the left edge of the screen shows no scene.
class EdgedHero : public Hero {
public:
    EdgedHero() : Hero(KIND_HERO) {}

protected:
    bool ScenePoint(int x, int y, TV& out) const override
    {
        if (x < 100)
            return false;
        out = {float(x - 240), 0, float(y - 160)};
        return true;
    }
};

class HeroTouchEffectTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        effects = EffectManager::newInstance();
        WriteEffect("Effects/didiver/player/touch.beff", 500);
    }
    void TearDown() override
    {
        testkit::DropSingleton<EffectManager>();
        ModelTestFixture::TearDown();
    }
    EffectManager* effects = nullptr;
    testkit::ScopedScreenSize screen{480, 320};
    testkit::ScriptedTouchPad pad;
};

// A tap or a long press (over 200 ms): the touch shows at the point the press found in the scene,
// and nowhere when it found none, not at the scene's origin.
TEST_F(HeroTouchEffectTest, ADashReleaseShowsTheTouchOnlyWhereTheSceneIs)
{
    const struct {
        int x;
        int heldFrames;
        bool shown;
    } rows[] = {{300, 0, true}, {50, 0, false}, {300, 6, true}, {50, 6, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + " held " + std::to_string(r.heldFrames));
        EdgedHero hero;
        hero.SetMoveCtrlSolution(Hero::MOVE_TO_TARGET_DIR);
        hero.SetDirectionAtOnce({0, 0, 1});
        pad.Press(r.x, 260, 0);
        hero.UpdateMove_To_Target_Dir_Solution(50);
        for (int i = 0; i < r.heldFrames; ++i) {
            pad.Hold(50);
            hero.UpdateMove_To_Target_Dir_Solution(50);
        }
        EXPECT_EQ(r.heldFrames > 0, hero.m_longPress) << "held past 200 ms";
        pad.Lift(r.x, 260);
        hero.UpdateMove_To_Target_Dir_Solution(50);
        pad.Idle();
        EXPECT_EQ(r.shown, effects->IsAlive(hero.m_touchEffect));
        if (r.shown) {
            EXPECT_EQ(TV(60, 0, 100), effects->GetAbsolutePosition(hero.m_touchEffect));
        }
    }
}

} // namespace hero_touch_effect_test
