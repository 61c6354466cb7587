// The lobby's settings screens through a lobby movie of their clips: what the stored settings
// show, what each control stores and sends, the server entry's rule, the slider rule with its
// frames kept inside the clip, the viewport and performance pages.
#include "Game/menu/DlgSetting.h"
#include "Game/menu/DlgSettingPerformance.h"
#include "Game/menu/DlgSettingViewport.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/DeviceInfo.h"
#include "Game/app/GameThread.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/CTouchPad.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/NewcomerTasks.h"
#include "support/OverlayMovie.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace dlg_setting_test {

// Eleven frames give indices 0 to 10, so a slider ratio lands on ratio times 10: 0.5 is frame 5
// and 1 is frame 10, the last one the clip has.
constexpr int kSliderFrames = 11;
// A light at rest is off on frame 0 and on at the last frame, index 4. The frames between are the
// switching animation.
constexpr int kLightFrames = 5;

// A toggle row: its button, its light with the two texts, its caption.
void ToggleRow(testkit::ClipTreeMovie& m, const std::string& row, int y)
{
    m.Box(row + ".btnoperation", 600, y, 660, y + 30);
    m.Box(row + ".bglight", 600, y, 660, y + 30, kLightFrames);
    m.Text(row + ".bglight.txtoperation01").Text(row + ".bglight.txtoperation02").Text(row + ".txtgamesettingmode");
}

// The track is 200 px wide in both forms, but the screen measures differently. With the
// "sliderlength" child the drag range is that child's 300 to 500, without it the range is 100 px
// from the clip's left edge.
void Slider(testkit::ClipTreeMovie& m, const std::string& path, int y, bool withLength)
{
    m.Box(path, 300, y, 500, y + 20, kSliderFrames);
    m.Box(path + ".btngameset", 300, y, 320, y + 20);
    m.Text(path + ".txtgamesettingsound", 300, y);
    if (withLength)
        m.Box(path + ".sliderlength", 300, y, 500, y + 4);
}

// Buttons stand 90 px apart, the first at x 190. The names are built with a fixed leading zero, so
// count must stay below 10.
void LinkRow(testkit::ClipTreeMovie& m, const std::string& row, int count, int y)
{
    for (int i = 1; i <= count; ++i) {
        const std::string b = row + ".btnoption0" + std::to_string(i);
        m.Box(b, 100 + i * 90, y, 180 + i * 90, y + 30);
        m.Box(b + ".bgoption", 100 + i * 90, y, 180 + i * 90, y + 30, 2);
        m.Text(b + ".txtoption");
    }
}

