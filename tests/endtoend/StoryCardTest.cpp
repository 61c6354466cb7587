// The story tab in the real client: the mode choice opened on tab 0 shows the account's chapters
// (the second one closed by its record), a tap on the first stage opens its card with the level's
// goals, star scores and rewards, and enter starts the level: the lobby sees its room request.
// Opened on the closed chapter (the one last played), the page shows its closed sign, and enter on
// a stage's card tells what opens the chapter instead of starting the level. A stage not reached
// yet opens its card too, which greys its enter while the chapter is locked.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"
#include "support/ImageCompare.h"

#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/Network/CGameSession.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgGameLevel.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

namespace storycard_e2e {

// The first of the two story pages; the stages, the title and the closed sign are looked up
// beneath it.
const std::string kStoryPage = "LGM.modelchoosemode01.bgsinglemode.group.bg01";

// A press and, two frames later, a release at the clip's middle.
struct ClipPress {
    // 0 means not pressed yet, so frames must be counted from 1. It stays set after the release,
    // and the tests read it to tell whether the tap was made.
    uint64_t frame = 0;
    float x = 0, y = 0;
    // Presses once at most. A null clip leaves `frame` at 0, so the caller may try again on the
    // next frame; after a press, further calls change nothing.
    bool Start(fplayer::character* clip, uint64_t now)
    {
        if (frame || !clip)
            return false;
        EndToEndRun::ScreenPointOf(clip, x, y);
        EndToEndRun::Touch(true, x, y);
        frame = now;
        return true;
    }
    // Releases on exactly the second frame after the press, so it has to be called on every frame:
    // pressed on 50, it lets go only in the call for 52.
    void Step(uint64_t now) const
    {
        if (frame && now == frame + 2)
            EndToEndRun::Touch(false, x, y);
    }
};

// What the frame callback read from the screens, kept for the checks after the run. Defaults such
// as tab -1 and closedSign true are values the checks refuse, so a step that was never reached
// cannot pass.
struct StorySeen {
    int tab = -1;
    std::string chapterTitle, stageNumber, cardTitle, modeName, goals, star2, reward1;
    bool secondStageShown = false, closedSign = true, secondPageClosed = false;
    int enterFrame = -1;
};

} // namespace storycard_e2e

