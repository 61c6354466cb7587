// The match's options screen in the scripted match of the real client: opened over the HUD, a
// tap on the direction-pad control type reaches the hero and the joystick at once (its frame
// compared), and resuming returns to the HUD.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/IGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <gtest/gtest.h>

#include <string>

namespace match_options_test {

// Filled by the frame callback and checked once the client has stopped. A frame number of 0 means
// the step has not happened yet, so play, opened and chosen also serve as the gates that let the
// next step begin.
struct OptionsSeen {
    uint64_t play = 0, opened = 0, chosen = 0;
    bool captured = false, resumed = false;
    // Stays -1 until the capture reads the hero's type, so a run that never gets there cannot pass
    // for the expected 2.
    int ctrlType = -1;
    bool stickKept = false, hudHidden = false, hudBack = false;
};

TEST(EndToEnd, TheMatchOptionsSwitchTheControlTypeAtOnce)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok());
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;
    const std::string discovery = run.DiscoveryUrl();

    constexpr uint64_t kLastFrame = 1500;
    // Used twice: between opening the options and the first tap, and between the tap and the
    // picture. Opened at frame 400, the tap starts at 412 at the earliest; chosen at 420, the
    // picture is read at 432.
    constexpr uint64_t kSettle = 12;
    testkit::RoadSeen road;
    OptionsSeen seen;
    testkit::ClipTap padTap, resumeTap;
    testkit::RgbaImage frameSeen;
    testkit::ScriptRoadToMap(run, discovery, kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        Hero* hero = session.GetHero();
        const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        if (!seen.play && hero && ground && ground->Playing())
            seen.play = frame.number;
        IGM* igm = IGM::s_instance.get();
        if (!seen.play || !hero || !igm)
            return;
        DlgBase* options = igm->GetDlg(IGM::DLG_IN_GAME_MENU);
        DlgBase* hud = igm->GetDlg(IGM::DLG_HUD);
        if (!options || !hud)
            return;
        if (!seen.opened) {
            // As the HUD's options button opens it (the HUD is still a placeholder).
            hud->Show(true);
            // The HUD is set as the screen to go back to before the options show; the resume tap
            // below is expected to bring it back.
            options->SetLastDlg(hud);
            options->Show(true);
            seen.opened = frame.number;
            // Read right after Show in the same frame, so the HUD has to be hidden by the call
            // itself and not by a later update.
            seen.hudHidden = !hud->IsShow();
            return;
        }
        if (frame.number < seen.opened + kSettle)
            return;
        // Stepped on each frame from here on, also after the tap is over. The steps below are
        // reached only when it returns true, so they rely on it staying true once the tap is
        // finished.
        if (!padTap.Step(frame.number, testkit::MatchClip("IGM.moduleoption.bgctrl01.btnoperation03")))
            return;
        if (!seen.chosen) {
            seen.chosen = frame.number;
            return;
        }
        if (!seen.captured) {
            if (frame.number < seen.chosen + kSettle)
                return;
            // The picture, the hero's type and the stick are read in one frame, ahead of the
            // resume tap, while the options are still up.
            seen.captured = frame.read(frameSeen);
            seen.ctrlType = hero->GetMoveCtrlSolution();
            if (auto* stick = dynamic_cast<TouchStick*>(igm->GetDlg(IGM::DLG_TOUCH_STICK)))
                seen.stickKept = stick->m_fixed && stick->IsPadVisible();
        }
        if (!resumeTap.Step(frame.number, testkit::MatchClip("IGM.moduleoption.btnoption01")))
            return;
        // Both are read again on later frames until the options are hidden, so a screen that
        // closes some frames after the tap is still seen.
        seen.resumed = !options->IsShow();
        seen.hudBack = hud->IsShow();
    });
    run.StopWhen([&] { return seen.resumed; }, 2);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(seen.play, 0u) << "the match never played";
    EXPECT_TRUE(seen.hudHidden) << "the options cover the HUD";
    // Fatal, since without a capture there is no picture to compare and the control values are
    // only their defaults.
    ASSERT_TRUE(seen.captured) << "the control type was not tapped";
    EXPECT_EQ(seen.ctrlType, 2);
    EXPECT_TRUE(seen.stickKept) << "the direction pad stays on screen";
    const std::string mismatch = testkit::matchReference(frameSeen, testkit::ReferencePath("match_options.png"),
                                                         "match_options", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_TRUE(seen.resumed);
    EXPECT_TRUE(seen.hudBack);
}

} // namespace match_options_test
