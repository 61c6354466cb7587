// The hero steered by a scripted touch pad, tilt and controller under its schemes, and the
// movement reports it sends: heartbeat, start-turn, move and landing packets.
#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/app/MatchScreens.h"
#include "Game/data/MoveInfo.h"
#include "Common/screen/ScreenMetrics.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/engine/CKeyPad.h"
#include "Game/engine/FontMgr.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/game/GameConfig.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/IGM.h"
#include "base/network/NetPacket.h"
#include "support/DropSingleton.h"
#include "support/ScopedScreenSize.h"
#include "support/ScriptedTouchPad.h"
#include "support/SessionPackets.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using vec = eng::core::vector3d<float>;

// The scene seen from above: a screen pixel is a scene unit, the hero's spot at the centre.
class ScriptedHero : public Hero {
public:
    ScriptedHero() : Hero(KIND_HERO) { SetU32Value(0, KIND_HERO); }

protected:
    // Maps the screen centre (240, 160) to the scene origin and screen y to scene z, so a tap at
    // (100, 100) lands on (-140, 0, -60). The hero's own position plays no part: after SetPosition
    // a given pixel still means the same scene point.
    bool ScenePoint(int x, int y, vec& out) const override
    {
        out = {static_cast<float>(x - 240), 0, static_cast<float>(y - 160)};
        return true;
    }
};

// One packet the session sent, in the order of sending. The body is the payload without the code,
// byte for byte, so the tests can compare it with a record they write themselves or read fields at
// fixed offsets.
struct SentPacket {
    uint16_t code;
    std::string body;
};

// Gives each test a fresh session, arena and menu object, with the session's packets collected in
// sent. Heroes are locals of the test bodies, so they are gone before TearDown deletes the session
// and before the arena they point to is destroyed.
class HeroControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        // With the reference attitude at zero, the angles a tilt test sets are the angles the hero
        // steers by. TearDown puts back 0.5235988, which is 30 degrees in radians.
        std::memset(CTouchPad::m_deviceAttitudeEularAngleRefer, 0, sizeof(CTouchPad::m_deviceAttitudeEularAngleRefer));
        // The count-down is over: the match plays.
        ground.m_waitingCountDown = false;
        // Both the waiting flag and the count-down itself have to be off for the match to count as
        // playing.
        ground.SetCountDown(false, 0);
        // MakeHero puts item type 5 in the first slot, so this record decides how the taps' throws
        // are sent: with a target point rather than a direction.
        ground.m_itemRecords[5].directional = 0; // thrown to a point
        // The tap detector needs the in-match menus; here without a movie.
        igm = std::make_unique<IGM>();
    }
    void TearDown() override
    {
        igm.reset();
        // The static pointer is cleared before the delete, so nothing can reach the session
        // through it while or after it is destroyed.
        CGameSession::s_instance = nullptr;
        delete session;
        CTouchPad::m_deviceAttitudeEularAngleRefer[0] = 0.5235988f;
    }
    // Builds a hero bound to the fixture's arena, with item 5 in its first slot. The tilt flag is
    // set on for the device motion scheme alone; a test that wants that scheme without tilt must
    // clear the flag itself.
    std::unique_ptr<ScriptedHero> MakeHero(int scheme)
    {
        auto hero = std::make_unique<ScriptedHero>();
        hero->SetPlayGround(&ground);
        hero->SetMoveCtrlSolution(scheme);
        hero->m_items[0] = 5;
        hero->m_deviceMotionSteer = scheme == Hero::MOVE_DEVICE_MOTION;
        return hero;
    }
    // Keeps the order of sending, so a comparison with a list checks the sequence and also that
    // nothing else went out.
    std::vector<uint16_t> Codes() const
    {
        std::vector<uint16_t> codes;
        for (const SentPacket& p : sent)
            codes.push_back(p.code);
        return codes;
    }
    // Returns copies, which stay valid after sent is cleared.
    std::vector<SentPacket> Of(uint16_t code) const
    {
        std::vector<SentPacket> out;
        for (const SentPacket& p : sent)
            if (p.code == code)
                out.push_back(p);
        return out;
    }
    size_t CountOf(uint16_t code) const
    {
        size_t n = 0;
        for (const SentPacket& p : sent)
            n += p.code == code ? 1 : 0;
        return n;
    }
    // Runs the game pad step for some frames of 50 ms.
    static void Frames(Hero& hero, int count)
    {
        // UpdateGamePad gets 50 ms per call, so Frames(hero, 5) plays 250 ms. The touch pad's
        // state is left as the test set it and is seen unchanged by all the frames.
        for (int i = 0; i < count; ++i)
            hero.UpdateGamePad(50);
    }

    // Declared first, so the 480 x 320 size is in force before the pad and the arena are built and
    // until after they are destroyed. The pixel numbers in the tests rest on this size.
    testkit::ScopedScreenSize screen{480, 320};
    testkit::ScriptedTouchPad pad;
    CGameSession* session = nullptr;
    std::unique_ptr<IGM> igm;
    PlayGround ground;
    std::vector<SentPacket> sent;
};

