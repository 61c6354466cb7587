// The hero in the local server's match steered by the keyboard as a person does it: the arrow keys
// pass the platform's key forwarder to the game's desktop keyboard, the fish swims the way the
// arrow points, the HUD's stop button (tapped at its centre) stops it, and a held diagonal key
// runs it into the arena's corner, where the edge holds it and the camera keeps it in view.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

using vec = eng::core::vector3d<float>;

// The script's steps, in frames after the match began to play.
enum KeyStep : uint64_t {
    KEY_RIGHT = 10,      // the right arrow goes down
    KEY_UP = 40,         // it is let go and the up arrow goes down
    KEY_UP_END = 70,     // let go: the fish swims on by itself
    STOP_TAP = 72,       // the stop button is tapped from here
    STOP_SETTLED = 40,   // frames after the tap: the fish has come to rest
    STOP_STILL = 60,     // and is still there
    CORNER_KEY = 70,     // frames after the tap: the down-left key goes down
    CORNER_HELD = 320,   // frames it is held
    KEY_LAST = 1800,
};

struct KeysSeen {
    uint64_t play = 0;
    uint64_t current = 0;
    vec atRight, atUp, atUpEnd;
    uint64_t stopTapped = 0;
    vec atSettled, atStill;
    bool movingWhenStill = true;
    bool leftArena = false;
    vec farthest;         // where the hero was when the corner key was let go
    bool inView = false;  // its screen point then
    float screenX = -1, screenY = -1;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    bool captured = false;
    bool done = false;
};

} // namespace

TEST(EndToEnd, KeysSteerTheHeroTheStopButtonStopsItAndTheArenaHoldsIt)
{
    {
        // A run before this one in the process ended with the right arrow held.
        testkit::EndToEndRun earlier;
        testkit::EndToEndRun::Key(true, SDLK_RIGHT);
    }
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    // A small arena, so that a held key reaches its corner in a few seconds.
    ASSERT_TRUE(run.StartServerWithScenario("keys.scenario", "match.arena_width = 60\nmatch.arena_height = 60\n",
                                            error))
        << error;

    testkit::RoadSeen road;
    KeysSeen seen;
    testkit::ClipTap stopTap;
    testkit::RgbaImage frameSeen;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), KEY_LAST, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        seen.current = frame.number;
        Hero* hero = session.GetHero();
        const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        if (!seen.play && hero && ground && ground->Playing())
            seen.play = frame.number;
        if (!seen.play || !hero || !ground)
            return;
        const uint64_t at = frame.number - seen.play;
        const vec p = hero->GetPosition();
        seen.minX = ground->m_minX;
        seen.maxX = ground->m_maxX;
        seen.minZ = ground->m_minZ;
        seen.maxZ = ground->m_maxZ;
        if (p.X < ground->m_minX - 0.01f || p.X > ground->m_maxX + 0.01f || p.Z < ground->m_minZ - 0.01f ||
            p.Z > ground->m_maxZ + 0.01f)
            seen.leftArena = true;
        switch (at) {
        case KEY_RIGHT:
            seen.atRight = p;
            testkit::EndToEndRun::Key(true, SDLK_RIGHT);
            break;
        case KEY_UP:
            seen.atUp = p;
            testkit::EndToEndRun::Key(false, SDLK_RIGHT);
            testkit::EndToEndRun::Key(true, SDLK_UP);
            break;
        case KEY_UP_END:
            seen.atUpEnd = p;
            testkit::EndToEndRun::Key(false, SDLK_UP);
            break;
        default:
            break;
        }
        if (at >= STOP_TAP && !seen.stopTapped &&
            stopTap.Step(frame.number, testkit::MatchClip("IGM.dlgHud.bgspeedstop.btnstop.btnstop")))
            seen.stopTapped = frame.number;
        if (!seen.stopTapped)
            return;
        const uint64_t after = frame.number - seen.stopTapped;
        if (after == STOP_SETTLED)
            seen.atSettled = p;
        if (after == STOP_STILL) {
            seen.atStill = p;
            seen.movingWhenStill = hero->GetMovingStatus();
        }
        if (after == CORNER_KEY)
            testkit::EndToEndRun::Key(true, SDLK_z);
        if (after == CORNER_KEY + CORNER_HELD) {
            seen.farthest = p;
            eng::core::vector2d<float> screen;
            seen.inView = Get2DPointFrom3DPosition(p, screen);
            seen.screenX = screen.X;
            seen.screenY = screen.Y;
            seen.captured = frame.read(frameSeen);
            testkit::EndToEndRun::Key(false, SDLK_z);
            seen.done = true;
        }
    });
    run.StopWhen([&] { return seen.done; });
    ASSERT_EQ(run.RunClient(KEY_LAST), 0);

    ASSERT_NE(seen.play, 0u) << "the match never played";
    // Right: along +x, no way across.
    EXPECT_GT(seen.atUp.X - seen.atRight.X, 3.0f) << "the right arrow did not move the fish right";
    EXPECT_LT(std::fabs(seen.atUp.Z - seen.atRight.Z), 1.0f);
    // Up: away from the camera, -z, with little sideways drift from the turn.
    EXPECT_LT(seen.atUpEnd.Z - seen.atUp.Z, -3.0f) << "the up arrow did not move the fish up the screen";
    EXPECT_LT(std::fabs(seen.atUpEnd.X - seen.atUp.X), 1.0f);

    ASSERT_NE(seen.stopTapped, 0u) << "the stop button was never tapped";
    EXPECT_FALSE(seen.movingWhenStill) << "the stop button did not stop the fish";
    EXPECT_LT(seen.atSettled.getDistanceFrom(seen.atStill), 0.01f) << "the fish swam on after the stop";
    EXPECT_FALSE(testkit::LineWith(run.ServerLines(), {"0x0947 UNIT_MOVE", "moving=0"}).empty())
        << "the server never heard of the stop";

    // The corner: held by both edges, never beyond them, and on the screen.
    ASSERT_TRUE(seen.done) << "the run ended before the corner";
    EXPECT_FALSE(seen.leftArena) << "the fish left the arena";
    EXPECT_NEAR(seen.farthest.X, seen.minX, 0.5f) << "the fish did not reach the arena's left edge";
    EXPECT_NEAR(seen.farthest.Z, seen.maxZ, 0.5f) << "the fish did not reach the arena's near edge";
    EXPECT_TRUE(seen.inView) << "the fish in the corner has no screen point";
    EXPECT_GE(seen.screenX, 0.f);
    EXPECT_LE(seen.screenX, float(SCREEN_WIDTH));
    EXPECT_GE(seen.screenY, 0.f);
    EXPECT_LE(seen.screenY, float(SCREEN_HEIGHT));
    ASSERT_TRUE(seen.captured);
    const std::string mismatch =
        testkit::matchReference(frameSeen, testkit::ReferencePath("hero_keys_corner.png"), "hero_keys_corner", 8, 0.05);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// A player who steers only by keys is at the game: after more than the minute without a touch that
