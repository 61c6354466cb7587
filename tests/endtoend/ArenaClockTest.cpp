// A match's arena clock in the running client against the local server's scripted match: the
// count-down before play, play with the overlay marking a unit the server moved off screen (its
// position relayed after the hero's move report), game over with its slow motion, the banner with
// the hero's score, the podium with the hero on the first place, the settlement counting the
// match's gold and experience through the server's level rise with the item the match gave and
// the share tip, the final ranking with a like given to the second player, and its next game
// back to the waiting room.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GS_Menu.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgGameOver.h"
#include "Game/menu/DlgGamePodium.h"
#include "Game/menu/DlgGameRank.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kArenaOtherFish = 0x480A00000006ULL;
// The lobby's slot of the waiting room.
constexpr int kWaitingRoomSlot = 29;

struct ArenaSeen {
    uint64_t countDownFrame = 0;  // the play state was up while the count-down ran
    uint64_t playingFrame = 0;    // the clock began to play
    uint64_t reportFrame = 0;     // the hero reported a move; the server relays the second player
    uint64_t movedFrame = 0;      // the second player arrived far out of sight
    float relayedSpeed = -1;      // the server's speed and direction the second player took over
    eng::core::vector3d<float> relayedDir;
    int arrows = 0;               // quads of the overlay while it was out of sight
    int arrowCell = -1;
    uint64_t catchFrame = 0;
    uint64_t gameOverFrame = 0;
    std::vector<float> timeScales; // the frames' time scale from game over on
    uint64_t menuAgainFrame = 0;
    bool captured = false;
    uint64_t bannerFrame = 0;     // the game-over banner was filled
    std::string bannerText;
    bool bannerEnd = false;       // it showed the neutral end background
    bool bannerCaptured = false;
    uint64_t podiumFrame = 0;     // the banner made way for the podium
    std::string firstPlace;       // the name on the podium's first place
    uint64_t settlementFrame = 0; // the podium's next button opened the settlement
    uint64_t countedFrame = 0;    // the settlement counted its numbers and showed its buttons
    std::string gold;             // the gold it landed on
    std::string level;            // the level it rose to
    std::string item;             // the line of the item the match gave
    bool shareTip = false;        // the tip pointed at the share button
    bool settlementCaptured = false;
    uint64_t rankingFrame = 0;    // the ranking replaced the settlement
    std::string ownLine;          // the name on the ranking's first line
    int likeLine = -1;            // the second player's line, whose like was given
    uint64_t likeFrame = 0;
    bool sparkled = false;        // the confirmed like lit the line's sparkles
    uint64_t likedFrame = 0;      // the line counts the like
    bool rankingCaptured = false;
    uint64_t nextGameFrame = 0;   // the ranking's next game was clicked
    int sinceGameOverAtNext = -1; // the results' wait that had passed then
    bool returnStarted = false;   // the click started the return to the room
    std::string playAgain;        // why the ranking could or could not play again
    uint64_t roomFrame = 0;       // the waiting room showed again
};

PlayGround* ArenaGround()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    return server ? server->GetPlayGround() : nullptr;
}

DlgGameOver* ArenaBanner()
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<DlgGameOver*>(igm->GetDlg(IGM::DLG_GAME_OVER)) : nullptr;
}

// The banner's own clip below it, or null.
fplayer::character* BannerClip(const char* path)
{
    IGM* igm = IGM::s_instance.get();
    return igm ? igm->GetMovie()->Find((std::string("IGM.modulegameover.bgtip.") + path).c_str()) : nullptr;
}

template <class Dlg>
Dlg* ArenaMatchDlg(unsigned slot)
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<Dlg*>(igm->GetDlg(slot)) : nullptr;
}