// Plays one whole touch per case: press, hold with an optional drag, lift, then an idle frame. A
// 600 ms hold still throws under the tilt scheme but not under the pad or line schemes, and a 40
// px drag spoils even a 100 ms tap.
TEST_F(HeroControlTest, AShortTapThrowsTheFirstSlotsItemAndALongHoldOnlyWhereAnyDurationCounts)
{
    struct Case {
        int scheme;
        int holdMs;
        int dragPx;
        bool throws;
    } cases[] = {
        {Hero::MOVE_DPAD, 100, 0, true},           {Hero::MOVE_DPAD, 600, 0, false},
        {Hero::MOVE_DRAW_LINE, 100, 0, true},      {Hero::MOVE_DRAW_LINE, 600, 0, false},
        {Hero::MOVE_DEVICE_MOTION, 600, 0, true},  {Hero::MOVE_DEVICE_MOTION, 100, 40, false},
        {Hero::MOVE_PULL, 100, 0, true},
    };
    for (const Case& c : cases) {
        auto hero = MakeHero(c.scheme);
        pad.Press(100, 100, 0);
        hero->UpdateGamePad(0);
        pad.Hold(c.holdMs);
        pad.Drag(100 + c.dragPx, 100);
        hero->UpdateGamePad(c.holdMs);
        pad.Lift(100 + c.dragPx, 100);
        hero->UpdateGamePad(0);
        pad.Idle();
        hero->UpdateGamePad(0);
        // Looks only at the item packets, since the same touch may also steer the hero and send
        // movement packets.
        const std::vector<SentPacket> throws = Of(2392);
        ASSERT_EQ(c.throws ? 1u : 0u, throws.size()) << "scheme " << c.scheme << " held " << c.holdMs;
        if (c.throws) {
            int32_t type = 0;
            float target[3];
            // The type follows the 8-byte hero guid. The target comes after the type (4 bytes),
            // the start (12) and the scale (12), so at 8 + 4 + 12 + 12 = 36.
            std::memcpy(&type, throws[0].body.data() + 8, 4);
            std::memcpy(target, throws[0].body.data() + 36, 12);
            EXPECT_EQ(5, type);
            EXPECT_EQ(vec(-140, 0, -60), vec(target[0], target[1], target[2])) << "at the tap's scene point";
        }
        // Emptied for the next case, whose count would otherwise include this throw.
        sent.clear();
    }
}

TEST_F(HeroControlTest, SchemeZeroSteersBySwipesFromAThirtiethOfTheScreenAndMovesToTaps)
{
    auto hero = MakeHero(Hero::MOVE_CLICK_TARGET_POS);
    pad.Press(240, 160, 0);
    Frames(*hero, 1);
    pad.Hold(120);
    pad.Drag(250, 160); // 10 px: 100 x 900 is below 320 squared
    Frames(*hero, 1);
    EXPECT_FALSE(hero->GetMovingStatus());
    // 121 x 900 = 108,900 exceeds 320 squared, 102,400. The limit is 320 / 30, about 10.7 px, so
    // 10 px falls short and 11 px is enough.
    pad.Drag(251, 160); // 11 px steers
    Frames(*hero, 1);
    EXPECT_TRUE(hero->GetMovingStatus());
    EXPECT_EQ(vec(1, 0, 0), hero->m_moveDir);
    EXPECT_EQ(1u, CountOf(2375));
    pad.Lift(251, 160);
    Frames(*hero, 1);
    pad.Idle();
    EXPECT_TRUE(hero->GetMovingStatus()) << "auto move keeps swimming after a swipe";

    // From here the counts add up over two taps: one report for the new course, then a second for
    // the stop.
    sent.clear();
    pad.Press(240, 260, 0);
    Frames(*hero, 1);
    pad.Lift(240, 260);
    Frames(*hero, 1);
    pad.Idle();
    // 260 - 160 = 100 units down the screen, which is +z. The hero stands at the origin, so the
    // course to the point is (0, 0, 1).
    EXPECT_EQ(vec(0, 0, 100), hero->m_clickTarget);
    EXPECT_EQ(vec(0, 0, 1), hero->m_moveDir);
    EXPECT_EQ(1u, CountOf(2375)) << "a tap reports the new course";

    // The tap's scene point is (2, 0, 1), about 2.24 units from the hero at the origin. A tap this
    // close means stop instead of a new course.
    pad.Press(242, 161, 0); // within 3 units of the fish
    Frames(*hero, 1);
    pad.Lift(242, 161);
    Frames(*hero, 1);
    pad.Idle();
    EXPECT_FALSE(hero->GetMovingStatus());
    EXPECT_EQ(2u, CountOf(2375)) << "the stop is reported";
}