// signs an idle player out, the match still plays and the player is still in it.
TEST(EndToEnd, APlayerSteeringByKeysAloneIsNotSignedOutAsIdle)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("idle_keys.scenario", "match.countdown_ms = 1000\n", error)) << error;

    // A key every 20 s, for 70 s of play; the idle limit is 60 s.
    constexpr uint64_t kEvery = 600, kHeld = 10, kChecked = 2120, kLast = 3200;
    uint64_t play = 0, checked = 0;
    bool playing = false, signedOut = true;
    testkit::RoadSeen road;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLast, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game& game) {
        const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        if (!play && ground && ground->Playing())
            play = frame.number;
        if (!play || checked)
            return;
        const uint64_t at = frame.number - play;
        // Right and left by turns, so that the fish stays about where it began.
        const int key = (at / kEvery) % 2 ? SDLK_LEFT : SDLK_RIGHT;
        if (at % kEvery == 0)
            testkit::EndToEndRun::Key(true, key);
        if (at % kEvery == kHeld)
            testkit::EndToEndRun::Key(false, key);
        if (at == kChecked) {
            checked = frame.number;
            playing = ground && ground->Playing();
            signedOut = game.m_bIdleLoggedOut || g_bTimeOutLogOut;
        }
    });
    run.StopWhen([&] { return checked != 0; });
    ASSERT_EQ(run.RunClient(kLast), 0);
    ASSERT_NE(play, 0u) << "the match never played";
    ASSERT_NE(checked, 0u) << "the run ended before 70 s of play";
    EXPECT_FALSE(signedOut) << "the player steering by keys was signed out as idle";
    EXPECT_TRUE(playing);
}

// A player who has switched auto-move off and steers with the pull scheme holds a direction key:
// the fish swims on steadily, and the server hears of no stop until the key is let go.
TEST(EndToEnd, AHeldKeyKeepsTheFishSwimmingUnderThePullSchemeWithAutoMoveOff)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    constexpr uint64_t kDown = 10, kUp = 70, kLast = 1500;
    // The server's log is read mid-run: on each frame it has read all the client sent until then.
    run.SettleFrames(1, kLast);
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("pull_keys.scenario", "match.countdown_ms = 1000\n", error)) << error;

    uint64_t play = 0, done = 0;
    size_t stopsBefore = 0, stopsHeld = 0;
    bool movingHeld = false;
    vec atDown, atUp;
    const bool autoMove = _g_auto_move;
    testkit::RoadSeen road;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLast, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        Hero* hero = session.GetHero();
        const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        if (!play && hero && ground && ground->Playing()) {
            play = frame.number;
            // As the settings screen leaves them.
            _g_auto_move = false;
            hero->SetMoveCtrlSolution(Hero::MOVE_PULL);
        }
        if (!play || !hero || done)
            return;
        const uint64_t at = frame.number - play;
        const auto stops = [&] {
            size_t n = 0;
            for (const std::string& line : run.ServerLines())
                n += line.find("0x0947 UNIT_MOVE") != std::string::npos && line.find("moving=0") != std::string::npos;
            return n;
        };
        if (at == kDown) {
            atDown = hero->GetPosition();
            stopsBefore = stops();
            testkit::EndToEndRun::Key(true, SDLK_RIGHT);
        }
        if (at == kUp) {
            atUp = hero->GetPosition();
            movingHeld = hero->GetMovingStatus();
            stopsHeld = stops() - stopsBefore;
            testkit::EndToEndRun::Key(false, SDLK_RIGHT);
            done = frame.number;
        }
    });
    run.StopWhen([&] { return done != 0; });
    const int rc = run.RunClient(kLast);
    _g_auto_move = autoMove;
    ASSERT_EQ(rc, 0);
    ASSERT_NE(done, 0u) << "the run ended before the key was let go";
    EXPECT_TRUE(movingHeld) << "the fish was not swimming under the held key";
    EXPECT_GT(atUp.X - atDown.X, 3.0f) << "the held key did not carry the fish right";
    EXPECT_EQ(stopsHeld, 0u) << "the server heard the fish stop while the key was held";
}
