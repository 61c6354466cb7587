// The match's options screen through a match movie of its clips: observers and contests, the
// volume frames, a control type reaching the hero and the joystick at once, the hand with the
// direction pad, the calibration, leaving and resuming, and the volumes stored without a game.
#include "Game/menu/DlgInGameMenu.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/app/MatchScreens.h"
#include "Game/engine/CTouchPad.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/data/TuitionRows.h"
#include "Game/game/GameConfig.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/JoystickClips.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/ScopedScreenSize.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <string>

namespace dlg_in_game_menu_test {

// Frames 0 to 10 of a volume slider. The expected frames in the volume test fit percent * 11 / 100
// with the fraction dropped and a cap at 10: 50 gives 5.5, so frame 5, while 100 gives 11 and is
// held at 10.
constexpr int kSliderFrames = 11;
constexpr int kLightFrames = 5;
const std::string kOpt = "moduleoption.";

// One on/off row: the button and its light share the same rectangle, and the two state texts are
// children of the light.
void ToggleRow(testkit::ClipTreeMovie& m, const std::string& row, int y)
{
    m.Box(row + ".btnoperation", 600, y, 660, y + 30);
    m.Box(row + ".bglight", 600, y, 660, y + 30, kLightFrames);
    m.Text(row + ".bglight.txtoperation01").Text(row + ".bglight.txtoperation02").Text(row + ".txtgamesettingmode");
}

// Builds the bytes of the match movie. The clip paths here are the ones the tests and the screen
// look up by name, so a renamed clip must change in both places.
std::string MatchMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("dlgHud", 0, 0, 960, 80);
    testkit::JoystickClips(m);
    const std::string s = "moduleoption";
    m.Box(s, 100, 100, 860, 540);
    for (int i = 1; i <= 2; ++i) {
        const std::string tab = s + ".btn0" + std::to_string(i);
        m.Box(tab, 100 + i * 100, 100, 190 + i * 100, 130).Box(tab + ".btntab01", 100 + i * 100, 100, 190 + i * 100, 130, 2);
        m.Text(tab + ".text02");
        m.Box(s + ".bgoption0" + std::to_string(i), 100, 140, 860, 540);
    }
    m.Text(s + ".txtgameoption").Box(s + ".bgback", 100, 100, 160, 130).Text(s + ".bgback.txtopenroom");
    // The ruler for both sliders: 200 units wide from x 300, so a cursor at 350 stands for (350 -
    // 300) / 200 = 25 percent.
    m.Box(s + ".txtlength", 300, 400, 500, 404);
    for (int i = 1; i <= 2; ++i) {
        const std::string slider = s + ".animationgamesetsound0" + std::to_string(i);
        m.Box(slider, 300, 380 + i * 40, 500, 400 + i * 40, kSliderFrames);
        // The knob is a child of its slider. The tests drag the knob and read the frame from the
        // slider above it.
        m.Box(slider + ".btngameset", 300, 380 + i * 40, 320, 400 + i * 40).Text(slider + ".txtgamesettingsound");
    }
    m.Box(s + ".animationgamesetsound01.bgmusic", 300, 420, 310, 430);
    m.Box(s + ".animationgamesetsound02.bgvoice", 300, 460, 310, 470);
    // Clip numbers start at 1 but control types at 0, so btnoperation05 selects type 4.
    for (int n = 1; n <= 6; ++n) {
        const std::string b = s + ".bgctrl01.btnoperation0" + std::to_string(n);
        m.Box(b, 100 + n * 60, 300, 150 + n * 60, 330).Box(b + ".bgoperation", 100 + n * 60, 300, 150 + n * 60, 330, 2);
        m.Text(b + ".txtoperation").Text(b + ".txtoperation01");
    }
    m.Text(s + ".bgctrl01.txtgamesettingmode");
    ToggleRow(m, s + ".bgctrl02", 150);
    ToggleRow(m, s + ".bgctrl03", 190);
    // A wider area behind the button; the tutorial test expects it among the clips that answer
    // step 46.
    m.Box(s + ".bgctrl03.bg", 560, 190, 700, 220);
    ToggleRow(m, s + ".bgctrl04", 230);
    ToggleRow(m, s + ".bgctrl07", 270);
    m.Text(s + ".bgctrl05.txtgamesettingmode").Text(s + ".bgctrl06.txtgamesettingmode");
    for (int i = 1; i <= 3; ++i) {
        const std::string b = s + ".btnoption0" + std::to_string(i);
        m.Box(b, 700, 150 + i * 50, 840, 190 + i * 50).Box(b + ".bgoption", 700, 150 + i * 50, 840, 190 + i * 50, 2);
        m.Text(b + ".txtoption");
    }
    m.Box(s + ".txtoption", 700, 400, 840, 430, 2);
    m.Box(s + ".btnWindowClose", 820, 100, 860, 140, 2).Box(s + ".btnprepaidback", 100, 500, 160, 540, 2);
    return m.Bytes();
}