// The angle is measured from the last direction sent, not from the previous frame's. A turn of 3
// degrees still changes the hero's direction at once; only the report is held back.
TEST_F(HeroControlTest, ATurnIsReportedOnlyPastFifteenDegrees)
{
    struct Case {
        float degrees;
        size_t reports;
    } cases[] = {{15.0f, 0}, {15.1f, 1}, {-15.1f, 1}, {3.0f, 0}};
    for (const Case& c : cases) {
        sent.clear();
        auto hero = MakeHero(Hero::MOVE_DPAD);
        hero->SetMovingStatus(true);
        // Both directions start equal, so the stick's angle is exactly the difference from what
        // was last reported.
        hero->m_moveDir = hero->m_lastSentDir = {0, 0, 1};
        const float a = c.degrees * 3.14159265f / 180.0f;
        CTouchPad::isJoyStickEnable = true;
        // The stick's first value is x and its second is z, so an angle of 0 points along (0, 0,
        // 1), the direction the hero already has.
        CTouchPad::m_JoyStick_Data[0] = std::sin(a);
        CTouchPad::m_JoyStick_Data[1] = std::cos(a);
        hero->Update_GameController_Solution();
        EXPECT_EQ(c.reports, CountOf(2375)) << c.degrees;
        EXPECT_NEAR(std::sin(a), hero->m_moveDir.X, 1e-5f) << "the fish turns either way";
    }
}

// Two thresholds are at work. A resting hero needs more than h = 0.002 to start and does start at
// 0.005, while a moving one still turns at 0.002 and ignores 0.0002. The gap keeps a slight tilt
// from setting a resting hero off.
TEST_F(HeroControlTest, TiltStartsAResterOnlyPastTheStartThreshold)
{
    struct Case {
        float h;
        bool movingBefore;
        bool movingAfter;
        bool turned;
    } cases[] = {{0.002f, false, false, false},
                 {0.005f, false, true, true},
                 {0.002f, true, true, true},
                 {0.0002f, true, true, false}};
    for (const Case& c : cases) {
        auto hero = MakeHero(Hero::MOVE_DEVICE_MOTION);
        if (c.movingBefore) {
            hero->SetMovingStatus(true);
            // Facing away from the tilt's direction, so that a turn to (0, 0, 1) can be told from
            // no turn at all.
            hero->m_moveDir = {0, 0, -1};
        }
        // The inverse of h = sin squared: h = 0.005 gives a sine of about 0.0707 and a roll of
        // about 4 degrees.
        CTouchPad::m_deviceAttitudeEularAngle[0] = std::asin(std::sqrt(c.h)); // roll only: h = sin squared
        hero->UpdateMoveDeviceMotion(50);
        EXPECT_EQ(c.movingAfter, hero->GetMovingStatus()) << c.h;
        EXPECT_EQ(c.turned, hero->m_moveDir == vec(0, 0, 1)) << c.h;
    }
}

// The flag is global and outlives the hero. Choosing the tilt scheme sets it; leaving the scheme
// or destroying the hero clears it, but only when the hero was steering by tilt.
TEST_F(HeroControlTest, TheDeviceMotionIsReadWhileAHeroSteersByItAndStopsWithTheHero)
{
    g_isMotionUpdateEnabled = false;
    {
        auto hero = MakeHero(Hero::MOVE_DEVICE_MOTION);
        EXPECT_TRUE(g_isMotionUpdateEnabled.load());
        hero->SetMoveCtrlSolution(Hero::MOVE_CLICK_TARGET_POS);
        EXPECT_FALSE(g_isMotionUpdateEnabled.load());
        // Back to tilt before the block ends, so that the check after it tests the destructor and
        // not the earlier change of scheme.
        hero->SetMoveCtrlSolution(Hero::MOVE_DEVICE_MOTION);
    }
    EXPECT_FALSE(g_isMotionUpdateEnabled.load()) << "the hero went and the device motion stayed on";
    // A hero steering otherwise leaves alone the motion the settings' calibration reads.
    g_isMotionUpdateEnabled = true;
    {
        auto hero = MakeHero(Hero::MOVE_CLICK_TARGET_POS);
    }
    EXPECT_TRUE(g_isMotionUpdateEnabled.load());
    g_isMotionUpdateEnabled = false;
}

