// The account setup in the real client: a level-7 guest with a generated name reaches the home
// screen, over which the setup opens at its gender and nickname step. The player taps the
// nickname field, types a name through the platform's text input, picks a gender and confirms;
// the portal receives the edit and the portrait step follows.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"

#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgAcountConfig.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/MenuLGM.h"
#include "Game/game/ModelPool.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace account_setup_e2e {

// Finds a clip below the setup's root clip, so callers pass only the tail of the path:
// "bgjisas.btnsjosa" becomes "LGM.bgxingbie.bgjisas.btnsjosa". Yields null while the lobby menu
// has no instance. The test looks clips up afresh on each frame instead of keeping the pointers.
fplayer::character* SetupClip(const char* path)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? lgm->GetMovie()->Find((std::string("LGM.bgxingbie.") + path).c_str()) : nullptr;
}

} // namespace account_setup_e2e

using namespace account_setup_e2e;

// The frame callback works as a chain of gates: each stage returns early until it is done, and
// later frames pass through it to the next. It only records what it saw in locals captured by
// reference; the checks run after the client has exited.
TEST(EndToEnd, AGuestSetsANicknameThroughTheTextInputAndThePortraitStepFollows)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("guest", "account.level = 7\nlobby.nickname = KQV10001\nlobby.portrait =\n"));

    constexpr uint64_t kLastFrame = 1400;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, field, gender, confirm;
    // Zero means the stage was not reached, which is what the assertions after the run test for.
    uint64_t firstStepFrame = 0, fieldTappedFrame = 0, typedFrame = 0, secondStepFrame = 0;
    bool typed = false, firstCaptured = false, secondCaptured = false;
    int pooledPreviews = 0;
    testkit::RgbaImage first, second;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!lgm || secondCaptured)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* setup = dynamic_cast<DlgAcountConfig*>(lgm->GetDlg(LGM::DLG_ACOUNT_CONFIG));
        if (!setup)
            return;
        // Latched once, so the settle time counts from the first frame that shows step 1: seen at
        // frame 200, nothing is captured or tapped before frame 230.
        if (!firstStepFrame && setup->IsShow() && setup->GetStep() == 1)
            firstStepFrame = now.number;
        if (!firstStepFrame || now.number < firstStepFrame + kSettleFrames)
            return;
        if (!firstCaptured) {
            // Without a model pool the count stays 0, and the check for 2 after the run fails.
            if (ModelPool* pool = ModelPool::s_instance.get())
                for (int i = 0; i < 2; ++i)
                    pooledPreviews += pool->GetModelInfo(setup->GetPreview(i).m_render.m_key) ? 1 : 0;
            firstCaptured = now.read(first);
            return;
        }
        if (!typed) {
            if (!field.Step(now.number, SetupClip("bgxuanzhe.text06")))
                return;
            if (!fieldTappedFrame)
                fieldTappedFrame = now.number;
            // Text is sent only once the box is active; a finished tap alone does not prove that
            // it took the keyboard.
            if (setup->GetBox(DlgAcountConfig::BOX_NICKNAME)->IsActive()) {
                typed = testkit::TypeAndReturn("Coral", DlgAcountConfig::kMaxInputUnits);
            } else if (now.number > fieldTappedFrame + kSettleFrames) {
                // The tap was lost (something late came over the screen on a loaded machine):
                // tap again.
                field = {};
                // Cleared together with the tap, or the new tap would be measured from the old one
                // and given up at once. A tap finished at frame 300 is retried from frame 331.
                fieldTappedFrame = 0;
            }
            // Rewritten on each waiting frame, so it ends up holding the frame on which the typing
            // succeeded.
            typedFrame = now.number;
            return;
        }
        if (now.number < typedFrame + 5 || !gender.Step(now.number, SetupClip("bgxuanzhe.btncoverhall01")))
            return;
        // The result of the tap is ignored: the dialog leaving step 1 is what ends this stage.
        if (setup->GetStep() == 1 && setup->IsShow()) {
            confirm.Step(now.number, SetupClip("bgjisas.btnsjosa"));
            return;
        }
        if (!secondStepFrame && setup->IsShow() && setup->GetStep() == 2)
            secondStepFrame = now.number;
        if (secondStepFrame && now.number >= secondStepFrame + kSettleFrames)
            secondCaptured = now.read(second);
    });
    run.StopWhen([&] { return secondCaptured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(firstStepFrame, 0u) << "the account setup never opened at its first step";
    ASSERT_TRUE(firstCaptured);
    EXPECT_EQ(2, pooledPreviews) << "the previews of stores 262 and 272 have no models";
    EXPECT_TRUE(typed) << "the nickname field never took the keyboard";
    ASSERT_NE(secondStepFrame, 0u) << "the portrait step did not follow; the portal saw: "
                                   << testkit::LineWith(run.ServerLines(), {"account.php"});
    ASSERT_TRUE(secondCaptured);
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_NE(testkit::LineWith(lines, {"/plus/api/account.php", "action=set_nickname_gender", "nickname=Coral",
                                        "gender=male", "-> 200"}),
              "");
    // The first element spells out std::pair to fix the list's element type, which the second then
    // converts to.
    for (const auto& [image, name] : {std::pair{&first, "account_setup_nickname"}, {&second, "account_setup_portrait"}}) {
        const std::string mismatch =
            testkit::matchReference(*image, testkit::ReferencePath(std::string(name) + ".png"), name, 8, 0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}
