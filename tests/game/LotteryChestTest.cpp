// The lottery's chests on a box model of the test's own: the states a finished animation leads
// to, the pause before the top-level idle, the effects at their nodes, the prize floating up out
// of an opened chest, skipping to the ends, and a chest count beyond the chest clips.
#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectImpl.h"
#include "Game/engine/3d/Model.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/LotteryChest.h"
#include "authoring/BeffWriter.h"
#include "authoring/ShapeModels.h"
#include "support/MenuPackFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_LotteryChestTest {

std::string Box()
{
    authoring::ShapeModelSpec spec;
    spec.boxes.push_back(authoring::ShapeBox{"box"});
    spec.dummies.push_back(authoring::ShapeDummy{"star-node"});
    spec.dummies.push_back(authoring::ShapeDummy{"bingo-node"});
    return authoring::ShapeModelBytes(spec);
}

// An effect whose scene root (the box model itself) loops, as a burst drawn once must not.
std::string LoopingEffect()
{
    authoring::BeffWriter w;
    w.Collada(authoring::BeffColladaRoot{LotteryChest::kBoxModel, 1});
    return w.Bytes();
}

class LotteryChestTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{LotteryChest::kBoxModel, Box()}});
    }
    // The box's current animation has played to its end.
    static void EndAnimation(LotteryChest& chest)
    {
        chest.m_box->SetFlags(chest.m_box->GetFlags() | Model::MF_MAIN_ENDED);
    }
};

// A chosen chest opens from its shaking to open, one not chosen from stopped; a fall ends in its
// idle at once on other levels and only after the pause on the top level.
TEST_F(LotteryChestTest, FinishedAnimationsLeadToTheirNextStates)
{
    const struct {
        const char* name;
        int from;
        std::vector<int> states; // after each finished animation
    } cases[] = {
        {"chosen", LotteryChest::OPEN_SELECT, {LotteryChest::OPENED, LotteryChest::OPENED}},
        {"not chosen", LotteryChest::OPEN_NORMAL, {LotteryChest::OPENED}},
        {"shaking waits", LotteryChest::SHAKING, {LotteryChest::SHAKING}},
        {"fall", LotteryChest::FALL, {LotteryChest::IDLE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LotteryChest chest;
        chest.InitChestModel(0, c.from, false);
        ASSERT_TRUE(chest.m_box);
        ASSERT_EQ(c.from, chest.m_state);
        for (int state : c.states) {
            EndAnimation(chest);
            chest.Update(16);
            EXPECT_EQ(state, chest.m_state);
        }
    }
    LotteryChest top;
    top.InitChestModel(1, LotteryChest::FALL_TOP, false);
    ASSERT_TRUE(top.m_box);
    EndAnimation(top);
    top.Update(200);
    top.Update(100);
    EXPECT_EQ(LotteryChest::FALL_TOP, top.m_state) << "300 ms are not past yet";
    top.Update(1);
    EXPECT_EQ(LotteryChest::IDLE_TOP, top.m_state);
}

// An opened chest's prize rises by the float height within a second; with skip set it stands
// at its full height at once.
TEST_F(LotteryChestTest, TheOpenedChestsPrizeFloatsUpWithinASecond)
{
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        LotteryChest chest;
        chest.InitChestModel(0, LotteryChest::OPEN_SELECT, false);
        ASSERT_TRUE(chest.m_box);
        chest.m_prize.model = std::make_unique<Model>();
        chest.m_skip = skip;
        EndAnimation(chest);
        chest.Update(0);
        ASSERT_EQ(LotteryChest::OPENED, chest.m_state);
        chest.Update(500);
        EXPECT_FLOAT_EQ(skip ? 1.0f : 0.5f, chest.PrizeRise());
        chest.Update(500);
        EXPECT_FLOAT_EQ(1.0f, chest.PrizeRise());
        chest.Update(5000);
        EXPECT_EQ(LotteryChest::kFloatDurationMs, chest.m_floatTimer);
    }
}

// A state's effect hangs at its node in the box's slot of that state, the chosen chest's burst
// playing once even from a looping file; a state without one, or whose file is missing, has none.
TEST_F(LotteryChestTest, EachStateWearsItsEffectAtItsNode)
{
    Mount({{"Effects/didiver/item/box_star.beff", LoopingEffect()},
           {"Effects/didiver/item/box_up.beff", LoopingEffect()}});
    EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
    struct Library {
        ~Library() { EffInstance::Destroy(); }
    } library;
    const struct {
        int state;
        const char* node; // nullptr: no effect
        bool loop;
    } cases[] = {{LotteryChest::IDLE, "star-node", true},
                 {LotteryChest::OPEN_SELECT, "bingo-node", false},
                 {LotteryChest::IDLE_TOP, nullptr, false},
                 {LotteryChest::SHAKING, nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        LotteryChest chest;
        chest.InitChestModel(0, c.state, false);
        ASSERT_TRUE(chest.m_box);
        EffectImpl* effect = chest.m_box->m_attachedEffects[c.state];
        if (!c.node) {
            EXPECT_EQ(nullptr, effect);
            continue;
        }
        ASSERT_NE(nullptr, effect);
        ASSERT_NE(nullptr, effect->getParent());
        EXPECT_STREQ(c.node, effect->getParent()->getName());
        EXPECT_EQ(c.loop, effect->IsLoop());
    }
}

// A chest count past the six chest clips builds those six and no more.
TEST_F(LotteryChestTest, TheChestCountIsHeldToTheChestClips)
{
    DlgLottery lottery(nullptr, "modellottery");
    lottery.m_chestCount = 9;
    lottery.InitChests();
    for (const LotteryChest& chest : lottery.m_chests)
        EXPECT_TRUE(chest.m_box);
    lottery.UpdateLottoChests(16);
}

// The ultimate chest grows with its step: by 0.15 a step below step 4, by 0.2 a step from there;
// its prize stands that much higher.
TEST_F(LotteryChestTest, TheUltimateChestGrowsWithItsStep)
{
    const struct {
        int step;
        float factor;
    } cases[] = {{0, 1.0f}, {3, 1.45f}, {4, 1.8f}, {5, 2.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.factor, DlgLottery::UltimateChestFactor(c.step)) << c.step;
    LotteryChest chest;
    chest.m_prize.rotation = eng::core::vector3d<float>(0, 0.5f, 0);
    chest.m_prize.offset = eng::core::vector3d<float>(0, 0.4f, 0);
    chest.m_floatTimer = 500;
    // 1 + rise 0.5 + 0.5 x 0.4, then 1.8 times that.
    EXPECT_FLOAT_EQ(1.7f, chest.PrizePosition(1.0f).Y);
    EXPECT_FLOAT_EQ(1.7f * 1.8f, chest.PrizePosition(1.8f).Y);
}

} // namespace test_LotteryChestTest
} // namespace
