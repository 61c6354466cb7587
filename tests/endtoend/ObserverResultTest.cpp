// A watched match in the running client against the local server: the client looks for its game
// room to watch it, the lobby marks it a watcher, the HUD's switch button picks the second player
// to watch, the server ends the match by itself, and after the game-over banner the observer
// result shows the watched player; its ranking button opens the ranking.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgObserverResult.h"
#include "Game/menu/IGM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace observerresult {

// The guid that must be in focus after the switch button's tap; a different one means the tap
// moved the watch to someone else or did nothing.
constexpr uint64_t kWatchedFish = 0x480A00000006ULL;
// A mode outside the set with the leave buttons: the result offers the ranking alone.
constexpr int kWatchedMode = 17;
// The trailing dot lets a clip name be appended directly: kResult + "btnnextgame04" gives
// "IGM.moudelobserveresult.btnnextgame04". The spelling is part of the path the lookups receive.
const std::string kResult = "IGM.moudelobserveresult.";

// Filled by the frame callback during the run and checked only after it. A frame number of 0 means
// the step has not happened yet; once set it is kept, and later steps count their delays from it.
struct WatchSeen {
    bool watcherInMatch = false; // the lobby's state flag had arrived by the match
    uint64_t switchFrame = 0;
    uint64_t watchedGuid = 0;
    uint64_t bannerFrame = 0;
    uint64_t resultFrame = 0;
    // This flag and the next latch: a single frame with the screen shown is enough to fail the
    // test, even if it is hidden again later.
    bool settlementShown = false;
    bool podiumShown = false;
    std::string score, name, rankLine, roomLabel;
    bool head2 = false, head1 = false;
    bool buttons[DlgObserverResult::BTN_NUM] = {};
    uint64_t rankTapFrame = 0;
    uint64_t rankingFrame = 0;
    bool resultHidden = false;
};

// Null until the match menu exists, and the slot itself may be empty, so callers test the pointer
// before asking IsShow.
DlgBase* WatchScreen(unsigned slot)
{
    IGM* igm = IGM::s_instance.get();
    return igm ? igm->GetDlg(slot) : nullptr;
}

// A path that finds no clip counts as hidden, so false covers both an absent clip and an invisible
// one.
bool WatchClipShown(const std::string& path)
{
    const fplayer::character* clip = testkit::MatchClip(path.c_str());
    return clip && clip->m_visible;
}

// Has to run while the observer result is still up, so the callback calls it just before tapping
// the ranking button, which replaces this screen.
void ReadTheResult(WatchSeen& seen)
{
    seen.score = testkit::MatchFieldText((kResult + "pvpscore.txtsettlementscoreinfo").c_str());
    seen.name = testkit::MatchFieldText((kResult + "bghead02.txtname").c_str());
    seen.rankLine = testkit::MatchFieldText((kResult + "txtNicework").c_str());
    seen.roomLabel = testkit::MatchFieldText((kResult + "btnnextgame03.txtnextgame").c_str());
    seen.head1 = WatchClipShown(kResult + "bghead01");
    seen.head2 = WatchClipShown(kResult + "bghead02");
    // The order must follow the BTN_ values, because the expectations index buttons with them.
    // BTN_NUM may not exceed these four names, or the loop would read past the array.
    const char* names[] = {"btnnextgame01", "btnnextgame02", "btnnextgame03", "btnnextgame04"};
    for (int b = 0; b < DlgObserverResult::BTN_NUM; ++b)
        seen.buttons[b] = WatchClipShown(kResult + names[b]);
}

} // namespace observerresult