// The podium and then the settlement after the banner: the podium's next button is pressed a few
// frames after it opened, and the settlement is taken a few frames after its buttons came.
void FollowTheResults(ArenaSeen& seen, testkit::EndToEndRun::Frame& frame, testkit::RgbaImage& picture)
{
    DlgGamePodium* podium = ArenaMatchDlg<DlgGamePodium>(IGM::DLG_GAME_PODIUM);
    if (!seen.podiumFrame && podium && podium->IsShow()) {
        seen.podiumFrame = frame.number;
        const auto& places = podium->m_freePlaces;
        seen.firstPlace = !places.empty() && places[0].txtname ? RoradeVO::GetText(places[0].txtname) : "";
    }
    if (seen.podiumFrame && !seen.settlementFrame && frame.number == seen.podiumFrame + 5 && podium->m_btnNext) {
        podium->onClicked(nullptr, podium->m_btnNext, 0, RoradeVO::Cursor());
        seen.settlementFrame = frame.number;
    }
    DlgGameResult* settlement = ArenaMatchDlg<DlgGameResult>(IGM::DLG_GAME_RESULT);
    if (!settlement || !seen.settlementFrame || !settlement->IsShow())
        return;
    if (!seen.countedFrame && settlement->m_countingDone && settlement->m_buttonsShown) {
        seen.countedFrame = frame.number;
        seen.gold = settlement->m_group.txtinfo01 ? RoradeVO::GetText(settlement->m_group.txtinfo01) : "";
        seen.level = settlement->m_group.txtnowlv ? RoradeVO::GetText(settlement->m_group.txtnowlv) : "";
        fplayer::character* item = settlement->m_group.txtinfo02;
        seen.item = item && item->m_visible ? RoradeVO::GetText(item) : "";
        seen.shareTip = settlement->m_group.chatbubble && settlement->m_group.chatbubble->m_visible;
    }
    if (seen.countedFrame && !seen.settlementCaptured && frame.number == seen.countedFrame + 5)
        seen.settlementCaptured = frame.read(picture);
    DlgGameRank* ranking = ArenaMatchDlg<DlgGameRank>(IGM::DLG_GAME_RANK);
    if (ranking && seen.settlementCaptured && !seen.rankingFrame) {
        // The settlement's own way leads to the score table; the ranking is the observer
        // result's. The run opens it as that button does, over the settlement.
        settlement->Show(false);
        ranking->SetLastDlg(settlement);
        ranking->Show(true);
        seen.rankingFrame = frame.number;
        seen.ownLine = ranking->m_lines[0].name;
    }
}

// The like given to the second player's line, its confirmation and the list's picture after it.
void FollowTheRanking(ArenaSeen& seen, testkit::EndToEndRun::Frame& frame, testkit::RgbaImage& picture)
{
    DlgGameRank* ranking = ArenaMatchDlg<DlgGameRank>(IGM::DLG_GAME_RANK);
    if (!ranking || !seen.rankingFrame || !ranking->IsShow())
        return;
    if (!seen.likeFrame && frame.number >= seen.rankingFrame + 5) {
        for (int k = 0; k < DlgGameRank::kLines; ++k) {
            DlgGameRank::st_rankResult& line = ranking->m_lines[k];
            if (line.name == "Coral" && line.btnGood && line.btnGood->m_visible) {
                seen.likeLine = k;
                ranking->onClicked(nullptr, line.btnGood, 0, RoradeVO::Cursor());
                seen.likeFrame = frame.number;
            }
        }
        return;
    }
    if (seen.likeLine < 0)
        return;
    DlgGameRank::st_rankResult& line = ranking->m_lines[seen.likeLine];
    seen.sparkled = seen.sparkled || (line.stars[0] && line.stars[0]->m_visible);
    if (!seen.likedFrame && line.txtGood && std::string(RoradeVO::GetText(line.txtGood)) == "1")
        seen.likedFrame = frame.number;
    // Once the sparkles have played out.
    if (seen.likedFrame && !seen.rankingCaptured && frame.number == seen.likedFrame + 20)
        seen.rankingCaptured = frame.read(picture);
    // Then the next game, which takes the player back to the room before the wait is over.
    if (seen.rankingCaptured && !seen.nextGameFrame && ranking->m_btnNext) {
        PlayGround* ground = ArenaGround();
        seen.sinceGameOverAtNext = ground ? ground->m_sinceGameOver : -1;
        Game* game = Game::getInstance();
        const int mode = game->GetGameModeID();
        seen.playAgain = "mode " + std::to_string(mode) + " again " + std::to_string(ranking->m_canPlayAgain) +
                         " power " + std::to_string(game->CheckHasEnoughPower(mode, false, nullptr)) + " tries " +
                         std::to_string(game->CheckHasChalngTimes(mode, nullptr)) + " level " +
                         std::to_string(game->GetCurUser() ? game->GetCurUser()->m_level : -1);
        ranking->onClicked(nullptr, ranking->m_btnNext, 0, RoradeVO::Cursor());
        seen.nextGameFrame = frame.number;
        seen.returnStarted = Game::getInstance()->m_bReturnToRoom;
    }
}

} // namespace