std::string SettingsLobbyMovie()
{
    testkit::ClipTreeMovie m("LGM");
    const std::string s = "moduleoption";
    m.Box(s, 100, 100, 860, 540).Box(s + ".background", 100, 100, 860, 540);
    // The hand's row lies outside the pages, before them, as the depth search meets it first.
    ToggleRow(m, s + ".bgctrl02", 150);
    m.Box(s + ".bgoption01", 100, 100, 860, 540).Box(s + ".bgoption02", 100, 100, 860, 540);
    m.Box(s + ".bgoption03", 100, 100, 860, 540).Text(s + ".bgoption03.txtgamesettingmode");
    ToggleRow(m, s + ".bgoption01.bgctrl03", 200);
    ToggleRow(m, s + ".bgoption01.bgctrl04", 240);
    // This row has the same last name as the hand's row above. Keeping both lets the tests tell a
    // light found under its own page from one found by the bare name.
    ToggleRow(m, s + ".bgoption03.bgctrl02", 200);
    // Rows 05 to 09 stand at y 350 to 470, clear of the tip row at 200. Rows 07 to 09 are the
    // three choices of the visit setting.
    for (int i = 5; i <= 9; ++i)
        ToggleRow(m, s + ".bgoption03.bgctrl0" + std::to_string(i), 200 + i * 30);
    // Button numbers run one ahead of the stored control type: button 01 is type 0 and button 06
    // is type 5. Each carries two captions, of which the screen shows one according to whether the
    // button is selected.
    for (int n = 1; n <= 6; ++n) {
        const std::string b = s + ".bgctrl01.btnoperation0" + std::to_string(n);
        m.Box(b, 100 + n * 60, 300, 150 + n * 60, 330);
        m.Box(b + ".bgoperation", 100 + n * 60, 300, 150 + n * 60, 330, 2);
        m.Text(b + ".txtoperation").Text(b + ".txtoperation01");
    }
    m.Text(s + ".bgctrl01.txtgamesettingmode").Text(s + ".bgctrl01.txtgamesetting01");
    Slider(m, s + ".animationgamesetsound01", 400, true);
    Slider(m, s + ".animationgamesetsound02", 440, false);
    m.Box(s + ".animationgamesetsound01.bgmusic", 300, 400, 310, 410);
    m.Box(s + ".animationgamesetsound02.bgvoice", 300, 440, 310, 450);
    LinkRow(m, s + ".bggroup01", 3, 480);
    m.Box(s + ".bggroup01.btn", 500, 480, 560, 510).Box(s + ".bggroup01.bglanguage01", 500, 480, 560, 510, 2);
    m.Text(s + ".bggroup01.txtlanguage");
    LinkRow(m, s + ".bggroup02", 4, 480);
    m.Box(s + ".bgback", 100, 100, 200, 140).Text(s + ".bgback.txtopenroom").Text(s + ".txtgamesetting");

    const std::string v = "moduleadjust";
    m.Box(v, 100, 100, 860, 540).Text(v + ".txtnovicetask");
    for (int i = 1; i <= 4; ++i)
        Slider(m, v + ".animationgamesetsound0" + std::to_string(i), 150 + i * 60, true);

    const std::string p = "moduleperformance";
    m.Box(p, 100, 100, 860, 540).Text(p + ".txtnovicetask");
    for (int r = 1; r <= 2; ++r)
        for (int b = 1; b <= 2; ++b) {
            const std::string btn = p + ".bgctrl0" + std::to_string(r) + ".btnoperation0" + std::to_string(b);
            m.Box(btn, 200 + b * 100, 150 + r * 60, 280 + b * 100, 190 + r * 60);
            m.Box(btn + ".bgoperation", 200 + b * 100, 150 + r * 60, 280 + b * 100, 190 + r * 60, 2);
        }
    // These clips are bare boxes. The tests here never look inside them, so they need no children.
    for (const char* other : {"moduleabout", "modulemenulanguage", "modeserver"})
        m.Box(other, 100, 100, 860, 540);
    return m.Bytes();
}

// The slider tests leave y at 0 although the tracks lie at y 400 and 440. The expected ratios
// still hold, so only x counts for a drag.
RoradeVO::Cursor At(float x, float y = 0)
{
    RoradeVO::Cursor c;
    c.x = x;
    c.y = y;
    return c;
}

class DlgSettingTest : public testkit::LobbyScreenFixture {
protected:
    // The movie is opened before the lobby manager is initialised, and sends are recorded before a
    // test can click. The flags at the end are process-wide and outlast a test, so each test
    // starts from known values: both automatic moves on, right-handed, no pending hand change.
    void SetUp() override
    {
        LobbyScreenFixture::SetUp();
        OpenLobby(SettingsLobbyMovie());
        session = CGameSession::newInstance(); // no user: the settings are the device's
        RecordSends();
        lgm = LGM::newInstance();
        lgm->Init(0);
        // Dialog 23 is the settings screen, 24 the viewport page and 25 the performance page. The
        // cast gives null if the id belongs to another dialog, and the assertion then keeps the
        // test body from running.
        settings = dynamic_cast<DlgSetting*>(lgm->GetDlg(23));
        ASSERT_NE(nullptr, settings);
        savedChannel = _app_sale_channel;
        _g_auto_move = true;
        s_bEnableAutoSpeed = true;
        g_bLeftHandedness = false;
        g_bHandednessChanged = false;
    }
    void TearDown() override
    {
        // The server entry test changes the channel, which is global, so the value found in SetUp
        // goes back here.
        _app_sale_channel = savedChannel;
        newcomer.Clear(game);
        CloseLobby();
        // The calibration prompt switches motion updates on. A test that ends before the
        // confirmation would otherwise leave them on for the next one.
        g_isMotionUpdateEnabled = false;
        LobbyScreenFixture::TearDown();
    }
    int Frame(const std::string& path) { return Clip(path)->get_current_frame(); }
    // The clip goes straight to the handler with the cursor at 0, so there is no hit test by
    // position here. The result is the handler's own answer.
    bool Click(DlgBase* dlg, const std::string& path) { return dlg->onClicked(nullptr, Clip(path), 0, At(0)); }
    // Reads the first four bytes of a packet body in the machine's byte order. A shorter body
    // leaves the missing bytes zero: on a little-endian machine 64 03 00 00 gives 868, while 64
    // alone gives 100.
    static int32_t Int32(const std::string& body)
    {
        int32_t v = 0;
        std::memcpy(&v, body.data(), std::min<size_t>(4, body.size()));
        return v;
    }

