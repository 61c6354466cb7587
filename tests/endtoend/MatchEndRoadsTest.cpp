// The end of a solo match in the running client against the local server's scripted match: the
// hero eats the second player, the banner makes way for the settlement itself (no podium), whose
// full set of buttons leads on, and its next game leaves the match for the room's next one.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgGamePodium.h"
#include "Game/menu/DlgGameResult.h"
#include "Game/menu/MenuCGM.h"
#include "support/ImageCompare.h"
#include "Game/menu/IGM.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace matchendroads {

constexpr uint64_t kOtherFish = 0x480A00000006ULL;
// A mode that settles on the full set of buttons.
constexpr int kSoloMode = 17;

struct RoadEnd {
    uint64_t playingFrame = 0;
    uint64_t catchFrame = 0;
    uint64_t gameOverFrame = 0;
    uint64_t bannerFrame = 0;
    std::string shownAfterBanner; // the match dialogs in sight a while after the banner
    bool podiumSeen = false;
    uint64_t settlementFrame = 0; // the settlement showed
    int resultType = 0;
    uint64_t buttonsFrame = 0;    // its buttons came
    bool groupShown = false;      // the leave buttons' group
    bool scoreTableShown = false; // the compact set's lone button
    int hallLook = -1;
    int nextLook = -1;
    uint64_t nextGameFrame = 0;
    bool returnStarted = false;
    uint64_t leftFrame = 0;       // the match was left
    uint64_t nextMatchFrame = 0;  // the room's next match loaded
    uint32_t nextMatchRoom = 0;
};

PlayGround* Ground()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    return server ? server->GetPlayGround() : nullptr;
}

template <class Dlg>
Dlg* MatchDlg(unsigned slot)
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<Dlg*>(igm->GetDlg(slot)) : nullptr;
}

int Look(fplayer::character* frameClip)
{
    return frameClip ? frameClip->get_current_frame() : -1;
}

void FollowTheSettlement(RoadEnd& seen, uint64_t frame, Game& game)
{
    if (auto* podium = MatchDlg<DlgGamePodium>(IGM::DLG_GAME_PODIUM); podium && podium->IsShow())
        seen.podiumSeen = true;
    DlgGameResult* settlement = MatchDlg<DlgGameResult>(IGM::DLG_GAME_RESULT);
    if (!settlement || !settlement->IsShow())
        return;
    if (!seen.settlementFrame) {
        seen.settlementFrame = frame;
        seen.resultType = settlement->m_resultType;
    }
    if (!seen.buttonsFrame && settlement->m_buttonsShown) {
        seen.buttonsFrame = frame;
        fplayer::character* group = testkit::MatchClip("IGM.modulesettlement.result.bggroup");
        seen.groupShown = group && group->m_visible;
        fplayer::character* table = settlement->m_buttons[DlgGameResult::BTN_SCORE_TABLE];
        seen.scoreTableShown = table && table->m_visible;
        seen.hallLook = Look(settlement->m_buttonFrames[DlgGameResult::BTN_HALL]);
        seen.nextLook = Look(settlement->m_buttonFrames[DlgGameResult::BTN_NEXT_GAME]);
    }
    if (seen.buttonsFrame && !seen.nextGameFrame && frame == seen.buttonsFrame + 5) {
        settlement->onClicked(nullptr, settlement->m_buttons[DlgGameResult::BTN_NEXT_GAME], 0, RoradeVO::Cursor());
        seen.nextGameFrame = frame;
        seen.returnStarted = game.m_bReturnToRoom;
    }
}

