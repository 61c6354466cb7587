// The chat panel's celebration effects: at most three play, a fourth ends the oldest, an effect
// file that cannot be made still counts as a request, and the drawing forgets finished effects.
#include "Game/menu/DlgChatControl.h"

#include "EffectEditor/Efflib/EffInstance.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/menu/MenuCGM.h"
#include "support/ModelTestFixture.h"
#include "support/DropSingleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
namespace test_ChatEffects {

// Drives the chat panel's effect list against a real effect manager and an effect file written by
// the fixture. ShowChatEffect appends a handle to the list and raises the active flag;
// RenderSendFlowersEff drops handles whose effect has ended and lowers the flag once the list is
// empty. The tests compare the panel's handles with what the manager reports as alive.
const char* const kFlower = "Effects/didiver/item/flower.beff";

class ChatEffectsTest : public testkit::ModelTestFixture {
protected:
    void SetUp() override
    {
        ModelTestFixture::SetUp();
        EffInstance::Init(device, "EfflibEffects.bdae", "texture/", nullptr);
        effects = EffectManager::newInstance();
        WriteEffect(kFlower, -1);
        cgm = CGM::newInstance();
        panel = std::make_unique<DlgChatControl>(cgm, "panel");
    }
    void TearDown() override
    {
        // The panel was built on the menu and is owned by the fixture, so it is released before
        // the menu is dropped.
        panel.reset();
        testkit::DropSingleton<CGM>();
        ModelTestFixture::TearDown();
    }
    std::vector<int> Playing() const { return {panel->m_chatEffects.begin(), panel->m_chatEffects.end()}; }

    EffectManager* effects = nullptr;
    CGM* cgm = nullptr;
    std::unique_ptr<DlgChatControl> panel;
};

TEST_F(ChatEffectsTest, AFourthEffectEndsTheOldestAndTheLastThreePlay)
{
    std::vector<int> started;
    for (int i = 0; i < 4; ++i) {
        panel->ShowChatEffect(kFlower, 0);
        ASSERT_FALSE(panel->m_chatEffects.empty());
        // The newest effect is at the back, so started keeps the handles in order of request even
        // after the panel forgets the first.
        started.push_back(panel->m_chatEffects.back());
    }
    EXPECT_EQ(std::vector<int>(started.begin() + 1, started.end()), Playing());
    EXPECT_FALSE(effects->IsAlive(started[0])) << "the oldest is destroyed, not left playing";
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(effects->IsAlive(started[size_t(i)])) << i;
    EXPECT_TRUE(panel->m_bEffectsActive);
}

TEST_F(ChatEffectsTest, AnEffectThatCannotBeMadeLeavesNothingToDrawAndTheNextDrawStops)
{
    panel->ShowChatEffect("Effects/missing.beff", 0);
    EXPECT_TRUE(panel->m_chatEffects.empty());
    EXPECT_TRUE(panel->m_bEffectsActive) << "the request still counts until the next draw";
    panel->RenderSendFlowersEff();
    EXPECT_FALSE(panel->m_bEffectsActive);

    panel->ShowChatEffect(kFlower, 0);
    const int handle = panel->m_chatEffects.back();
    // The effect ends behind the panel's back: its handle stays in the list until the next draw
    // finds it dead.
    effects->DestoryEffectInstance(handle);
    panel->RenderSendFlowersEff();
    EXPECT_TRUE(panel->m_chatEffects.empty()) << "a finished effect is forgotten";
    EXPECT_FALSE(panel->m_bEffectsActive);
}

TEST_F(ChatEffectsTest, AMissingFileOrAnUnknownSoundIsNoFault)
{
    // The null file adds no handle and the unknown sound does not stop its effect, which makes one
    // in total.
    panel->ShowChatEffect(nullptr, 0);
    panel->ShowChatEffect(kFlower, 987654);
    EXPECT_EQ(1u, panel->m_chatEffects.size());
}

} // namespace test_ChatEffects
} // namespace
