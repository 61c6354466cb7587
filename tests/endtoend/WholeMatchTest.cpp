// Whole matches against the local server's scripted match: the road to the arena, the second
// player created from the wire, the count-down, a turn of the hero answered by the second
// player's relayed move, the hero's catch answered by the hit, kill, scores and game over, the
// results and the road back to the menus; the second player leaving mid-match; and the game
// server going away mid-match.
#include "EndToEndRun.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GS_GamePlay.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMatchHeroFish = 0x480A00000005ULL;
constexpr uint64_t kMatchOtherFish = 0x480A00000006ULL;
constexpr uint64_t kMatchPickup = 0x180A00000007ULL;

// What a whole match showed, read on the game thread.
struct MatchSeen {
    bool otherCreated = false;
    int pickupItem = -2;  // the item the pickup carries (-2: no pickup)
    size_t ethereals = 0;
    uint64_t turnFrame = 0;
    float otherYaw = 0;  // the second player's facing after its relayed move
    bool otherDrawn = false;
    uint64_t catchFrame = 0;
    uint64_t gameOverFrame = 0;
    int32_t heroCoins = 0;
    size_t boardMembers = 0;
    uint64_t menuAgainFrame = 0;
    int32_t resultWaitMs = 0;  // the last result wait seen
    uint64_t lastFrame = 0;
    bool capturedPlay = false;
    bool capturedResults = false;
};

PlayGround* MatchGround()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    return server ? server->GetPlayGround() : nullptr;
}

} // namespace