// The callback runs on every frame and moves through stages marked by playFrame, stageTap.frame,
// cardFrame and captured. Each stage returns early until the one before it has settled, then reads
// the screen before it touches anything. The expectations wait until the client has ended.
TEST(EndToEnd, AStoryStageOpensItsCardAndEnterStartsTheLevel)
{
    using namespace storycard_e2e;
    EndToEndRun run;
    // Two chapters are listed here, which is the count the callback waits for before it opens the
    // story tab.
    ASSERT_TRUE(run.StartInEnglish("story_card", "modes.records = 9/0/1/1/8,12/0/1/1/0\n"
                                                 "story.chapters = 1/1/0/0,2/20/6/1\n"
                                                 "story.level_costs = 1:1:5,1:2:5,2:1:5,2:2:5\n"));

    // An upper bound only: the run stops sooner, once the room request is seen.
    constexpr uint64_t kLastFrame = 1200;
    // The screens' open effects have ended this many frames after their show.
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    uint64_t playFrame = 0, cardFrame = 0;
    ClipPress stageTap, enterTap;
    bool captured = false;
    StorySeen seen;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        // Past this point the lobby exists too, so lgm is used unchecked below.
        if (!login)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        // Both releases are stepped ahead of the early returns below, because ClipPress lets go on
        // one exact frame and would miss it if a return came first.
        stageTap.Step(now.number);
        enterTap.Step(now.number);
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        auto* modes = dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE));
        auto* card = dynamic_cast<DlgGameLevel*>(lgm->GetDlg(LGM::DLG_GAME_LEVEL));
        Game* game = Game::getInstance();
        GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
        // The story tab, once the account's chapter records are in.
        if (!playFrame && home && home->IsShow() && modes && levels && levels->GetChapterLimits().size() == 2) {
            // Opens the mode choice directly instead of tapping through the home screen; the final
            // 0 is the story tab. playFrame keeps this from happening twice.
            home->EnterGameModePage(nullptr, true, false, 0);
            playFrame = now.number;
        }
        // Opened on frame 200, the page is neither read nor tapped before frame 230.
        if (!playFrame || !modes || !card || now.number < playFrame + kSettleFrames)
            return;
        // The page is read before the tap, while it is still on top and no card covers it.
        if (!stageTap.frame) {
            seen.tab = modes->GetCurTab();
            seen.chapterTitle = testkit::LobbyClipText(kStoryPage + ".txttitle");
            seen.stageNumber = testkit::LobbyClipText(kStoryPage + ".bgphase01.text");
            fplayer::character* second = testkit::LobbyClip(kStoryPage + ".bgphase02");
            seen.secondStageShown = second && second->m_visible;
            fplayer::character* sign = testkit::LobbyClip(kStoryPage + ".bgopengroup");
            seen.closedSign = sign && sign->m_visible;
            // If the button is not there yet, stageTap.frame stays 0 and the whole page is read
            // again on the next frame.
            stageTap.Start(testkit::LobbyClip(kStoryPage + ".bgphase01.btn"), now.number);
            return;
        }
        // The card has an opening effect of its own, so its wait counts from its first shown frame
        // and not from the tap.
        if (!cardFrame && card->IsShow())
            cardFrame = now.number;
        if (!cardFrame || now.number < cardFrame + kSettleFrames || captured)
            return;
        const std::string c = "LGM.modelcheckpoint";
        seen.cardTitle = testkit::LobbyClipText(c + ".txttitle01");
        seen.modeName = testkit::LobbyClipText(c + ".txtmodename");
        seen.goals = testkit::LobbyClipText(c + ".txtwincondition");
        seen.star2 = testkit::LobbyClipText(c + ".bgCondition.txtCondition02");
        seen.reward1 = testkit::LobbyClipText(c + ".bgrewardgroup.bgreward01.text");
        fplayer::character* enter = testkit::LobbyClip(c + ".btnenter");
        seen.enterFrame = enter ? enter->get_current_frame() : -1;
        // The picture is taken before enter is pressed, so it shows the card untouched. When no
        // picture comes, captured stays false and the next frame tries again, while enterTap keeps
        // its first press.
        captured = now.read(frame);
        enterTap.Start(enter, now.number);
    });
    // Waits for the server to log the request, not merely for the press. Testing the press first
    // spares searching the server's lines on the frames before it.
    run.StopWhen([&] { return enterTap.frame && testkit::LineWith(run.ServerLines(), {"key=15", "key=16"}) != ""; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    // The checks follow the order of the walk, so a run that got stuck fails at the first step it
    // missed.
    ASSERT_NE(playFrame, 0u) << "the home screen never came up with the chapter records:\n" << testing::PrintToString(lines);
    ASSERT_NE(stageTap.frame, 0u);
    EXPECT_EQ(seen.tab, 0);
    EXPECT_EQ(seen.chapterTitle, "Sunlit reef");
    EXPECT_EQ(seen.stageNumber, "1");
    EXPECT_TRUE(seen.secondStageShown);
    EXPECT_FALSE(seen.closedSign) << "the first chapter's record is open";
    ASSERT_NE(cardFrame, 0u) << "the stage's card never showed";
    ASSERT_TRUE(captured);
    EXPECT_EQ(seen.cardTitle, "Stage 1 --- Shallows");
    EXPECT_EQ(seen.modeName, "Story dive");
    EXPECT_EQ(seen.goals, "Survive 90 s\nScore 12,000");
    EXPECT_EQ(seen.star2, "Score 5,000");
    EXPECT_EQ(seen.reward1, "x 50");
    EXPECT_EQ(seen.enterFrame, DlgGameLevel::kEnterOpen);
    EXPECT_NE(testkit::LineWith(lines, {"key=15", "key=16"}), "") << "no room request for the level:\n"
                                                                    << testing::PrintToString(lines);
    // The card alone: the mode choice's top bar behind it shows the home's floating figures.
    const testkit::RgbaImage cardOnly =
        testkit::cropImage(frame, frame.width / 6, frame.height / 8, frame.width * 2 / 3, frame.height * 3 / 4);
    // The cut scales with the frame: one of 480 by 320 gives a centred 320 by 240 piece starting
    // at 80, 40.
    const std::string mismatch =
        testkit::matchReference(cardOnly, testkit::ReferencePath("level_card.png"), "level_card", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// Takes the same walk as the test above, with two differences: the page that holds the closed
// chapter has to be found first, and after enter is pressed the callback goes on to watch the
// message box for the refusal.
TEST(EndToEnd, AClosedChaptersStageTellsWhatOpensIt)
{
    using namespace storycard_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("story_closed", "modes.records = 9/0/1/1/8,12/0/1/1/0\n"
                                                   "story.chapters = 1/1/0/0,2/20/6/1\n"
                                                   "story.level_costs = 1:1:5,1:2:5,2:1:5,2:2:5\n"));

    constexpr uint64_t kLastFrame = 1200;
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    uint64_t playFrame = 0, cardFrame = 0;
    ClipPress stageTap, enterTap;
    // Empty until the closed chapter's page is found; it also builds the paths of that page's
    // clips.
    std::string page;
    bool closedSign = false;
    int enterFrame = -1;
    std::string infoTitle, infoText;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login)
            return;
        quick.Step(now.number, testkit::OfferedQuickLogin());
        stageTap.Step(now.number);
        enterTap.Step(now.number);
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        auto* modes = dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE));
        auto* card = dynamic_cast<DlgGameLevel*>(lgm->GetDlg(LGM::DLG_GAME_LEVEL));
        Game* game = Game::getInstance();
        GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
        CGameSession* session = CGameSession::s_instance.get();
        // The story tab opens on the chapter last played: the closed one.
        if (!playFrame && home && home->IsShow() && modes && levels && session &&
            levels->GetChapterLimits().size() == 2) {
            // The setting is kept per account: a user id of 42 gives the key 42_last_story_type.
            // That is why the session is part of the condition above.
            const std::string key = std::string(session->m_client.GetCurUser().m_userId.c_str()) +
                                    "_last_story_type";
            // Has to be written before the page opens, since the opening is what looks up the last
            // played chapter.
            LGM::SetLocalConfig(key.c_str(), "2");
            home->EnterGameModePage(nullptr, true, false, 0);
            playFrame = now.number;
        }
        if (!playFrame || !modes || !card || now.number < playFrame + kSettleFrames)
            return;
        if (!stageTap.frame) {
            // Either page may hold the chapter, so both are tried and the first visible one with
            // story type 2 wins; index 0 stands for bg01 and index 1 for bg02.
            for (int p = 0; p < 2 && page.empty(); ++p) {
                const _st_story_page& shown = modes->GetStoryPage(p);
                if (shown.storyType == 2 && shown.root && shown.root->m_visible)
                    page = "LGM.modelchoosemode01.bgsinglemode.group.bg0" + std::to_string(p + 1);
            }
            // Until such a page is visible nothing is pressed, and the next frame looks again.
            if (page.empty())
                return;
            fplayer::character* sign = testkit::LobbyClip(page + ".bgopengroup");
            closedSign = sign && sign->m_visible;
            stageTap.Start(testkit::LobbyClip(page + ".bgphase01.btn"), now.number);
            return;
        }
        if (!cardFrame && card->IsShow())
            cardFrame = now.number;
        if (!cardFrame || now.number < cardFrame + kSettleFrames)
            return;
        fplayer::character* enter = testkit::LobbyClip("LGM.modelcheckpoint.btnenter");
        // The first pass notes how enter looks and presses it; later passes skip this block and
        // fall through to the message box.
        if (!enterTap.frame) {
            enterFrame = enter ? enter->get_current_frame() : -1;
            enterTap.Start(enter, now.number);
            return;
        }
        auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
        // The empty title lets only the first message be copied, and the queue is tested because
        // back() needs an element. The newest message is the one taken.
        if (infoTitle.empty() && box && box->IsShow() && !box->GetQueue().empty()) {
            infoTitle = box->GetQueue().back().infoTitle;
            infoText = box->GetQueue().back().infoText;
        }
    });
    // If no message comes, the run goes on to kLastFrame and the title check below fails.
    run.StopWhen([&] { return !infoTitle.empty(); }, 30);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(playFrame, 0u) << "the home screen never came up with the chapter records:\n"
                             << testing::PrintToString(lines);
    ASSERT_FALSE(page.empty()) << "no page showed the last played chapter";
    EXPECT_TRUE(closedSign) << "the closed chapter's page shows its sign";
    ASSERT_NE(cardFrame, 0u) << "the stage's card never showed";
    // Enter looks locked but still takes the tap, and the message read above is its answer.
    EXPECT_EQ(enterFrame, DlgGameLevel::kEnterLocked);
    EXPECT_EQ(infoTitle, "This stage is closed");
    EXPECT_NE(infoText.find("Reach level"), std::string::npos) << infoText;
    // The literal is split because a hex escape swallows the hex digits after it: "\x1320" would
    // be read as a single character. The 20 is the one in the second chapter's scenario entry,
    // 2/20/6/1.
    EXPECT_NE(infoText.find("\x13" "20" "\x12"), std::string::npos) << "the level in red: " << infoText;
    EXPECT_NE(infoText.find("Collect"), std::string::npos) << infoText;
    // The counterpart of the first test, where the same search must find a line.
    EXPECT_EQ(testkit::LineWith(lines, {"key=15", "key=16"}), "") << "a closed chapter's level is not started";
}