    testkit::UiStrings strings{2100};
    DlgSetting* settings = nullptr;
    std::string savedChannel;
    testkit::NewcomerTasks newcomer;
};

const std::string kOpt = "moduleoption.";
const std::string kTipLight = kOpt + "bgoption03.bgctrl02.bglight";

TEST_F(DlgSettingTest, TheScreenShowsWhatIsStoredAndTheTipLevelRuleStoresOff)
{
    // The values are stored before Show, since showing the screen is what reads them. They are the
    // opposite of the SetUp flags where a flag exists, so a screen that ignored the store would
    // fail.
    LGM::SetLocalConfig("ingame_tip", "2");
    LGM::SetLocalConfig("left_handedness", "1");
    LGM::SetLocalConfig("ingame_auto_move", "0");
    LGM::SetLocalConfig("_move_ctrl_type", "2");
    // The visit setting counts from row 07: 0 lights row 07, 1 lights row 08 and 2 lights row 09.
    game->m_visitSetting = 1;

    SetLevel(4);
    settings->Show(true);
    EXPECT_EQ(Frame(kTipLight), kLightFrames - 1) << "2 shows as on below level 5";
    EXPECT_EQ(Setting("ingame_tip"), "2");
    EXPECT_EQ(Frame(kOpt + "bgctrl02.bglight"), kLightFrames - 1);
    // Showing the screen also carries the stored "0" into the running game's flag, which SetUp had
    // set to true.
    EXPECT_FALSE(_g_auto_move);
    EXPECT_EQ(Frame(kOpt + "bgoption01.bgctrl03.bglight"), 0);
    // The stored type lights its button, whose first text shows.
    EXPECT_EQ(Frame(kOpt + "bgctrl01.btnoperation03.bgoperation"), 1);
    EXPECT_TRUE(Visible(kOpt + "bgctrl01.btnoperation03.txtoperation"));
    EXPECT_FALSE(Visible(kOpt + "bgctrl01.btnoperation03.txtoperation01"));
    EXPECT_EQ(Frame(kOpt + "bgctrl01.btnoperation01.bgoperation"), 0);
    EXPECT_FALSE(Visible(kOpt + "bgctrl01.btnoperation01.txtoperation"));
    EXPECT_EQ(Frame(kOpt + "bgoption03.bgctrl08.bglight"), kLightFrames - 1);
    EXPECT_EQ(Frame(kOpt + "bgoption03.bgctrl07.bglight"), 0);
    EXPECT_EQ(std::string(RoradeVO::GetText(Clip(kTipLight + ".txtoperation01"))), "ui86");

    // The level rule is applied while the screen is being shown, so it has to be closed and opened
    // again for the new level to count.
    settings->Show(false);
    SetLevel(5);
    settings->Show(true);
    EXPECT_EQ(Frame(kTipLight), 0) << "level 5 turns the tip setting off";
    // The rule rewrites the stored value as well as the light, so the earlier "2" is gone after
    // this.
    EXPECT_EQ(Setting("ingame_tip"), "0");
}

struct ToggleCase {
    const char* row;
    const char* key;
    const char* stored; // after one click from the defaults
};