// The hero faces -z and the taps lie 100 units to its right. y = 151 gives (100, 0, -9), about
// 84.9 degrees off its heading, and dashes; y = 153 gives (100, 0, -7), about 86 degrees, and does
// not. The limit thus lies slightly short of a right angle.
TEST_F(HeroControlTest, TheDashSchemeNeverDashesBehindTheFish)
{
    struct Case {
        int y;
        bool dashes;
    } cases[] = {{153, false}, {151, true}, {200, false}};
    for (const Case& c : cases) {
        sent.clear();
        auto hero = MakeHero(Hero::MOVE_TO_TARGET_DIR);
        hero->SetDirectionAtOnce({0, 0, -1});
        pad.Press(340, c.y, 0);
        hero->UpdateMove_To_Target_Dir_Solution(50);
        pad.Lift(340, c.y);
        hero->UpdateMove_To_Target_Dir_Solution(50);
        pad.Idle();
        EXPECT_EQ(c.dashes, hero->m_dashReady) << c.y;
        EXPECT_EQ(c.dashes, hero->GetMovingStatus()) << c.y;
        // The turn towards the point, then the dash itself.
        EXPECT_EQ(c.dashes ? 2u : 0u, CountOf(2375)) << c.y;
    }
}

// A dash runs until the fish reaches or passes its point; then a dash tapped on the way runs,
// and after the last one the fish slows to a stop.
TEST_F(HeroControlTest, ADashEndsAtItsPointThenTheQueuedDashRunsThenTheFishStops)
{
    // Edges far from the tapped points, so that only reaching a point can end a dash here.
    ground.m_minX = ground.m_minZ = -1000;
    ground.m_maxX = ground.m_maxZ = 1000;
    auto hero = MakeHero(Hero::MOVE_TO_TARGET_DIR);
    // No item in the first slot, so the taps cannot throw anything and count only as dashes.
    hero->m_items[0] = -1;
    hero->SetDirectionAtOnce({0, 0, 1});
    auto tap = [&](int x, int y) {
        pad.Press(x, y, 0);
        hero->UpdateMove_To_Target_Dir_Solution(50);
        pad.Lift(x, y);
        hero->UpdateMove_To_Target_Dir_Solution(50);
        pad.Idle();
    };
    tap(240, 260); // the scene point (0, 0, 100)
    ASSERT_TRUE(hero->m_dashReady);
    // The test places the hero by hand; whether a dash is over is judged from this position.
    hero->SetPosition({0, 0, 50});
    // 550 ms of frames at the half-way point show that time alone does not end the dash.
    for (int i = 0; i < 11; ++i)
        hero->UpdateMove_To_Target_Dir_Solution(50);
    EXPECT_TRUE(hero->m_dashReady) << "half-way the dash still runs";
    tap(300, 300); // (60, 0, 140), queued behind the running dash
    EXPECT_TRUE(hero->m_dashQueued);
    // The queued tap must not bend the running dash, so the direction stays towards the first
    // point.
    EXPECT_EQ(vec(0, 0, 1), hero->m_moveDir);

    // One unit past the target at z 100. A frame's step can jump over the point, so passing it has
    // to end the dash as well as touching it.
    hero->SetPosition({0, 0, 101});
    hero->UpdateMove_To_Target_Dir_Solution(50);
    EXPECT_TRUE(hero->m_dashReady) << "the queued dash";
    EXPECT_FALSE(hero->m_dashQueued);
    EXPECT_TRUE(hero->GetMovingStatus());
    // From (0, 0, 101) to (60, 0, 140) the way is (60, 0, 39), whose x is about 0.84 once
    // normalised. The old dash had an x of 0.
    EXPECT_GT(hero->m_moveDir.X, 0.5f);

    hero->SetPosition({60, 0, 141});
    hero->UpdateMove_To_Target_Dir_Solution(50);
    EXPECT_FALSE(hero->m_dashReady);
    EXPECT_FALSE(hero->GetMovingStatus()) << "nothing queued: the fish stops";
}

// A dash aimed past the arena's edge ends where the edge holds the fish.
TEST_F(HeroControlTest, ADashPastTheArenasEdgeEndsAtTheEdge)
{
    ground.m_minX = ground.m_minZ = -1000;
    ground.m_maxX = 1000;
    ground.m_maxZ = 80;
    auto hero = MakeHero(Hero::MOVE_TO_TARGET_DIR);
    hero->m_items[0] = -1;
    hero->SetDirectionAtOnce({0, 0, 1});
    pad.Press(240, 260, 0); // the scene point (0, 0, 100), beyond the edge at z 80
    hero->UpdateMove_To_Target_Dir_Solution(50);
    pad.Lift(240, 260);
    hero->UpdateMove_To_Target_Dir_Solution(50);
    pad.Idle();
    ASSERT_TRUE(hero->m_dashReady);
    // The hero is held at z 80, still 20 units short of the tapped point. Without the edge rule
    // the dash would never reach its end.
    hero->SetPosition({0, 0, 80});
    hero->UpdateMove_To_Target_Dir_Solution(50);
    EXPECT_FALSE(hero->m_dashReady);
    EXPECT_FALSE(hero->GetMovingStatus());
}

// A hero whose speed-up costs energy, so that ending it shows.
class CostlyScriptedHero : public ScriptedHero {
public:
    // A cost above zero makes the end of the speed-up send its packet, 2397, which the test
    // counts.
    int GetEnergyCost() const override { return 30; }
};

