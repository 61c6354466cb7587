// The lobby's settings screen in the real client, over the home screen after login: the music
// knob dragged to the end of its track plays music at 100 % (its frame compared), and the visit
// choice, shown as the account record brings it and changed on the screen, reaches the server
// when the screen is left by its back button.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/engine/sound/VurSoundManager.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgSetting.h"
#include "Game/menu/MenuLGM.h"
#include "Game/Network/GameSessionGlobals.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <gtest/gtest.h>

#include <string>

namespace settings_screen_test {

using testkit::EndToEndRun;

constexpr unsigned kSettingsSlot = 23;

// The settings screen on a page, opened over the home screen as its settings entries open it
// (their submenu is still a placeholder, so the run opens the screen itself).
DlgSetting* OpenSettings(DlgBase* home, int page)
{
    auto* settings = testkit::LobbyDlg<DlgSetting>(kSettingsSlot);
    if (settings) {
        settings->ShowNotEffect(false);
        settings->SetPage(page);
        settings->SetLastDlg(home);
        settings->Show(true);
    }
    return settings;
}


TEST(EndToEnd, TheSettingsScreenPlaysMusicFullAndSendsItsVisitChoiceOnBack)
{
    EndToEndRun run;
    // The account record says friends only (1); the screen starts there.
    ASSERT_TRUE(run.StartInEnglish("visit", "account.visit = 1\n"));

    constexpr uint64_t kLastFrame = 1000;
    constexpr uint64_t kSettle = 12;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quickTap, visitTap, backTap;
    uint64_t homeFrame = 0, openFrame = 0, dragFrame = 0, reopenFrame = 0, visitFrame = 0;
    float musicVolume = -1;
    int knobFrame = -1, lastFrame = -1, visitValue = -1, visitShown = -1;
    bool read = false, closed = false;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!lgm)
            return;
        if (!quickTap.Step(now.number, testkit::OfferedQuickLogin()))
            return;
        DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
        if (!homeFrame) {
            if (home && home->IsShow())
                homeFrame = now.number;
            return;
        }
        if (now.number < homeFrame + kSettle)
            return;
        DlgSetting* settings = openFrame ? testkit::LobbyDlg<DlgSetting>(kSettingsSlot) : OpenSettings(home, 0);
        if (!settings)
            return;
        if (!openFrame)
            openFrame = now.number;
        if (now.number < openFrame + kSettle)
            return;
        // The music knob, held and dragged past the end of its track.
        fplayer::character* knob = testkit::LobbyClip("LGM.moduleoption.bgoption01.animationgamesetsound02.btngameset");
        // Just past the right end of the knob's track, where the slider's hidden channel mark is.
        fplayer::character* end = testkit::LobbyClip("LGM.moduleoption.bgoption01.animationgamesetsound02.bgvoice");
        if (!dragFrame) {
            float x = 0, y = 0;
            EndToEndRun::ScreenPointOf(knob, x, y);
            EndToEndRun::Touch(true, x, y);
            dragFrame = now.number;
            return;
        }
        if (now.number == dragFrame + 2 || now.number == dragFrame + 4) {
            float x = 0, y = 0, knobX = 0, knobY = 0;
            EndToEndRun::ScreenPointOf(end, x, y);
            EndToEndRun::ScreenPointOf(knob, knobX, knobY);
            if (now.number == dragFrame + 2)
                EndToEndRun::TouchMoved(x, knobY);
            else
                EndToEndRun::Touch(false, x, knobY);
            return;
        }
        if (now.number < dragFrame + 6)
            return;
        if (!read) {
            if (now.number < dragFrame + 6 + kSettle)
                return;
            read = now.read(frame);
            fplayer::character* slider = testkit::LobbyClip("LGM.moduleoption.bgoption01.animationgamesetsound02");
            knobFrame = slider->get_current_frame();
            lastFrame = slider->get_frame_count() - 1;
            if (VurSoundManager* sound = VurSoundManager::s_instance.get())
                musicVolume = sound->GetGroupVolume(1);
            // On to the visits' page, as its own entry opens it.
            OpenSettings(home, 2);
            reopenFrame = now.number;
            return;
        }
        if (now.number < reopenFrame + kSettle)
            return;
        if (visitShown < 0)
            visitShown = settings->GetVisitValue();
        if (!visitTap.Step(now.number, testkit::LobbyClip("LGM.moduleoption.bgoption03.bgctrl09.btnoperation")))
            return;
        if (!visitFrame) {
            visitFrame = now.number;
            return;
        }
        if (now.number < visitFrame + 2)
            return;
        visitValue = settings->GetVisitValue();
        if (!backTap.Step(now.number, testkit::LobbyClip("LGM.moduleoption.btnback")))
            return;
        closed = !settings->IsShow();
    });
    run.StopWhen([&] {
        return closed && !testkit::LineWith(run.ServerLines(), {"MODIFY_VISIT_CONFIG"}).empty();
    }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(homeFrame, 0u) << "the home screen never came up; the server's log:\n" << testing::PrintToString(lines);
    ASSERT_TRUE(read) << "the settings screen was not reached";
    EXPECT_NEAR(musicVolume, 100, 0.01);
    EXPECT_EQ(knobFrame, lastFrame) << "the knob stands at the end of its track";
    EXPECT_EQ(visitShown, 1) << "the record's visit setting";
    EXPECT_EQ(visitValue, 2);
    // The panel below its title: the aquarium's fish and the home's rising reward text move on with
    // random draws and the network's timing.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(frame, 80, 60, 320, 240),
                                                         testkit::ReferencePath("settings_music_full.png"),
                                                         "settings_music_full", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_TRUE(closed);
    EXPECT_NE(testkit::LineWith(lines, {"MODIFY_VISIT_CONFIG", "visit=2"}), "") << testing::PrintToString(lines);
}

} // namespace settings_screen_test