// Two whole matches in one run: the second goes the same road from the menus and plays the same.
TEST(EndToEnd, WholeMatch)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    ASSERT_TRUE(run.StartServer(error)) << error;

    constexpr uint64_t kLastFrame = 4000;
    // The turn waits for the count-down (3 s of the game's clock) to end.
    constexpr uint64_t kTurnAfterPlay = 120;
    testkit::RoadSeen road;
    MatchSeen rounds[2];
    size_t round = 0;
    testkit::RgbaImage playFrame, resultsFrame;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        MatchSeen& seen = rounds[round];
        CStateMachine* machine = game.GetStateMachine();
        if (seen.gameOverFrame && !seen.menuAgainFrame && machine &&
            dynamic_cast<GS_Menu*>(machine->GetCurrentState())) {
            seen.menuAgainFrame = frame.number;
            if (round == 0) {
                // Back in the waiting room: the player is ready for the next match.
                round = 1;
                road.inMapFrame = road.heroDrawnFrame = road.playFrame = 0;
                session.SendCheckReady(true);
            }
            return;
        }
        Hero* hero = session.GetHero();
        PlayGround* ground = MatchGround();
        if (!road.playFrame || !hero)
            return;
        if (Unit* other = seen.turnFrame && !seen.catchFrame ? ObjectServer::FindUnit(kMatchOtherFish) : nullptr) {
            seen.otherYaw = other->GetRotationY(); // as it faces by the catch
            seen.otherDrawn = ObjectMgr::FindUnit(kMatchOtherFish) == other;
        }
        if (!seen.turnFrame && frame.number >= road.playFrame + kTurnAfterPlay) {
            seen.otherCreated = ObjectServer::FindUnit(kMatchOtherFish) != nullptr;
            if (auto* pickup = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(kMatchPickup)))
                seen.pickupItem = pickup->GetItemType();
            seen.ethereals = ObjectServer::instance()->EtherealCount();
            session.SendStartTurn(hero);
            seen.turnFrame = frame.number;
        }
        if (seen.turnFrame && !seen.catchFrame && frame.number == seen.turnFrame + 20) {
            if (round == 0)
                seen.capturedPlay = frame.read(playFrame);
            session.SendClientHit(hero->GetGUID(), kMatchOtherFish);
            seen.catchFrame = frame.number;
        }
        if (seen.catchFrame && !seen.gameOverFrame && ground && ground->m_gameOver) {
            seen.gameOverFrame = frame.number;
            seen.heroCoins = hero->m_coins;
            seen.boardMembers = ground->m_scoreBoard.size();
        }
        if (ground)
            seen.resultWaitMs = ground->m_sinceGameOver;
        seen.lastFrame = frame.number;
        if (round == 0 && seen.gameOverFrame && !seen.capturedResults && frame.number == seen.gameOverFrame + 30)
            seen.capturedResults = frame.read(resultsFrame);
    });
    run.StopWhen([&] { return rounds[1].menuAgainFrame != 0; });
    // The results stay up 3 s instead of 30: the run is the same, only shorter.
    const int resultWait = _default_result_wait_time;
    _default_result_wait_time = 3000;
    const int status = run.RunClient(kLastFrame);
    _default_result_wait_time = resultWait;
    ASSERT_EQ(status, 0);
    const std::vector<std::string> lines = run.ServerLines();

    for (size_t r = 0; r < std::size(rounds); ++r) {
        SCOPED_TRACE("match " + std::to_string(r + 1));
        const MatchSeen& seen = rounds[r];
        ASSERT_NE(seen.turnFrame, 0u) << "the match never played";
        EXPECT_TRUE(seen.otherCreated) << "the second player's create did not reach the registry";
        EXPECT_EQ(seen.pickupItem, 7) << "the pickup's create did not reach the registry whole";
        EXPECT_EQ(seen.ethereals, 1u);
        EXPECT_TRUE(seen.otherDrawn);
        EXPECT_NEAR(seen.otherYaw, 1.5707964f, 0.001f) << "the relayed move did not reach the second player";
        ASSERT_NE(seen.catchFrame, 0u);
        ASSERT_NE(seen.gameOverFrame, 0u) << "the match never ended";
        EXPECT_EQ(seen.heroCoins, 5);
        EXPECT_EQ(seen.boardMembers, 2u);
        EXPECT_NE(seen.menuAgainFrame, 0u) << "the results never led back to the menus (game over at frame "
                                           << seen.gameOverFrame << ", last frame " << seen.lastFrame << ", waited "
                                           << seen.resultWaitMs << " ms)";
    }
    EXPECT_EQ(testkit::LinesWith(lines, "0x096D READY_IN_PLAY_GROUND"), 2u);
    EXPECT_NE(testkit::LineWith(lines, {"0x0152 START_TURN", "unit=" + std::to_string(kMatchHeroFish)}), "");
    EXPECT_NE(testkit::LineWith(lines, {"-> 0x0150"}), "") << "no relayed move";
    EXPECT_EQ(testkit::LinesWith(lines, "0x094F CLIENT_HIT eater=" + std::to_string(kMatchHeroFish) +
                                            " eaten=" + std::to_string(kMatchOtherFish)),
              2u);

    ASSERT_TRUE(rounds[0].capturedPlay && rounds[0].capturedResults);
    for (const auto& [frame, name] : {std::pair<const testkit::RgbaImage*, const char*>{&playFrame, "match_play"},
                                      {&resultsFrame, "match_results"}}) {
        const std::string mismatch = testkit::matchReference(testkit::BottomRows(*frame, 48),
                                                             testkit::ReferencePath(std::string(name) + ".png"), name,
                                                             8, 0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}

// The second player leaves after the hero's expression (a request the client sends only when the
// player asks; the hero's turns also go out by themselves, whenever its facing changes): its room
// record and its fish go, and the match goes on playing.
TEST(EndToEnd, PlayerLeavesMidMatch)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../leave.scenario";
    {
        std::ofstream out(scenario);
        out << "match.leave_after = 154\nmatch.other_in_room = 1\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    testkit::RoadSeen road;
    uint64_t expressionFrame = 0, checkedFrame = 0;
    bool otherBefore = false, otherAfter = true, memberBefore = false, memberAfter = true, stillPlaying = false;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), 2000,
                             &road, [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        Hero* hero = session.GetHero();
        if (!road.playFrame || !hero)
            return;
        if (!expressionFrame && frame.number >= road.playFrame + 120) {
            otherBefore = ObjectServer::FindUnit(kMatchOtherFish) != nullptr;
            memberBefore = session.m_gameRoom.GetGameRoomUser(_UserId("10002")) != nullptr;
            session.SendUseEffectExpression(_UserId("10002"), "", 1, false);
            expressionFrame = frame.number;
        }
        if (expressionFrame && !checkedFrame && frame.number == expressionFrame + 30) {
            otherAfter = ObjectServer::FindUnit(kMatchOtherFish) != nullptr;
            memberAfter = session.m_gameRoom.GetGameRoomUser(_UserId("10002")) != nullptr;
            GS_GamePlay* match = testkit::MatchState(&game);
            PlayGround* ground = MatchGround();
            stillPlaying = match && match->GetSubstate() == GS_GamePlay::SUB_PLAY && ground && !ground->m_gameOver;
            checkedFrame = frame.number;
        }
    });
    run.StopWhen([&] { return checkedFrame != 0; });
    ASSERT_EQ(run.RunClient(2000), 0);

    ASSERT_NE(checkedFrame, 0u) << "the match never reached the hero's expression";
    EXPECT_TRUE(otherBefore);
    EXPECT_TRUE(memberBefore) << "the second player was not in the game room";
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"-> 0x3107"}), "");
    EXPECT_FALSE(otherAfter) << "the second player's fish outlived its removal";
    EXPECT_FALSE(memberAfter) << "the second player's room record outlived its leaving";
    EXPECT_TRUE(stillPlaying) << "the match did not go on";
}

namespace {

int LossShown()
{
    InterruptMgr* interrupts = InterruptMgr::s_instance.get();
    return interrupts ? interrupts->m_lastState : -2;
}

// The loss messages queued in the overlay's box.
size_t LossMessagesQueued(const std::string& text)
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!box)
        return 0;
    return size_t(std::count_if(box->GetQueue().begin(), box->GetQueue().end(),
                                [&](const DlgMsgBox::tag_MsgItem& item) { return item.text == text; }));
}

