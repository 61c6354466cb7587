// The in-match joystick through a match movie of its clips, with touches queued on the in-match
// manager and replayed through the movie as a frame does: the fixed pad stays home, a floating
// press moves the pad under the finger first, the arrow and the hero's direction follow a drag,
// the knob's item button uses the item on a short tap only, a quick flick speeds the hero up and
// no movement key stays held after a release.
#include "Game/menu/TouchStick.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/MatchScreens.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine/CKeyPad.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/StateManager.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/IGM.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/TuitionSoloTeach.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuLGM.h"
#include "base/network/NetPacket.h"
#include "eng/os/Timer.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/JoystickClips.h"
#include "support/MenuPackFixture.h"
#include "support/ScopedAppClock.h"
#include "support/ScopedScreenSize.h"
#include "support/TempDir.h"
#include "support/TutorialScript.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace touch_stick_test {

constexpr uint16_t kUseItemCode = 2392;
constexpr int kPress = 1, kRelease = 0, kMove = -1;

std::string StickMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box("dlgHud", 0, 0, 960, 40);
    testkit::JoystickClips(m);
    m.Box("moduleoption", 300, 100, 660, 300);
    return m.Bytes();
}

uint32_t s_now = 0;
uint32_t FakeNow()
{
    return s_now;
}

class TouchStickTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        eng::os::Timer::setRealTimeSource(&FakeNow);
        s_now = 10000;
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
        Mount({{"ui/IGM.swf", StickMovie()}});
        session = CGameSession::newInstance();
        session->m_sendTap = [this](const INetPacket& p) { sent += p.GetOpcode() == kUseItemCode; };
        game = new Game(nullptr, nullptr);
        // The match's clock too, after the game's start has noted the clock.
        appClock.emplace(&FakeNow);
        events = CEventManager::newInstance();
        events->Init();
        s_bEnableAutoSpeed = true;
        _b_has_game_item = false;
        g_bLeftHandedness = false;
        ground.m_waitingCountDown = false;
        ground.SetCountDown(false, 0);
        CKeyPad::resetKeys();
        igm = new IGM();
    }
    void TearDown() override
    {
        delete igm;
        testkit::DropSingleton<CHudTargetMgr>();
        testkit::DropActorRegistries();
        testkit::DropSingleton<CEventManager>();
        delete game;
        appClock.reset();
        testkit::DropSingleton<CGameSession>();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        eng::os::Timer::setRealTimeSource(nullptr);
        CKeyPad::resetKeys();
        MenuPackFixture::TearDown();
    }
    // The match's screens set up for a hero of this control type.
    void Start(int ctrlType)
    {
        // The hero's arrival sets the in-match screens up.
        hero = new Hero(KIND_HERO);
        hero->SetGUID(MakeGuid(KIND_HERO, 1));
        hero->SetPlayGround(&ground);
        hero->SetMoveCtrlSolution(ctrlType);
        ObjectMgr::instance()->SetHeroGuid(hero->GetGUID());
        ObjectMgr::instance()->AddUnit(hero);
        igm->InitIGM();
        stick = dynamic_cast<TouchStick*>(igm->GetDlg(IGM::DLG_TOUCH_STICK));
        ASSERT_NE(stick, nullptr);
    }
    fplayer::character* Root() { return igm->GetMovie()->Find("IGM.HUD_HMP"); }
    fplayer::character* Clip(const std::string& path) { return igm->GetMovie()->Find(("IGM.HUD_HMP." + path).c_str()); }
    bool PadShown() { return Root()->m_visible && Clip("directpad")->m_visible; }
    float PadX() { return GetClipMember(Clip("directpad"), "_x"); }
    float PadY() { return GetClipMember(Clip("directpad"), "_y"); }
    // A touch queued on the in-match manager and replayed through the movie by a frame of dt.
    void Touch(int state, float x, float y, int dt = 0)
    {
        igm->SetCursorState(0, x, y, 0, state, state == kMove ? 1 : state == kPress ? 0 : 2);
        igm->Update(dt);
    }
    void Running(bool on)
    {
        hero->GetStateManager()->SetState(on ? POSTURE_STATE_RUN : POSTURE_STATE_STAND, 0);
        hero->GetStateManager()->Update(0);
    }
    // The pad's movement key is the key pad's key 15.
    static bool KeyHeld() { return CKeyPad::sKeyStateRT[15] > 0; }

    testkit::ScopedSwfScale scale;
    testkit::TempDir documents;
    std::optional<testkit::ScopedAppClock> appClock;
    CGameSession* session = nullptr;
    Game* game = nullptr;
    CEventManager* events = nullptr;
    IGM* igm = nullptr;
    PlayGround ground;
    Hero* hero = nullptr;
    TouchStick* stick = nullptr;
    int sent = 0;
};