// Stopping ends a speed-up that costs energy (and tells the server); the controller's speed key
// turns it off, and pressed again on.
TEST_F(HeroControlTest, StoppingOrTheSpeedKeyEndsACostlySpeedUp)
{
    CostlyScriptedHero hero;
    hero.SetPlayGround(&ground);
    hero.SetMoveCtrlSolution(Hero::MOVE_DPAD);
    // Set directly, so the test starts in a running speed-up without going through its start.
    hero.m_speedUpRunning = true;
    hero.SetMovingStatus(true);
    hero.StopMove();
    EXPECT_FALSE(hero.m_speedUpRunning);
    EXPECT_EQ(1u, CountOf(2397)) << "the end goes to the server";

    hero.m_speedUpRunning = true;
    CTouchPad::joyStickKeycode = 0x10;
    hero.Update_GameController_Solution();
    EXPECT_FALSE(hero.m_speedUpRunning);
    // A frame with no key down separates the two presses. Held on without it, the key would not
    // count as pressed again.
    CTouchPad::joyStickKeycode = 0;
    hero.Update_GameController_Solution();
    // Enough energy for the cost of 30, so the second press can start the speed-up.
    hero.m_energy = 100;
    CTouchPad::joyStickKeycode = 0x10;
    hero.Update_GameController_Solution();
    EXPECT_TRUE(hero.m_speedUpRunning) << "pressed again it starts";
}

TEST_F(HeroControlTest, TheHeartbeatReportsTheStateEverySecondWhileTheHeroIsNotStanding)
{
    auto hero = MakeHero(Hero::MOVE_DPAD);
    hero->SetGUID(MakeGuid(KIND_HERO, 9));
    StateManager* states = hero->GetStateManager();
    states->SetState(POSTURE_STATE_SWIM, 0);
    hero->SetMovingStatus(true);
    // The state manager combines the posture and the moving status only in its update, so the
    // heartbeat would not see the hero as swimming before it.
    states->Update(0);
    ASSERT_EQ(POSTURE_STATE_SWIM | MOVEMENT_STATE_FORWARD, states->GetCurrentFullState() & 0x7FF);
    hero->SetSpeed(6.0f);
    hero->SetSpeedDirection({1, 0, 0});
    // 25 steps of 100 ms make 2,500 ms: beats at 1,000 and 2,000, with the remaining 500 left in
    // m_heartbeatMs.
    for (int t = 0; t < 2500; t += 100)
        hero->UpdateMoveheart(100);
    ASSERT_EQ((std::vector<uint16_t>{344, 344}), Codes()) << "swimming: at 1,000 and 2,000 ms";
    MoveInfo expected;
    // The expected body is written from the hero's present state. This matches the first beat
    // because nothing about the hero's movement has changed since.
    hero->InitMoveInfo(expected);
    CNetPacket<64> body(344);
    expected.write(body);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.Data()), body.Size()), sent[0].body);
    EXPECT_EQ(500, hero->m_heartbeatMs);

    sent.clear();
    hero->SetMovingStatus(false);
    states->Update(0);
    for (int t = 0; t < 3000; t += 100)
        hero->UpdateMoveheart(100);
    EXPECT_TRUE(sent.empty()) << "standing still sends no state";
}

// Yaw and pitch have separate limits: 0.18 rad is 10.3 degrees and sends, 0.17 is 9.7 and does
// not, while for pitch 0.09 (5.2 degrees) sends and 0.08 (4.6) does not. A yaw of 6.2 rad is 355
// degrees, which counts as a turn of about 5 the other way.
TEST_F(HeroControlTest, AStartTurnGoesOutAfterMoreThanTenDegreesOnceTheTurnTimerPassed100Ms)
{
    struct Case {
        float yaw, pitch;
        int afterMs;
        bool sends;
    } cases[] = {{0.18f, 0, 150, true},  {0.17f, 0, 150, false}, {0, 0.09f, 150, true},
                 {0, 0.08f, 150, false}, {0.18f, 0, 100, false}, {6.2f, 0, 150, false}};
    for (const Case& c : cases) {
        sent.clear();
        auto hero = MakeHero(Hero::MOVE_DPAD);
        // Turned by yaw and pitched by pitch from facing (0, 0, 1).
        hero->SetDirectionAtOnce({std::sin(c.yaw) * std::cos(c.pitch), std::sin(c.pitch),
                                  std::cos(c.yaw) * std::cos(c.pitch)});
        // Steps of 50 ms: after two the timer stands at exactly 100, which is not yet past the
        // limit, and the third step sends.
        for (int t = 0; t < c.afterMs; t += 50)
            hero->UpdateMoveheart(50);
        EXPECT_EQ(c.sends ? 1u : 0u, CountOf(338)) << c.yaw << " " << c.pitch << " after " << c.afterMs;
        if (c.sends) {
            EXPECT_EQ(0, hero->m_turnMs) << "restarted";
        }
    }
}