namespace storycard_e2e {

// The home screen's Play, the fold-out menu's first button.
fplayer::character* PlayButton()
{
    auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
    // Guards the first element below; null tells the caller that there is nothing to tap yet.
    if (!menu || menu->GetButtons().empty())
        return nullptr;
    fplayer::character* play = menu->GetButtons()[0].btn;
    return testkit::ClipShown(play) ? play : nullptr;
}

} // namespace storycard_e2e

// The screen opens the card of any stage shown, one not reached yet too; the card, not the
// chapter page, decides what may be played: with the chapter's lock on, the second stage's enter
// is greyed while the first is not done.
TEST(EndToEnd, AStageNotReachedYetOpensItsCardWithEnterGreyed)
{
    using namespace storycard_e2e;
    EndToEndRun run;
    // The first chapter's last field is 1 here but 0 in the tests above, so its lock is on while
    // the chapter itself is open.
    ASSERT_TRUE(run.StartInEnglish("story_unreached", "story.chapters = 1/1/0/1,2/1/0/0\n"));
    const std::string stage = kStoryPage + ".bgphase02";
    // The road's lambdas write to these by reference, so they are declared before the road and
    // outlive it. The -1 remains if a stop was never reached.
    int stageFrame = -1, enterFrame = -1;
    std::string cardTitle;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &PlayButton, ""},
        {"story tab",
         [&] {
             auto* modes = testkit::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE);
             fplayer::character* second = testkit::ShownLobbyClip(stage);
             // Both the dialog and the stage are required, since the stage's frame is read right
             // below.
             if (!modes || !modes->IsShow() || !testkit::NoServerWait() || !second)
                 return false;
             // Noted while waiting for the stop, before the tap on this stage brings up the card.
             stageFrame = second->get_current_frame();
             return true;
         },
         [&] { return testkit::ShownLobbyClip(stage + ".btn"); }, ""},
        {"level card",
         [&] {
             auto* card = testkit::LobbyDlg<DlgGameLevel>(LGM::DLG_GAME_LEVEL);
             fplayer::character* enter = testkit::LobbyClip("LGM.modelcheckpoint.btnenter");
             // A card still waiting on the server does not count, so the title and the button are
             // not read too early.
             if (!card || !card->IsShow() || !testkit::NoServerWait() || !enter)
                 return false;
             cardTitle = testkit::LobbyClipText("LGM.modelcheckpoint.txttitle01");
             enterFrame = enter->get_current_frame();
             return true;
         },
         nullptr, ""},
    });
    // The road is done once the card is up: its last stop names no clip to tap, so enter is only
    // looked at.
    ASSERT_EQ(run.WalkRoad(road, 1600, [&road] { return road.Done(); }), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_EQ(stageFrame, 2) << "the second stage shows as not reached";
    // Searching from position 0 backwards makes this a prefix test: a title starting with "Stage
    // 2" gives 0, while "Stage 1 --- Shallows" gives npos.
    EXPECT_EQ(cardTitle.rfind("Stage 2", 0), 0u) << cardTitle;
    EXPECT_EQ(enterFrame, DlgGameLevel::kEnterLocked);
}