TEST(EndToEnd, ArenaClockToGameOver)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../arena.scenario";
    {
        std::ofstream out(scenario);
        out << "match.relay_after = 2375\nmatch.relay_dx = 300\nmatch.relay_speed = 5\nmatch.member_records = 1\n"
            << "match.other_in_room = 1\nmatch.level_up = 1\nmatch.item_count = 3\n"
            // Level 10 or more plays the next game from the ranking.
            << "game.character_level = 12\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    // Room for the banner's three seconds, the podium, the settlement's counting and the results'
    // wait after the game over: on a quiet machine a frame takes about 3 ms of real time, and the
    // wait counts real time.
    constexpr uint64_t kLastFrame = 9000;
    constexpr int kSlowMotionMs = 400;
    testkit::RoadSeen road;
    ArenaSeen seen;
    testkit::RgbaImage overlayFrame;
    testkit::RgbaImage bannerFrame;
    testkit::RgbaImage settlementFrame;
    testkit::RgbaImage rankingFrame;
    const std::string discovery = run.DiscoveryUrl();
    testkit::ScriptRoadToMap(run, discovery, kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        PlayGround* ground = ArenaGround();
        Hero* hero = session.GetHero();
        if (seen.gameOverFrame) {
            seen.timeScales.push_back(s_frameTimeScale);
            DlgGameOver* banner = ArenaBanner();
            if (banner && banner->IsShow() && banner->m_bannerFilled && !seen.bannerFrame) {
                seen.bannerFrame = frame.number;
                fplayer::character* text = BannerClip("text");
                seen.bannerText = text ? RoradeVO::GetText(text) : "";
                fplayer::character* end = BannerClip("bgend");
                seen.bannerEnd = end && end->m_visible;
            }
            if (seen.bannerFrame && !seen.bannerCaptured && frame.number == seen.bannerFrame + 5)
                seen.bannerCaptured = frame.read(bannerFrame);
            FollowTheResults(seen, frame, settlementFrame);
            FollowTheRanking(seen, frame, rankingFrame);
            CStateMachine* machine = game.GetStateMachine();
            if (!seen.menuAgainFrame && machine && dynamic_cast<GS_Menu*>(machine->GetCurrentState()))
                seen.menuAgainFrame = frame.number;
            DlgWaiting* room = testkit::LobbyDlg<DlgWaiting>(kWaitingRoomSlot);
            if (seen.menuAgainFrame && !seen.roomFrame && room && room->IsShow())
                seen.roomFrame = frame.number;
            return;
        }
        if (!road.playFrame || !hero || !ground)
            return;
        if (seen.catchFrame) {
            if (ground->m_gameOver)
                seen.gameOverFrame = frame.number;
            return;
        }
        if (!ground->Playing()) {
            if (!seen.playingFrame && !seen.countDownFrame)
                seen.countDownFrame = frame.number;
            return;
        }
        if (!seen.playingFrame) {
            seen.playingFrame = frame.number;
            _i_client_camera_control_time = kSlowMotionMs;
        }
        auto* other = dynamic_cast<GameUnit*>(ObjectServer::FindUnit(kArenaOtherFish));
        if (!seen.reportFrame && other && frame.number >= seen.playingFrame + 30) {
            hero->SendMoveMessage();
            seen.reportFrame = frame.number;
        }
        const bool far = other && (other->GetPosition() - hero->GetPosition()).getLength() > 200;
        if (seen.reportFrame && !seen.movedFrame && far && !other->m_smoothing) {
            seen.movedFrame = frame.number;
            seen.relayedSpeed = other->m_unitServerSpeed;
            seen.relayedDir = other->m_serverMoveDir;
        }
        if (seen.movedFrame && !seen.captured && frame.number == seen.movedFrame + 10) {
            seen.arrows = ground->m_indicators.QuadCount();
            if (seen.arrows > 0)
                seen.arrowCell = int(ground->m_indicators.Vertex(0).u / 0.25f + 0.5f);
            seen.captured = frame.read(overlayFrame);
            session.SendClientHit(hero->GetGUID(), kArenaOtherFish);
            seen.catchFrame = frame.number;
        }
    });
    run.StopWhen([&] { return seen.roomFrame != 0; });
    const int resultWait = _default_result_wait_time;
    // Long enough for the banner's three seconds, the podium, the settlement's counting and level
    // rise and the ranking on a loaded machine: the ranking's next game ends the run before it.
    constexpr int kResultWaitMs = 20000;
    _default_result_wait_time = kResultWaitMs;
    const int status = run.RunClient(kLastFrame);
    _default_result_wait_time = resultWait;
    RestoreMatchTuning();
    ASSERT_EQ(status, 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    EXPECT_NE(seen.countDownFrame, 0u) << "the clock played without a count-down";
    ASSERT_NE(seen.playingFrame, 0u) << "the count-down never ended";
    EXPECT_GT(seen.playingFrame, seen.countDownFrame);
    ASSERT_NE(seen.reportFrame, 0u) << "the second player never came";
    ASSERT_NE(seen.movedFrame, 0u) << "the server's position of the second player was never taken over";
    EXPECT_LT(seen.movedFrame, seen.reportFrame + 60);
    EXPECT_FLOAT_EQ(seen.relayedSpeed, 5.0f);
    EXPECT_EQ(seen.relayedDir, eng::core::vector3d<float>(1, 0, 0));
    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("0x0947 UNIT_MOVE") != std::string::npos; }))
        << "the server never saw the hero's move";
    // The arrow of the second player (of another team, even level: cell 1), then the hero's own mark.
    EXPECT_EQ(seen.arrows, 2) << "the unit out of sight got no edge arrow";
    EXPECT_EQ(seen.arrowCell, 1);
    ASSERT_NE(seen.gameOverFrame, 0u) << "the match never ended";
    ASSERT_GE(seen.timeScales.size(), 3u);
    // Slow motion: (t / T)^2 x 0.5 + 0.1 rising from 0.1, then the normal pace.
    EXPECT_LT(seen.timeScales.front(), 0.2f);
    EXPECT_LE(seen.timeScales[0], seen.timeScales[1]);
    EXPECT_FLOAT_EQ(seen.timeScales.back(), 1.0f);
    EXPECT_NE(seen.menuAgainFrame, 0u) << "the results never led back to the menus";
    // The banner of a free match: the neutral end with the hero's score from the board.
    ASSERT_NE(seen.bannerFrame, 0u) << "no game-over banner";
    EXPECT_TRUE(seen.bannerEnd);
    EXPECT_EQ(seen.bannerText, "Your score: 10") << "the room's record ties the board's row to the hero";
    EXPECT_GT(seen.podiumFrame, seen.bannerFrame) << "the banner never made way for the podium";
    EXPECT_EQ(seen.firstPlace, "Diver");
    ASSERT_NE(seen.settlementFrame, 0u) << "the podium's next button was never pressed";
    ASSERT_NE(seen.countedFrame, 0u) << "the settlement never counted";
    EXPECT_EQ(seen.gold.substr(0, 3), "120") << seen.gold;
    EXPECT_EQ(seen.level, "13") << "the server's level rise from 12 was counted";
    EXPECT_EQ(seen.item.substr(0, 1), "3") << "the match's three pearls: " << seen.item;
    EXPECT_TRUE(seen.shareTip) << "no share tip on a fresh device";
    EXPECT_LT(seen.countedFrame, seen.menuAgainFrame);

    ASSERT_TRUE(seen.captured);
    // Below the HUD's goal tip, which fades on a clock started by the server's start message.
    const std::string mismatch = testkit::matchReference(testkit::cropImage(overlayFrame, 0, 102, 480, 218),
                                                         testkit::ReferencePath("arena_overlay.png"), "arena_overlay", 8,
                                                         0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    ASSERT_TRUE(seen.bannerCaptured);
    // Only the banner: the world behind it (the catch's floating score) moves on with the server's
    // reply, which comes after a number of frames that depends on the machine's load.
    const std::string bannerMismatch = testkit::matchReference(
        testkit::cropImage(bannerFrame, 90, 125, 300, 70), testkit::ReferencePath("match_banner.png"), "match_banner", 8,
        0.01);
    EXPECT_TRUE(bannerMismatch.empty()) << bannerMismatch;
    // The settlement's result panel above its count-downs, whose seconds follow real time.
    ASSERT_TRUE(seen.settlementCaptured);
    const std::string settlementMismatch =
        testkit::matchReference(testkit::cropImage(settlementFrame, 60, 35, 360, 170),
                                testkit::ReferencePath("match_settlement.png"), "match_settlement", 8, 0.01);
    EXPECT_TRUE(settlementMismatch.empty()) << settlementMismatch;

    // The ranking: the hero's line first, the second player's like sent, confirmed by the server,
    // sparkled once and counted.
    ASSERT_NE(seen.rankingFrame, 0u) << "the ranking never opened";
    EXPECT_EQ(seen.ownLine, "Diver");
    ASSERT_NE(seen.likeFrame, 0u) << "the second player's line offered no like";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("CG_ADD_GOOD") != std::string::npos; }))
        << "the server never saw the like";
    EXPECT_TRUE(seen.sparkled) << "the confirmed like lit no sparkles";
    ASSERT_NE(seen.likedFrame, 0u) << "the like was never counted";
    EXPECT_LT(seen.likedFrame, seen.menuAgainFrame);
    // The ranking's next game leaves the match for the room before the results' wait is over.
    ASSERT_NE(seen.nextGameFrame, 0u) << "next game was never clicked";
    EXPECT_LT(seen.sinceGameOverAtNext, kResultWaitMs);
    EXPECT_TRUE(seen.returnStarted) << "next game did not start the return to the room: " << seen.playAgain;
    EXPECT_LT(seen.nextGameFrame, seen.menuAgainFrame);
    EXPECT_NE(seen.roomFrame, 0u) << "the waiting room never showed again";
    // The list's lines, below the headers and above the count-down's seconds.
    ASSERT_TRUE(seen.rankingCaptured);
    const std::string rankingMismatch =
        testkit::matchReference(testkit::cropImage(rankingFrame, 25, 55, 425, 100),
                                testkit::ReferencePath("match_ranking.png"), "match_ranking", 8, 0.01);
    EXPECT_TRUE(rankingMismatch.empty()) << rankingMismatch;
}