TEST_F(DlgSettingTest, EachToggleStoresItsKeyAtOnce)
{
    // Each expected value is the opposite of the starting state: automatic move starts on and
    // stores "0", the left hand starts off and stores "1".
    const ToggleCase cases[] = {
        {"bgoption01.bgctrl03", "ingame_auto_move", "0"},
        {"bgoption01.bgctrl04", "ingame_move_auto_speed", "0"},
        {"bgctrl02", "left_handedness", "1"},
        {"bgoption03.bgctrl05", "open_friend_onoffline_tip", "0"},
        {"bgoption03.bgctrl06", "open_guildemem_onoffline_tip", "0"},
        {"bgoption03.bgctrl02", "ingame_tip", "1"},
    };
    // The tip setting is given an explicit "0" so that one click must turn it on and leave its
    // light playing for the animation checks below.
    LGM::SetLocalConfig("ingame_tip", "0");
    settings->Show(true);
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_TRUE(Click(settings, kOpt + c.row + ".btnoperation"));
        EXPECT_EQ(Setting(c.key), c.stored);
        // Saved at once: a fresh read of the file has it.
        LGM::_LoadLocalConfig();
        EXPECT_EQ(Setting(c.key), c.stored);
    }
    EXPECT_FALSE(_g_auto_move);
    EXPECT_FALSE(s_bEnableAutoSpeed);
    EXPECT_TRUE(g_bLeftHandedness);
    EXPECT_TRUE(g_bHandednessChanged);
    // The hand's light jumps to its end; a switched-on tip light plays from its start.
    fplayer::character* hand = Clip(kOpt + "bgctrl02.bglight");
    EXPECT_EQ(hand->get_current_frame(), kLightFrames - 1);
    EXPECT_EQ(hand->get_play_state(), fplayer::character::STOP);
    fplayer::character* tip = Clip(kTipLight);
    EXPECT_EQ(tip->get_current_frame(), 0);
    EXPECT_EQ(tip->get_play_state(), fplayer::character::PLAY);
    // Near its end the animation is held on the last frame.
    tip->goto_frame(kLightFrames - 2);
    // Called by hand in place of the frame loop. The light stands on frame 3 of 0 to 4, and this
    // step moves it to 4 and stops it, so it does not run round to the off frame.
    settings->UpdateOperateAnim();
    EXPECT_EQ(tip->get_current_frame(), kLightFrames - 1);
    EXPECT_EQ(tip->get_play_state(), fplayer::character::STOP);
}

// Clicks on the three rows only change the choice on the screen. Leaving compares that choice with
// the value in force and sends packet 147 if they differ, so the number of clicks does not matter.
TEST_F(DlgSettingTest, TheVisitSettingIsSentOnBackOnlyWhenChanged)
{
    game->m_visitSetting = 0;
    settings->Show(true);
    Click(settings, kOpt + "bgoption03.bgctrl07.btnoperation"); // already in force
    settings->OnClickCommonBack();
    EXPECT_TRUE(Bodies(147).empty());

    settings->Show(true);
    Click(settings, kOpt + "bgoption03.bgctrl09.btnoperation");
    Click(settings, kOpt + "bgoption03.bgctrl07.btnoperation"); // and back
    settings->OnClickCommonBack();
    EXPECT_TRUE(Bodies(147).empty());

    settings->Show(true);
    Click(settings, kOpt + "bgoption03.bgctrl09.btnoperation");
    EXPECT_EQ(Frame(kOpt + "bgoption03.bgctrl07.bglight"), 0);
    settings->OnClickCommonBack();
    ASSERT_EQ(Bodies(147).size(), 1u);
    // Row 09 is choice 2, counted from row 07, and the body carries that number.
    EXPECT_EQ(Int32(Bodies(147)[0]), 2);
    // The game's own value changes on leaving too, without waiting for a reply, so the next visit
    // compares with 2.
    EXPECT_EQ(game->m_visitSetting, 2);
}

// The six buttons exclude each other: choosing one stores its number less one and puts the former
// one's light back to frame 0. Type 3 also reports newcomer task 868 in packet 103, as long as
// that task is not yet complete.
TEST_F(DlgSettingTest, ControlTypesStoreTheirEntryAndTypeThreeCompletesItsTaskOnce)
{
    settings->Show(true);
    Click(settings, kOpt + "bgctrl01.btnoperation04");
    EXPECT_EQ(Setting("_move_ctrl_type"), "3");
    EXPECT_EQ(Frame(kOpt + "bgctrl01.btnoperation04.bgoperation"), 1);
    ASSERT_EQ(Bodies(103).size(), 1u);
    EXPECT_EQ(Int32(Bodies(103)[0]), 868);

    newcomer.Complete(*game, 868);
    // The same button is clicked again with the task marked complete. The count staying at 1 shows
    // that the task's state, not a change of type, decides whether to send.
    Click(settings, kOpt + "bgctrl01.btnoperation04");
    EXPECT_EQ(Bodies(103).size(), 1u);

    Click(settings, kOpt + "bgctrl01.btnoperation06");
    EXPECT_EQ(Setting("_move_ctrl_type"), "5");
    EXPECT_EQ(Frame(kOpt + "bgctrl01.btnoperation04.bgoperation"), 0);
}