TEST_F(TouchStickTest, AFixedPadStaysHomeWhileItSteersAndAfterTheRelease)
{
    Start(Hero::MOVE_DPAD);
    ASSERT_TRUE(PadShown()) << "a fixed pad waits at home";
    EXPECT_FLOAT_EQ(PadX(), testkit::kJoystickHomeX);
    EXPECT_FLOAT_EQ(PadY(), testkit::kJoystickHomeY);
    // A press beside the knob's centre steers from the pad's centre, not from the finger.
    Touch(kPress, testkit::kJoystickHomeX + 10, testkit::kJoystickHomeY);
    EXPECT_TRUE(KeyHeld());
    Touch(kMove, testkit::kJoystickHomeX, testkit::kJoystickHomeY - 60);
    // Straight up from the pad's centre (from the finger it would be near 100 degrees).
    EXPECT_NEAR(Clip("directpad.bgarrow")->get_current_frame(), 90, 1);
    EXPECT_FLOAT_EQ(PadX(), testkit::kJoystickHomeX) << "the fixed pad never follows the finger";
    EXPECT_FLOAT_EQ(PadY(), testkit::kJoystickHomeY);
    Touch(kRelease, testkit::kJoystickHomeX, testkit::kJoystickHomeY - 60);
    EXPECT_FALSE(KeyHeld());
    EXPECT_TRUE(PadShown());
    EXPECT_FLOAT_EQ(PadX(), testkit::kJoystickHomeX);
    // A press elsewhere on the screen leaves a fixed pad alone.
    Touch(kPress, 600, 300);
    Touch(kRelease, 600, 300);
    EXPECT_FLOAT_EQ(PadX(), testkit::kJoystickHomeX);
    EXPECT_FALSE(KeyHeld());
}

TEST_F(TouchStickTest, AFloatingPadMovesUnderTheFingerThenFadesAfterTheRelease)
{
    Start(Hero::MOVE_DPAD_2);
    Touch(kPress, 500, 300);
    ASSERT_TRUE(PadShown());
    EXPECT_FLOAT_EQ(PadX(), 500) << "the pad came under the finger before the movie took the press";
    EXPECT_FLOAT_EQ(PadY(), 300);
    Touch(kMove, 520, 300);
    EXPECT_TRUE(KeyHeld()) << "the knob took the press and the drag";
    Touch(kRelease, 520, 300);
    EXPECT_FALSE(KeyHeld());
    igm->Update(1000);
    EXPECT_TRUE(PadShown()) << "fading";
    igm->Update(500);
    EXPECT_FALSE(Clip("directpad")->m_visible);
}