// A cursor with only x set, which is enough because the sliders are measured along x.
RoradeVO::Cursor At(float x)
{
    RoradeVO::Cursor c;
    c.x = x;
    return c;
}

// Loads the match and overlay movies, builds an IGM and keeps pointers to three of its dialogs.
// Settings go to a temporary directory, and the shared globals are put at known values before each
// test.
class DlgInGameMenuTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The directory is set before the local config is released, so settings loaded afterwards
        // belong to this test and not to an earlier one.
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
        Mount({{"ui/IGM.swf", MatchMovie()}, {"ui/CGM.swf", testkit::OverlayMovie()}});
        session = CGameSession::newInstance();
        session->m_sendTap = [](const INetPacket&) {};
        // The sound manager is a process-wide singleton, so it is created just when no earlier
        // code has left one.
        if (!VurSoundManager::s_instance)
            Singleton<VurSoundManager>::newInstance();
        igm = new IGM();
        // The dialogs are fetched after InitIGM, and the casts check that each id yields the
        // expected class.
        igm->InitIGM();
        menu = dynamic_cast<DlgInGameMenu*>(igm->GetDlg(IGM::DLG_IN_GAME_MENU));
        ASSERT_NE(nullptr, menu);
        hud = dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD));
        stick = dynamic_cast<TouchStick*>(igm->GetDlg(IGM::DLG_TOUCH_STICK));
        ASSERT_TRUE(hud && stick);
        // These globals outlive a test and clicks change them, so each test starts right-handed
        // and with motion updates off.
        _g_auto_move = true;
        g_bLeftHandedness = false;
        g_bHandednessChanged = false;
        g_isMotionUpdateEnabled = false;
    }
    void TearDown() override
    {
        // The IGM goes first because its options screen stores the volumes on the way out, which
        // needs the sound manager dropped further down. Deleting null does nothing, so a test may
        // delete the IGM itself if it clears the pointer.
        delete igm;
        if (CGM* cgm = CGM::s_instance.get())
            cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<TuitionMgr>();
        testkit::DropSingleton<CHudTargetMgr>();
        testkit::DropActorRegistries();
        testkit::DropSingleton<CGameSession>();
        delete game;
        testkit::DropSingleton<VurSoundManager>();
        g_isMotionUpdateEnabled = false;
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        MenuPackFixture::TearDown();
    }
    // Paths are given without the "IGM." root. Frame and Visible use the result unchecked, so they
    // need a clip that MatchMovie really builds.
    fplayer::character* Clip(const std::string& path) { return igm->GetMovie()->Find(("IGM." + path).c_str()); }
    int Frame(const std::string& path) { return Clip(path)->get_current_frame(); }
    bool Visible(const std::string& path) { return Clip(path)->m_visible; }
    // Calls the handler directly with no hit test, so even a clip that is hidden or covered can be
    // clicked.
    bool Click(const std::string& path) { return menu->onClicked(nullptr, Clip(kOpt + path), 0, At(0)); }
    // Returns "(none)" for a key that was not found, which keeps it apart from a stored empty
    // value.
    std::string Setting(const char* key)
    {
        char value[64];
        return LGM::GetLocalConfig(key, value) ? value : "(none)";
    }
    // Sets the starting control type directly on the hero, without a click, so nothing is stored
    // by the options screen yet.
    Hero* MakeHero(int ctrlType)
    {
        Hero* hero = testkit::PlaceTestHero({0, 0, 0});
        hero->SetMoveCtrlSolution(ctrlType);
        return hero;
    }
    // Reuses the overlay if there is one, otherwise creates it. Call it before the click that
    // should raise a prompt, so that the message box is there to queue it.
    DlgMsgBox* OverlayBox()
    {
        CGM* cgm = CGM::s_instance.get() ? CGM::s_instance.get() : CGM::newInstance();
        cgm->Init(0);
        return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    }

    testkit::ScopedSwfScale scale;
    // Members are destroyed after TearDown has run, so the directory still exists while the IGM
    // stores its volumes.
    testkit::TempDir documents;
    // Texts come out as "ui" plus their number, so a prompt can be recognised as "ui1595" whatever
    // its wording.
    testkit::UiStrings strings{2100};
    // Null unless a test creates it; the last test depends on there being no Game.
    Game* game = nullptr;
    CGameSession* session = nullptr;
    IGM* igm = nullptr;
    DlgInGameMenu* menu = nullptr;
    DlgHUD* hud = nullptr;
    TouchStick* stick = nullptr;
};

