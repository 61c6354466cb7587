// The match's HUD in the running client against the local server's scripted match: the map
// banner with the map's name, the start count-down, the goal tip that shows the mode's goal and fades, and the
// HUD's buttons on the screen once the match plays.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/IGM.h"
#include "Game/menu/TouchStick.h"
#include "base/network/NetPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct HudSeen {
    uint64_t bannerFrame = 0;    // the map banner was up
    std::string bannerText;      // with the map's name
    std::string mapName;
    uint64_t countDownFrame = 0; // the start count-down played
    uint64_t tipFrame = 0;       // the goal tip was up, full
    std::string tipText;
    std::string expectedTipText;
    uint64_t playingFrame = 0;   // the match played and the goal tip was gone
    bool tipFaded = false;       // the tip was half transparent on its way out
    bool captured = false;
};

DlgHUD* MatchHud()
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
}

bool Visible(const char* path)
{
    const fplayer::character* clip = testkit::MatchClip(path);
    return clip && clip->m_visible;
}

} // namespace

TEST(EndToEnd, TheMatchHudOpensWithItsBannerCountDownAndGoal)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;

    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    HudSeen seen;
    testkit::RgbaImage hudFrame;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession&, Game& game) {
        DlgHUD* hud = MatchHud();
        if (!road.playFrame || !hud || seen.captured)
            return;
        if (!seen.bannerFrame && Visible("IGM.dlgHud.animetgamemap")) {
            seen.bannerFrame = frame.number;
            seen.bannerText = testkit::MatchFieldText("IGM.dlgHud.animetgamemap.txtgamemap");
            seen.mapName = game.m_zoneText;
        }
        const fplayer::character* countDown = testkit::MatchClip("IGM.dlgHud.animationtime");
        if (!seen.countDownFrame && countDown && countDown->get_play_state() == fplayer::character::PLAY)
            seen.countDownFrame = frame.number;
        if (!seen.tipFrame && Visible("IGM.dlgHud.bgtarget")) {
            seen.tipFrame = frame.number;
            seen.tipText = testkit::MatchFieldText("IGM.dlgHud.bgtarget.txtinfo");
            seen.expectedTipText = DlgHUD::GoalText(game.GetGameModeID());
        }
        if (seen.tipFrame && Visible("IGM.dlgHud.bgtarget") && hud->m_goalTipTimer > 3000)
            seen.tipFaded = true;
        ObjectServer* server = ObjectServer::s_instance.get();
        PlayGround* ground = server ? server->GetPlayGround() : nullptr;
        // The picture waits for states, not for time: the match plays, the count-down is over and
        // the goal tip has gone; then a few frames for the last fade to be drawn.
        if (!seen.playingFrame && seen.tipFrame && ground && ground->Playing() && !hud->m_countDownEnabled &&
            !hud->m_goalTipEnabled && !Visible("IGM.dlgHud.bgtarget"))
            seen.playingFrame = frame.number;
        if (seen.playingFrame && frame.number == seen.playingFrame + 10)
            seen.captured = frame.read(hudFrame);
    });
    run.StopWhen([&] { return seen.captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    EXPECT_NE(seen.bannerFrame, 0u) << "no map banner";
    EXPECT_FALSE(seen.mapName.empty()) << "the map has no name";
    EXPECT_EQ(seen.mapName, seen.bannerText);
    ASSERT_NE(seen.countDownFrame, 0u) << "no start count-down";
    EXPECT_GT(seen.countDownFrame, seen.bannerFrame) << "the count-down started before the banner";
    ASSERT_NE(seen.tipFrame, 0u) << "no goal tip";
    EXPECT_EQ(seen.tipText, seen.expectedTipText);
    EXPECT_TRUE(seen.tipFaded) << "the goal tip went without fading";
    ASSERT_TRUE(seen.captured) << "the goal tip never went";
    const std::string mismatch = testkit::matchReference(hudFrame, testkit::ReferencePath("hud.png"), "hud", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

namespace {

// The script's steps, in frames after the match began to play.
enum HealStep : uint64_t {
    HEAL_HURT = 20, // the hero loses health, which readies the heal
    HEAL_TAP = 25,
    HEAL_DONE = 200,
};

struct HealSeen {
    uint64_t current = 0;
    uint64_t play = 0;
    bool shown = false;
    uint64_t tapped = 0;
};

} // namespace

// A mode-12 match with a priced heal: a tap on the heal button, once the hero is hurt, sends the
// heal's request, which the server sees.
TEST(EndToEnd, TheHealButtonCallsTheHealInAPricedMatch)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario(
        "heal", "rooms.game_mode = 12\nmatch.heal_cost = 1\nmatch.heal_coin = 1\nmatch.heal_health = 100\n", error))
        << error;

    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    HealSeen seen;
    testkit::ClipTap tap;
    std::vector<std::pair<uint16_t, uint64_t>> sent;
    CGameSession* tapped = nullptr;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        seen.current = frame.number;
        // The road searches its room without the mode screen, which would have set the mode.
        if (!IGM::s_instance)
            game.SetGameModeID(12);
        if (!tapped) {
            tapped = &session;
            session.m_sendTap = [&sent, &seen](const INetPacket& p) { sent.push_back({p.GetOpcode(), seen.current}); };
        }
        Hero* hero = session.GetHero();
        const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        if (!seen.play && hero && ground && ground->Playing())
            seen.play = frame.number;
        if (!seen.play || !hero)
            return;
        const uint64_t at = frame.number - seen.play;
        if (at == HEAL_HURT) {
            hero->SetU32Value(UNIT_MAX_HEALTH, 100);
            hero->SetU32Value(UNIT_HEALTH, 40);
            seen.shown = Visible("IGM.dlgHud.bgspeedstop.btnhp");
        }
        if (at >= HEAL_TAP && !seen.tapped && tap.Step(frame.number, testkit::MatchClip("IGM.dlgHud.bgspeedstop.btnhp")))
            seen.tapped = frame.number;
    });
    run.StopWhen([&] { return seen.play && seen.current >= seen.play + HEAL_DONE; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(seen.play, 0u) << "the match never started";
    EXPECT_TRUE(seen.shown) << "no heal button in a priced PvE match";
    ASSERT_NE(seen.tapped, 0u) << "the heal button was never tapped";
    const auto heals = std::count_if(sent.begin(), sent.end(), [&](const auto& s) {
        return s.first == 153 && s.second >= seen.play + HEAL_TAP;
    });
    EXPECT_EQ(heals, 1);
    EXPECT_FALSE(testkit::LineWith(run.ServerLines(), {"CALL_GAME_MODE_FUNCTION"}).empty()) << "the server saw no heal";
}

namespace {

// The drag's steps, in frames after the match began to play.
enum PadStep : uint64_t {
    PAD_SCHEME = 10,  // the hero steers by the fixed pad
    PAD_PRESS = 12,   // the finger goes down on the knob
    PAD_RELEASE = 40, // and, dragged 60 points to the right, lifts
    PAD_DONE = 60,
};

} // namespace

// The fixed pad in the scripted match: a drag from its knob steers the hero, whose moves go to
// the server, and the pad lets go of the hero once the finger lifts.
TEST(EndToEnd, ThePadDragSteersTheHeroAndItsMovesReachTheServer)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;

    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    uint64_t current = 0, play = 0;
    float knobX = 0, knobY = 0;
    bool movedWhileHeld = false;
    std::vector<std::pair<uint16_t, uint64_t>> sent;
    CGameSession* tapped = nullptr;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        current = frame.number;
        if (!tapped) {
            tapped = &session;
            session.m_sendTap = [&sent, &current](const INetPacket& p) { sent.push_back({p.GetOpcode(), current}); };
        }
        Hero* hero = session.GetHero();
        const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        if (!play && hero && ground && ground->Playing())
            play = frame.number;
        if (!play || !hero)
            return;
        const uint64_t at = frame.number - play;
        if (at == PAD_SCHEME) {
            hero->SetMoveCtrlSolution(Hero::MOVE_DPAD);
            if (auto* stick = dynamic_cast<TouchStick*>(IGM::s_instance->GetDlg(IGM::DLG_TOUCH_STICK)))
                stick->ApplyCtrlType(Hero::MOVE_DPAD);
        }
        if (at == PAD_PRESS) {
            testkit::EndToEndRun::ScreenPointOf(testkit::MatchClip("IGM.HUD_HMP.directpad.btnstick"), knobX, knobY);
            testkit::EndToEndRun::Touch(true, knobX, knobY);
        }
        if (at > PAD_PRESS && at < PAD_RELEASE) {
            testkit::EndToEndRun::TouchMoved(knobX + float(std::min<uint64_t>(at - PAD_PRESS, 6) * 10), knobY);
            movedWhileHeld = movedWhileHeld || hero->GetMovingStatus();
        }
        if (at == PAD_RELEASE)
            testkit::EndToEndRun::Touch(false, knobX + 60, knobY);
    });
    run.StopWhen([&] { return play && current >= play + PAD_DONE; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(play, 0u) << "the match never started";
    EXPECT_TRUE(movedWhileHeld) << "the hero did not swim while the pad was held";
    const auto moves = std::count_if(sent.begin(), sent.end(), [&](const auto& s) {
        return (s.first == 336 || s.first == 338) && s.second > play + PAD_PRESS && s.second <= play + PAD_DONE;
    });
    EXPECT_GT(moves, 0) << "the drag sent no move";
}

// Mode 16 allows the special item 462 (the server's mode list says so): with one of it chosen for
// the match, a tap on the special-item button sends its use, and the button goes with the last one.
TEST(EndToEnd, TheSpecialItemButtonSendsItsUseWhereTheModeAllowsIt)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServerWithScenario("special", "rooms.game_mode = 16\n", error)) << error;

    constexpr uint64_t kLastFrame = 2500;
    constexpr uint64_t kTapAfter = 20, kDoneAfter = 120;
    testkit::RoadSeen road;
    uint64_t current = 0, play = 0, tappedAt = 0;
    bool shown = false, goneAfter = false;
    testkit::ClipTap tap;
    std::vector<std::pair<uint16_t, uint64_t>> sent;
    CGameSession* tapped = nullptr;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        current = frame.number;
        if (!tapped) {
            tapped = &session;
            session.m_sendTap = [&sent, &current](const INetPacket& p) { sent.push_back({p.GetOpcode(), current}); };
        }
        if (!IGM::s_instance) {
            game.SetGameModeID(16);
            // One special item chosen for the match, as the room's choice leaves it.
            if (GameRoomUser* user = game.GetCurUser()) {
                user->m_selectedSpecialItem = 462;
                user->m_selectedSpecialItemCount = 1;
            }
        }
        Hero* hero = session.GetHero();
        const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        if (!play && hero && ground && ground->Playing())
            play = frame.number;
        if (!play)
            return;
        const uint64_t at = frame.number - play;
        if (at == kTapAfter)
            shown = Visible("IGM.dlgHud.bgspeedstop.btnchange");
        if (at >= kTapAfter && !tappedAt && tap.Step(frame.number, testkit::MatchClip("IGM.dlgHud.bgspeedstop.btnchange")))
            tappedAt = frame.number;
        if (at == kDoneAfter)
            goneAfter = !Visible("IGM.dlgHud.bgspeedstop.btnchange");
    });
    run.StopWhen([&] { return play && current >= play + kDoneAfter; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(play, 0u) << "the match never started";
    ASSERT_TRUE(shown) << "no special-item button where the mode allows one";
    ASSERT_NE(tappedAt, 0u) << "the button was never tapped";
    const auto uses = std::count_if(sent.begin(), sent.end(), [&](const auto& s) { return s.first == 141; });
    EXPECT_EQ(uses, 1);
    EXPECT_TRUE(goneAfter) << "the button stayed with none left";
    EXPECT_FALSE(testkit::LineWith(run.ServerLines(), {"USE_ACCOUNT_ITEMS"}).empty()) << "the server saw no use";
}