TEST_F(DlgSettingTest, DeviceMotionAsksForCalibrationAndAConfirmationTakesTheReference)
{
    settings->Show(true);
    Click(settings, kOpt + "bgctrl01.btnoperation05");
    // The message box belongs to the CGM, which this test creates only further down. The type is
    // stored all the same, but motion updates stay off because nobody could confirm the
    // calibration.
    EXPECT_FALSE(g_isMotionUpdateEnabled.load()) << "no message box, no calibration";
    EXPECT_EQ(Setting("_move_ctrl_type"), "4");

    cgm = CGM::newInstance();
    cgm->Init(0);
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, box);
    Click(settings, kOpt + "bgctrl01.btnoperation05");
    ASSERT_FALSE(box->GetQueue().empty());
    EXPECT_EQ(box->GetQueue().back().text, "ui1595");
    EXPECT_TRUE(g_isMotionUpdateEnabled.load());

    // The angle is in radians and the stored reference in whole degrees: 0.5 is 28.65 degrees,
    // which is stored as "29".
    CTouchPad::m_deviceAttitudeEularAngle[0] = 0.5f;
    // An answer of 11 stores nothing and leaves motion updates running. Only the 10 below takes
    // the reference and switches them off. The callback is run directly, so the message stays in
    // the queue and can be answered twice.
    int other = 11;
    box->GetQueue().back().callback->Execute(&other);
    EXPECT_TRUE(g_isMotionUpdateEnabled.load());
    EXPECT_EQ(Setting("move_ctrl_devicemotion_ref_roll"), "(none)");
    int confirmed = 10;
    box->GetQueue().back().callback->Execute(&confirmed);
    EXPECT_FALSE(g_isMotionUpdateEnabled.load());
    EXPECT_EQ(Setting("move_ctrl_devicemotion_ref_roll"), "29");
    // The attitude is a static member shared by later tests, so it goes back to level.
    CTouchPad::m_deviceAttitudeEularAngle[0] = 0;
}

// Three channels give three outcomes for the same button: "appstore" hides the entry,
// "android_RAZaza" shows it without effect, and "android_isTV" makes it open the viewport page.
TEST_F(DlgSettingTest, TheServerEntryFollowsTheChannelAndTheRegionCount)
{
    _app_sale_channel = "appstore";
    settings->Show(true);
    EXPECT_TRUE(Visible(kOpt + "bggroup01"));
    EXPECT_FALSE(Visible(kOpt + "bggroup02")) << "one region or none: no server entry";
    EXPECT_FALSE(Visible(kOpt + "bggroup02.btnoption02"));
    settings->Show(false);

    _app_sale_channel = "android_RAZaza";
    settings->Show(true);
    EXPECT_TRUE(Visible(kOpt + "bggroup02"));
    EXPECT_TRUE(Visible(kOpt + "bggroup02.btnoption02"));
    EXPECT_EQ(std::string(RoradeVO::GetText(Clip(kOpt + "bggroup02.btnoption02.txtoption"))), "ui1599");
    Click(settings, kOpt + "bggroup02.btnoption02");
    EXPECT_TRUE(settings->IsShow()) << "the entry does nothing on this channel";
    settings->Show(false);

    _app_sale_channel = "android_isTV";
    settings->Show(true);
    Click(settings, kOpt + "bggroup02.btnoption02");
    EXPECT_FALSE(settings->IsShow());
    DlgBase* viewport = lgm->GetDlg(24);
    EXPECT_TRUE(viewport->IsShow());
    // The viewport page remembers the settings screen as the dialog before it, which is where its
    // back step leads.
    EXPECT_EQ(viewport->GetLastDlg(), settings);
}