TEST_F(DlgInGameMenuTest, ObserversSeeOnlyTheSecondPageAndContestsHaveNoLeaveButton)
{
    game = new Game(nullptr, nullptr);
    // An observer gets the second page with no tabs or controls. A contest takes the leave button
    // from players alone: the last case, an observer in a contest, keeps it.
    struct Case {
        bool observer, contest;
        bool tabs, page1, page2, controls, leave;
    } cases[] = {
        {false, false, true, true, false, true, true},
        {false, true, true, true, false, true, false},
        {true, false, false, false, true, false, true},
        {true, true, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "observer " << c.observer << " contest " << c.contest);
        session->m_client.GetCurUser().m_state = c.observer ? UserInfo_V2::STATE_OBSERVER : 0;
        // An entry under key 13 is what makes the match a contest here, so the map is emptied
        // before each case.
        game->m_gameInfo.m_attrs.clear();
        if (c.contest)
            game->m_gameInfo.m_attrs[13].m_int = 7;
        // All the screens in this test share the same clips. Without this reset, a clip hidden in
        // one case would still be hidden in the next.
        for (const char* path : {"bgctrl01", "bgctrl02", "bgctrl03", "bgctrl04", "btnoption02", "btn01", "btn02"})
            Clip(kOpt + path)->m_visible = true;
        // A new screen for each case, so that Init and Show both run with this case's user state
        // and match attributes.
        DlgInGameMenu fresh(igm, "moduleoption");
        fresh.Init();
        fresh.Show(true);
        EXPECT_EQ(Visible(kOpt + "btn01"), c.tabs);
        EXPECT_EQ(Visible(kOpt + "btn02"), c.tabs);
        EXPECT_EQ(Visible(kOpt + "bgoption01"), c.page1);
        EXPECT_EQ(Visible(kOpt + "bgoption02"), c.page2);
        EXPECT_EQ(Visible(kOpt + "bgctrl01"), c.controls);
        EXPECT_EQ(Visible(kOpt + "bgctrl04"), c.controls);
        EXPECT_EQ(Visible(kOpt + "btnoption02"), c.leave);
        fresh.Show(false);
    }
    // In a contest "txtoption" still asks whether to leave.
    session->m_client.GetCurUser().m_state = 0;
    DlgMsgBox* box = OverlayBox();
    // The last case left attribute 13 in place, so with the observer state cleared this is a
    // player in a contest.
    menu->Show(true);
    Click("txtoption");
    EXPECT_FALSE(menu->IsShow());
    ASSERT_FALSE(box->GetQueue().empty());
    EXPECT_EQ(box->GetQueue().back().text, "ui137");
}

