// A tower-defence match in the running client against the local server's rounds: the player takes
// the free item-slot option, sees round 1's enemies on the pause panel and plays, sees the round's
// result and round 2's enemies and plays on, is eaten and pays for a rebirth during the count-down.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/game/Game.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/IGM.h"

#include <gtest/gtest.h>

#include <string>

namespace towermatch {

enum class Step { SlotChoice, FirstEnemies, RoundPlays, RoundResult, SecondEnemies, CountDown, Reborn, Done };

struct TowerSeen {
    Step step = Step::SlotChoice;
    testkit::ClipTap tap;
    uint64_t slotFrame = 0, enemiesFrame = 0, resultFrame = 0, secondEnemiesFrame = 0, countDownFrame = 0;
    uint64_t rebornFrame = 0;
    std::string enemyCount, countDownText, resultTitle;
    bool captured = false;
};

bool DlgShown(int slot)
{
    IGM* igm = IGM::s_instance.get();
    DlgBase* dlg = igm ? igm->GetDlg(slot) : nullptr;
    return dlg && dlg->IsShow();
}

bool Visible(const char* path)
{
    const fplayer::character* clip = testkit::MatchClip(path);
    return clip && clip->m_visible;
}

// Taps the clip at `path`; on the frame the tap is done the walk goes to `next`.
void TapThen(TowerSeen& seen, uint64_t frame, const char* path, Step next)
{
    if (seen.tap.Step(frame, testkit::MatchClip(path))) {
        seen.tap = {};
        seen.step = next;
    }
}

// One frame of the walk: each step waits for a state the server's rounds bring, never for time.
void TowerStep(TowerSeen& seen, testkit::EndToEndRun::Frame& frame, testkit::RgbaImage& result)
{
    const bool pause = DlgShown(IGM::DLG_GAME_PAUSE);
    switch (seen.step) {
    case Step::SlotChoice:
        if (!DlgShown(IGM::DLG_ADD_ITEM_SLOT))
            return;
        if (!seen.slotFrame)
            seen.slotFrame = frame.number;
        TapThen(seen, frame.number, "IGM.modechoose.btnchoose01", Step::FirstEnemies);
        return;
    case Step::FirstEnemies:
        if (!pause || !Visible("IGM.moudlepause.bgenemy"))
            return;
        if (!seen.enemiesFrame) {
            seen.enemiesFrame = frame.number;
            seen.enemyCount = testkit::MatchFieldText("IGM.moudlepause.bggroup02.bgfish02.text");
        }
        TapThen(seen, frame.number, "IGM.moudlepause.btnplay", Step::RoundPlays);
        return;
    case Step::RoundPlays:
        if (pause && Visible("IGM.moudlepause.bgfinish")) {
            seen.resultFrame = frame.number;
            seen.resultTitle = testkit::MatchFieldText("IGM.moudlepause.txttitle");
            seen.step = Step::RoundResult;
        }
        return;
    case Step::RoundResult:
        // The first star has played through its frames by then.
        if (frame.number == seen.resultFrame + 15)
            seen.captured = frame.read(result);
        if (pause && Visible("IGM.moudlepause.bgenemy"))
            seen.step = Step::SecondEnemies;
        return;
    case Step::SecondEnemies:
        if (!seen.secondEnemiesFrame)
            seen.secondEnemiesFrame = frame.number;
        TapThen(seen, frame.number, "IGM.moudlepause.btnplay", Step::CountDown);
        return;
    case Step::CountDown:
        if (!DlgShown(IGM::DLG_DEATH_AND_REBORN) || !Visible("IGM.moduleCountdown.btnEmpty"))
            return;
        if (!seen.countDownFrame) {
            seen.countDownFrame = frame.number;
            seen.countDownText = testkit::MatchFieldText("IGM.moduleCountdown.txtcountdown");
        }
        TapThen(seen, frame.number, "IGM.moduleCountdown.btnEmpty", Step::Reborn);
        return;
    case Step::Reborn:
        if (!DlgShown(IGM::DLG_DEATH_AND_REBORN)) {
            seen.rebornFrame = frame.number;
            seen.step = Step::Done;
        }
        return;
    case Step::Done:
        return;
    }
}

} // namespace towermatch

TEST(EndToEnd, ATowerMatchGoesThroughTheSlotChoiceRoundsAndAPaidRebirth)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario(
        "tower", "rooms.game_mode = 19\nmatch.tower = 1\nmatch.reborn_cost = 10\nmatch.tower_round_ms = 1000\n", error))
        << error;

    constexpr uint64_t kLastFrame = 3000;
    testkit::RoadSeen road;
    towermatch::TowerSeen seen;
    testkit::RgbaImage result;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game& game) {
        // The road searches its room without the mode screen, which would have set the mode.
        if (!IGM::s_instance)
            game.SetGameModeID(19);
        if (road.playFrame)
            towermatch::TowerStep(seen, frame, result);
    });
    run.StopWhen([&] { return seen.step == towermatch::Step::Done; }, 2);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_NE(seen.slotFrame, 0u) << "no item-slot choice";
    ASSERT_NE(seen.enemiesFrame, 0u) << "no pause panel with round 1's enemies";
    EXPECT_EQ("x 1", seen.enemyCount);
    ASSERT_NE(seen.resultFrame, 0u) << "no round result";
    EXPECT_NE(seen.secondEnemiesFrame, 0u) << "no enemies of round 2 after the result";
    ASSERT_NE(seen.countDownFrame, 0u) << "no rebirth count-down";
    EXPECT_EQ("10", seen.countDownText);
    EXPECT_NE(seen.rebornFrame, 0u) << "the overlay stayed after the paid rebirth";
    // The match pauses at its start; the free option asks nothing of the server but the resume,
    // and each play on the panel resumes.
    EXPECT_EQ(1u, testkit::LinesWith(lines, "<- 0x0973 PAUSE_GAME pause=1"));
    EXPECT_EQ(3u, testkit::LinesWith(lines, "<- 0x0973 PAUSE_GAME pause=0"));
    EXPECT_EQ(0u, testkit::LinesWith(lines, "ADD_GAME_ITEM_SLOT"));
    EXPECT_FALSE(testkit::LineWith(lines, {"<- 0x006A TAKE_REBORN_MONEY"}).empty()) << "no paid rebirth sent";
    ASSERT_TRUE(seen.captured) << "no frame of the round's result";
    // The panel's part of the frame: the world behind it moves with the network's timing.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(result, 64, 34, 352, 252),
                                                         testkit::ReferencePath("tower_round_result.png"),
                                                         "tower_round_result", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