TEST_F(TouchStickTest, TheArrowShowsTheDragInWholeDegreesAndTheHeroFollows)
{
    Start(Hero::MOVE_DPAD_2);
    struct Case {
        float dx, dy;
        int frame;
    } cases[] = {{40, 0, 0}, {0, -40, 90}, {-40, 0, 180}, {0, 40, 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Touch(kPress, 500, 300);
        Touch(kMove, 500 + c.dx, 300 + c.dy);
        EXPECT_EQ(Clip("directpad.bgarrow")->get_current_frame(), c.frame);
        EXPECT_NEAR(hero->m_steerAngle, c.frame * 3.14159265 / 180, 1e-3);
        Touch(kRelease, 500 + c.dx, 300 + c.dy);
        EXPECT_FALSE(KeyHeld());
    }
}

TEST_F(TouchStickTest, TheKnobsItemButtonUsesTheItemOnATapShorterThanHalfASecond)
{
    _b_has_game_item = true;
    Start(Hero::MOVE_DPAD_2);
    hero->m_items[0] = 3;
    ASSERT_TRUE(ground.Playing());
    hero->m_control = true;

    struct Case {
        uint32_t held;
        int uses;
    } cases[] = {{499, 1}, {500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        // After a release the fading pad shows the item button on the knob.
        Touch(kPress, 500, 300);
        Touch(kRelease, 500, 300, 16);
        igm->Update(16);
        ASSERT_TRUE(Clip("directpad.btnstick.bgprop01")->m_visible);
        sent = 0;
        Touch(kPress, 500, 300);
        s_now += c.held;
        igm->Update(0);
        EXPECT_EQ(Clip("directpad.btnstick.bgprop01")->m_visible, c.held < 500) << "a long hold is a move";
        Touch(kRelease, 500, 300);
        EXPECT_EQ(sent, c.uses);
        s_now += 2000;
    }
}

TEST_F(TouchStickTest, AFlickOfTwoHundredUnitsWithinAHundredAndFiftyMillisecondsSpeedsUp)
{
    Start(Hero::MOVE_DPAD_2);
    struct Case {
        int frames, dt;
        int speedUps;
    } cases[] = {{3, 50, 1}, {4, 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        Touch(kPress, 300, 300);
        Running(true);
        ASSERT_TRUE(hero->IsMoving());
        const int before = hero->m_speedUpRequests;
        for (int i = 1; i <= c.frames; ++i)
            Touch(kMove, 300 + 200.0f * i / c.frames, 300, c.dt);
        EXPECT_EQ(hero->m_speedUpRequests - before, c.speedUps);
        Touch(kRelease, 500, 300);
        Running(false);
        igm->Update(1500);
    }
}

TEST_F(TouchStickTest, APressPlacesTheFloatingPadOnlyWhenFreeAndNotOnTheItemButton)
{
    Start(Hero::MOVE_DPAD_2);
    struct Case {
        const char* what;
        bool held;
        float x, y;
        int ctrlType;
        bool observer;
        bool optionsShown;
        bool moves;
    } cases[] = {
        {"free pad", false, 700, 300, Hero::MOVE_DPAD_2, false, false, true},
        {"held pad", true, 700, 300, Hero::MOVE_DPAD_2, false, false, false},
        {"the fixed pad", false, 700, 300, Hero::MOVE_DPAD, false, false, false},
        {"observer", false, 700, 300, Hero::MOVE_DPAD_2, true, false, false},
        {"options screen shown", false, 700, 300, Hero::MOVE_DPAD_2, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stick->ShowAtHome();
        if (c.held)
            Touch(kPress, testkit::kJoystickHomeX, testkit::kJoystickHomeY);
        hero->SetMoveCtrlSolution(c.ctrlType);
        session->m_client.GetCurUser().m_state = c.observer ? UserInfo_V2::STATE_OBSERVER : 0;
        igm->GetDlg(IGM::DLG_IN_GAME_MENU)->ShowNotEffect(c.optionsShown);
        BaseMenu::ControllerEvent press;
        press.x = c.x;
        press.y = c.y;
        press.state = kPress;
        press.cursorIndex = 2;
        igm->DoSomeThingBeforeUpdateCursor(press, 0);
        EXPECT_EQ(PadX() == c.x, c.moves);
        if (c.moves) {
            EXPECT_EQ(TouchStick::s_touchStickCenterY, c.y);
        }
        if (c.held)
            Touch(kRelease, testkit::kJoystickHomeX, testkit::kJoystickHomeY);
    }
    session->m_client.GetCurUser().m_state = 0;
    igm->GetDlg(IGM::DLG_IN_GAME_MENU)->ShowNotEffect(false);
    hero->SetMoveCtrlSolution(Hero::MOVE_DPAD_2);

    // A press on the knob's item button while the hero holds an item leaves the pad where it is.
    _b_has_game_item = true;
    hero->m_items[0] = 3;
    stick->ShowAtHome();
    stick->ShowTouchStick(false, false);
    igm->Update(16);
    ASSERT_TRUE(Clip("directpad.btnstick.bgprop01")->m_visible);
    BaseMenu::ControllerEvent onItem;
    onItem.x = testkit::kJoystickHomeX + 5;
    onItem.y = testkit::kJoystickHomeY + 5;
    onItem.state = kPress;
    igm->DoSomeThingBeforeUpdateCursor(onItem, 0);
    EXPECT_FLOAT_EQ(PadX(), testkit::kJoystickHomeX);
    EXPECT_EQ(stick->GetTouchIndex(), -1);

    // A release hides a pad no touch holds, at once.
    BaseMenu::ControllerEvent release;
    release.state = kRelease;
    igm->DoSomeThingBeforeUpdateCursor(release, 0);
    EXPECT_FALSE(Clip("directpad")->m_visible);
}

// The joystick lesson of the solo teaching tutorial puts the pad at home whatever the control
// type, a new player's (none chosen: no joystick of his own) among them, so that the knob the
// lesson points at can be pressed; the press takes the lesson on to swimming.
TEST_F(TouchStickTest, TheJoystickLessonShowsThePadForEveryControlTypeAndAKnobPressTakesItOn)
{
    Start(Hero::MOVE_CLICK_TARGET_POS);
    auto* hud = dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD));
    ASSERT_NE(hud, nullptr);
    for (int type : {Hero::MOVE_CLICK_TARGET_POS, Hero::MOVE_PULL, Hero::MOVE_DPAD, Hero::MOVE_DPAD_2, Hero::MOVE_DEVICE_MOTION}) {
        SCOPED_TRACE(type);
        hero->SetMoveCtrlSolution(type);
        stick->ShowTouchStick(false, true);
        ASSERT_FALSE(PadShown());
        hud->ShowOrigTouchPad();
        EXPECT_TRUE(PadShown());
        EXPECT_FLOAT_EQ(PadX(), testkit::kJoystickHomeX);
        EXPECT_FLOAT_EQ(PadY(), testkit::kJoystickHomeY);
    }
    hero->SetMoveCtrlSolution(Hero::MOVE_CLICK_TARGET_POS);
    stick->ShowTouchStick(false, true);
    hud->ShowOrigTouchPad();
    ASSERT_NE(testkit::StartTutorial(TuitionSoloTeach::kId, 11), nullptr);
    Touch(kPress, testkit::kJoystickHomeX, testkit::kJoystickHomeY);
    EXPECT_EQ(TuitionMgr::s_instance->GetCurTuitionStep(), 12);
    Touch(kRelease, testkit::kJoystickHomeX, testkit::kJoystickHomeY);
    testkit::StopTutorial();
}

TEST_F(TouchStickTest, ObserversAndTheLineModesNeverSeeThePad)
{
    session->m_client.GetCurUser().m_state = UserInfo_V2::STATE_OBSERVER;
    Start(Hero::MOVE_DPAD);
    EXPECT_FALSE(PadShown());
    stick->SetTouchPadPos(400, 300, 0);
    EXPECT_FALSE(PadShown());
}

} // namespace touch_stick_test
