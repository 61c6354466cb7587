// A boss match in the running client against the local server: the hero catches the second
// player, the server ends the match and sends what each player won, and after the game-over
// banner the boss result lists both players with their items and gold; its button hands on to
// the settlement.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgGameBossResult.h"
#include "Game/menu/IGM.h"

#include <gtest/gtest.h>

#include <string>

namespace bossresult {

// Plays one boss match through to its settlement, with the checks split from the play. A callback
// handed to the road script moves through stages: set the mode, catch the second player, wait for
// the boss result, read it and press its button, then wait for the settlement. What it sees goes
// into a BossSeen, where a frame number of 0 means the stage has not been reached, and each stage
// waits for the one before. The assertions run after the client has stopped and read only that
// record and the captured picture.
constexpr uint64_t kBossOtherFish = 0x480A00000006ULL;
// Ends in a dot because the row's clip name is appended directly: row 1's name field becomes this
// prefix plus "bgitem01.text04".
const std::string kRows = "IGM.modulebosssettle.bgplayerrank.group.anim.";

// The callback runs over many frames, so this is also its memory between them. row3 is expected to
// stay false, which is its starting value too; the check on it means something only because
// captured is asserted as well.
struct BossSeen {
    uint64_t playingFrame = 0, catchFrame = 0, resultFrame = 0, tapFrame = 0, settlementFrame = 0;
    size_t results = 0;
    std::string name1, amount1, gold1, name2, gold2;
    bool row2 = false, row3 = false, bar = false, captured = false;
};

// Null while the match's menu does not exist, so callers test the result before asking whether it
// is shown.
DlgBase* MatchScreen(unsigned slot)
{
    IGM* igm = IGM::s_instance.get();
    return igm ? igm->GetDlg(slot) : nullptr;
}

// Rows count from 1, and the fixed "0" before the number fits only rows 1 to 9.
std::string RowText(int row, const char* field)
{
    return testkit::MatchFieldText((kRows + "bgitem0" + std::to_string(row) + "." + field).c_str());
}

// False both for a hidden row and for one that is not in the movie.
bool RowShown(int row)
{
    const fplayer::character* clip = testkit::MatchClip((kRows + "bgitem0" + std::to_string(row)).c_str());
    return clip && clip->m_visible;
}

} // namespace bossresult

TEST(EndToEnd, ABossMatchEndsOnItsResultsThenTheSettlement)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    // The rewards come back in the assertions: 120 as the first row's "x120" and 2 as its colour,
    // 80 as the second row's "x80".
    ASSERT_TRUE(run.StartServerWithScenario("boss",
                                            "rooms.game_mode = 38\nmatch.level_end_after = 2383\n"
                                            "match.level_rewards = 120:2:1102,80:0:0\n",
                                            error))
        << error;

    // The upper bound of the run; a stage that is never reached leaves its frame at 0 for the
    // assertions to name.
    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    bossresult::BossSeen seen;
    testkit::RgbaImage shot;
    // Kept outside the callback because the press and its release fall in different frames and
    // must use the same point.
    float tapX = 0, tapY = 0;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        // The road enters its room without the mode choice, which would have chosen the mode.
        if (!IGM::s_instance) {
            // Repeated until the match's menu exists, after which the mode is left alone.
            game.SetGameModeID(38);
            return;
        }
        if (!testkit::CatchOnceMatchPlays(frame.number, road, session, bossresult::kBossOtherFish, seen.playingFrame,
                                          seen.catchFrame))
            return;
        // Looked up anew each time rather than kept, as the screen may not exist yet.
        DlgBase* result = bossresult::MatchScreen(IGM::DLG_GAME_BOSS_RESULT);
        if (!seen.resultFrame) {
            if (!result || !result->IsShow())
                return;
            seen.resultFrame = frame.number;
            seen.results = game.m_vecBossResult.size();
        }
        // The equality makes this happen once: a result first shown in frame 1000 is read and
        // pressed in frame 1020 and released in frame 1022. If reading the picture fails there is
        // no second try, and captured stays false.
        if (!seen.captured && frame.number == seen.resultFrame + 20) {
            seen.name1 = bossresult::RowText(1, "text04");
            seen.amount1 = bossresult::RowText(1, "text05");
            seen.gold1 = bossresult::RowText(1, "text06");
            seen.name2 = bossresult::RowText(2, "text04");
            seen.gold2 = bossresult::RowText(2, "text06");
            seen.row2 = bossresult::RowShown(2);
            seen.row3 = bossresult::RowShown(3);
            const fplayer::character* bar = testkit::MatchClip("IGM.modulebosssettle.bgplayerrank.bgScrollbargroup");
            seen.bar = bar && bar->m_visible;
            // Read before the touch below, so the picture is of the screen before the button is
            // pressed.
            seen.captured = frame.read(shot);
            testkit::EndToEndRun::ScreenPointOf(testkit::MatchClip("IGM.modulebosssettle.btnanniu"), tapX, tapY);
            testkit::EndToEndRun::Touch(true, tapX, tapY);
            seen.tapFrame = frame.number;
            return;
        }
        if (seen.tapFrame && frame.number == seen.tapFrame + 2)
            testkit::EndToEndRun::Touch(false, tapX, tapY);
        // The hand-over counts only once the settlement is shown and the boss result is hidden; a
        // frame showing both does not end the run.
        DlgBase* settlement = bossresult::MatchScreen(IGM::DLG_GAME_RESULT);
        if (seen.tapFrame && !seen.settlementFrame && settlement && settlement->IsShow() && result &&
            !result->IsShow())
            seen.settlementFrame = frame.number;
    });
    run.StopWhen([&] { return seen.settlementFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    // Asserted in the order of the stages, so the first failure names the earliest one that was
    // missed.
    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_NE(seen.catchFrame, 0u) << "the match never played";
    ASSERT_NE(seen.resultFrame, 0u) << "no boss result after the game over";
    EXPECT_EQ(2u, seen.results);
    EXPECT_NE(std::string::npos, seen.name1.find("Diver")) << seen.name1;
    // Searched for rather than compared whole, since the field's text also carries its colour
    // code.
    EXPECT_NE(std::string::npos, seen.amount1.find("x3")) << "the shop's three of item 462: " << seen.amount1;
    EXPECT_NE(std::string::npos, seen.amount1.find("#f8bc23")) << "colour 2: " << seen.amount1;
    EXPECT_NE(std::string::npos, seen.gold1.find("x120")) << seen.gold1;
    EXPECT_TRUE(seen.row2) << "the second player's row";
    EXPECT_NE(std::string::npos, seen.gold2.find("x80")) << seen.gold2;
    EXPECT_FALSE(seen.row3) << "two results fill two rows";
    EXPECT_TRUE(seen.bar);
    ASSERT_TRUE(seen.captured);
    ASSERT_NE(seen.settlementFrame, 0u) << "the button never handed on to the settlement";
    // The two rows' names, scores, amounts and gold; not the heads, the item previews or the
    // button's count-down, which depend on loading and time.
    const struct {
        // Each part is a column of the picture, both 52 high from y 40: x 106 to 211 and x 237 to
        // 399. The strip between them is not compared.
        int x, w;
        const char* name;
    } parts[] = {{106, 106, "boss_result_names"}, {237, 163, "boss_result_rewards"}};
    for (const auto& part : parts) {
        const std::string mismatch = testkit::matchReference(testkit::cropImage(shot, part.x, 40, part.w, 52),
                                                             testkit::ReferencePath(std::string(part.name) + ".png"),
                                                             part.name, 8, 0.01);
        // An empty string means the crop matched its reference; otherwise it holds the message to
        // print.
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}