// Nothing of a match is left: no match state, a new empty arena, no hero, no fish of the match.
bool NothingOfTheMatchLeft(CGameSession& session, Game& game)
{
    ObjectServer* server = ObjectServer::s_instance.get();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const PlayGround* ground = server ? server->GetPlayGround() : nullptr;
    // Back in the aquarium, the tank's decorations are the play ground's only creatures.
    const Aquarium* tank = Aquarium::s_instance.get();
    const bool onlyDecorations =
        !ground || std::all_of(ground->m_unitList.begin(), ground->m_unitList.end(), [tank](const GameUnit* unit) {
            return tank && unit && tank->IsDecoration(unit->GetGUID());
        });
    const bool arenaEmpty = !ground || (onlyDecorations && ground->m_playerList.empty() && !ground->m_gameOver);
    return !testkit::MatchState(&game) && !session.GetHero() && arenaEmpty &&
           !ObjectServer::FindUnit(kMatchOtherFish) && !ObjectServer::FindUnit(kMatchHeroFish) &&
           !ObjectMgr::FindHero() && !(objects && objects->GetUnit(kMatchOtherFish));
}

} // namespace

// The game server goes away mid-match (after the hero's expression). The loss is reported once
// and ends every wait; confirming it leaves the match by the game's return to its start, with
// nothing of the match left; the client then logs in again and plays a new match.
TEST(EndToEnd, GameServerLostMidMatch)
{
    testkit::EndToEndRun run;
    // The lost match leaves its room while the next join is on its way, twice: the lobby's late
    // leave reply is told each time.
    run.AllowRepeatedWarning("HandleLeaveRoomRet(), error state");
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../drop.scenario";
    {
        std::ofstream out(scenario);
        out << "match.drop_after = 154\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    constexpr uint64_t kLastFrame = 3000;
    testkit::RoadSeen road;
    uint64_t expressionFrame = 0, lostFrame = 0, confirmedFrame = 0, leftFrame = 0, secondPlayFrame = 0;
    bool waitsAfterLoss = true, stillInMatchAtLoss = false;
    size_t lossQueued = 0, lossQueuedLater = 0;
    std::string lostText;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        if (leftFrame) {
            if (!secondPlayFrame && road.playFrame > leftFrame)
                secondPlayFrame = road.playFrame;
            return;
        }
        if (!road.playFrame)
            return;
        if (!expressionFrame && frame.number >= road.playFrame + 120) {
            session.SendUseEffectExpression(_UserId("10002"), "", 1, false);
            expressionFrame = frame.number;
            return;
        }
        if (!expressionFrame)
            return;
        if (!lostFrame) {
            if (LossShown() != 6)
                return;
            lostFrame = frame.number;
            lostText = CStringManager::GetString(InterruptMgr::instance()->TextOf(6));
            lossQueued = LossMessagesQueued(lostText);
            UIWaitMgr* waits = UIWaitMgr::s_instance.get();
            waitsAfterLoss = waits && waits->IsWaiting();
            stillInMatchAtLoss = testkit::MatchState(&game) != nullptr;
            return;
        }
        if (!confirmedFrame) {
            if (frame.number < lostFrame + 30)
                return;
            lossQueuedLater = LossMessagesQueued(lostText);
            int confirm = InterruptMgr::ANSWER_CONFIRM;
            InterruptMgr::instance()->CallbackInterrupt(&confirm);
            confirmedFrame = frame.number;
            return;
        }
        if (NothingOfTheMatchLeft(session, game)) {
            leftFrame = frame.number;
            // The road starts again from the aquarium: the client logs in by itself.
            const uint64_t loginFrame = road.loginFrame;
            road = testkit::RoadSeen{};
            road.loginFrame = loginFrame;
            road.guestLogin = true;
        }
    });
    run.StopWhen([&] { return secondPlayFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(expressionFrame, 0u) << "the match never played";
    ASSERT_NE(lostFrame, 0u) << "the lost game server was never reported; the server's log:\n"
                             << testing::PrintToString(lines);
    EXPECT_TRUE(stillInMatchAtLoss);
    EXPECT_EQ(lostText, "The connection to the server was lost.");
    EXPECT_EQ(lossQueued, 1u);
    EXPECT_LE(lossQueuedLater, 1u) << "the loss was reported again";
    EXPECT_FALSE(waitsAfterLoss);
    ASSERT_NE(leftFrame, 0u) << "confirming the loss did not leave the match";
    EXPECT_LT(leftFrame - confirmedFrame, 200u);
    EXPECT_NE(secondPlayFrame, 0u) << "no new match after the loss; the server's log:\n"
                                   << testing::PrintToString(lines);
}