// The state joins a posture with a movement in its low bits, and both matter: 80 | 5 gives 337 but
// 80 | 1 gives 344. The last two cases share a state and differ only in diving, which picks 336 or
// 339 when keep is false.
TEST_F(HeroControlTest, ThePlayerStateOpcodeFollowsThePosture)
{
    struct Case {
        int state;
        bool diving;
        bool keep;
        uint16_t opcode;
    } cases[] = {{8 | 5, false, true, 337},  {24 | 1, false, true, 336}, {32 | 1, false, true, 336},
                 {40, false, true, 0},       {56, false, true, 0},       {48, false, true, 0},
                 {80 | 5, false, true, 337}, {80 | 1, false, true, 344}, {112, false, true, 343},
                 {96, false, true, 337},     {16, false, true, 0},       {8 | 1, true, false, 336},
                 {8 | 1, false, false, 339}};
    for (const Case& c : cases)
        EXPECT_EQ(c.opcode, CGameSession::PlayerStateOpcode(c.state, c.diving, c.keep)) << c.state;
}

TEST_F(HeroControlTest, LandingSendsTheMovementRecordOnceAndRestartsTheHeartbeat)
{
    auto hero = MakeHero(Hero::MOVE_DPAD);
    hero->SetGUID(MakeGuid(KIND_HERO, 4));
    hero->SetPosition({1, 2, 3});
    // Both timers start above zero, so that the checks at the end can show they were restarted.
    hero->m_heartbeatMs = 700;
    hero->m_turnMs = 90;
    hero->SendLandingOnGround();
    ASSERT_EQ((std::vector<uint16_t>{340}), Codes());
    ASSERT_EQ(29u, sent[0].body.size()) << "at rest: no speed or direction";
    uint64_t guid = 0;
    float z = 0;
    std::memcpy(&guid, sent[0].body.data(), 8);
    // After the 8-byte guid come the position's floats, so z is at 8 + 2 x 4 = 16.
    std::memcpy(&z, sent[0].body.data() + 16, 4);
    EXPECT_EQ(hero->GetGUID(), guid);
    EXPECT_EQ(3.0f, z);
    EXPECT_EQ(0, hero->m_heartbeatMs);
    EXPECT_EQ(0, hero->m_turnMs);
}

// Compares the whole body, so any change in a field's order, width or byte order shows. The fields
// take 8 + 4 + 12 + 12 + 12 + 4 = 52 bytes, little-endian.
TEST_F(HeroControlTest, TheUseItemRequestCarriesTheThrowInFiftyTwoBytes)
{
    auto hero = MakeHero(Hero::MOVE_DPAD);
    hero->SetGUID(0x0000C80A00000011ull);
    hero->SetPosition({1, 2, 3});
    ground.m_itemRecords[31] = {0, 0, 800, 1, 150}; // along a direction, one and a half times the size
    // The item flies along a direction, so the target is turned into one: (1, 2, 13) - (1, 2, 3) =
    // (0, 0, 10), normalised to (0, 0, 1).
    hero->UseGameItem(0, 31, {1, 2, 13});
    hero->UseGameItem(0, 95, {0, 0, 0}); // no such item type
    hero->UseGameItem(0, -1, {0, 0, 0});
    const std::vector<SentPacket> throws = Of(2392);
    ASSERT_EQ(1u, throws.size());
    const unsigned char expected[52] = {
        0x11, 0, 0, 0, 0x0A, 0xC8, 0, 0,                     // hero
        31, 0, 0, 0,                                         // item type
        0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40,   // start (1, 2, 3)
        0, 0, 0xC0, 0x3F, 0, 0, 0xC0, 0x3F, 0, 0, 0xC0, 0x3F, // scale 1.5
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F,           // direction (0, 0, 1)
        0, 0, 0, 0};                                         // use type
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected), sizeof(expected)), throws[0].body);
    EXPECT_TRUE(hero->m_markerPlaceRequest);
    // The marker keeps the target point itself, although the packet carries a direction. The two
    // refused calls after it, aimed at (0, 0, 0), have not overwritten it.
    EXPECT_EQ(vec(1, 2, 13), hero->m_markerPos);
}

