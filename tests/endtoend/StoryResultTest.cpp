// A story level in the running client against the local server: the hero catches the second
// player, the server ends the match and says the level was won, and after the game-over banner
// the level's own result shows its score lines and rewards and offers the button that leaves.
#include "EndToEndRun.h"
#include "RoadToMap.h"
#include "ScreenLookups.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/menu/DlgStoryModeResult.h"
#include "Game/menu/IGM.h"

#include <gtest/gtest.h>

#include <string>

namespace storyresult {

constexpr uint64_t kStoryOtherFish = 0x480A00000006ULL;

struct StorySeen {
    uint64_t playingFrame = 0, catchFrame = 0, resultFrame = 0, buttonFrame = 0;
    bool won = false;
    int rewards = 0, litStars = 0;
    std::string total, rewardText;
    bool captured = false;
};

DlgStoryModeResult* StoryResult()
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<DlgStoryModeResult*>(igm->GetDlg(IGM::DLG_STORY_MODE_RESULT)) : nullptr;
}

} // namespace storyresult

TEST(EndToEnd, AStoryLevelEndsOnItsOwnResult)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    // The members' records tie the player to his fish: the result finds his row of the board.
    ASSERT_TRUE(run.StartServerWithScenario(
        "story", "match.level_end_after = 2383\nmatch.level_result = 1\nmatch.member_records = 1\n", error))
        << error;

    constexpr uint64_t kLastFrame = 2500;
    testkit::RoadSeen road;
    storyresult::StorySeen seen;
    testkit::RgbaImage shot;
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        GameLevelMgr* levels = game.GetGameLevelMgr();
        // The road enters its room without the level screen, which would have chosen the level.
        // The stars are the account's progress, which the road does not bring: two of three.
        if (!IGM::s_instance) {
            if (levels) {
                levels->SetGameLevelStoryTypeAndIdx(1, 1);
                if (GameLevelRecord* level = levels->GetCurGameLevel())
                    level->starsObtained = 2;
            }
            return;
        }
        if (!testkit::CatchOnceMatchPlays(frame.number, road, session, storyresult::kStoryOtherFish, seen.playingFrame,
                                          seen.catchFrame))
            return;
        DlgStoryModeResult* result = storyresult::StoryResult();
        if (!result || !result->IsShow())
            return;
        if (!seen.resultFrame) {
            seen.resultFrame = frame.number;
            seen.won = levels && levels->m_bLastLevelWon;
            seen.rewards = result->GetRewardCount();
        }
        // The button comes last: every line, the bar and the rewards are in place by then.
        if (!seen.buttonFrame && result->GetStep() == 7) {
            seen.buttonFrame = frame.number;
            for (int i = 1; i <= 3; ++i) {
                const fplayer::character* star =
                    testkit::MatchClip(("IGM.moduleSinglesettle.bgstargroup.bgstar0" + std::to_string(i)).c_str());
                seen.litStars += star && star->m_visible && star->get_current_frame() == 0;
            }
            seen.total = testkit::MatchFieldText("IGM.moduleSinglesettle.bgwingroup.txtscore");
            seen.rewardText = testkit::MatchFieldText("IGM.moduleSinglesettle.bgcallbackgroup02.bg01.text");
        }
        if (seen.buttonFrame && frame.number == seen.buttonFrame + 2)
            seen.captured = frame.read(shot);
    });
    run.StopWhen([&] { return seen.captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.playFrame, 0u) << "the match never started";
    ASSERT_NE(seen.catchFrame, 0u) << "the match never played";
    ASSERT_NE(seen.resultFrame, 0u) << "no story result after the game over";
    EXPECT_TRUE(seen.won) << "the server's level result was not taken as a win";
    EXPECT_EQ(2, seen.rewards) << "the level's gold and experience";
    EXPECT_EQ("x 50", seen.rewardText);
    EXPECT_EQ(2, seen.litStars);
    ASSERT_NE(seen.buttonFrame, 0u) << "the result never offered its button";
    EXPECT_FALSE(seen.total.empty());
    ASSERT_TRUE(seen.captured);
    // The won panel with its lines and stars, and the rewards; not the fish between them, whose
    // model animates on.
    const struct {
        int y, h;
        const char* name;
    } parts[] = {{22, 106, "story_result_panel"}, {208, 66, "story_result_rewards"}};
    for (const auto& part : parts) {
        const std::string mismatch = testkit::matchReference(testkit::cropImage(shot, 52, part.y, 388, part.h),
                                                             testkit::ReferencePath(std::string(part.name) + ".png"),
                                                             part.name, 8, 0.01);
        EXPECT_TRUE(mismatch.empty()) << mismatch;
    }
}
