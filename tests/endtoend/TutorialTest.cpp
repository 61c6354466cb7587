// The first feature tutorial in the real client: a new player of level 1, with no tutorial done
// on the account, reaches the home screen; the tutorial starts there with its speaker, a tap goes
// on to a finger and a round mask on the settings button, and a tap on the button ends it. The
// server hears each step and the tutorial recorded as done.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/game/TuitionParser.h"
#include "Game/data/TuitionRows.h"
#include "Game/menu/TuitionMgr.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

TEST(EndToEnd, AFeatureTutorialLeadsTheNewPlayerOnTheHomeScreen)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("tutorial", "account.level = 1\naccount.done_tutorials = \n"));

    constexpr uint64_t kLastFrame = 1500;
    constexpr uint64_t kSettleFrames = 40;
    // The tank's fish are in the frame: it is taken this many frames after the tank was built (the
    // bubble has settled by then, and the header has drawn its labels).
    constexpr uint64_t kTankSwimFrames = 120;
    testkit::TankBuilt tankBuilt;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    uint64_t startFrame = 0, markFrame = 0, tapFrame = 0;
    float tapX = 0, tapY = 0;
    int stage = 0; // 0 waiting for the tutorial, 1 its speaker tapped, 2 the button pressed, 3 done
    bool captured = false, ended = false;
    std::string state;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        tankBuilt.Step(now.number);
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        TuitionMgr* tuition = TuitionMgr::s_instance.get();
        if (!tuition)
            return;
        if (!startFrame && tuition->IsCurTuitionType(801) && tuition->IsShow())
            startFrame = now.number;
        if (!startFrame)
            return;
        if (tapFrame && now.number == tapFrame + 2) {
            EndToEndRun::Touch(false, tapX, tapY);
            return;
        }
        if (tapFrame && now.number < tapFrame + 2)
            return;
        if (stage == 0 && now.number >= startFrame + kSettleFrames && !tuition->IsClickForbidden()) {
            // The speaker's page: a tap anywhere goes on.
            CGM* cgm = CGM::s_instance.get();
            EndToEndRun::ScreenPointOf(cgm ? cgm->GetMovie()->Find("CGM.modeltuition.btn") : nullptr, tapX, tapY);
            EndToEndRun::Touch(true, tapX, tapY);
            tapFrame = now.number;
            stage = 1;
            return;
        }
        if (stage == 1) {
            TuitionParser* parser = TuitionParser::s_instance.get();
            CGM* cgm = CGM::s_instance.get();
            DlgBase* overlay = cgm ? cgm->GetDlg(CGM::DLG_TUITION) : nullptr;
            fplayer::character* btn = cgm ? cgm->GetMovie()->Find("CGM.modeltuition.btn") : nullptr;
            state = "step " + std::to_string(tuition->GetCurTuitionStep()) + " forbidden " +
                    std::to_string(tuition->IsClickForbidden()) + " overlay " +
                    std::to_string(overlay && overlay->IsShow()) + " btn " + std::to_string(btn && btn->m_visible) +
                    " row " + std::to_string(parser && parser->m_curStep ? int(parser->m_curStep->m_id) : -1) +
                    " triggered " + std::to_string(parser && parser->m_curStep && parser->m_curStep->Triggered()) +
                    " page " + std::to_string(parser ? parser->m_tipPage : -9) + " clicked " +
                    std::to_string(parser && parser->m_clickedCh);
        }
        if (stage == 1 && tuition->GetCurTuitionStep() == 1) {
            if (!markFrame)
                markFrame = now.number;
            if (now.number < markFrame + kSettleFrames || now.number < tankBuilt.frame + kTankSwimFrames ||
                tuition->IsClickForbidden())
                return;
            if (!captured)
                captured = now.read(frame);
            EndToEndRun::ScreenPointOf(lgm->GetMovie()->Find("LGM.moduleaquarium.bg_main.btnset"), tapX, tapY);
            EndToEndRun::Touch(true, tapX, tapY);
            tapFrame = now.number;
            stage = 2;
            return;
        }
        if (stage == 2 && !tuition->IsCurTuitionType(801)) {
            ended = true;
            stage = 3;
        }
    });
    run.StopWhen([&] { return ended; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";

    ASSERT_NE(startFrame, 0u) << "the tutorial never started on the home screen";
    ASSERT_TRUE(captured) << "the tutorial never reached its marked button: " << state;
    EXPECT_TRUE(ended) << "the tap on the marked button did not end the tutorial";
    for (const char* code : {"code=80201", "code=80202", "code=10011", "code=10012", "code=10013"})
        EXPECT_NE(testkit::LineWith(lines, {"ACTION_LOG", code}), "") << code << "\n" << log;
    EXPECT_NE(testkit::LineWith(lines, {"SAVE_LOAD_SAVE", "kind=0", "value=801"}), "") << log;
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("tutorial_801_bubble.png"), "tutorial_801_bubble", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

namespace modetutoriale2e {

// The team games' tab holds the melee, the pair battle and the egg steal, in that order.
const char* const kEggStealScenario = "account.level = 12\n";
constexpr int kEggStealBall = 2;
const std::string kQuestion = "CGM.modeltuition.bgnewteach";

fplayer::character* EggStealBall()
{
    auto* modes = testkit::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
    fplayer::character* ball = modes && modes->IsShow() ? modes->GetBall(kEggStealBall).btnMode : nullptr;
    return testkit::ClipShown(ball) ? ball : nullptr;
}

fplayer::character* ShownOverlayClip(const std::string& path)
{
    fplayer::character* clip = testkit::OverlayClip(path.c_str());
    return testkit::ClipShown(clip) ? clip : nullptr;
}

// The current tutorial and step, "q" when the question shows.
std::string TutorialState()
{
    TuitionMgr* tutorials = TuitionMgr::s_instance.get();
    if (!tutorials)
        return "none";
    return std::to_string(tutorials->GetCurTuitionType()) + "/" + std::to_string(tutorials->GetCurTuitionStep()) +
           (ShownOverlayClip(kQuestion) ? "q" : "");
}

bool EggTutorialAtStep(int least)
{
    TuitionMgr* tutorials = TuitionMgr::s_instance.get();
    return tutorials && tutorials->IsCurTuitionType(7) && tutorials->GetCurTuitionStep() >= least;
}

} // namespace modetutoriale2e

// A player entering the egg steal for the first time is asked whether to learn it first; the
// question's yes leads into the mode with its tutorial.
TEST(EndToEnd, TheEggStealAsksWhetherToLearnItAndItsYesGoesOnWithTheTutorial)
{
    using namespace modetutoriale2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("mode_tutorial_question", kEggStealScenario));
    std::string title, question;
    std::vector<std::string> history;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::ShownGamesButton, ""},
        {"team games", [] { return testkit::NoServerWait() && testkit::ShownSubmenuButton(2) != nullptr; },
         [] { return testkit::ShownSubmenuButton(2); }, ""},
        {"egg steal", [] { return testkit::NoServerWait() && EggStealBall() != nullptr; }, &EggStealBall, ""},
        {"question",
         [&] {
             title = testkit::OverlayFieldText((kQuestion + ".txttitle").c_str());
             question = testkit::OverlayFieldText((kQuestion + ".bgnewteach.text").c_str());
             return EggTutorialAtStep(3) && ShownOverlayClip(kQuestion + ".buttongroup.btn01") != nullptr;
         },
         [] { return ShownOverlayClip(kQuestion + ".buttongroup.btn01"); }, "mode_tutorial_question"},
        {"tutorial goes on",
         [&] {
             const std::string now = TutorialState();
             if (history.empty() || history.back() != now)
                 history.push_back(now);
             return EggTutorialAtStep(6) && !ShownOverlayClip(kQuestion);
         },
         nullptr, ""},
    // A tutorial step takes no tap in its first 700 ms: a person reads the question first.
    }, 40);
    ASSERT_EQ(run.WalkRoad(road, 2000, [&road] { return road.Done(); }, 10), 0);
    std::string seen;
    for (const std::string& h : history)
        seen += h + " ";
    EXPECT_TRUE(road.Done()) << road.Walked() << "\ntutorial/step: " << seen;
    EXPECT_EQ("Tutorial", title);
    EXPECT_EQ("Learn to play Mode tutorial now?", question);
    const std::string mismatches = road.CompareFrames();
    EXPECT_TRUE(mismatches.empty()) << mismatches;
}