// The numbering is crossed: slider 01 belongs to sound group 2 and slider 02 to group 1.
TEST_F(DlgInGameMenuTest, VolumeFramesStayInsideTheSliderAndADragSetsTheGroup)
{
    VurSoundManager* sound = VurSoundManager::s_instance.get();
    // 5 percent gives 0.55 and stays on frame 0, 95 gives 10.45 and lands on 10, and 100 would
    // give 11, one past the last frame.
    struct Case {
        float percent;
        int frame;
    } cases[] = {{0, 0}, {5, 0}, {50, 5}, {95, 10}, {100, kSliderFrames - 1}};
    fplayer::character* music = Clip(kOpt + "animationgamesetsound02");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // No case expects frame 3, so a Show that failed to move the slider would be noticed.
        music->goto_frame(3);
        sound->SetGroupVolume(1, c.percent, 0);
        menu->Show(true);
        EXPECT_EQ(music->get_current_frame(), c.frame);
        menu->Show(false);
    }
    // "txtlength" (300..500) measures both knobs.
    menu->Show(true);
    // 350 is a quarter of the way along, so the volume is 25 and the frame is 2.75 cut down to 2.
    menu->onDragged(nullptr, Clip(kOpt + "animationgamesetsound01.btngameset"), 0, At(350));
    EXPECT_NEAR(sound->GetGroupVolume(2), 25, 0.01);
    EXPECT_EQ(Frame(kOpt + "animationgamesetsound01"), 2);
    // 900 lies far right of the ruler's end at 500, so the volume must stop at 100 and the frame
    // at the last one.
    menu->onDragged(nullptr, Clip(kOpt + "animationgamesetsound02.btngameset"), 0, At(900));
    EXPECT_NEAR(sound->GetGroupVolume(1), 100, 0.01);
    EXPECT_EQ(Frame(kOpt + "animationgamesetsound02"), kSliderFrames - 1);
}

TEST_F(DlgInGameMenuTest, AControlTypeReachesTheHeroAndTheJoystickAtOnce)
{
    Hero* hero = MakeHero(0);
    fplayer::character* pad = Clip("HUD_HMP.directpad");
    // "button" is the control type, one less than the clip's number. "home" tells whether the pad
    // must move to its home or stay at 400, 300, which also holds for the types that hide it.
    struct Case {
        int button;
        bool shown, home;
    } cases[] = {
        {2, true, true},   // direction pad: docked at its home
        {3, true, false},  // the floating pad: left where it was
        {1, false, false}, // pull: hidden at once
        {5, false, false},
    };
    menu->Show(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case starts from a loose pad away from its home, so a dock left by the case before
        // cannot satisfy the position check.
        stick->m_fixed = stick->m_docked = false;
        stick->SetTouchPadPos(400, 300, -1);
        // The counter keeps growing over the cases, so each click is measured against the value
        // just before it and must add exactly one.
        const int refreshes = hud->m_speedStopRefreshes;
        Click("bgctrl01.btnoperation0" + std::to_string(c.button + 1));
        EXPECT_EQ(hero->GetMoveCtrlSolution(), c.button);
        // The type is stored on the click itself, while the screen is still open.
        EXPECT_EQ(Setting("_move_ctrl_type"), std::to_string(c.button));
        EXPECT_EQ(pad->m_visible, c.shown);
        EXPECT_FLOAT_EQ(GetClipMember(pad, "_x"), c.home ? testkit::kJoystickHomeX : 400);
        EXPECT_FLOAT_EQ(GetClipMember(pad, "_y"), c.home ? testkit::kJoystickHomeY : 300);
        EXPECT_EQ(hud->m_speedStopRefreshes, refreshes + 1);
        EXPECT_TRUE(Visible(kOpt + "bgctrl01.btnoperation0" + std::to_string(c.button + 1) + ".txtoperation"));
    }
}