// The frame callback works as a chain of steps, each guarded by what is already recorded in seen,
// and mostly returns early until its step is done. It asserts nothing itself; the checks after the
// run name the first step that was not reached.
TEST(EndToEnd, AWatchedMatchEndsOnTheObserverResult)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    // The mode given to the server is the one the callback sets in the client, and other_score is
    // the 35 expected on the result screen.
    ASSERT_TRUE(run.StartServerWithScenario("watch",
                                            "rooms.game_mode = " + std::to_string(observerresult::kWatchedMode) +
                                                "\nmatch.member_records = 1\nmatch.other_in_room = 1\n"
                                                "match.other_score = 35\nmatch.ends_after_ms = 6000\n",
                                            error))
        << error;

    constexpr uint64_t kLastFrame = 3000;
    testkit::RoadSeen road;
    observerresult::WatchSeen seen;
    // Kept outside the callback because press and release fall in different frames; the release
    // reuses the point of the press.
    float tapX = 0, tapY = 0;
    uint64_t playingFrame = 0;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        // The road looks for its room without the hall's list, whose watch button would have
        // chosen the mode and asked to watch.
        if (!road.searched) {
            g_bObserverMode = true;
            return;
        }
        // Repeated every frame between the search and the creation of the match menu, then left
        // alone.
        if (!IGM::s_instance) {
            game.SetGameModeID(observerresult::kWatchedMode);
            return;
        }
        PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        // Waits until the road has reached play and the ground reports playing; the watcher flag
        // is sampled once, on that first frame.
        if (!playingFrame) {
            if (!road.playFrame || !ground || !ground->Playing())
                return;
            playingFrame = frame.number;
            seen.watcherInMatch = session.m_client.GetCurUser().IsObserver();
        }
        // A moment into the match the switch button picks the next player to watch.
        if (!seen.switchFrame && frame.number == playingFrame + 30) {
            testkit::EndToEndRun::ScreenPointOf(testkit::MatchClip("IGM.dlgHud.btnswitching"), tapX, tapY);
            testkit::EndToEndRun::Touch(true, tapX, tapY);
            seen.switchFrame = frame.number;
            return;
        }
        if (seen.switchFrame && frame.number == seen.switchFrame + 2) {
            testkit::EndToEndRun::Touch(false, tapX, tapY);
            return;
        }
        // Keeps the first non-zero guid, looking from the frame after the press, 531 in that
        // example, so before the release. Zero means try again next frame.
        if (seen.switchFrame && !seen.watchedGuid && ObjectMgr::s_instance)
            seen.watchedGuid = ObjectMgr::s_instance->GetFocusHeroGuid();
        // These three checks stand ahead of the result step's return, so they also run while the
        // result has not shown yet.
        if (DlgBase* banner = observerresult::WatchScreen(IGM::DLG_GAME_OVER);
            !seen.bannerFrame && banner && banner->IsShow())
            seen.bannerFrame = frame.number;
        if (DlgBase* settlement = observerresult::WatchScreen(IGM::DLG_GAME_RESULT); settlement && settlement->IsShow())
            seen.settlementShown = true;
        if (DlgBase* podium = observerresult::WatchScreen(IGM::DLG_GAME_PODIUM); podium && podium->IsShow())
            seen.podiumShown = true;
        DlgBase* result = observerresult::WatchScreen(IGM::DLG_OBSERVER_RESULT);
        if (!seen.resultFrame) {
            if (result && result->IsShow())
                seen.resultFrame = frame.number;
            return;
        }
        // With the result first shown on frame 900, the texts and buttons are read and the ranking
        // pressed on 910, and released on 912.
        if (!seen.rankTapFrame && frame.number == seen.resultFrame + 10) {
            observerresult::ReadTheResult(seen);
            testkit::EndToEndRun::ScreenPointOf(testkit::MatchClip((observerresult::kResult + "btnnextgame04").c_str()),
                                                tapX, tapY);
            testkit::EndToEndRun::Touch(true, tapX, tapY);
            seen.rankTapFrame = frame.number;
            return;
        }
        if (seen.rankTapFrame && frame.number == seen.rankTapFrame + 2)
            testkit::EndToEndRun::Touch(false, tapX, tapY);
        DlgBase* ranking = observerresult::WatchScreen(IGM::DLG_GAME_RANK);
        // Sampled only on the ranking's first visible frame, so the result must already be hidden
        // by then.
        if (seen.rankTapFrame && !seen.rankingFrame && ranking && ranking->IsShow()) {
            seen.rankingFrame = frame.number;
            seen.resultHidden = result && !result->IsShow();
        }
    });
    run.StopWhen([&] { return seen.rankingFrame != 0; });
    const int resultWait = _default_result_wait_time;
    // The results' wait outlasts the run: only the buttons lead on.
    _default_result_wait_time = 600000;
    const int status = run.RunClient(kLastFrame);
    // Both restores come before the status check, since a failing ASSERT returns from the test and
    // would leave the long wait to later tests in the same process.
    _default_result_wait_time = resultWait;
    RestoreMatchTuning();
    ASSERT_EQ(status, 0);

    const std::vector<std::string> lines = run.ServerLines();
    EXPECT_FALSE(testkit::LineWith(lines, {"CL_JOIN_ROOM", "room=80", "role=1"}).empty()) << "no watcher's join";
    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    EXPECT_TRUE(seen.watcherInMatch) << "the lobby's watching state had not arrived by the match";
    ASSERT_NE(seen.switchFrame, 0u) << "the match never played";
    EXPECT_EQ(seen.watchedGuid, observerresult::kWatchedFish) << "the switch button watches the second player";
    ASSERT_NE(seen.bannerFrame, 0u) << "no game-over banner";
    ASSERT_NE(seen.resultFrame, 0u) << "the observer result never showed";
    EXPECT_FALSE(seen.settlementShown) << "a watcher has no settlement";
    EXPECT_FALSE(seen.podiumShown) << "a one-row board has no podium";
    // Matches match.other_score in the scenario, so the result must show the player switched to.
    EXPECT_EQ(seen.score, "35") << "the watched player's score";
    // The name was read from bghead02, so that head has to be the visible one.
    EXPECT_TRUE(seen.head2);
    EXPECT_FALSE(seen.head1);
    EXPECT_NE(seen.name.find("Coral"), std::string::npos) << seen.name;
    EXPECT_FALSE(seen.rankLine.empty()) << "the watched player's place";
    EXPECT_FALSE(seen.roomLabel.empty());
    EXPECT_FALSE(seen.buttons[DlgObserverResult::BTN_MAIN_MENU]);
    EXPECT_FALSE(seen.buttons[DlgObserverResult::BTN_HALL]);
    EXPECT_FALSE(seen.buttons[DlgObserverResult::BTN_ROOM]);
    EXPECT_TRUE(seen.buttons[DlgObserverResult::BTN_RANKING]);
    ASSERT_NE(seen.rankingFrame, 0u) << "the ranking button did not open the ranking";
    EXPECT_TRUE(seen.resultHidden);
}