TEST(EndToEnd, ASoloMatchSettlesOnTheFullButtonsAndPlaysTheNextGame)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../solo.scenario";
    {
        std::ofstream out(scenario);
        out << "rooms.game_mode = " << kSoloMode << "\nmatch.member_records = 1\nmatch.other_in_room = 1\n"
            << "game.character_level = 12\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    constexpr uint64_t kLastFrame = 5000;
    testkit::RoadSeen road;
    RoadEnd seen;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        // The road searches its room without the mode screen, which would have set the mode.
        if (!IGM::s_instance)
            game.SetGameModeID(kSoloMode);
        PlayGround* ground = Ground();
        if (seen.catchFrame) {
            if (!seen.gameOverFrame && ground && ground->m_gameOver)
                seen.gameOverFrame = frame.number;
            DlgBase* banner = MatchDlg<DlgBase>(IGM::DLG_GAME_OVER);
            if (!seen.bannerFrame && banner && banner->IsShow())
                seen.bannerFrame = frame.number;
            if (seen.bannerFrame && frame.number == seen.bannerFrame + 400)
                for (unsigned slot = 0; slot < 300; ++slot)
                    if (DlgBase* dlg = MatchDlg<DlgBase>(slot); dlg && dlg->IsShow())
                        seen.shownAfterBanner += std::to_string(slot) + " ";
            FollowTheSettlement(seen, frame.number, game);
            // The match's menus go with the match.
            if (seen.nextGameFrame && !seen.leftFrame && !IGM::s_instance)
                seen.leftFrame = frame.number;
            // Back in the same game room, whose next match loads.
            if (seen.leftFrame && !seen.nextMatchFrame && IGM::s_instance && session.m_inMap) {
                seen.nextMatchFrame = frame.number;
                seen.nextMatchRoom = session.m_gameRoom.m_roomId;
            }
            return;
        }
        const bool played = seen.playingFrame != 0;
        testkit::CatchOnceMatchPlays(frame.number, road, session, kOtherFish, seen.playingFrame, seen.catchFrame);
        if (!played && seen.playingFrame)
            _i_client_camera_control_time = 400; // a short slow motion after the game over
    });
    run.StopWhen([&] { return seen.nextMatchFrame != 0; });
    const int resultWait = _default_result_wait_time;
    // Only the next game may take the player back: the results' wait outlasts the run.
    _default_result_wait_time = 600000;
    const int status = run.RunClient(kLastFrame);
    _default_result_wait_time = resultWait;
    RestoreMatchTuning();
    ASSERT_EQ(status, 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_NE(seen.catchFrame, 0u) << "the match never played (playing from " << seen.playingFrame << ")";
    ASSERT_NE(seen.gameOverFrame, 0u) << "the match never ended";
    ASSERT_NE(seen.bannerFrame, 0u) << "no game-over banner";
    ASSERT_NE(seen.settlementFrame, 0u) << "the settlement never showed; shown: " << seen.shownAfterBanner
                                        << " banner at " << seen.bannerFrame;
    EXPECT_FALSE(seen.podiumSeen) << "a solo match has no podium";
    EXPECT_EQ(seen.resultType, 1);
    ASSERT_NE(seen.buttonsFrame, 0u) << "the settlement never showed its buttons";
    EXPECT_TRUE(seen.groupShown);
    EXPECT_FALSE(seen.scoreTableShown);
    EXPECT_EQ(seen.hallLook, 0) << "the hall is open at level 12";
    EXPECT_EQ(seen.nextLook, 0) << "the next game is open at level 12";
    ASSERT_NE(seen.nextGameFrame, 0u);
    EXPECT_TRUE(seen.returnStarted) << "next game did not start the return to the room";
    ASSERT_NE(seen.leftFrame, 0u) << "the match was never left";
    ASSERT_NE(seen.nextMatchFrame, 0u) << "the room's next match never loaded";
    EXPECT_EQ(seen.nextMatchRoom, road.gameRoom) << "the next game is played in the same room";
    // The hero stays in the room it played in: the answer to its logout selects it again, and the
    // room's next map answers the ready check sent once the match was unloaded.
    const std::vector<std::string> lines = run.ServerLines();
    size_t logout = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find("CHARACTER_LOGOUT") != std::string::npos)
            logout = i;
    ASSERT_LT(logout, lines.size()) << "the hero never logged out of the match";
    const auto firstAfterLogout = [&](const std::string& part) {
        for (size_t i = logout; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos)
                return i;
        return lines.size();
    };
    const size_t selected = firstAfterLogout("CHARACTER_LOGIN");
    const size_t ready = firstAfterLogout("CHECK_READY");
    const size_t map = firstAfterLogout("-> 0x002B");
    ASSERT_LT(selected, lines.size()) << "the hero was not selected again to stay in the room";
    ASSERT_LT(map, lines.size());
    EXPECT_LT(selected, ready);
    EXPECT_LT(ready, map) << "the next map came before the client was ready for it";
}

// A world line came before the match: the chat bar shows it over the match, but the
// settlement, which covers the whole screen, is not written over by it.
TEST(EndToEnd, TheSettlementIsNotWrittenOverByTheChatLine)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../solo_chat.scenario";
    {
        std::ofstream out(scenario);
        out << "rooms.game_mode = " << kSoloMode << "\nmatch.member_records = 1\nmatch.other_in_room = 1\n"
            << "game.character_level = 12\nchat.world_line = Anyone for a race?\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    constexpr uint64_t kLastFrame = 5000;
    const char* kLine = "CGM.DlgChatText.groupLine.textChatLine";
    testkit::RoadSeen road;
    RoadEnd seen;
    bool lineInMatch = false, lineOnSettlement = true;
    testkit::RgbaImage settlement;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        if (!IGM::s_instance)
            game.SetGameModeID(kSoloMode);
        fplayer::character* line = testkit::OverlayClip(kLine);
        if (seen.catchFrame) {
            FollowTheSettlement(seen, frame.number, game);
            if (seen.buttonsFrame && settlement.pixels.empty() && frame.number >= seen.buttonsFrame + 2) {
                lineOnSettlement = testkit::ClipShown(line);
                frame.read(settlement);
            }
            return;
        }
        if (seen.playingFrame && testkit::ClipShown(line) && testkit::OverlayFieldText(kLine) != "")
            lineInMatch = true;
        testkit::CatchOnceMatchPlays(frame.number, road, session, kOtherFish, seen.playingFrame, seen.catchFrame);
    });
    run.StopWhen([&] { return !settlement.pixels.empty(); });
    const int resultWait = _default_result_wait_time;
    _default_result_wait_time = 600000;
    const int status = run.RunClient(kLastFrame);
    _default_result_wait_time = resultWait;
    RestoreMatchTuning();
    ASSERT_EQ(status, 0);
    ASSERT_NE(seen.buttonsFrame, 0u) << "the settlement never showed its buttons";
    EXPECT_TRUE(lineInMatch) << "the chat line never showed in the match";
    EXPECT_FALSE(lineOnSettlement);
    const std::string mismatch = testkit::matchReference(settlement, testkit::ReferencePath("chat_line_settlement.png"),
                                                         "chat_line_settlement", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

} // namespace matchendroads