TEST_F(DlgInGameMenuTest, TheHandWithTheDirectionPadPutsTheJoystickBackAtItsRest)
{
    // Type 2 is the direction pad, the one that docks at its home, so changing the hand has a
    // visible position to move.
    MakeHero(2);
    stick->Init();
    menu->Show(true);
    Click("bgctrl02.btnoperation");
    EXPECT_TRUE(g_bLeftHandedness);
    EXPECT_TRUE(g_bHandednessChanged);
    EXPECT_EQ(Setting("left_handedness"), "1");
    fplayer::character* pad = Clip("HUD_HMP.directpad");
    EXPECT_TRUE(pad->m_visible);
    // The home is mirrored across a width of 960; the height stays the same.
    EXPECT_FLOAT_EQ(GetClipMember(pad, "_x"), 960 - testkit::kJoystickHomeX) << "mirrored to the right edge";
    EXPECT_FLOAT_EQ(GetClipMember(pad, "_y"), testkit::kJoystickHomeY);
    // Here the hand's light plays from its start and is held at its end.
    fplayer::character* light = Clip(kOpt + "bgctrl02.bglight");
    EXPECT_EQ(light->get_current_frame(), 0);
    EXPECT_EQ(light->get_play_state(), fplayer::character::PLAY);
    // Puts the light on frame 3 of 0 to 4; the next Update must bring it to 4, its last frame.
    light->goto_frame(kLightFrames - 2);
    menu->Update(0);
    EXPECT_EQ(light->get_current_frame(), kLightFrames - 1);
}

TEST_F(DlgInGameMenuTest, DeviceMotionKeepsItsUpdatesWhenTheCalibrationIsConfirmed)
{
    Hero* hero = MakeHero(0);
    DlgMsgBox* box = OverlayBox();
    ASSERT_NE(nullptr, box);
    menu->Show(true);
    Click("bgctrl01.btnoperation05");
    EXPECT_EQ(hero->GetMoveCtrlSolution(), 4);
    EXPECT_TRUE(g_isMotionUpdateEnabled.load()) << "the hero switched to device motion";
    ASSERT_FALSE(box->GetQueue().empty());
    EXPECT_EQ(box->GetQueue().back().text, "ui1595");
    // The angle changes after the prompt is queued and before it is confirmed, so the stored value
    // shows that it is read on confirmation. 0.5 radians is about 28.65 degrees, stored rounded as
    // "29".
    CTouchPad::m_deviceAttitudeEularAngle[0] = 0.5f;
    int confirmed = 10;
    box->GetQueue().back().callback->Execute(&confirmed);
    EXPECT_EQ(Setting("move_ctrl_devicemotion_ref_roll"), "29");
    // Confirming must not switch the motion updates off, since the hero still steers by them.
    EXPECT_TRUE(g_isMotionUpdateEnabled.load());
    // The angle is static and would otherwise carry over into later tests.
    CTouchPad::m_deviceAttitudeEularAngle[0] = 0;
}

// A tutorial step's device-motion prompt (action 23) calibrates through this screen when confirmed.
TEST_F(DlgInGameMenuTest, TheTutorialsMotionPromptCalibratesThroughThisScreen)
{
    game = new Game(nullptr, nullptr);
    // Gives the game this IGM, so the tutorial's prompt has an options screen to calibrate
    // through. No hero is placed in this test.
    game->SetIGM(igm);
    DlgMsgBox* box = OverlayBox();
    ASSERT_NE(nullptr, box);
    Tuition step;
    // One action, so slot 0 is the only one filled in.
    step.m_actionNum = 1;
    step.m_actionType[0] = 23;
    // Drops any parser left from earlier, so the step runs on a new instance.
    testkit::DropSingleton<TuitionParser>();
    TuitionParser::instance()->ParserAction(&step);
    ASSERT_FALSE(box->GetQueue().empty());
    EXPECT_EQ(box->GetQueue().back().text, "ui1595");
    ASSERT_NE(nullptr, box->GetQueue().back().callback);
    CTouchPad::m_deviceAttitudeEularAngle[0] = 0.5f;
    int confirmed = 10;
    box->GetQueue().back().callback->Execute(&confirmed);
    EXPECT_EQ(Setting("move_ctrl_devicemotion_ref_roll"), "29");
    CTouchPad::m_deviceAttitudeEularAngle[0] = 0;
    // TearDown deletes the IGM before the game, so the game must let go of the pointer first.
    game->SetIGM(nullptr);
    testkit::DropSingleton<TuitionParser>();
}