TEST_F(HeroControlTest, TheHerosSpeedComesFromItsLevelAndSpeedLevelAndSlowsAfterAStop)
{
    // The speed tables are global, so the two entries are saved here and put back after the loop.
    // The loop uses EXPECT, which lets the test reach the restoring lines even when a case fails.
    const float savedSpeed = _fishSpeed[5];
    const float savedLevel = _speedLevels[8];
    _fishSpeed[5] = 20.0f;
    _speedLevels[8] = 1.5f;
    struct Case {
        int level, speedLevel, stopTimer;
        bool itemFish;
        // Level 5 with speed level 8 gives 20 x 1.5 = 30. Level 9 with 12 gives the same, being
        // held to those entries, and a stop timer of 500 halves it to 15. With m_creatureFlag off
        // the speed is 1.
        float expected;
    } cases[] = {{5, 8, 0, false, 30.0f}, {9, 12, 0, false, 30.0f}, {5, 8, 500, false, 15.0f},
                 {0, 0, 0, true, 1.0f},   {-3, 0, 0, false, 10.0f}};
    for (const Case& c : cases) {
        auto hero = MakeHero(Hero::MOVE_DPAD);
        hero->m_level = c.level;
        hero->m_speedLevel = c.speedLevel;
        hero->m_stopTimer = c.stopTimer;
        hero->m_creatureFlag = !c.itemFish;
        EXPECT_FLOAT_EQ(c.expected, hero->GetUnitSpeed()) << c.level << " " << c.speedLevel;
    }
    _fishSpeed[5] = savedSpeed;
    _speedLevels[8] = savedLevel;
}

} // namespace