TEST_F(DlgSettingTest, TheSliderRuleKeepsItsFrameInsideTheClip)
{
    fplayer::character* effects = Clip(kOpt + "animationgamesetsound01"); // with "sliderlength" 300..500
    fplayer::character* music = Clip(kOpt + "animationgamesetsound02");   // 100 px from its own left edge
    // The x is a stage position. For the effects slider 400 gives (400 - 300) / 200 = 0.5, for the
    // music slider 350 gives (350 - 300) / 100 = 0.5. Positions beyond the track, such as 250 and
    // 900, are held at 0 and 1.
    struct Case {
        fplayer::character* slider;
        float x;
        float ratio;
        int frame;
    } cases[] = {
        {effects, 250, 0, 0}, {effects, 400, 0.5f, 5}, {effects, 500, 1, kSliderFrames - 1}, {effects, 900, 1, 10},
        {music, 350, 0.5f, 5}, {music, 400, 1, kSliderFrames - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_FLOAT_EQ(DlgSetting::HandleSliderVolume(c.slider, lgm, At(c.x)), c.ratio);
        EXPECT_EQ(c.slider->get_current_frame(), c.frame);
    }
    // A small volume on the lobby screen would be frame -1: it shows frame 0, not a stale one.
    effects->goto_frame(7);
    EXPECT_EQ(settings::VolumeFrame(effects, 5, true), -1);
    settings::ShowFrame(effects, settings::VolumeFrame(effects, 5, true));
    EXPECT_EQ(effects->get_current_frame(), 0);
}

TEST_F(DlgSettingTest, TheViewportPageDrivesTheDisplayAndSavesOnLeaving)
{
    auto* viewport = dynamic_cast<DlgSettingViewport*>(lgm->GetDlg(24));
    ASSERT_NE(nullptr, viewport);
    // A scale of 0.9 shows the middle frame and 1.0 is the right end, so on an even scale the
    // range starts at 0.8. The offsets run from -1 to 1: 0 is frame 5 and 1 is frame 10.
    g_viewportScaleX = 0.9f;
    g_viewportScaleY = 0.7f; // below the range: frame 0
    g_viewportXOff = 0;
    g_viewportYOff = 1;
    viewport->Show(true);
    EXPECT_EQ(Frame("moduleadjust.animationgamesetsound01"), 5);
    EXPECT_EQ(Frame("moduleadjust.animationgamesetsound02"), 0);
    EXPECT_EQ(Frame("moduleadjust.animationgamesetsound03"), 5);
    EXPECT_EQ(Frame("moduleadjust.animationgamesetsound04"), kSliderFrames - 1);

    // Cleared so that the 4 checked below must come from the drags and not from an earlier test.
    s_needResetViewport = 0;
    // The drag arrives on the thumb, but the value follows the cursor's place on the whole track:
    // x 500 is the right end, x 300 the left.
    viewport->onDragged(nullptr, Clip("moduleadjust.animationgamesetsound01.btngameset"), 0, At(500));
    EXPECT_FLOAT_EQ(g_viewportScaleX, 1.0f);
    viewport->onDragged(nullptr, Clip("moduleadjust.animationgamesetsound03.btngameset"), 0, At(300));
    EXPECT_FLOAT_EQ(g_viewportXOff, -1.0f);
    EXPECT_EQ(s_needResetViewport, 4);
    // Dragging changes the display at once, while the store is written on this step, as text with
    // six decimals.
    viewport->BackToLastDlg();
    EXPECT_EQ(Setting("vp_scale_x"), "1.000000");
    EXPECT_EQ(Setting("vp_offset_x"), "-1.000000");
}

// The page shows and stores the flags in force. Both stored values are the reverse of their flag:
// the lower-device flag on becomes environment effect "0", the small-texture flag off becomes
// video quality "1".
TEST_F(DlgSettingTest, ThePerformancePageStoresItsChoicesOnLeaving)
{
    auto* perf = dynamic_cast<DlgSettingPerformance*>(lgm->GetDlg(25));
    ASSERT_NE(nullptr, perf);
    g_isLowerDevice = false;
    s_enableRender2SmallTexture = false;
    // The stored quality is made to disagree with the flag, so the lit button and the value saved
    // at the end show which of the two the page goes by.
    LGM::SetLocalConfig("option_video_quality", "0");
    perf->Show(true);
    EXPECT_EQ(Frame("moduleperformance.bgctrl01.btnoperation01.bgoperation"), 1);
    EXPECT_EQ(Frame("moduleperformance.bgctrl02.btnoperation02.bgoperation"), 1);

    Click(perf, "moduleperformance.bgctrl01.btnoperation02");
    // The click takes effect in the running game at once, before anything is stored.
    EXPECT_TRUE(g_isLowerDevice);
    EXPECT_EQ(Setting("option_env_effect"), "(none)") << "stored only when the page is left";
    perf->BackToLastDlg();
    EXPECT_EQ(Setting("option_env_effect"), "0");
    EXPECT_EQ(Setting("option_video_quality"), "1") << "the flag in force, not the stored value";
    // The flag is global and the fixture does not reset it, so the test puts it back itself.
    g_isLowerDevice = false;
}

} // namespace dlg_setting_test