TEST_F(DlgInGameMenuTest, ResumeReturnsToTheHudAndLeaveAsksTheGame)
{
    game = new Game(nullptr, nullptr);
    DlgMsgBox* box = OverlayBox();
    hud->Show(true);
    // Names the dialog that Show(true) covers and that resuming brings back.
    menu->SetLastDlg(hud);
    menu->Show(true);
    EXPECT_FALSE(hud->IsShow()) << "the options cover the HUD";
    // Pressing and releasing only switch the two-frame highlight; the click further down is what
    // resumes.
    EXPECT_TRUE(menu->onPressed(nullptr, Clip(kOpt + "btnoption01"), 0, At(0)));
    EXPECT_EQ(Frame(kOpt + "btnoption01.bgoption"), 1);
    menu->onReleased(nullptr, Clip(kOpt + "btnoption01"), 0, At(0));
    EXPECT_EQ(Frame(kOpt + "btnoption01.bgoption"), 0);
    Click("btnoption01");
    EXPECT_FALSE(menu->IsShow());
    EXPECT_TRUE(hud->IsShow());

    menu->Show(true);
    // The queue is compared with its length before the click, so a prompt already waiting does not
    // count.
    const size_t asked = box->GetQueue().size();
    Click("btnoption02");
    EXPECT_FALSE(menu->IsShow());
    EXPECT_EQ(box->GetQueue().size(), asked + 1);
    EXPECT_NE(Setting("sound_bgm"), "(none)") << "volumes saved on leaving";
}

TEST_F(DlgInGameMenuTest, TheTutorialStepsPointAtTheControlsAndTheBackButton)
{
    TuitionMgr* tuition = TuitionMgr::newInstance();
    // A second screen on the same clips, set up while the tutorial manager exists, so its Init can
    // write the steps.
    DlgInGameMenu fresh(igm, "moduleoption");
    fresh.Init();
    const BaseTuition* solo = tuition->GetTuition(5);
    ASSERT_NE(nullptr, solo);
    const tuition_data* step44 = solo->FindRecord(44);
    const tuition_data* step46 = solo->FindRecord(46);
    ASSERT_TRUE(step44 && solo->FindRecord(45) && step46);
    EXPECT_EQ(step44->focus.focusCh, Clip(kOpt + "bgctrl01"));
    EXPECT_FLOAT_EQ(step44->focus.fixedPos.X, DlgBase::GetChrCenterSwfX(Clip(kOpt + "bgctrl01")));
    // Stops the test unless there are three clips, since the next line reads the one at index 1.
    ASSERT_EQ(step46->focus.responseChs.size(), 3u);
    EXPECT_EQ(step46->focus.responseChs[1], Clip(kOpt + "bgctrl03.bg"));
    EXPECT_EQ(step46->focus.focusCh, Clip(kOpt + "btnprepaidback"));
    // FindRecord has already found 44, 45 and 46, so a count of three means one of each: setting
    // up another screen must not add duplicates.
    const auto steps = std::count_if(solo->m_tuitionData.begin(), solo->m_tuitionData.end(),
                                     [](const tuition_data& d) { return d.step >= 44 && d.step <= 46; });
    EXPECT_EQ(3, steps) << "a second screen replaces the steps";
}

TEST_F(DlgInGameMenuTest, TheVolumesAreStoredWhenTheScreenGoesEvenWithoutAGame)
{
    ASSERT_FALSE(Game::IsHaveInstance());
    // Two different volumes, so swapped groups would show: group 1 is stored as sound_bgm and
    // group 2 as sound_sfx.
    VurSoundManager::s_instance->SetGroupVolume(1, 40, 0);
    VurSoundManager::s_instance->SetGroupVolume(2, 60, 0);
    // Deleting the IGM takes the options screen with it, though the screen was never shown or
    // closed. The pointer is then cleared so that TearDown does not delete it twice.
    delete igm;
    igm = nullptr;
    LGM::_LoadLocalConfig();
    // Compared as numbers, so the stored text may have any number of decimals. A missing key reads
    // "(none)", which atof turns into 0 and the check rejects.
    EXPECT_NEAR(std::atof(Setting("sound_bgm").c_str()), 40, 0.01);
    EXPECT_NEAR(std::atof(Setting("sound_sfx").c_str()), 60, 0.01);
}

} // namespace dlg_in_game_menu_test