namespace {

// The desktop keyboard's direction keys, as key-pad indices: held, they steer the fish (screen up
// is away from the camera, -z); letting them all go stops it unless it swims on by itself.
TEST_F(HeroControlTest, DirectionKeysSteerWhileHeldAndStopWhenLetGoWithoutAutoMove)
{
    CKeyPad::resetKeys();
    CEventManager events;
    const bool autoMove = _g_auto_move;
    // One over the square root of two: a diagonal course has length 1 like a straight one, so it
    // is no faster.
    constexpr float kDiag = 0.70710677f;
    const struct {
        std::vector<int> keys;
        vec way;
    } cases[] = {
        {{2}, {0, 0, -1}},          {{3}, {0, 0, 1}},           {{1}, {1, 0, 0}},
        {{0}, {-1, 0, 0}},          {{20}, {-kDiag, 0, -kDiag}}, {{21}, {kDiag, 0, -kDiag}},
        {{22}, {-kDiag, 0, kDiag}}, {{23}, {kDiag, 0, kDiag}},   {{2, 1}, {kDiag, 0, -kDiag}},
        {{0, 3}, {-kDiag, 0, kDiag}},
    };
    for (bool autoOn : {false, true}) {
        _g_auto_move = autoOn;
        for (const auto& c : cases) {
            auto hero = MakeHero(Hero::MOVE_CLICK_TARGET_POS);
            sent.clear();
            for (int key : c.keys)
                CKeyPad::keyPressed(key);
            // Key presses reach the hero through the key pad's update, so it has to run before the
            // frames.
            CKeyPad::update(0);
            // Two frames with the key held but one message expected: holding on must not report
            // the same course again.
            Frames(*hero, 2);
            const std::string what = "keys " + std::to_string(c.keys[0]) + (autoOn ? " auto" : "");
            EXPECT_TRUE(hero->GetMovingStatus()) << what;
            EXPECT_NEAR(hero->m_moveDir.X, c.way.X, 1e-4f) << what;
            EXPECT_NEAR(hero->m_moveDir.Z, c.way.Z, 1e-4f) << what;
            EXPECT_EQ(CountOf(2375), 1u) << what << ": one move message for the start";
            for (int key : c.keys)
                CKeyPad::keyReleased(key);
            CKeyPad::update(0);
            Frames(*hero, 1);
            CKeyPad::update(0);
            Frames(*hero, 1);
            // Only auto-move tells the two rounds apart: with it the hero swims on after the
            // release, without it the hero stops.
            EXPECT_EQ(hero->GetMovingStatus(), autoOn) << what << " let go";
            CKeyPad::resetKeys();
        }
    }
    _g_auto_move = autoMove;
}

// With auto-move off, the pull and pad schemes stop a fish no finger or swim key drives: a held
// direction key still drives it, so the fish swims on steadily with one move message.
TEST_F(HeroControlTest, AHeldDirectionKeyKeepsSwimmingUnderThePullAndPadSchemesWithoutAutoMove)
{
    CKeyPad::resetKeys();
    CEventManager events;
    const bool autoMove = _g_auto_move;
    _g_auto_move = false;
    for (int scheme : {Hero::MOVE_PULL, Hero::MOVE_DPAD, Hero::MOVE_DPAD_2}) {
        auto hero = MakeHero(scheme);
        sent.clear();
        CKeyPad::keyPressed(1);
        CKeyPad::update(0);
        // Over five frames, a scheme that stopped the hero and let the key start it again would
        // send more than one move message.
        Frames(*hero, 5);
        EXPECT_TRUE(hero->GetMovingStatus()) << "scheme " << scheme;
        EXPECT_EQ(CountOf(2375), 1u) << "scheme " << scheme << ": the fish stopped and started again";
        CKeyPad::keyReleased(1);
        CKeyPad::update(0);
        Frames(*hero, 2);
        EXPECT_FALSE(hero->GetMovingStatus()) << "scheme " << scheme << " let go";
        CKeyPad::resetKeys();
    }
    _g_auto_move = autoMove;
}

// The debug switch shows an immortal hero's seconds left, in green at its fixed place; nothing
// shows without the switch or once the hero can be eaten again.
TEST_F(HeroControlTest, TheDebugOverlayShowsTheImmortalSecondsLeft)
{
    // Remembers whether the font manager existed before, so that the end drops it only if this
    // test brought it into being.
    const bool hadFonts = FontMgr::s_instance.get() != nullptr;
    FontMgr* fonts = Singleton<FontMgr>::newInstance();
    const bool shown = g_show_debug_info;
    const struct {
        bool debug, immortal;
        int leftMs;
        // The text is the whole seconds plus one: 2500 ms gives 2 + 1 = 3 and 0 ms gives 1. A hero
        // still marked immortal with no time left therefore shows 1, not 0.
        const char* text;
    } cases[] = {{true, true, 2500, "3"}, {true, true, 0, "1"}, {false, true, 2500, nullptr}, {true, false, 2500, nullptr}};
    for (const auto& c : cases) {
        // The queue is not emptied between cases, so each is judged by how much it grows.
        const size_t before = fonts->Queue(FontMgr::FONT_TTF).size();
        g_show_debug_info = c.debug;
        auto hero = MakeHero(Hero::MOVE_CLICK_TARGET_POS);
        hero->m_immortal = c.immortal;
        hero->m_immortalLeft = c.leftMs;
        hero->Render();
        const auto& queue = fonts->Queue(FontMgr::FONT_TTF);
        if (!c.text) {
            EXPECT_EQ(before, queue.size()) << c.debug << c.immortal;
            continue;
        }
        ASSERT_EQ(before + 1, queue.size());
        EXPECT_STREQ(c.text, queue.back().text);
        // The scaled position loses its fraction before it becomes a float again, and the expected
        // value has to be cut the same way.
        EXPECT_EQ(float(int(scaling_X * 240)), queue.back().x);
        EXPECT_EQ(float(int(scaling_Y * 160)), queue.back().y);
        EXPECT_EQ(eng::video::SColor(0xFF00FF00u), queue.back().colour);
        EXPECT_EQ(16, queue.back().size);
    }
    g_show_debug_info = shown;
    if (!hadFonts)
        testkit::DropSingleton<FontMgr>();
}

// The dash and tilt schemes steer by themselves: the keys leave the fish alone there.
TEST_F(HeroControlTest, DirectionKeysDoNothingUnderTheDashAndTiltSchemes)
{
    CKeyPad::resetKeys();
    CEventManager events;
    for (int scheme : {Hero::MOVE_TO_TARGET_DIR, Hero::MOVE_DEVICE_MOTION}) {
        auto hero = MakeHero(scheme);
        // MakeHero turns tilt steering on for the device motion scheme. With it off, the keys are
        // the only input that could move the hero.
        hero->m_deviceMotionSteer = false;
        CKeyPad::keyPressed(1);
        CKeyPad::update(0);
        Frames(*hero, 2);
        EXPECT_FALSE(hero->GetMovingStatus()) << "scheme " << scheme;
        CKeyPad::resetKeys();
    }
}

// The arena's edge holds the hero as a wall: swimming out of it, it slides along the edge and
// never leaves; one put outside by the server is left where it is.
TEST_F(HeroControlTest, TheHeroStaysInsideTheArena)
{
    ground.m_center = {0, 0, 0};
    // A size of 400 around the centre (0, 0, 0) puts the edges at -200 and 200 on both axes.
    ground.SetPlayGroundSize(400, 400);
    const struct {
        vec from;
        vec to;
        vec held;
    } cases[] = {
        {{-199, 3, 199}, {-588, 3, 660}, {-200, 3, 200}},
        {{199, 0, -10}, {250, 0, -12}, {200, 0, -12}},
        {{-20, 0, -199}, {-21, 0, -201}, {-21, 0, -200}},
        {{198, 0, 198}, {199, 0, 199}, {199, 0, 199}},
        {{-300, 0, 0}, {-299, 0, 0}, {-299, 0, 0}},
    };
    for (const auto& c : cases) {
        auto hero = MakeHero(Hero::MOVE_CLICK_TARGET_POS);
        // The hero is moved first and corrected afterwards; the old position is passed in because
        // it decides whether the edge applies at all.
        hero->SetPosition(c.to);
        hero->KeepInArena(ground, c.from);
        const vec at = hero->GetPosition();
        EXPECT_NEAR(at.X, c.held.X, 1e-3f) << c.to.X << "," << c.to.Z;
        EXPECT_NEAR(at.Z, c.held.Z, 1e-3f) << c.to.X << "," << c.to.Z;
    }
}

} // namespace
